// Reading and writing records of an open table.
#include <sqlite3.h>

#include <functional>

#include "platform/table/sqlite/connection.h"
#include "platform/table/cursor.h"
#include "platform/table/sqlite/schema.h"
#include "platform/table/table.h"

namespace velmor::table {
namespace {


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

// Numbered parameters from first on: first 1 and count 3 give "?1, ?2, ?3".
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

std::string KeyColumns(const TableDef& def, const KeyDef& key) {
  std::string list;
  for (size_t i = 0; i < key.components.size(); ++i) list += (i > 0 ? ", " : "") + Column(def.fields[key.components[i]]);
  return list;
}

// single: the one record a Next or Previous reads; otherwise every record
// from there on, for a caller that steps until it has what it wants.
std::string ReadSql(const TableDef& def, int key, ReadVariant variant, bool forward, bool single) {
  // Direction decides both the comparison and the sort, which must agree for LIMIT 1 to pick the
  // nearest record. For a key on a and b, kFromValue forward gives WHERE (a, b) >= (?1, ?2) ORDER
  // BY a, b, rowid; backward it is <= with DESC on all three terms.
  const std::string limit = single ? " LIMIT 1" : "";
  const char* direction = forward ? "" : " DESC";
  const std::string after = forward ? ">" : "<";
  std::string sql = "SELECT " + SelectList(def) + " FROM " + Quote(def.tableName);
  // A negative key means plain rowid order. The rowid is then the only parameter, ?1, and no key
  // definition may be looked up.
  if (key < 0) {
    if (variant != kFirst) sql += " WHERE rowid " + after + (variant == kFromRecord ? "=" : "") + " ?1";
    return sql + " ORDER BY rowid" + direction + limit;
  }
  const KeyDef& keyDef = def.keys[key];
  const std::string range = "(" + KeyColumns(def, keyDef) + ") ";
  const std::string values = " (" + KeyParameters(def, keyDef) + ")";
  std::string order = KeyTerms(def, keyDef, direction) + ", rowid" + direction;
  switch (variant) {
    case kFirst: break;
    case kFromValue: sql += " WHERE " + range + after + "=" + values; break;
    case kAfterRecord:
    case kBeyondKey: sql += " WHERE " + range + after + values; break;
    case kFromRecord: sql += " WHERE " + range + after + "=" + values; break;
    case kSameKey:
    case kSameKeyFrom: {
      // Equality on each component, then a bound on the rowid, whose parameter follows the
      // components: ?3 for a key of two. The key values are all equal here, so ordering by rowid
      // alone is enough.
      sql += " WHERE ";
      for (size_t i = 0; i < keyDef.components.size(); ++i) {
        const FieldDef& field = def.fields[keyDef.components[i]];
        sql += Column(field) + " = ?" + std::to_string(i + 1);
        if (keyDef.caseInsensitive && field.type == FieldType::kString) sql += " COLLATE NOCASE";
        sql += " AND ";
      }
      sql += "rowid " + after + (variant == kSameKeyFrom ? "=" : "") + " ?" + std::to_string(keyDef.components.size() + 1);
      order = std::string("rowid") + direction;
      break;
    }
  }
  return sql + " ORDER BY " + order + limit;
}

bool ValidKey(const TableDef& def, int key) { return key >= 0 && key < static_cast<int>(def.keys.size()); }

}  // namespace

// Leaves the position open in both directions: the next read gives the first record in key order
// with Next, or the last with Previous.
int Table::SetKey(int key) {
  if (RequireOpen() != 0) return error_.code;
  if (!ValidKey(def_, key)) return Fail(kEntryNotFound, "no such key");
  *cursor_ = Cursor{key, Cursor::State::kStart, {}, 0, false};
  return SetOk();
}

// Takes the key values out of the record buffer now, so later changes to the buffer do not move
// the position. A following Next accepts a record equal to the values, and so does Previous.
int Table::SetKeyAt(int key) {
  if (RequireOpen() != 0) return error_.code;
  if (!ValidKey(def_, key)) return Fail(kEntryNotFound, "no such key");
  *cursor_ = Cursor{key, Cursor::State::kAtValue, KeyValuesOf(def_, def_.keys[key], buffer_), 0, false};
  return SetOk();
}

int Table::SetStart() {
  if (RequireOpen() != 0) return error_.code;
  *cursor_ = Cursor{};
  return SetOk();
}

int Table::Next() { return RequireOpen() != 0 ? error_.code : Read(true, *cursor_); }
int Table::Previous() { return RequireOpen() != 0 ? error_.code : Read(false, *cursor_); }

// Without more, reads one record. With it, keeps reading from the same statement while more
// returns true, and stops with the buffer and cursor on the record for which it returned false.
// The result is 0 on such a record, or kRecordNotAvailable when the records run out.
int Table::Read(bool forward, Cursor& cursor, const std::function<bool()>& more) {
  using State = Cursor::State;
  const bool keyed = cursor.key >= 0;
  const bool duplicates = keyed && !def_.keys[cursor.key].unique;
  ReadVariant steps[2] = {kFirst, kFirst};
  int stepCount = 1;
  switch (cursor.state) {
    // These states keep kFirst where the direction leads back into the table: Previous after the
    // end reads the last record, Next before the beginning reads the first.
    case State::kStart: break;
    case State::kBeforeFirst:
      if (!forward) return Fail(kRecordNotAvailable);
      break;
    case State::kAfterLast:
      if (forward) return Fail(kRecordNotAvailable);
      break;
    case State::kAtValue: steps[0] = kFromValue; break;
    case State::kOnRecord:
      // Say value A has rowids 4 and 9, and B has rowid 2. From A/4 the first step finds A/9; from
      // A/9 it finds nothing and the second step finds B/2. Comparing key values alone would skip
      // A/9.
      if (duplicates) {
        steps[0] = cursor.inclusive ? kSameKeyFrom : kSameKey;
        steps[1] = kBeyondKey;
        stepCount = 2;
      } else {
        steps[0] = cursor.inclusive ? kFromRecord : kAfterRecord;
      }
      break;
  }
  const bool single = !more;
  for (int step = 0; step < stepCount; ++step) {
    const ReadVariant variant = steps[step];
    // The id must differ wherever ReadSql's text differs. Each key has a block of 32, with block 0
    // for rowid order; the highest variant is 6, so variant and direction reach at most 13 and
    // stay clear of the 16 added for open-ended reads. Key 0, kBeyondKey, forward, single gives
    // kReadBase + 32 + 12 + 1.
    int id = kReadBase + 32 * (cursor.key + 1) + 2 * variant + (forward ? 1 : 0) + (single ? 0 : 16);
    int code = 0;
    sqlite3_stmt* statement = Prepared(id, [&] { return ReadSql(def_, cursor.key, variant, forward, single); }, &code);
    if (statement == nullptr) return code;
    StatementReset reset(statement);
    int next = 1;
    // Order matters: key values take the first parameters and BindValues returns the index after
    // them, which is where ReadSql expects the rowid. Without a key, next stays 1.
    if (variant != kFirst && keyed) next = BindValues(statement, 1, cursor.values);
    bool needsRowid = keyed ? (variant == kSameKey || variant == kSameKeyFrom)
                            : (variant == kAfterRecord || variant == kFromRecord);
    if (needsRowid) sqlite3_bind_int64(statement, next, cursor.rowid);
    for (;;) {
      int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) break;
      // The cursor is only moved after a row has loaded, so a failed step leaves it on the last
      // record read.
      if (rc != SQLITE_ROW) return FailStep(rc, "read");
      int64_t rowid = LoadRow(statement);
      cursor.state = State::kOnRecord;
      cursor.inclusive = false;
      cursor.rowid = rowid;
      // May replace the values while the statement is still stepping, since they were bound as
      // copies. If the first step gave records, kBeyondKey then binds the values of the last of
      // them.
      if (keyed) cursor.values = KeyValuesOf(def_, def_.keys[cursor.key], buffer_);
      if (single || !more()) return SetOk();
    }
  }
  // Reached only when every step ran dry. The buffer still holds whatever was loaded last.
  cursor.state = forward ? State::kAfterLast : State::kBeforeFirst;
  return Fail(kRecordNotAvailable);
}

