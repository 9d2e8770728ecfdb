// SPDX-License-Identifier: Apache-2.0
#include "platform/table/sqlite/connection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>

namespace velmor::table {
namespace {

// The weak pointer lets a connection close when its last user drops it. The pid marks who opened
// it: after fork() the child sees the parent's entries but must not use them.
struct Entry {
  std::weak_ptr<Connection> connection;
  long pid = 0;
};

// Never destroyed: tables that live in static objects close after the end
// of main and still find it.
std::map<std::string, Entry>& Registry() {
  static auto* registry = new std::map<std::string, Entry>;
  return *registry;
}

// One key per file however it was named, so that "velmor1.tps" through a
// symlink or "./VELMOR1.TPS" share the connection.
std::string CanonicalKey(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  // Unlike canonical, weakly_canonical accepts a path whose last parts do not exist, which a file
  // about to be created needs.
  auto canonical = std::filesystem::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal().string() : canonical.string();
}

int SystemErrno(sqlite3* db, int fallback) {
  int value = db != nullptr ? sqlite3_system_errno(db) : 0;
  return value != 0 ? value : fallback;
}

}  // namespace

void ApplyBusyTimeoutToFiles(int milliseconds) {
  for (auto& [path, entry] : Registry()) {
    if (entry.pid != static_cast<long>(getpid())) continue;
    if (auto connection = entry.connection.lock()) connection->SetBusyTimeout(milliseconds);
  }
}

Error ErrorFromSqlite(sqlite3* db, int rc, std::string_view context) {
  // sqlite3_errmsg describes the latest call on db, so this must run before anything else uses the
  // handle.
  std::string detail = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (!context.empty()) detail = std::string(context) + ": " + detail;
  // The low byte is the primary code: SQLITE_CONSTRAINT_UNIQUE, 2067, is 8 * 256 + 19, and 19 is
  // SQLITE_CONSTRAINT.
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return {};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return MakeError(kFileLocked);
    case SQLITE_CONSTRAINT:
      return MakeError(kDuplicateKey);
    case SQLITE_NOTADB:
      return MakeError(kLayoutMismatch, "not a table file");
    case SQLITE_CORRUPT:
      return MakeError(kRebuildKeys, detail);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return MakeError(kAccessDenied);
    case SQLITE_CANTOPEN: {
      // With no system errno recorded, the failure counts as a missing file.
      int err = SystemErrno(db, ENOENT);
      if (err == ENOENT) return MakeError(kFileNotFound);
      if (err == EACCES || err == EPERM) return MakeError(kAccessDenied);
      return MakeFileSystemError(err, detail);
    }
    case SQLITE_FULL:
      return MakeFileSystemError(SystemErrno(db, ENOSPC), detail);
    case SQLITE_NOMEM:
      return MakeFileSystemError(ENOMEM, detail);
    case SQLITE_IOERR:
      return MakeFileSystemError(SystemErrno(db, EIO), detail);
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
      // Our SQL is built from the definition, so a failing statement means the
      // file's tables are not what the definition says.
      return MakeError(kLayoutMismatch, detail);
    default:
      return MakeFileSystemError(SystemErrno(db, EIO), detail);
  }
}

