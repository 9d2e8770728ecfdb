// SPDX-License-Identifier: Apache-2.0
// The SQLite back end: a table of a data file.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>

#include "platform/table/backend.h"
#include "platform/table/sqlite/connection.h"
#include "platform/table/sqlite/schema.h"

namespace velmor::table {
namespace {

// Ids of the statements a table keeps prepared.
enum StatementId : int {
  kInsert = 1,
  kUpdate,
  kDelete,
  kCount,
  kByRowid,
  kGetBase = 100,    // + key
  // Key 0 read forward for one row with variant number 2 gives 1000 + 32 + 4 + 1 = 1037. Rowid
  // order has key -1 and so starts at 1000 itself. Variant and direction share the 16 values below
  // the open-ended bit, which leaves room for variant numbers 0 to 7.
  kReadBase = 1000,  // + 32 * (key + 1) + 16 * open-ended + 2 * variant + forward
};

std::string Placeholders(int first, size_t count) {
  std::string list;
  for (size_t i = 0; i < count; ++i) list += (i > 0 ? ", ?" : "?") + std::to_string(first + static_cast<int>(i));
  return list;
}

// The key's values as parameters, with the key's collation on the
// parameters: a COLLATE on the column side would keep SQLite from seeking.
std::string KeyParameters(const TableDef& def, const KeyDef& key) {
  std::string list;
  for (size_t i = 0; i < key.components.size(); ++i) {
    if (i > 0) list += ", ";
    list += "?" + std::to_string(i + 1);
    if (key.caseInsensitive && def.fields[key.components[i]].type == FieldType::kString) list += " COLLATE NOCASE";
  }
  return list;
}

// Lists the columns in the same component order as KeyParameters, because ReadSql compares the two
// lists pairwise as row values.
std::string KeyColumns(const TableDef& def, const KeyDef& key) {
  std::string list;
  for (size_t i = 0; i < key.components.size(); ++i) list += (i > 0 ? ", " : "") + Column(def.fields[key.components[i]]);
  return list;
}

// single: the one record a Next or Previous reads; otherwise every record
// from there on, for a caller that steps until it has what it wants.
std::string ReadSql(const TableDef& def, int key, ReadVariant variant, bool forward, bool single) {
  const std::string limit = single ? " LIMIT 1" : "";
  const char* direction = forward ? "" : " DESC";
  const std::string after = forward ? ">" : "<";
  std::string sql = "SELECT " + SelectList(def) + " FROM " + Quote(def.tableName);
  if (key < 0) {
    if (variant != kFirst) sql += " WHERE rowid " + after + (variant == kFromRecord ? "=" : "") + " ?1";
    return sql + " ORDER BY rowid" + direction + limit;
  }
  const KeyDef& keyDef = def.keys[key];
  // A row-value comparison goes from left to right: (a, b) > (2, 5) accepts (2, 6) and (3, 1) but
  // not (2, 4).
  const std::string range = "(" + KeyColumns(def, keyDef) + ") ";
  const std::string values = " (" + KeyParameters(def, keyDef) + ")";
  // The rowid after the key terms puts equal keys in a fixed order, the one kSameKey continues in.
  std::string order = KeyTerms(def, keyDef, direction) + ", rowid" + direction;
  switch (variant) {
    case kFirst: break;
    case kFromValue: sql += " WHERE " + range + after + "=" + values; break;
    case kAfterRecord:
    case kBeyondKey: sql += " WHERE " + range + after + values; break;
    case kFromRecord: sql += " WHERE " + range + after + "=" + values; break;
    case kSameKey:
    case kSameKeyFrom: {
      sql += " WHERE ";
      for (size_t i = 0; i < keyDef.components.size(); ++i) {
        const FieldDef& field = def.fields[keyDef.components[i]];
        sql += Column(field) + " = ?" + std::to_string(i + 1);
        if (keyDef.caseInsensitive && field.type == FieldType::kString) sql += " COLLATE NOCASE";
        sql += " AND ";
      }
      // The rowid is the parameter after the key values, ?3 for a key of two components, and Read
      // binds it there. With all key components equal, rowid alone gives the order.
      sql += "rowid " + after + (variant == kSameKeyFrom ? "=" : "") + " ?" + std::to_string(keyDef.components.size() + 1);
      order = std::string("rowid") + direction;
      break;
    }
  }
  return sql + " ORDER BY " + order + limit;
}


// 0 when path is a regular file that can be read and (unless readOnly) written.
Error CheckFile(const std::string& path, bool readOnly) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return MakeError(kFileNotFound);
    if (errno == EACCES) return MakeError(kAccessDenied);
    return MakeFileSystemError(errno, path);
  }
  if (!S_ISREG(info.st_mode)) return MakeFileSystemError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, path);
  if (access(path.c_str(), readOnly ? R_OK : R_OK | W_OK) != 0) {
    if (errno == EACCES || errno == EROFS || errno == EPERM) return MakeError(kAccessDenied);
    return MakeFileSystemError(errno, path);
  }
  return {};
}