// Copies the current row into the record buffer and makes it the record that Put and Delete act
// on. Relies on SelectList's order: rowid in column 0, field i in column i + 1.
int64_t Table::LoadRow(sqlite3_stmt* statement) {
  for (size_t i = 0; i < def_.fields.size(); ++i) {
    const FieldDef& field = def_.fields[i];
    int column = static_cast<int>(i) + 1;
    uint8_t* p = buffer_ + field.offset;
    if (field.type == FieldType::kString) {
      const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, column));
      int size = sqlite3_column_bytes(statement, column);
      // SQLite returns a null pointer for an empty value, which is written as an empty string.
      WriteString(p, field.size, text != nullptr ? std::string_view(text, static_cast<size_t>(size)) : std::string_view());
      continue;
    }
    int64_t value = sqlite3_column_int64(statement, column);
    switch (field.type) {
      case FieldType::kLong: WriteLong(p, static_cast<int32_t>(value)); break;
      case FieldType::kShort: WriteShort(p, static_cast<int16_t>(value)); break;
      case FieldType::kByte: WriteByte(p, static_cast<uint8_t>(value)); break;
      case FieldType::kString: break;
    }
  }
  int64_t rowid = sqlite3_column_int64(statement, 0);
  lastRead_ = rowid;
  // A pending hold is used up by the first record loaded, so later reads leave heldRowid_ alone.
  if (holdPending_) {
    heldRowid_ = rowid;
    holdPending_ = false;
  }
  return rowid;
}

