// SPDX-License-Identifier: Apache-2.0
// Keyed tables: one interface over two stores. By default a multi-table
// file is one SQLite database (sqlite/); the store VELMOR1.TPS may instead
// live on a PostgreSQL server (postgres/), named by StoreConnection(). Both
// give the same tables, keys, orders, locks and error codes; where they
// differ is said below.
//
// In a data file each keyed table is one SQLite table with a column per
// field, each key a real index in component order (UNIQUE where the key is
// unique, COLLATE NOCASE on the string components of a case-insensitive key),
// and rows carry a rowid that breaks ties between duplicate key values (so
// duplicates read in the order they were added). The table layout is
// recorded in the file's `velmor_layout` table, which is how open tells a
// file written with another layout (47). A server store keeps the same
// shape in its database's current schema.
//
// Names: "Velmor1\!Contents" is table Contents of file VELMOR1.TPS in the
// store's directory (StoreFilePath), or of the server store when one is set
// (a bare file name is upper-cased and gets ".TPS" when it has no
// extension); "<path>\!E_Design" is table E_Design of the file <path>
// exactly; a name without "\!" names the file and the table is the
// definition's table name.
//
// Errors are values: every operation sets the table's GetError() (code and text
// in the runtime's numbering, see errors.h) and LastError(), and returns the
// code. Nothing here shows a window or ends the process. A server's failure
// is a 90 whose file error text is the server's message (never the
// connection string, which may hold a password).
//
// Record buffer: every Table owns (or is bound to) one buffer of exactly
// def.recordSize bytes. Reads fill it, writes take it. A failed read leaves it
// unchanged. No read keeps a statement or a lock between two calls: each
// Next or Previous seeks afresh from the record read last, so changes made by
// others in between are seen and nobody is kept waiting by a reader.
//
// Sharing and locking: a process keeps one connection per file (or server
// store), shared by every Table of it, so two tables of one file never lock
// each other out. In a data file locks are SQLite's file locks (rollback
// journal), which die with their process; on a server they are the server's
// row and table locks, which die with the client's session:
//  - Hold() begins a write transaction on the connection and marks the record
//    read next as held. In a data file the whole file is then held (SQLite's
//    RESERVED lock): other processes can still read, but their Hold() fails
//    with 43 and their Add/Put/Delete with 32 once their busy timeout has
//    passed. On a server only the record read next is held: another client's
//    read of it under a hold fails with 43, its Put or Delete of it with 32,
//    after the busy timeout. Changes made while holding become durable when
//    the last hold on the file is released (Release, Close) — not before.
//  - A second Hold() on the same table moves the hold to the next record read
//    and keeps the transaction, so a hold/read/delete loop is one atomic change.
//  - OpenMode::kDenyWrite keeps a write transaction open from Open to Close
//    (on a server with the table locked against writers): readers elsewhere
//    go on, writers elsewhere get 32.
//  - Send("Recover=N") makes the next Open wait up to N seconds for a lock
//    held by another process. A process that died left no lock behind; its
//    half-written transaction is rolled back (by SQLite on the next read, by
//    the server at once).
//
// Thread safety: none; all use is from one thread. After fork() a child
// never reuses its parent's connections (they are keyed by process id).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/errors.h"
#include "platform/table/record.h"

namespace velmor::table {

enum class FieldType : uint8_t { kLong, kShort, kByte, kString };

struct FieldDef {
  std::string name;    // with the table's prefix: "R_C:DESIGNNUMBER"
  FieldType type = FieldType::kLong;
  uint32_t size = 4;   // bytes: 4 LONG, 2 SHORT, 1 BYTE, n STRING(n)
  uint32_t offset = 0; // byte offset from the start of the record
};

struct KeyDef {
  std::string name;             // with prefix: "R_C:DESIGNNUMBERSEQ"
  std::vector<int> components;  // field indexes, in key order, all ascending
  bool unique = true;           // false: duplicates allowed
  bool caseInsensitive = false; // string components compare without case (ASCII)
};

struct TableDef {
  std::string name;      // runtime name: "Velmor1\!Contents"
  std::string prefix;    // "R_C"
  std::string tableName; // SQLite table inside the file: "Contents"
  std::vector<FieldDef> fields;
  uint32_t recordSize = 0;
  std::vector<KeyDef> keys;

