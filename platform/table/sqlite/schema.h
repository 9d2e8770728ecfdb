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