// A file not there yet is made in its directory; SQLite tells a directory
// that refuses it only as a file it did not find.
Error CheckCreatable(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 || errno != ENOENT) return {};
  const std::string directory = std::filesystem::path(path).parent_path().string();
  if (access(directory.empty() ? "." : directory.c_str(), W_OK | X_OK) == 0) return {};
  if (errno == EACCES || errno == EROFS || errno == EPERM) return MakeError(kAccessDenied);
  return {};
}

// A value that another program stored with another type or size than its
// field's (a name as a blob, a number as text or beyond its range) cannot
// come back as it is stored: a read by key could not step past its record
// and would give it again and again.
Error ForeignValue(sqlite3_stmt* statement, const TableDef& def) {
  for (size_t i = 0; i < def.fields.size(); ++i) {
    const FieldDef& field = def.fields[i];
    const int column = static_cast<int>(i) + 1;
    const int type = sqlite3_column_type(statement, column);
    bool fits = false;
    if (field.type == FieldType::kString) {
      fits = type == SQLITE_TEXT && sqlite3_column_bytes(statement, column) <= static_cast<int>(field.size);
    } else if (type == SQLITE_INTEGER) {
      const int64_t value = sqlite3_column_int64(statement, column);
      switch (field.type) {
        case FieldType::kLong: fits = value >= INT32_MIN && value <= INT32_MAX; break;
        case FieldType::kShort: fits = value >= INT16_MIN && value <= INT16_MAX; break;
        case FieldType::kByte: fits = value >= 0 && value <= UINT8_MAX; break;
        case FieldType::kString: break;
      }
    }
    if (!fits) {
      return MakeError(kLayoutMismatch, "record " + std::to_string(sqlite3_column_int64(statement, 0)) +
                                            " holds a value of another type or size in " + field.name);
    }
  }
  return {};
}

// A view of the statement's current row, valid until the next step or reset, so a sink must copy
// what it keeps. Column 0 is the rowid and field i is column i + 1.
class Row final : public RowSource {
 public:
  explicit Row(sqlite3_stmt* statement) : statement_(statement) {}
  int64_t Rowid() const override { return sqlite3_column_int64(statement_, 0); }
  int64_t Number(size_t field) const override { return sqlite3_column_int64(statement_, static_cast<int>(field) + 1); }
  std::string_view Text(size_t field) const override {
    int column = static_cast<int>(field) + 1;
    // The pointer is fetched before the size, the order SQLite recommends. An empty or NULL value
    // gives a null pointer, which becomes an empty view.
    const auto* text = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    int size = sqlite3_column_bytes(statement_, column);
    return text != nullptr ? std::string_view(text, static_cast<size_t>(size)) : std::string_view();
  }