  // Index of the field or key with this name (with or without the prefix,
  // without regard to case); -1 if none.
  int FieldIndex(std::string_view fieldName) const;
  int KeyIndex(std::string_view keyName) const;
};

// Convenience constructors for definitions; offsets run on without gaps.
struct FieldSpec {
  std::string name;
  FieldType type;
  uint32_t size = 0;  // only for kString
};
inline FieldSpec Long(std::string name) { return {std::move(name), FieldType::kLong, 4}; }
inline FieldSpec Short(std::string name) { return {std::move(name), FieldType::kShort, 2}; }
inline FieldSpec Byte(std::string name) { return {std::move(name), FieldType::kByte, 1}; }
inline FieldSpec String(std::string name, uint32_t size) {
  return {std::move(name), FieldType::kString, size};
}
struct KeySpec {
  std::string name;
  std::vector<std::string> components;  // field names
  bool unique = true;
  bool caseInsensitive = false;
};
// tableName is taken from the part of name after "\!" (or name itself).
// REQUIRES: every key component names a field of the list.
TableDef MakeTableDef(std::string name, std::string prefix, const std::vector<FieldSpec>& fields,
                      const std::vector<KeySpec>& keys);

// Empty when the definition is sound (unique non-empty names, offsets without
// gaps or overlaps summing to recordSize, key components in range); otherwise
// what is wrong. Open and Create refuse an unsound definition with 47.
std::string Validate(const TableDef& def);

// Where a runtime name lives. filePath is relative to the working directory
// unless the name gave a path.
struct ResolvedName {
  std::string filePath;
  std::string tableName;
  std::string server;  // connection string when the file is the server store
};
ResolvedName ResolveName(std::string_view name, std::string_view defaultTable);

// Where the store lives: the file kStoreFileName in `directory` ("" the
// working directory), or the server of `connection` (a PostgreSQL URI or
// key/value connection string) when that is set.
struct StorePlace {
  std::string directory;
  std::string connection;
};
// The first of: what ChooseStore chose for this library context; the
// environment variable VELMOR_STORE, a connection string (IsConnectionString)
// or else a directory; `Connection=` of the section [Store] in velmors.ini of
// the working directory; the file in the working directory.
StorePlace CurrentStorePlace();
// nullopt returns to the environment and velmors.ini. Tables already open
// stay where they are until closed.
void ChooseStore(std::optional<StorePlace> place);
// "postgresql://…", "postgres://…" or a text with '=', unless it names an
// existing directory.
bool IsConnectionString(std::string_view text);
inline constexpr const char* kStoreFileName = "VELMOR1.TPS";
// CurrentStorePlace().connection; "" when the store is a file.
std::string StoreConnection();
// `fileName` (the store, its backup) in the store's directory.
std::string StoreFilePath(std::string_view fileName = kStoreFileName);
// The connection string without its password, for messages.
std::string RedactConnection(std::string_view connection);

enum class OpenMode {
  kShared,    // read/write, others may read and write
  kDenyWrite, // read/write, others may read but not write while open
  kReadOnly   // read only (a data file, through a connection of its own): every write is 5
};

// Copies the data file from onto to as one transaction on to, page by page
// through SQLite: the copy is consistent even while others write from (their
// commits wait), a half-finished transaction left in either file by a process
// that died is rolled back first rather than copied or replayed, and to is
// either its old self or the whole copy, never a mix. to is created when
// missing. Use it for backups and restores of data files rather than a byte
// copy. 2 from missing; 47 from is not a table file; 32 to is in use (busy
// timeout); 90 file system error.
Error CopyDataFile(std::string_view from, std::string_view to);

// Makes a backup of the data file from at to: the copy is written to a
// temporary file beside to, flushed, and renamed into place only when it is
// whole, so to is its old self or the complete copy, never a part. A
// temporary copy left by a killed process is removed on the next backup to
// the same name. Errors as CopyDataFile.
Error BackupDataFile(std::string_view from, std::string_view to);

// Copies the backup from onto to. In place as CopyDataFile does while to is
// a table file; when to cannot be read as one (cut off, random bytes) it is
// replaced whole as BackupDataFile does. Check from with VerifyDataFile
// first: this copies whatever table file it is.
Error RestoreDataFile(std::string_view from, std::string_view to);

// Every problem of the data file at path: SQLite's full integrity check of
// the file and all its keys, then each table of tables checked for presence,
// layout and keys. Empty when the file is whole. readOnly: the file is not
// changed in any way (a transaction a dead process left half-done counts as
// a problem rather than being rolled back).
std::vector<std::string> DataFileProblems(std::string_view path, const std::vector<TableDef>& tables,
                                          bool readOnly);
// 0 when DataFileProblems (read only) finds nothing; else 47 with the first.
Error VerifyDataFile(std::string_view path, const std::vector<TableDef>& tables);

// Checks a file someone else may have made before any of its tables is
// opened: its schema must be exactly what Create makes for tables (the
// tables with their columns and keys, their layout rows, and nothing else:
// no other table, view, trigger or index). 0 when it is; 2 missing file, or
// when requireAll or the file holds any of them, a missing table; 47 anything else in the file (also a
// value of another type or too long, with checkValues); 5 when the file is
// one of refused (compared as files, so through links too); 5, 32 (after
// waitMs) and 90 as for Open. An empty file passes unless requireAll. A
// change a killed writer left half done is rolled back first, read only or not.
struct ExchangeFileCheck {
  bool requireAll = true;
  bool checkValues = true;
  bool readOnly = true;
  int waitMs = 0;  // how long to wait for another process's lock
  std::vector<std::string> refused;
};
Error CheckExchangeFile(std::string_view path, const std::vector<TableDef>& tables, const ExchangeFileCheck& check);

// The error of the most recent operation on any table of this process.
const Error& LastError();

// Time an operation waits for another process's lock before it reports 32
// or 43 (initially 1000 ms), for open files too. Recover=N raises it for one
// open.
void SetBusyTimeout(int milliseconds);

class Backend;
class RowSource;

class Table {
 public:
  explicit Table(TableDef def);
  ~Table();  // closes
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const TableDef& Def() const { return def_; }
  const Error& GetError() const { return error_; }
  int ErrorCode() const { return error_.code; }
  const std::string& ErrorText() const { return error_.text; }

