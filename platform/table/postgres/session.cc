// SPDX-License-Identifier: Apache-2.0
#include "platform/table/postgres/session.h"

#include <endian.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/table/backend.h"

namespace velmor::table::postgres {
namespace {

// The weak pointer lets the connection close with its last table. The pid tells a session made by
// this process from one inherited through fork().
struct Entry {
  std::weak_ptr<Session> session;
  long pid = 0;
};

// Never destroyed: tables that live in static objects close after the end
// of main and still find it.
std::map<std::string, Entry>& Registry() {
  static auto* registry = new std::map<std::string, Entry>;
  return *registry;
}

// The first line of a server or libpq message.
std::string FirstLine(const char* message) {
  std::string text = message != nullptr ? message : "";
  if (size_t end = text.find('\n'); end != std::string::npos) text.resize(end);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text.empty() ? "the server gave no reason" : text;
}

// A 90 that carries the server's message in place of the system's.
Error ServerError(int errnoValue, const std::string& message, std::string_view context) {
  Error error = MakeFileSystemError(errnoValue);
  error.fileErrorText = message;
  error.text = std::string(ErrorTextOf(kFileSystemError)) + ": " + message;
  if (!context.empty()) error.text += ", " + std::string(context);
  return error;
}

}  // namespace

int64_t Result::Changed() const {
  // The count comes as text, such as "3", and is empty for statements that count no rows, which
  // gives 0.
  const char* tuples = result_ != nullptr ? PQcmdTuples(result_) : "";
  return *tuples != '\0' ? std::strtoll(tuples, nullptr, 10) : 0;
}

// Reads a binary integer, which the server sends in network byte order: 8 bytes for a bigint, 4
// for an integer. The result must have been requested in binary, since the text "1234" is also 4
// bytes long and would be taken for one.
int64_t Result::Number(int row, int column) const {
  const char* value = PQgetvalue(result_, row, column);
  switch (PQgetlength(result_, row, column)) {
    case 8: {
      uint64_t raw;
      std::memcpy(&raw, value, 8);
      return static_cast<int64_t>(be64toh(raw));
    }
    case 4: {
      uint32_t raw;
      std::memcpy(&raw, value, 4);
      // Passing through int32_t keeps the sign: FFFFFFFF becomes -1, not 4294967295.
      return static_cast<int32_t>(be32toh(raw));
    }
    default: return 0;
  }
}

// The view points into the result and ends with it. The length comes from libpq, so zero bytes
// inside a value are kept.
std::string_view Result::Bytes(int row, int column) const {
  return {PQgetvalue(result_, row, column), static_cast<size_t>(PQgetlength(result_, row, column))};
}

std::string Result::Text(int row, int column) const {
  return {PQgetvalue(result_, row, column), static_cast<size_t>(PQgetlength(result_, row, column))};
}

// Translates a failure by its SQLSTATE. The order matters: 42P01 and 42501 must be tested before
// the general 42, and 53100 before 53. For example, 42703 (unknown column) falls through to 47.
// The result may be null, in which case the connection's own message is used.
Error ErrorFromServer(PGconn* conn, PGresult* result, std::string_view context) {
  if (conn == nullptr || PQstatus(conn) == CONNECTION_BAD) {
    return ServerError(ECONNRESET, FirstLine(conn != nullptr ? PQerrorMessage(conn) : nullptr), context);
  }
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string message = FirstLine(primary != nullptr ? primary : PQerrorMessage(conn));
  std::string sqlstate = state != nullptr ? state : "";
  std::string detail = context.empty() ? message : std::string(context) + ": " + message;
  // Duplicates and locks read as they do in a data file: the server's words
  // would only name our own index or lock.
  if (sqlstate == "23505") return MakeError(kDuplicateKey);
  // A lock timeout, a deadlock, a serialization failure and an object in use all mean that someone
  // else was in the way.
  if (sqlstate == "55P03" || sqlstate == "40P01" || sqlstate == "40001" || sqlstate == "55006") {
    return MakeError(kFileLocked);
  }
  if (sqlstate == "42P01") return MakeError(kFileNotFound, message);
  if (sqlstate == "42501" || sqlstate.starts_with("28")) return MakeError(kAccessDenied, message);
  if (sqlstate == "XX001" || sqlstate == "XX002") return MakeError(kRebuildKeys, detail);
  // Our statements come from the definition, so a statement the server
  // cannot run means its tables are not what the definition says.
  if (sqlstate.starts_with("42")) return MakeError(kLayoutMismatch, detail);
  if (sqlstate == "53100") return ServerError(ENOSPC, message, context);
  if (sqlstate.starts_with("53")) return ServerError(ENOMEM, message, context);
  if (sqlstate.starts_with("08") || sqlstate.starts_with("57")) return ServerError(ECONNRESET, message, context);
  return ServerError(EIO, message, context);
}

std::shared_ptr<Session> Session::Acquire(const std::string& connection, Error* error) {
  Entry& entry = Registry()[connection];
  if (entry.pid == static_cast<long>(getpid())) {
    if (auto existing = entry.session.lock()) return existing;
  }
  std::shared_ptr<Session> session = Connect(connection, error);
  if (!session) return nullptr;
  entry.session = session;
  entry.pid = static_cast<long>(getpid());
  return session;
}

std::shared_ptr<Session> Session::OpenPrivate(const std::string& connection, Error* error) {
  return Connect(connection, error);
}

std::shared_ptr<Session> Session::Connect(const std::string& connection, Error* error) {
  PGconn* conn = PQconnectdb(connection.c_str());
  if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
    // libpq's message names host and user, never the password.
    *error = ServerError(ECONNREFUSED, FirstLine(conn != nullptr ? PQerrorMessage(conn) : "out of memory"),
                         "connecting to the store");
    PQfinish(conn);
    return nullptr;
  }
  std::shared_ptr<Session> session(new Session(connection, conn));
  if (Error set = session->Simple("SET client_min_messages = warning"); set.code != 0) {
    *error = set;
    return nullptr;
  }
  return session;
}