 private:
  sqlite3_stmt* statement_;
};

class FileBackend final : public Backend {
 public:
  FileBackend(const TableDef& def, std::string path) : def_(def), path_(std::move(path)) {}
  ~FileBackend() override { ClearStatements(); }

  Error Open(OpenMode mode, int waitMs) override {
    const bool readOnly = mode == OpenMode::kReadOnly;
    if (Error error = CheckFile(path_, readOnly); error.code != 0) return error;
    if (Error error = Acquire(false, readOnly); error.code != 0) return error;
    // waitMs covers only checking the table and taking the deny-write hold; the default wait is
    // put back afterwards whether or not they succeeded.
    connection_->SetBusyTimeout(waitMs);
    Error error = VerifyTable(*connection_, def_, true);
    if (error.code == 0 && mode == OpenMode::kDenyWrite) error = connection_->AcquireWrite();
    connection_->SetBusyTimeout(DefaultBusyTimeout());
    if (error.code != 0) connection_.reset();
    return error;
  }

  Error Create() override {
    if (Error error = CheckCreatable(path_); error.code != 0) return error;
    if (Error error = Acquire(true); error.code != 0) return error;
    return CreateTable(*connection_, def_);
  }

  Error Drop() override {
    if (Error error = CheckFile(path_, false); error.code != 0) return error;
    if (Error error = Acquire(false); error.code != 0) return error;
    // Only a missing table stops the drop here; one that fails the check in another way can still
    // be removed.
    if (Error error = VerifyTable(*connection_, def_, false); error.code == kFileNotFound) return error;
    return DropTable(*connection_, def_);
  }

  Error Close(OpenMode mode) override {
    Error error;
    // A failed release is reported, but the statements and the connection are given up all the
    // same.
    if (connection_ && mode == OpenMode::kDenyWrite) error = connection_->ReleaseWrite();
    ClearStatements();
    connection_.reset();
    return error;
  }

  Error BuildKeys() override {
    // A closed table gets its connection here and keeps it afterwards; an open one goes on with
    // the connection it has.
    if (!connection_) {
      if (Error error = CheckFile(path_, false); error.code != 0) return error;
      if (Error error = Acquire(false); error.code != 0) return error;
    }
    Error error = VerifyTable(*connection_, def_, false);
    if (error.code == 0) error = RebuildKeys(*connection_, def_);
    if (error.code == 0) ClearStatements();  // indexes changed under the cached plans
    return error;
  }

