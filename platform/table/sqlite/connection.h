// SPDX-License-Identifier: Apache-2.0
// One SQLite connection per data file per process, shared by every Table of
// that file, and the transaction state that belongs to the file.
//
// A write transaction is open on the connection exactly while there is a
// reason for it: a held record, a deny-write open, or a running transaction
// of the caller (kept as savepoints, so they nest). When the last reason goes
// the transaction commits. A file-system error inside the transaction spoils
// it: it can no longer commit, writes are refused with that error until the
// last reason is gone, and it is then rolled back, so a half-done change
// never becomes durable.
//
// Internal to platform/table.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/table/backend.h"
#include "platform/table/errors.h"

namespace velmor::table {

// The error for a SQLite result code (extended codes honoured); context is
// appended to the text for the codes that carry detail.
Error ErrorFromSqlite(sqlite3* db, int rc, std::string_view context = {});


class Connection {
 public:
  // The connection of the file, opened if none is open in this process.
  // create: make the file when missing; readOnly: a connection of its own
  // that cannot write the file (never with create). Every connection runs
  // SQLite defensive, trusting nothing in a file's schema, so a crafted file
  // cannot make it run functions or write its schema. Returns nullptr with
  // *error set.
  static std::shared_ptr<Connection> Acquire(const std::string& path, bool create, Error* error,
                                             bool readOnly = false);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* db() const { return db_; }
  const std::string& path() const { return path_; }
  void SetBusyTimeout(int milliseconds);

  // Runs SQL without results (our own text only; no values in it).
  Error Exec(const char* sql);

  // Reasons for the write transaction. AcquireWrite may wait for another
  // process's lock and then fail with 32.
  Error AcquireWrite();
  Error ReleaseWrite();
  Error Begin();
  Error Commit();
  Error Rollback();
  bool InTransaction() const { return writeReasons_ > 0 || savepoints_ > 0; }
  // A consistent read: outside a transaction the shared lock is taken and
  // kept to the outermost end, so nobody commits in between; they nest. A
  // write transaction begun meanwhile ends it.
  Error BeginReading();
  Error EndReading();

  // Called after a failed statement: notes a spoiled transaction.
  void NoteFailure(int rc, const Error& error);
  // The error that spoiled the running transaction; code 0 if none.
  const Error& Spoiled() const { return spoiled_; }

 private:
  Connection(std::string path, sqlite3* db);
  Error EndIfIdle();
  void EndSnapshot();
  Error CommitOrUndo();  // the open transaction, if any

  std::string path_;
  sqlite3* db_ = nullptr;
  long ownerPid_ = 0;
  int writeReasons_ = 0;
  int savepoints_ = 0;
  int readings_ = 0;
  bool snapshot_ = false;  // our read transaction is open
  Error spoiled_;
};

// Resets the statement when it leaves scope, so that no read keeps a SQLite
// lock between two table operations.
class StatementReset {
 public:
  explicit StatementReset(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementReset() {
    if (statement_ != nullptr) {
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
    }
  }
  StatementReset(const StatementReset&) = delete;
  StatementReset& operator=(const StatementReset&) = delete;

 private:
  sqlite3_stmt* statement_;
};

// The name of the wrapping VFS every connection uses (see fault.h).
const char* FaultVfsName();

}  // namespace velmor::table