Session::Session(std::string connection, PGconn* conn)
    : connection_(std::move(connection)), conn_(conn), ownerPid_(static_cast<long>(getpid())) {}

Session::~Session() {
  // A session inherited through fork() belongs to the parent: a goodbye on
  // its socket would end the parent's session.
  if (ownerPid_ != static_cast<long>(getpid())) return;
  PQfinish(conn_);
  auto found = Registry().find(connection_);
  // The entry may already belong to a newer session on the same string; only an expired one is
  // removed.
  if (found != Registry().end() && found->second.session.expired()) Registry().erase(found);
}

// Called before work is sent. A lost connection is reopened only outside a transaction: within
// one, the earlier changes are gone, and carrying on with a new connection would silently keep
// just the later ones.
Error Session::Ready() {
  // The socket of a session inherited through fork() is the parent's.
  if (ownerPid_ != static_cast<long>(getpid())) {
    return ServerError(EBADF, "the session belongs to the parent process", {});
  }
  if (PQstatus(conn_) == CONNECTION_OK) return {};
  if (InTransaction()) {
    if (spoiled_.code == 0) spoiled_ = ErrorFromServer(conn_, nullptr, "the store's server went away");
    return spoiled_;
  }
  PQreset(conn_);
  // Prepared statements and settings end with the old connection, so the records of them must be
  // cleared too.
  prepared_.clear();
  appliedWait_ = -1;
  if (PQstatus(conn_) != CONNECTION_OK) return ErrorFromServer(conn_, nullptr, "reconnecting to the store");
  return Simple("SET client_min_messages = warning");
}

// Sends the text as it is, without Ready, a lock timeout or marking the transaction as spoiled;
// the caller judges the failure. Ready itself calls this, so it must not call Ready.
Error Session::Simple(const char* sql) {
  Result result(PQexec(conn_, sql));
  ExecStatusType status = PQresultStatus(result.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return {};
  return ErrorFromServer(conn_, result.get(), {});
}

// Sets how long statements wait for a lock, in milliseconds; a negative value asks for the
// default. The value in force is remembered to save a round trip. As a rollback undoes SET on the
// server, the places that roll back set appliedWait_ to -1.
Error Session::SetWait(int waitMs) {
  if (waitMs < 0) waitMs = DefaultBusyTimeout();
  // lock_timeout 0 would wait for ever.
  if (waitMs == 0) waitMs = 1;
  if (waitMs == appliedWait_) return {};
  std::string sql = "SET lock_timeout = " + std::to_string(waitMs);
  Result result(PQexec(conn_, sql.c_str()));
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) return Failed(result.get(), "lock timeout");
  appliedWait_ = waitMs;
  return {};
}