  // The runtime name and what it resolves to. SetName changes it for the next
  // open (an export file's path is chosen at run time); 52 while open.
  const std::string& Name() const { return name_; }
  int SetName(std::string name);
  // The file as opened or to be opened, relative to the working directory
  // when no path was given.
  std::string FilePath() const;
  // Puts the table on this server store for the next open, whatever its
  // name says ("" goes back to the name); 52 while open.
  int SetServer(std::string connection);
  // The server store the table opens on; "" for a data file.
  std::string Server() const;
  bool IsOpen() const { return open_; }

  // Record buffer.
  uint8_t* Buffer() { return buffer_; }
  const uint8_t* Buffer() const { return buffer_; }
  uint32_t RecordSize() const { return def_.recordSize; }
  // Uses external (recordSize bytes, outliving the table) as the buffer, for a
  // record shared with the host. The current contents are copied over.
  void BindBuffer(uint8_t* external);
  // fill 0: numbers 0 and strings blank; 1: every field its highest value;
  // -1: every field its lowest value.
  void Clear(int fill = 0);

  // Typed field access on the buffer by field index (REQUIRES: a valid index
  // of a field of the matching type; a mismatch reads 0/"" and writes nothing).
  int32_t GetLong(int field) const;
  void SetLong(int field, int32_t value);
  int16_t GetShort(int field) const;
  void SetShort(int field, int16_t value);
  uint8_t GetByte(int field) const;
  void SetByte(int field, uint8_t value);
  // Any numeric type as int64, so callers need not know LONG from BYTE.
  int64_t GetNumber(int field) const;
  void SetNumber(int field, int64_t value);  // truncated to the field's width
  std::string GetString(int field) const;    // trailing blanks removed
  void SetString(int field, std::string_view text);  // blank-padded, cut at a whole character

  // ---- file operations
  // 0 done; 2 file or table missing; 5 access denied; 32 locked; 46 keys must
  // be rebuilt; 47 layout differs (or not a table file); 52 already open (the
  // table stays open as it was); 90 file system error.
  int Open(OpenMode mode = OpenMode::kShared);
  // Creates the file if missing and the table in it, empty, replacing a table
  // of the same name. On a server store a table of the same name that holds
  // records is kept instead: there a create only ever follows an open that
  // found no table, so records mean another client made and filled it since. 52 while this table is open; 47 the file exists and is
  // not a table file (it is not overwritten).
  int Create();
  // Removes the table and its records from its file or server; 2 when it is
  // not there, 52 while open.
  int Drop();
  // Releases a hold and ends a deny-write lock; a closed table is left alone.
  int Close();
  // Drops and recreates every index of the table from the data. Works open or
  // closed (then it opens the file for the duration). A damaged index can only
  // be replaced while no transaction or hold is running on the file (46
  // otherwise). 40 when the data breaks a unique key (nothing changes);
  // 47 layout differs or the records themselves are damaged.
  int BuildKeys();
  // Driver command: "Recover=N" (N seconds, 0..3600). Other commands: 30.
  int Send(std::string_view command);

  // ---- positioning (set the sequence; nothing is read yet)
  // Next reads the first record in key order, Previous the last.
  int SetKey(int key);
  // Next reads the first record whose key is not below the key fields in the
  // buffer; Previous the last record whose key is not above them.
  int SetKeyAt(int key);
  // Table order (insertion order): Next from the first, Previous from the last.
  int SetStart();

  // ---- reading. 33 past either end (the sequence ends; after 33 from Next,
  // Previous reads the last record, and vice versa); 37 not open.
  int Next();
  int Previous();
  // The first record whose key equals the key fields in the buffer exactly
  // (without case for a case-insensitive key). 35 none. Does not change the
  // sequence of Next/Previous.
  int Get(int key);

