// SPDX-License-Identifier: Apache-2.0
// What a Table asks of the store behind it. The Table keeps the record
// buffer, the read sequence, the hold bookkeeping and the error; a back end
// only runs statements: SQLite on a data file (sqlite/), PostgreSQL on a
// server (postgres/). Both take the table's layout from the same TableDef
// and give the same codes (errors.h) for the same outcomes.
//
// Internal to platform/table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/table/errors.h"
#include "platform/table/table.h"

namespace velmor::table {

// A field name without its prefix ("R_C:DESIGNNUMBER" → "DESIGNNUMBER").
std::string_view BareName(std::string_view name);

// "name" with embedded quotes doubled: an SQL identifier.
std::string Quote(std::string_view identifier);
// The type of a field as the layout rows of every back end name it.
const char* FieldTypeName(FieldType type);

using KeyValue = std::variant<int64_t, std::string>;
// The key's component values as held in the record (strings clipped).
std::vector<KeyValue> KeyValuesOf(const TableDef& def, const KeyDef& key, const uint8_t* record);

// How a read finds the record after the cursor. The rowid that orders equal
// key values is never part of an index seek on a row value, so after a record
// of a key with duplicates the read goes in two steps, both of them seeks:
// first the rest of the records with the same key value, in rowid order
// (kSameKey), then the records beyond that value (kBeyondKey).
enum ReadVariant {
  kFirst,       // from the start or the end
  kFromValue,   // key not below (above) the values
  kAfterRecord, // past the record; a unique key needs no rowid
  kFromRecord,  // the record itself, else as kAfterRecord
  kSameKey,     // same key value, rowid past (or at, when inclusive) the record
  kSameKeyFrom,
  kBeyondKey,   // key above (below) the values
};

struct ReadRequest {
  int key = -1;  // -1: table (insertion) order
  ReadVariant variant = kFirst;
  bool forward = true;
  bool single = true;  // one record; otherwise all from there on, until the sink stops
  const std::vector<KeyValue>* values = nullptr;  // key values of the cursor
  int64_t rowid = 0;
  // Set by a back end that stopped an open-ended read after a batch of rows
  // the sink took without stopping: the read goes on from the last of them.
  bool* truncated = nullptr;
};

// One row of a result: its rowid and each field's value in field order.
class RowSource {
 public:
  virtual int64_t Rowid() const = 0;
  virtual int64_t Number(size_t field) const = 0;
  virtual std::string_view Text(size_t field) const = 0;

 protected:
  ~RowSource() = default;
};
// Takes a row; false stops the read.
using RowSink = std::function<bool(const RowSource&)>;

// One Table's statements on one store. Created closed; Open, Create and
// BuildKeys reach the store themselves.
class Backend {
 public:
  virtual ~Backend() = default;

  // Checks the table against the definition (keys too) and, for kDenyWrite,
  // takes the lock that keeps other writers out; waits up to waitMs for
  // another process's lock.
  virtual Error Open(OpenMode mode, int waitMs) = 0;
  // Creates (replacing) the table, empty.
  virtual Error Create() = 0;
  virtual Error Drop() = 0;
  // Ends what Open took. The back end is closed afterwards.
  virtual Error Close(OpenMode mode) = 0;
  virtual Error BuildKeys() = 0;
  virtual Error Count(int64_t& count) = 0;

  virtual Error Begin() = 0;
  virtual Error Commit() = 0;
  virtual Error Rollback() = 0;
  virtual Error BeginReading() { return {}; }
  virtual Error EndReading() { return {}; }
  // A hold starts; 32 when another process's lock is in the way.
  virtual Error Hold() = 0;
  // The record read under the hold: locks it (when the store locks records)
  // and reads it again into sink. 43 another process holds it.
  virtual Error HoldRecord(int64_t rowid, const RowSink& sink) = 0;
  virtual Error Release() = 0;

  // Runs a read; rows go to sink. No rows is not an error.
  virtual Error Read(const ReadRequest& request, const RowSink& sink) = 0;
  // The first record with exactly these key values; 35 none.
  virtual Error Get(int key, const std::vector<KeyValue>& values, const RowSink& sink) = 0;
  // 35 gone.
  virtual Error ByRowid(int64_t rowid, const RowSink& sink) = 0;
  virtual Error Insert(const uint8_t* record, int64_t& rowid) = 0;
  // 33 when the record is gone.
  virtual Error Update(int64_t rowid, const uint8_t* record) = 0;
  virtual Error Remove(int64_t rowid) = 0;

  // The error that spoiled the running transaction; code 0 if none.
  virtual Error Spoiled() const = 0;
};

// Where every operation of the table layer leaves its error (LastError()).
Error& GlobalLastError();

// The busy timeout set by SetBusyTimeout.
int DefaultBusyTimeout();
// Gives open data files a new busy timeout.
void ApplyBusyTimeoutToFiles(int milliseconds);

// The back end for a data file.
std::unique_ptr<Backend> MakeFileBackend(const TableDef& def, std::string path);
// The back end for a server store.
std::unique_ptr<Backend> MakeServerBackend(const TableDef& def, std::string connection);

}  // namespace velmor::table