// Looks up the key values now in the buffer and overwrites the buffer with the record found. Among
// duplicates the lowest rowid wins. When nothing matches, the buffer stays as it was; the cursor
// is not moved in either case.
int Table::Get(int key) {
  if (RequireOpen() != 0) return error_.code;
  if (!ValidKey(def_, key)) return Fail(kEntryNotFound, "no such key");
  const KeyDef& keyDef = def_.keys[key];
  int code = 0;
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
  }, &code);
  if (statement == nullptr) return code;
  StatementReset reset(statement);
  // The values are a temporary that is gone after this line, so the binding has to copy them.
  BindValues(statement, 1, KeyValuesOf(def_, keyDef, buffer_));
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) return Fail(kRecordNotFound);
  if (rc != SQLITE_ROW) return FailStep(rc, "get");
  LoadRow(statement);
  return SetOk();
}

// Parameter i + 1 is field i, the numbering that both the INSERT and the UPDATE text in Write use.
void Table::BindRecord(sqlite3_stmt* statement) const {
  for (size_t i = 0; i < def_.fields.size(); ++i) {
    const FieldDef& field = def_.fields[i];
    int parameter = static_cast<int>(i) + 1;
    const uint8_t* p = buffer_ + field.offset;
    switch (field.type) {
      case FieldType::kLong: sqlite3_bind_int64(statement, parameter, ReadLong(p)); break;
      case FieldType::kShort: sqlite3_bind_int64(statement, parameter, ReadShort(p)); break;
      case FieldType::kByte: sqlite3_bind_int64(statement, parameter, ReadByte(p)); break;
      case FieldType::kString: {
        std::string_view text = ClipRight(ReadRawString(p, field.size));
        sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
    }
  }
}

// Shared by Add, Put and Delete; the id selects both the SQL text and the way it is bound.
int Table::Write(int id, bool withRowid) {
  if (RequireOpen() != 0) return error_.code;
  // Once the connection has a spoiling error recorded, writes are refused with that same error
  // before any SQL runs.
  if (connection_->Spoiled().code != 0) return Fail(connection_->Spoiled());
  // Zero means no current record, as after a successful Delete, so Put and Delete need a record
  // that was read or added first.
  if (withRowid && lastRead_ == 0) return Fail(kRecordNotAvailable);
  int code = 0;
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
  }, &code);
  if (statement == nullptr) return code;
  StatementReset reset(statement);
  if (id != kDelete) BindRecord(statement);
  // The rowid follows the fields: with three fields an UPDATE takes them as ?1 to ?3 and the rowid
  // as ?4, while a DELETE has it as ?1.
  if (withRowid) sqlite3_bind_int64(statement, id == kDelete ? 1 : static_cast<int>(def_.fields.size()) + 1, lastRead_);
  int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) return FailStep(rc, id == kInsert ? "add" : id == kUpdate ? "put" : "delete");
  if (id == kInsert) {
    // The new record becomes the current one, so a Put straight after an Add changes the row just
    // added.
    lastRead_ = sqlite3_last_insert_rowid(connection_->db());
  } else if (sqlite3_changes(connection_->db()) == 0) {
    return Fail(kRecordNotAvailable, "the record is gone");
  }
  return SetOk();
}

int Table::Add() { return Write(kInsert, false); }
int Table::Put() { return Write(kUpdate, true); }

int Table::Delete() {
  int code = Write(kDelete, true);
  // Cleared only on success, so a failed delete can be tried again on the same record.
  if (code == 0) lastRead_ = 0;
  return code;
}

}  // namespace velmor::table