Error Session::Failed(PGresult* result, std::string_view context) {
  Error error = ErrorFromServer(conn_, result, context);
  // Unguarded, any failure inside a transaction has aborted it on the server.
  if (InTransaction() && spoiled_.code == 0) spoiled_ = error;
  return error;
}

Error Session::Run(const std::string& sql, const std::vector<Parameter>& parameters, Result* result,
                   std::string_view context, bool binaryResult, bool guarded, int waitMs) {
  if (spoiled_.code != 0) return spoiled_;
  if (!sql.starts_with("SELECT") || sql.ends_with("FOR UPDATE")) ++generation_;
  if (Error ready = Ready(); ready.code != 0) return ready;
  if (Error wait = SetWait(waitMs); wait.code != 0) return wait;
  auto found = prepared_.find(sql);
  if (found == prepared_.end()) {
    std::string name = "velmor_" + std::to_string(prepared_.size() + 1);
    Result prepared(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) return Failed(prepared.get(), context);
    found = prepared_.emplace(sql, name).first;
  }
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const Parameter& parameter : parameters) {
    values.push_back(parameter.value.data());
    lengths.push_back(static_cast<int>(parameter.value.size()));
    formats.push_back(parameter.binary ? 1 : 0);
  }
  guarded = guarded && InTransaction();
  Result run = guarded ? Guarded(found->second, values, lengths, formats, binaryResult)
                       : Result(PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(values.size()),
                                               values.data(), lengths.data(), formats.data(), binaryResult ? 1 : 0));
  ExecStatusType status = PQresultStatus(run.get());
  bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ok && PQstatus(conn_) == CONNECTION_BAD) prepared_.clear();
  if (guarded && !ok && PQstatus(conn_) == CONNECTION_OK) {
    Error error = ErrorFromServer(conn_, run.get(), context);
    if (Simple("ROLLBACK TO velmor_guard; RELEASE velmor_guard").code != 0) return Failed(nullptr, context);
    return error;
  }
  if (!ok) return Failed(run.get(), context);
  if (result != nullptr) *result = std::move(run);
  return {};
}

// SAVEPOINT, the statement and RELEASE in one round trip (libpq's pipeline):
// the statement's result, or the first failure. After a failure the server
// skipped the rest, and the transaction waits for ROLLBACK TO.
Result Session::Guarded(const std::string& name, const std::vector<const char*>& values,
                        const std::vector<int>& lengths, const std::vector<int>& formats, bool binaryResult) {
  // libpq reports a null result as a fatal error, so Run treats this empty one as a failure.
  if (PQenterPipelineMode(conn_) != 1) return Result();
  bool sent = PQsendQueryParams(conn_, "SAVEPOINT velmor_guard", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
              PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(),
                                  lengths.data(), formats.data(), binaryResult ? 1 : 0) == 1 &&
              PQsendQueryParams(conn_, "RELEASE velmor_guard", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
              PQpipelineSync(conn_) == 1;
  Result statement;
  Result failure;
  if (sent) {
    // Three results, each followed by a null, then the sync.
    for (int query = 0; query < 3; ++query) {
      Result result(PQgetResult(conn_));
      if (result.get() == nullptr) break;
      ExecStatusType status = PQresultStatus(result.get());
      // Query 0 is the savepoint, 1 the statement, 2 the release. If the statement fails, its
      // result becomes the failure, and the release comes back only as skipped.
      if (status == PGRES_FATAL_ERROR && failure.get() == nullptr) failure = std::move(result);
      else if (query == 1) statement = std::move(result);
      while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);
    }
    while (PGresult* sync = PQgetResult(conn_)) {
      bool done = PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
      PQclear(sync);
      if (done) break;
    }
  }
  // Leaves the pipeline once nothing of it is left unread.
  for (int tries = 0; tries < 8 && PQexitPipelineMode(conn_) != 1; ++tries) PQclear(PQgetResult(conn_));
  return failure.get() != nullptr ? std::move(failure) : std::move(statement);
}