std::shared_ptr<Connection> Connection::Acquire(const std::string& path, bool create, Error* error,
                                                bool readOnly) {
  const std::string file = CanonicalKey(path);
  // The suffix keeps the two modes apart, so a read-only request is not given a connection that
  // can write, nor the reverse.
  const std::string key = readOnly ? file + "\n(read only)" : file;
  // This inserts an empty entry when there is none, which is why the failed open below erases it.
  // References into a std::map survive other insertions.
  Entry& entry = Registry()[key];
  if (entry.pid == static_cast<long>(getpid())) {
    if (auto existing = entry.connection.lock()) return existing;
  }
  sqlite3* db = nullptr;
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(file.c_str(), &db, flags, FaultVfsName());
  if (rc != SQLITE_OK) {
    *error = ErrorFromSqlite(db, rc, "open");
    // SQLite usually returns a handle even when the open fails, and it still has to be closed. The
    // error is built first because its text lives in that handle.
    sqlite3_close_v2(db);
    Registry().erase(key);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_busy_timeout(db, DefaultBusyTimeout());
  // The connection stores the key, not the file name, since its destructor looks itself up by it;
  // for a read-only connection path() therefore includes the suffix.
  std::shared_ptr<Connection> connection(new Connection(key, db));
  entry.connection = connection;
  entry.pid = static_cast<long>(getpid());
  return connection;
}

Connection::Connection(std::string path, sqlite3* db)
    : path_(std::move(path)), db_(db), ownerPid_(static_cast<long>(getpid())) {}

Connection::~Connection() {
  // A connection inherited through fork() belongs to the parent: closing it
  // here could roll back or delete the parent's journal.
  if (ownerPid_ != static_cast<long>(getpid())) return;
  // Holds and deny-write opens end with their tables' Close, so what can be
  // left is a transaction nobody committed: it is undone.
  if (InTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
  auto found = Registry().find(path_);
  // This object's own weak pointer has already expired here, so a live entry belongs to a newer
  // connection under the same key and stays.
  if (found != Registry().end() && found->second.connection.expired()) Registry().erase(found);
}

void Connection::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

Error Connection::Exec(const char* sql) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return {};
  Error error = ErrorFromSqlite(db_, rc);
  NoteFailure(rc, error);
  return error;
}

void Connection::NoteFailure(int rc, const Error& error) {
  // The first error is kept, as later ones tend to be its consequences. Outside a transaction
  // there is nothing to spoil.
  if (!InTransaction() || spoiled_.code != 0) return;
  // Autocommit is on again although reasons are still counted: SQLite has dropped the transaction
  // by itself. A plain constraint failure does neither this nor match the codes below, so the
  // transaction stays usable.
  bool rolledBackBySqlite = sqlite3_get_autocommit(db_) != 0;
  int primary = rc & 0xFF;
  bool fileSystem = primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_NOMEM ||
                    primary == SQLITE_CORRUPT;
  if (rolledBackBySqlite || fileSystem) spoiled_ = error;
}

Error Connection::AcquireWrite() {
  if (spoiled_.code != 0) return spoiled_;
  if (!InTransaction()) {
    EndSnapshot();
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return ErrorFromSqlite(db_, rc);
  }
  ++writeReasons_;
  return {};
}

Error Connection::ReleaseWrite() {
  if (writeReasons_ > 0) --writeReasons_;
  return EndIfIdle();
}

Error Connection::Begin() {
  if (spoiled_.code != 0) return spoiled_;
  bool started = false;
  if (!InTransaction()) {
    EndSnapshot();
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return ErrorFromSqlite(db_, rc);
    started = true;
  }
  std::string sql = "SAVEPOINT velmor_" + std::to_string(savepoints_ + 1);
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Error error = ErrorFromSqlite(db_, rc);
    if (started) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return error;
  }
  ++savepoints_;
  return {};
}

Error Connection::Commit() {
  if (savepoints_ == 0) return MakeError(kEntryNotFound, "no transaction");
  Error result;
  if (spoiled_.code == 0) {
    // RELEASE merely merges the level into the enclosing one. With one write reason held, Begin
    // and Commit leave savepoints_ at 0 but writeReasons_ at 1, so nothing is durable until
    // ReleaseWrite.
    std::string sql = "RELEASE velmor_" + std::to_string(savepoints_);
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      result = ErrorFromSqlite(db_, rc);
      NoteFailure(rc, result);
    }
  } else {
    result = spoiled_;
  }
  // The level ends even after a failure; otherwise the count would not reach zero and the spoiled
  // transaction would stay open.
  --savepoints_;
  Error ended = EndIfIdle();
  return result.code != 0 ? result : ended;
}

Error Connection::Rollback() {
  if (savepoints_ == 0) return MakeError(kEntryNotFound, "no transaction");
  bool wasSpoiled = spoiled_.code != 0;
  if (!wasSpoiled) {
    std::string name = "velmor_" + std::to_string(savepoints_);
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, so it is released as
    // well.
    std::string sql = "ROLLBACK TO " + name + "; RELEASE " + name;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) NoteFailure(rc, ErrorFromSqlite(db_, rc));
  }
  --savepoints_;
  Error ended = EndIfIdle();
  // The caller asked for the changes to be undone, and a spoiled transaction
  // is undone whole.
  return wasSpoiled ? Error{} : ended;
}

Error Connection::BeginReading() {
  if (readings_++ > 0 || InTransaction()) return {};
  // BEGIN alone locks nothing; the first read takes the shared lock.
  int rc = sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Error error = ErrorFromSqlite(db_, rc);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    --readings_;
    return error;
  }
  snapshot_ = true;
  return {};
}

Error Connection::EndReading() {
  if (readings_ == 0 || --readings_ > 0 || !snapshot_) return {};
  snapshot_ = false;
  return CommitOrUndo();
}

// A read transaction cannot become a write transaction that waits for
// others; the reading goes on without its snapshot.
void Connection::EndSnapshot() {
  if (!snapshot_) return;
  snapshot_ = false;
  CommitOrUndo();
}

Error Connection::EndIfIdle() {
  if (InTransaction()) return {};
  if (spoiled_.code != 0) {
    Error error = spoiled_;
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    spoiled_ = {};
    return error;
  }
  return CommitOrUndo();
}

Error Connection::CommitOrUndo() {
  if (sqlite3_get_autocommit(db_) != 0) return {};
  int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return {};
  Error error = ErrorFromSqlite(db_, rc, "commit");
  // A commit that could not finish (a lock, a failed write) leaves nothing
  // half-done behind: everything of the transaction is undone.
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return error;
}

}  // namespace velmor::table
