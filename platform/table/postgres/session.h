// SPDX-License-Identifier: Apache-2.0
// One libpq session per server store per process, shared by every Table of
// the store, and the transaction state that belongs to it (the same rules as
// a data file's connection: a write transaction runs exactly while a hold, a
// deny-write open or a caller's transaction needs it; a failure inside it
// spoils it, and it is then rolled back whole).
//
// A statement that may fail for an expected reason (a duplicate key, another
// client's lock) runs guarded inside a transaction: a savepoint around it
// keeps the failure from aborting the rest. Every value is a parameter;
// statement texts come from our own definitions only.
//
// The session ends with its last table; the server then drops its locks and
// undoes what it had not committed. A session whose server went away is
// reopened by the next statement outside a transaction.
//
// Internal to platform/table.
#pragma once

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/errors.h"

namespace velmor::table::postgres {

// A parameter: text (numbers) or binary (bytea).
struct Parameter {
  std::string value;
  bool binary = false;
};

class Result {
 public:
  Result() = default;
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  Result& operator=(Result&& other) noexcept {
    std::swap(result_, other.result_);
    return *this;
  }
  PGresult* get() const { return result_; }
  int Rows() const { return result_ != nullptr ? PQntuples(result_) : 0; }
  int64_t Changed() const;  // rows an INSERT, UPDATE or DELETE touched
  // Binary results: a bigint column and a bytea column.
  int64_t Number(int row, int column) const;
  std::string_view Bytes(int row, int column) const;
  // Text results.
  std::string Text(int row, int column) const;

 private:
  PGresult* result_ = nullptr;
};

class Session {
 public:
  // The session of the store, opened if none is open in this process.
  // nullptr with *error set when the server cannot be reached.
  static std::shared_ptr<Session> Acquire(const std::string& connection, Error* error);
  // A session of its own, shared with nobody: for work whose transactions
  // must not mix with the store's (the print queue).
  static std::shared_ptr<Session> OpenPrivate(const std::string& connection, Error* error);

  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs sql (prepared once per session) with parameters. binaryResult: the
  // rows come back in binary. guarded: see above. waitMs: how long a lock
  // of another client may keep it waiting (-1: the busy timeout).
  Error Run(const std::string& sql, const std::vector<Parameter>& parameters, Result* result,
            std::string_view context, bool binaryResult = true, bool guarded = false, int waitMs = -1);
  // Runs our own text without parameters, unguarded.
  Error Exec(const std::string& sql, std::string_view context = {});

  Error AcquireWrite();
  Error ReleaseWrite();
  Error Begin();
  Error Commit();
  Error Rollback();
  bool InTransaction() const { return writeReasons_ > 0 || savepoints_ > 0; }
  // A read-only snapshot outside any transaction; nests, and does nothing
  // inside a transaction.
  Error BeginReading();
  Error EndReading();
  const Error& Spoiled() const { return spoiled_; }
  // Counts what may have changed what a read sees: every statement but a
  // plain SELECT, and every start and end of a transaction or snapshot.
  uint64_t Generation() const { return generation_; }
  // Inside a read-only snapshot of ours: nobody's change is seen till its end.
  bool InSnapshot() const { return snapshot_ && !InTransaction(); }

 private:
  Session(std::string connection, PGconn* conn);
  static std::shared_ptr<Session> Connect(const std::string& connection, Error* error);
  Error Ready();  // reconnects a lost session outside a transaction
  Error SetWait(int waitMs);
  Result Guarded(const std::string& name, const std::vector<const char*>& values, const std::vector<int>& lengths,
                 const std::vector<int>& formats, bool binaryResult);
  Error Failed(PGresult* result, std::string_view context);
  Error EndIfIdle();
  Error Simple(const char* sql);  // our own text, errors not noted

  std::string connection_;
  PGconn* conn_ = nullptr;
  long ownerPid_ = 0;
  std::map<std::string, std::string> prepared_;  // sql -> statement name
  int appliedWait_ = -1;  // lock_timeout in force; -1 unknown
  int writeReasons_ = 0;
  int savepoints_ = 0;
  int readings_ = 0;           // BeginReading nesting
  bool snapshot_ = false;      // a snapshot of ours is open
  Error spoiled_;
  uint64_t generation_ = 0;
};

// The table layer's error for a failed result (SQLSTATE honoured) or, with
// result nullptr, for the session's own failure; context goes into the text.
Error ErrorFromServer(PGconn* conn, PGresult* result, std::string_view context);

}  // namespace velmor::table::postgres