Error Session::Exec(const std::string& sql, std::string_view context) {
  ++generation_;
  if (spoiled_.code != 0) return spoiled_;
  if (Error ready = Ready(); ready.code != 0) return ready;
  if (Error wait = SetWait(-1); wait.code != 0) return wait;
  Result result(PQexec(conn_, sql.c_str()));
  ExecStatusType status = PQresultStatus(result.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return {};
  return Failed(result.get(), context);
}

Error Session::BeginReading() {
  ++generation_;
  if (readings_++ > 0 || InTransaction()) return {};
  if (Error ready = Ready(); ready.code != 0) {
    --readings_;
    return ready;
  }
  if (Error error = Simple("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"); error.code != 0) {
    --readings_;
    return error;
  }
  snapshot_ = true;
  return {};
}

Error Session::EndReading() {
  ++generation_;
  if (readings_ == 0 || --readings_ > 0 || !snapshot_) return {};
  snapshot_ = false;
  if (PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) == PQTRANS_IDLE) return {};
  return Simple("COMMIT");
}

Error Session::AcquireWrite() {
  ++generation_;
  if (spoiled_.code != 0) return spoiled_;
  if (!InTransaction()) {
    if (Error ready = Ready(); ready.code != 0) return ready;
    if (Error error = Simple("BEGIN"); error.code != 0) return error;
  }
  ++writeReasons_;
  return {};
}

Error Session::ReleaseWrite() {
  ++generation_;
  if (writeReasons_ > 0) --writeReasons_;
  return EndIfIdle();
}

Error Session::Begin() {
  ++generation_;
  if (spoiled_.code != 0) return spoiled_;
  bool started = false;
  if (!InTransaction()) {
    if (Error ready = Ready(); ready.code != 0) return ready;
    if (Error error = Simple("BEGIN"); error.code != 0) return error;
    started = true;
  }
  std::string sql = "SAVEPOINT velmor_" + std::to_string(savepoints_ + 1);
  if (Error error = Simple(sql.c_str()); error.code != 0) {
    if (started) Simple("ROLLBACK");
    return error;
  }
  ++savepoints_;
  return {};
}

Error Session::Commit() {
  ++generation_;
  if (savepoints_ == 0) return MakeError(kEntryNotFound, "no transaction");
  Error result = spoiled_;
  if (result.code == 0) {
    std::string sql = "RELEASE velmor_" + std::to_string(savepoints_);
    Result released(PQexec(conn_, sql.c_str()));
    if (PQresultStatus(released.get()) != PGRES_COMMAND_OK) result = Failed(released.get(), "commit");
  }
  --savepoints_;
  Error ended = EndIfIdle();
  return result.code != 0 ? result : ended;
}

Error Session::Rollback() {
  ++generation_;
  if (savepoints_ == 0) return MakeError(kEntryNotFound, "no transaction");
  bool wasSpoiled = spoiled_.code != 0;
  // The lock timeout set inside the savepoint is undone with it.
  appliedWait_ = -1;
  if (!wasSpoiled) {
    std::string name = "velmor_" + std::to_string(savepoints_);
    std::string sql = "ROLLBACK TO " + name + "; RELEASE " + name;
    Result undone(PQexec(conn_, sql.c_str()));
    if (PQresultStatus(undone.get()) != PGRES_COMMAND_OK) Failed(undone.get(), "rollback");
  }
  --savepoints_;
  Error ended = EndIfIdle();
  // The caller asked for the changes to be undone, and a spoiled transaction
  // is undone whole.
  return wasSpoiled ? Error{} : ended;
}

// Ends the server's transaction once nothing holds it: a spoiled one is rolled back and its error
// returned, any other is committed. While a holder remains it does nothing, and spoiled_ stays set
// for the holders that are left.
Error Session::EndIfIdle() {
  if (InTransaction()) return {};
  // Only a forked child stops here, as it must not write to the parent's socket.
  if (Error ready = Ready(); ready.code != 0 && ownerPid_ != static_cast<long>(getpid())) return ready;
  if (spoiled_.code != 0) {
    Error error = spoiled_;
    if (PQstatus(conn_) == CONNECTION_OK) Simple("ROLLBACK");
    appliedWait_ = -1;
    // Cleared so that the next transaction starts afresh; the copy above carries the error to the
    // caller.
    spoiled_ = {};
    return error;
  }
  if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return {};
  Result committed(PQexec(conn_, "COMMIT"));
  if (PQresultStatus(committed.get()) == PGRES_COMMAND_OK) return {};
  Error error = ErrorFromServer(conn_, committed.get(), "commit");
  // A failed commit usually ends the transaction by itself; this covers the case where it is still
  // open.
  if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) Simple("ROLLBACK");
  appliedWait_ = -1;
  return error;
}

}  // namespace velmor::table::postgres
