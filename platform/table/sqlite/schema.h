// SPDX-License-Identifier: Apache-2.0
// How a TableDef becomes SQLite tables and indexes, and how a file's tables
// are checked against it. Every SQL text is built from the definition alone
// (names quoted as identifiers); values only ever travel as bound parameters.
//
// Internal to platform/table.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/table/backend.h"
#include "platform/table/sqlite/connection.h"
#include "platform/table/table.h"

namespace velmor::table {

std::string Column(const FieldDef& field);  // quoted column of a field
std::string IndexName(const TableDef& def, const KeyDef& key);
std::string CreateTableSql(const TableDef& def);
std::string CreateIndexSql(const TableDef& def, const KeyDef& key);
// rowid followed by every field's column, in field order.
std::string SelectList(const TableDef& def);
// The key's column expressions (with COLLATE NOCASE where it applies),
// comma-separated; with direction " DESC" appended to each when descending.
std::string KeyTerms(const TableDef& def, const KeyDef& key, const char* direction = "");

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) { rc_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  // The result of the prepare, then of the last step.
  int prepareResult() const { return rc_; }
  int Step() { return rc_ = sqlite3_step(stmt_); }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : "";
  }
  int64_t Number(int column) const { return sqlite3_column_int64(stmt_, column); }
  void Bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// The table that records every table's layout, and its statement as the
// file's schema holds it.
inline constexpr const char* kLayoutTableName = "velmor_layout";
std::string LayoutTableSql();

// Binds values from parameter number first on; returns the next number.
int BindValues(sqlite3_stmt* statement, int first, const std::vector<KeyValue>& values);

// Does the file hold the table as defined? 0; 2 table missing; 47 layout
// differs; 46 (when checkKeys) an index missing, defined otherwise or damaged.
Error VerifyTable(Connection& connection, const TableDef& def, bool checkKeys);
// Creates (replacing) the table, its layout rows and its indexes in one
// transaction of the connection.
Error CreateTable(Connection& connection, const TableDef& def);
// Drops the table and its layout rows in one transaction.
Error DropTable(Connection& connection, const TableDef& def);
// Drops every index of the table and creates the definition's anew.
Error RebuildKeys(Connection& connection, const TableDef& def);

}  // namespace velmor::table