  Error Count(int64_t& count) override {
    Error error;
    sqlite3_stmt* statement = Prepared(kCount, [&] { return "SELECT count(*) FROM " + Quote(def_.tableName); }, &error);
    if (statement == nullptr) return error;
    // The statement stops on its row and is not stepped to the end, so the reset on leaving is
    // what ends the read and lets the statement run again.
    StatementReset reset(statement);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW) return StepError(rc, "count");
    count = sqlite3_column_int64(statement, 0);
    return {};
  }

  Error Begin() override { return connection_->Begin(); }
  Error Commit() override { return connection_->Commit(); }
  Error Rollback() override { return connection_->Rollback(); }
  Error BeginReading() override { return connection_->BeginReading(); }
  Error EndReading() override { return connection_->EndReading(); }
  Error Hold() override { return connection_->AcquireWrite(); }
  // The whole file is held already; the record is read again inside it.
  Error HoldRecord(int64_t rowid, const RowSink& sink) override {
    Error error = ByRowid(rowid, sink);
    return error.code == kRecordNotFound ? Error{} : error;
  }
  Error Release() override { return connection_->ReleaseWrite(); }
  Error Spoiled() const override { return connection_->Spoiled(); }

  Error Read(const ReadRequest& request, const RowSink& sink) override {
    const bool keyed = request.key >= 0;
    int id = kReadBase + 32 * (request.key + 1) + 2 * request.variant + (request.forward ? 1 : 0) +
             (request.single ? 0 : 16);
    Error error;
    sqlite3_stmt* statement = Prepared(id, [&] {
      return ReadSql(def_, request.key, request.variant, request.forward, request.single);
    }, &error);
    if (statement == nullptr) return error;
    StatementReset reset(statement);
    int next = 1;
    if (request.variant != kFirst && keyed) next = BindValues(statement, 1, *request.values);
    bool needsRowid = keyed ? (request.variant == kSameKey || request.variant == kSameKeyFrom)
                            : (request.variant == kAfterRecord || request.variant == kFromRecord);
    if (needsRowid) sqlite3_bind_int64(statement, next, request.rowid);
    for (;;) {
      int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) return {};
      if (rc != SQLITE_ROW) return StepError(rc, "read");
      if (Error foreign = ForeignValue(statement, def_); foreign.code != 0) return foreign;
      if (!sink(Row(statement))) return {};
    }
  }

  Error Get(int key, const std::vector<KeyValue>& values, const RowSink& sink) override {
    const KeyDef& keyDef = def_.keys[key];
    Error error;
    sqlite3_stmt* statement = Prepared(kGetBase + key, [&] {
      std::string sql = "SELECT " + SelectList(def_) + " FROM " + Quote(def_.tableName) + " WHERE ";
      for (size_t i = 0; i < keyDef.components.size(); ++i) {
        const FieldDef& field = def_.fields[keyDef.components[i]];
        if (i > 0) sql += " AND ";
        sql += Column(field);
        if (keyDef.caseInsensitive && field.type == FieldType::kString) sql += " COLLATE NOCASE";
        sql += " = ?" + std::to_string(i + 1);
      }
      return sql + " ORDER BY " + KeyTerms(def_, keyDef) + ", rowid LIMIT 1";
    }, &error);
    if (statement == nullptr) return error;
    StatementReset reset(statement);
    BindValues(statement, 1, values);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return MakeError(kRecordNotFound);
    if (rc != SQLITE_ROW) return StepError(rc, "get");
    if (Error foreign = ForeignValue(statement, def_); foreign.code != 0) return foreign;
    sink(Row(statement));
    return {};
  }

  Error ByRowid(int64_t rowid, const RowSink& sink) override {
    Error error;
    sqlite3_stmt* statement = Prepared(kByRowid, [&] {
      return "SELECT " + SelectList(def_) + " FROM " + Quote(def_.tableName) + " WHERE rowid = ?1";
    }, &error);
    if (statement == nullptr) return error;
    StatementReset reset(statement);
    sqlite3_bind_int64(statement, 1, rowid);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return MakeError(kRecordNotFound);
    if (rc != SQLITE_ROW) return StepError(rc, "fetch");
    if (Error foreign = ForeignValue(statement, def_); foreign.code != 0) return foreign;
    sink(Row(statement));
    return {};
  }

  Error Insert(const uint8_t* record, int64_t& rowid) override {
    Error error = Write(kInsert, record, 0);
    // SQLite keeps the last inserted rowid per connection, so it is read right after the insert,
    // before another one on this connection can replace it.
    if (error.code == 0) rowid = sqlite3_last_insert_rowid(connection_->db());
    return error;
  }
  Error Update(int64_t rowid, const uint8_t* record) override { return Write(kUpdate, record, rowid); }
  Error Remove(int64_t rowid) override { return Write(kDelete, nullptr, rowid); }

 private:
  Error Acquire(bool create, bool readOnly = false) {
    Error error;
    connection_ = Connection::Acquire(path_, create, &error, readOnly);
    return connection_ ? Error{} : error;
  }

  void ClearStatements() {
    for (auto& [id, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
  }

  // Builds the error while the handle still describes this failure, then tells the connection,
  // whose Spoiled state Table::Write asks for before it changes anything.
  Error StepError(int rc, std::string_view context) {
    Error error = ErrorFromSqlite(connection_->db(), rc, context);
    connection_->NoteFailure(rc, error);
    return error;
  }

  // The cached statement id, prepared from sql() on first use; nullptr with
  // *error set on failure.
  sqlite3_stmt* Prepared(int id, const std::function<std::string()>& sql, Error* error) {
    // The id alone selects the statement, so everything that changes the text must be part of it.
    // sql() runs only on a miss, and a failed prepare caches nothing, so the next call tries
    // again.
    auto found = statements_.find(id);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v3(connection_->db(), sql().c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
      *error = StepError(rc, "prepare");
      return nullptr;
    }
    statements_.emplace(id, statement);
    return statement;
  }

  // Parameter i + 1 is field i, matching the column order in Write.
  void BindRecord(sqlite3_stmt* statement, const uint8_t* record) const {
    for (size_t i = 0; i < def_.fields.size(); ++i) {
      const FieldDef& field = def_.fields[i];
      int parameter = static_cast<int>(i) + 1;
      const uint8_t* p = record + field.offset;
      switch (field.type) {
        case FieldType::kLong: sqlite3_bind_int64(statement, parameter, ReadLong(p)); break;
        case FieldType::kShort: sqlite3_bind_int64(statement, parameter, ReadShort(p)); break;
        case FieldType::kByte: sqlite3_bind_int64(statement, parameter, ReadByte(p)); break;
        case FieldType::kString: {
          // Padding is not stored: a five-byte field holding AB and three blanks goes in as AB,
          // and WriteString pads it again on loading. An all-blank field becomes an empty string,
          // not NULL, since the pointer is still set.
          std::string_view text = ClipRight(ReadRawString(p, field.size));
          // SQLite takes its own copy, as the binding outlives this call and the record buffer may
          // change.
          sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
          break;
        }
      }
    }
  }

  // Serves all three changes, chosen by id. With fields a and b the update reads SET a = ?1, b =
  // ?2 WHERE rowid = ?3, so its rowid follows the field values; the delete has the rowid alone, as
  // ?1.
  Error Write(int id, const uint8_t* record, int64_t rowid) {
    Error error;
    sqlite3_stmt* statement = Prepared(id, [&] {
      std::string table = Quote(def_.tableName);
      if (id == kDelete) return "DELETE FROM " + table + " WHERE rowid = ?1";
      std::string columns;
      for (size_t i = 0; i < def_.fields.size(); ++i) {
        if (i > 0) columns += ", ";
        columns += Column(def_.fields[i]) + (id == kUpdate ? " = ?" + std::to_string(i + 1) : "");
      }
      if (id == kUpdate) {
        return "UPDATE " + table + " SET " + columns + " WHERE rowid = ?" + std::to_string(def_.fields.size() + 1);
      }
      return "INSERT INTO " + table + "(" + columns + ") VALUES(" + Placeholders(1, def_.fields.size()) + ")";
    }, &error);
    if (statement == nullptr) return error;
    StatementReset reset(statement);
    if (id != kDelete) BindRecord(statement, record);
    if (id != kInsert) sqlite3_bind_int64(statement, id == kDelete ? 1 : static_cast<int>(def_.fields.size()) + 1, rowid);
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) return StepError(rc, id == kInsert ? "add" : id == kUpdate ? "put" : "delete");
    // An update or delete that matches no row succeeds in SQLite, so the number of changed rows is
    // what shows that the record has gone.
    if (id != kInsert && sqlite3_changes(connection_->db()) == 0) return MakeError(kRecordNotAvailable, "the record is gone");
    return {};
  }

  // Held by reference, so the definition must outlive this object.
  const TableDef& def_;
  std::string path_;
  std::shared_ptr<Connection> connection_;
  std::map<int, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Backend> MakeFileBackend(const TableDef& def, std::string path) {
  return std::make_unique<FileBackend>(def, std::move(path));
}

}  // namespace velmor::table
