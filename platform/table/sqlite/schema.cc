// SPDX-License-Identifier: Apache-2.0
#include "platform/table/sqlite/schema.h"

#include <functional>
#include <map>

namespace velmor::table {
namespace {

constexpr const char* kLayoutColumns =
    "(tbl TEXT NOT NULL, pos INTEGER NOT NULL, field TEXT NOT NULL, type TEXT NOT NULL, size INTEGER NOT NULL, "
    "PRIMARY KEY(tbl, pos))";
const std::string kLayoutTable = std::string("CREATE TABLE IF NOT EXISTS ") + kLayoutTableName + kLayoutColumns;

bool IsStringComponent(const TableDef& def, int field) { return def.fields[field].type == FieldType::kString; }

// Runs a statement that returns no rows; notes failures on the connection.
Error Run(Connection& connection, Statement& statement, std::string_view context) {
  // A statement that does not prepare is reported but not noted on the connection; only a failing
  // step is.
  if (statement.prepareResult() != SQLITE_OK) return ErrorFromSqlite(connection.db(), statement.prepareResult(), context);
  int rc = statement.Step();
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return {};
  Error error = ErrorFromSqlite(connection.db(), rc, context);
  connection.NoteFailure(rc, error);
  return error;
}

// Reads the first and last entry of a b-tree: a cheap way to meet a damaged
// or cut-off file at open rather than in the middle of a read loop.
Error Probe(Connection& connection, const std::string& sql) {
  Statement statement(connection.db(), sql);
  // An empty table or index passes, since it ends in SQLITE_DONE. Failures go back to the caller
  // without being noted on the connection.
  if (statement.prepareResult() != SQLITE_OK) return ErrorFromSqlite(connection.db(), statement.prepareResult());
  int rc = statement.Step();
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return {};
  return ErrorFromSqlite(connection.db(), rc);
}

// Commits only if work returns code 0. If Begin fails, work is not run; if work fails, its own
// error is returned after the rollback, which is why work can simply return at the first problem.
Error InTransaction(Connection& connection, const std::function<Error()>& work) {
  Error error = connection.Begin();
  if (error.code != 0) return error;
  error = work();
  if (error.code != 0) {
    connection.Rollback();
    return error;
  }
  return connection.Commit();
}

}  // namespace

std::string LayoutTableSql() { return std::string("CREATE TABLE ") + kLayoutTableName + kLayoutColumns; }

std::string Column(const FieldDef& field) { return Quote(BareName(field.name)); }

// For a table orders and a bare key name byDate the index is orders:byDate. VerifyTable searches
// for exactly this name.
std::string IndexName(const TableDef& def, const KeyDef& key) {
  return def.tableName + ":" + std::string(BareName(key.name));
}

// Declares no primary key, so records keep SQLite's implicit rowid, which the read and write
// statements use to identify them.
std::string CreateTableSql(const TableDef& def) {
  std::string sql = "CREATE TABLE " + Quote(def.tableName) + "(";
  for (size_t i = 0; i < def.fields.size(); ++i) {
    const FieldDef& field = def.fields[i];
    if (i > 0) sql += ", ";
    sql += Column(field) + (field.type == FieldType::kString ? " TEXT NOT NULL" : " INTEGER NOT NULL");
  }
  return sql + ")";
}

// Used for both the index definition and ORDER BY; matching columns and collation are what let
// SQLite read in key order without sorting. The direction carries its own leading space and goes
// on every term: a case-insensitive string a and a number b with " DESC" give a COLLATE NOCASE
// DESC, b DESC.
std::string KeyTerms(const TableDef& def, const KeyDef& key, const char* direction) {
  std::string terms;
  for (size_t i = 0; i < key.components.size(); ++i) {
    int field = key.components[i];
    if (i > 0) terms += ", ";
    terms += Column(def.fields[field]);
    if (key.caseInsensitive && IsStringComponent(def, field)) terms += " COLLATE NOCASE";
    terms += direction;
  }
  return terms;
}

// VerifyTable compares this text with the SQL stored in the file, so even a change in spacing
// makes existing keys count as changed.
std::string CreateIndexSql(const TableDef& def, const KeyDef& key) {
  return std::string(key.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + Quote(IndexName(def, key)) + " ON " +
         Quote(def.tableName) + "(" + KeyTerms(def, key) + ")";
}

// The rowid must come first and the fields in definition order, because LoadRow reads columns by
// position.
std::string SelectList(const TableDef& def) {
  std::string list = "rowid";
  for (const FieldDef& field : def.fields) list += ", " + Column(field);
  return list;
}

// Returns the index after the last one bound: two values from index 1 give 3. Text is bound as a
// copy, so the values may change or go away before the statement is stepped.
int BindValues(sqlite3_stmt* statement, int first, const std::vector<KeyValue>& values) {
  int index = first;
  for (const KeyValue& value : values) {
    if (const auto* number = std::get_if<int64_t>(&value)) {
      sqlite3_bind_int64(statement, index++, *number);
    } else {
      const std::string& text = std::get<std::string>(value);
      sqlite3_bind_text(statement, index++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
  return index;
}

namespace {

Error VerifyLayout(Connection& connection, const TableDef& def) {
  sqlite3* db = connection.db();
  {
    // Our files hold UTF-8; one written by another program in UTF-16 would
    // hand its text to the records as other bytes.
    Statement encoding(db, "PRAGMA encoding");
    const int rc = encoding.prepareResult() == SQLITE_OK ? encoding.Step() : encoding.prepareResult();
    if (rc != SQLITE_ROW) return ErrorFromSqlite(db, rc, "reading the file");
    if (encoding.Text(0) != "UTF-8") return MakeError(kLayoutMismatch, "the file holds text as " + encoding.Text(0));
  }
  {
    Statement exists(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    if (exists.prepareResult() != SQLITE_OK) return ErrorFromSqlite(db, exists.prepareResult(), "reading the file");
    exists.Bind(1, def.tableName);
    int rc = exists.Step();
    if (rc != SQLITE_ROW) return ErrorFromSqlite(db, rc, "reading the file");
    if (sqlite3_column_int(exists.get(), 0) == 0) return MakeError(kFileNotFound, "no table " + def.tableName);
  }
  {
    Statement layout(db, "SELECT field, type, size FROM velmor_layout WHERE tbl = ?1 COLLATE NOCASE ORDER BY pos");
    if (layout.prepareResult() != SQLITE_OK) return MakeError(kLayoutMismatch, "the file records no layout");
    layout.Bind(1, def.tableName);
    size_t count = 0;
    int rc;
    while ((rc = layout.Step()) == SQLITE_ROW) {
      if (count >= def.fields.size()) return MakeError(kLayoutMismatch, "the file has more fields");
      const FieldDef& field = def.fields[count];
      if (sqlite3_stricmp(layout.Text(0).c_str(), std::string(BareName(field.name)).c_str()) != 0 ||
          layout.Text(1) != FieldTypeName(field.type) || sqlite3_column_int64(layout.get(), 2) != field.size) {
        return MakeError(kLayoutMismatch, "field " + field.name + " differs in the file");
      }
      ++count;
    }
    if (rc != SQLITE_DONE) return ErrorFromSqlite(db, rc, "reading the layout");
    if (count != def.fields.size()) return MakeError(kLayoutMismatch, "the file has fewer fields");
  }
  // Columns that the layout rows promise but the table lacks show up here.
  return Probe(connection, "SELECT " + SelectList(def) + " FROM " + Quote(def.tableName) + " ORDER BY rowid DESC LIMIT 1");
}

}  // namespace

Error VerifyTable(Connection& connection, const TableDef& def, bool checkKeys) {
  sqlite3* db = connection.db();
  // Damage met before the keys (schema, layout, records) is beyond a rebuild.
  Error layout = VerifyLayout(connection, def);
  if (layout.code == kRebuildKeys) return MakeError(kLayoutMismatch, "the file is damaged");
  // Without checkKeys the state of the indexes is not looked at, so a success then says nothing
  // about them.
  if (layout.code != 0 || !checkKeys) return layout;

  std::map<std::string, std::string> indexes;  // name -> SQL
  {
    // Indexes that SQLite creates by itself have no SQL text; leaving them out keeps the count
    // comparable with the definition.
    Statement list(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE "
                       "AND sql IS NOT NULL");
    if (list.prepareResult() != SQLITE_OK) return ErrorFromSqlite(db, list.prepareResult());
    list.Bind(1, def.tableName);
    int rc;
    while ((rc = list.Step()) == SQLITE_ROW) indexes[list.Text(0)] = list.Text(1);
    if (rc != SQLITE_DONE) return ErrorFromSqlite(db, rc);
  }
  // With equal counts, finding every defined key below also shows that the file has no extra
  // index.
  if (indexes.size() != def.keys.size()) return MakeError(kRebuildKeys, "the file's keys differ");
  for (const KeyDef& key : def.keys) {
    auto found = indexes.find(IndexName(def, key));
    if (found == indexes.end() || found->second != CreateIndexSql(def, key)) {
      return MakeError(kRebuildKeys, "key " + key.name + " missing or changed");
    }
    // INDEXED BY makes SQLite read this index or fail to prepare; otherwise it could answer from
    // the table and miss a damaged index. The two directions reach its two ends.
    std::string from = "SELECT rowid FROM " + Quote(def.tableName) + " INDEXED BY " + Quote(IndexName(def, key));
    for (const char* direction : {"", " DESC"}) {
      Error probe = Probe(connection, from + " ORDER BY " + KeyTerms(def, key, direction) + " LIMIT 1");
      // Only damage is reworded to name the key; other errors, such as a failed read, are passed
      // on unchanged.
      if (probe.code != 0) return probe.code == kRebuildKeys ? MakeError(kRebuildKeys, "key " + key.name + " damaged") : probe;
    }
  }
  return {};
}

Error CreateTable(Connection& connection, const TableDef& def) {
  return InTransaction(connection, [&]() -> Error {
    // Comes first because the statements below delete from and insert into this table, and would
    // not prepare without it.
    if (Error error = connection.Exec(kLayoutTable.c_str()); error.code != 0) return error;
    {
      // An existing table of this name is replaced, records included, and its indexes go with it.
      // A failure further down rolls this back, so the old table is then still there.
      Statement drop(connection.db(), "DROP TABLE IF EXISTS " + Quote(def.tableName));
      if (Error error = Run(connection, drop, "create"); error.code != 0) return error;
      // Rows left from the former table would clash with the new ones on the primary key of table
      // and position.
      Statement forget(connection.db(), "DELETE FROM velmor_layout WHERE tbl = ?1 COLLATE NOCASE");
      forget.Bind(1, def.tableName);
      if (Error error = Run(connection, forget, "create"); error.code != 0) return error;
    }
    {
      Statement create(connection.db(), CreateTableSql(def));
      if (Error error = Run(connection, create, "create"); error.code != 0) return error;
    }
    for (size_t i = 0; i < def.fields.size(); ++i) {
      Statement row(connection.db(), "INSERT INTO velmor_layout(tbl, pos, field, type, size) VALUES(?1, ?2, ?3, ?4, ?5)");
      row.Bind(1, def.tableName);
      // Positions start at 0 in definition order, the order in which VerifyLayout reads them back.
      sqlite3_bind_int64(row.get(), 2, static_cast<int64_t>(i));
      row.Bind(3, BareName(def.fields[i].name));
      row.Bind(4, FieldTypeName(def.fields[i].type));
      sqlite3_bind_int64(row.get(), 5, def.fields[i].size);
      if (Error error = Run(connection, row, "create"); error.code != 0) return error;
    }
    for (const KeyDef& key : def.keys) {
      Statement index(connection.db(), CreateIndexSql(def, key));
      if (Error error = Run(connection, index, "create"); error.code != 0) return error;
    }
    return {};
  });
}

// One transaction covers the table and its layout rows, so neither is left without the other. A
// table that is already gone is no error.
Error DropTable(Connection& connection, const TableDef& def) {
  return InTransaction(connection, [&]() -> Error {
    Statement drop(connection.db(), "DROP TABLE IF EXISTS " + Quote(def.tableName));
    if (Error error = Run(connection, drop, "drop"); error.code != 0) return error;
    Statement forget(connection.db(), "DELETE FROM velmor_layout WHERE tbl = ?1 COLLATE NOCASE");
    forget.Bind(1, def.tableName);
    return Run(connection, forget, "drop");
  });
}

namespace {

// Drops the table's indexes by deleting their schema rows. DROP INDEX walks
// the index to free its pages and so fails on exactly the index that needs
// rebuilding; this way the damaged pages are merely orphaned, and VACUUM
// gives them back when it can run.
Error ForgetIndexes(Connection& connection, const TableDef& def) {
  // The BEGIN below cannot nest in an open transaction, and VACUUM cannot run inside one.
  if (connection.InTransaction()) return MakeError(kRebuildKeys, "damaged key; close the file's tables and retry");
  sqlite3* db = connection.db();
  // Takes the write lock before the version is read, so no other connection can change the schema
  // between reading and raising it.
  if (Error error = connection.Exec("BEGIN IMMEDIATE"); error.code != 0) return error;
  int version = 0;
  {
    Statement read(db, "PRAGMA schema_version");
    if (read.Step() == SQLITE_ROW) version = sqlite3_column_int(read.get(), 0);
  }
  // Defensive mode forbids writing the schema; this repair of our own file is
  // the one place that must.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
  Error error = connection.Exec("PRAGMA writable_schema = ON");
  if (error.code == 0) {
    Statement forget(db, "DELETE FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE "
                         "AND sql IS NOT NULL");
    forget.Bind(1, def.tableName);
    error = Run(connection, forget, "build keys");
  }
  // A new schema version makes every connection read the schema again.
  std::string bump = "PRAGMA schema_version = " + std::to_string(version + 1);
  // Raised by one in the same transaction as the delete: version 41 becomes 42 only if the index
  // rows are gone as well.
  if (error.code == 0) error = connection.Exec(bump.c_str());
  // This and the return to defensive mode run on failure too, before the error is looked at, so
  // the connection does not stay open to schema writes.
  connection.Exec("PRAGMA writable_schema = OFF");
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  if (error.code != 0) {
    connection.Exec("ROLLBACK");
    return error;
  }
  if (Error committed = connection.Exec("COMMIT"); committed.code != 0) return committed;
  // The result is ignored because the index rows are already committed as gone; a failure here
  // only leaves the file larger.
  connection.Exec("VACUUM");
  return {};
}

// The indexes must have been removed before, as CREATE INDEX fails on a name that exists. A unique
// key fails as well if the records hold duplicate values.
Error CreateIndexes(Connection& connection, const TableDef& def) {
  for (const KeyDef& key : def.keys) {
    Statement index(connection.db(), CreateIndexSql(def, key));
    if (Error error = Run(connection, index, "build keys"); error.code != 0) return error;
  }
  return {};
}

}  // namespace

// Tries the ordinary way first, dropping and creating the indexes in one transaction. Only if that
// reports kRebuildKeys does it go on to ForgetIndexes and create them anew.
Error RebuildKeys(Connection& connection, const TableDef& def) {
  Error error = InTransaction(connection, [&]() -> Error {
    // The names are collected before anything is dropped, because DROP INDEX changes the very
    // schema table the listing reads.
    std::vector<std::string> existing;
    {
      Statement list(connection.db(), "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                      "COLLATE NOCASE AND sql IS NOT NULL");
      if (list.prepareResult() != SQLITE_OK) return ErrorFromSqlite(connection.db(), list.prepareResult());
      list.Bind(1, def.tableName);
      int rc;
      while ((rc = list.Step()) == SQLITE_ROW) existing.push_back(list.Text(0));
      if (rc != SQLITE_DONE) return ErrorFromSqlite(connection.db(), rc, "build keys");
    }
    for (const std::string& name : existing) {
      Statement drop(connection.db(), "DROP INDEX " + Quote(name));
      if (Error dropped = Run(connection, drop, "build keys"); dropped.code != 0) return dropped;
    }
    return CreateIndexes(connection, def);
  });
  // Success leaves here as well. Past this point the first transaction has been rolled back, so
  // the old index rows are still present for ForgetIndexes to delete.
  if (error.code != kRebuildKeys) return error;
  if (error = ForgetIndexes(connection, def); error.code != 0) return error;
  // A separate transaction, after the old indexes are committed as gone. If it fails, the records
  // remain but the keys are missing, which VerifyTable reports as kRebuildKeys, so the rebuild can
  // be run again.
  return InTransaction(connection, [&] { return CreateIndexes(connection, def); });
}

}  // namespace velmor::table