  // ---- writing
  // Adds the buffer as a new record, which becomes the record last read.
  // 40 a unique key already holds its value.
  int Add();
  // Rewrite or delete the record last read. 33 none read or it is gone;
  // 40 on a duplicate; 32 another process holds the file.
  int Put();
  int Delete();

  // ---- locking (see the contract above)
  // 43 another process holds a record of the file (after the busy timeout).
  int Hold();
  int Release();
  bool Holding() const { return holding_; }

  // Number of records; -1 and an error code on failure.
  int64_t Records();

  // ---- transactions on the table's file (all tables of the file share them).
  // Nested calls nest (savepoints). Commit makes the outermost level durable
  // unless a hold or deny-write open keeps the file's write transaction going;
  // a failed commit rolls the level back and reports 90 (or 32). After a
  // write failed with a file-system error inside a transaction, further writes
  // are refused with that error and Commit rolls everything back and reports
  // it. Closing the last table of the file rolls back a transaction left open.
  int BeginTransaction();
  int CommitTransaction();
  int RollbackTransaction();

  // ---- a consistent read of many records (of all tables of the store).
  // Reads between the two calls see the store as it was at the first of
  // them, whatever others commit meanwhile; they nest. On a server store
  // that is a read-only snapshot; in a data file it is the file's shared
  // lock, so writers of other processes wait for the end (keep it short);
  // inside a transaction or hold it changes nothing.
  int BeginReading();
  int EndReading();

  // ---- positions for views: an opaque text naming a record in a key order
  // (its key values and rowid). Equal texts mean the same record.
  std::string PositionOfBuffer(int key) const;  // key fields of the buffer + record last read
  int64_t LastReadRowid() const { return lastRead_; }

 private:
  friend class View;
  struct Cursor;

  int SetOk();
  int Fail(int code, std::string detail = {});
  int Fail(const Error& error);
  int RequireOpen();
  // A back end for where the table lives now.
  std::unique_ptr<Backend> Locate() const;
  // Reads the record after the cursor into the buffer; with more, goes on
  // reading (one statement) while more() says so after each record.
  int Read(bool forward, Cursor& cursor, const std::function<bool()>& more = {});
  void LoadRow(const RowSource& row);
  // A read under a pending hold: the record read is held, or the read fails
  // and the buffer is as before.
  int HoldRead(const std::vector<uint8_t>& before);
  enum class WriteKind { kAdd, kPut, kDelete };
  int Write(WriteKind kind);

  TableDef def_;
  std::string name_;
  std::string server_;  // explicit server store; "" follows the name
  std::vector<uint8_t> ownBuffer_;
  uint8_t* buffer_ = nullptr;
  Error error_;
  std::unique_ptr<Backend> backend_;
  bool open_ = false;
  std::unique_ptr<Cursor> cursor_;
  OpenMode mode_ = OpenMode::kShared;
  int64_t lastRead_ = 0;  // rowid of the record last read or added; 0 none
  bool holding_ = false;
  bool holdPending_ = false;
  int64_t heldRowid_ = 0;
  int recoverSeconds_ = 0;
};

// A read-only ordered, optionally filtered sequence over one open table, read
// into the table's buffer. The filter sees each record buffer and never
// becomes SQL. Reading a view also sets the table's record last read, so a
// Put or Delete acts on the record the view just returned.
class View {
 public:
  using Filter = std::function<bool(const uint8_t* record)>;

  // REQUIRES: table outlives the view; key is a key index of its definition.
  View(Table& table, int key, Filter filter = {});
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Positions at the start of the key order. 37 when the table is not open.
  int Open();
  void Close();
  int SetStart();  // like Table::SetKey
  int SetAt();     // like Table::SetKeyAt, from the buffer's key fields
  // The next Next or Previous reads the record at position itself if it still
  // exists, else its neighbour in that direction. 30 for a position text of
  // another view order or a malformed one.
  int Reposition(std::string_view position);

  // 33 at the end of the view (records the filter rejects are stepped over).
  int Next();
  int Previous();
  // Reads up to count accepted records in one go, appending each record and
  // its position to page; the buffer and the view end on the last one, as
  // after as many Next (or Previous) calls. 0 when count were read, 33 when
  // the view ended first (page then holds what there was).
  struct PageRow {
    std::vector<uint8_t> record;
    std::string position;
  };
  int ReadPage(int count, bool forward, std::vector<PageRow>& page);

  // Position of the record the view read last ("" before the first read).
  std::string Position() const;
  // Re-reads the record at position into the buffer. 35 when it is gone.
  int Fetch(std::string_view position);

  int Key() const { return key_; }

 private:
  bool Accepts() const;
  int Read(bool forward);

  Table& table_;
  int key_;
  Filter filter_;
  std::unique_ptr<Table::Cursor> cursor_;
  std::string position_;
  bool open_ = false;
};

}  // namespace velmor::table
