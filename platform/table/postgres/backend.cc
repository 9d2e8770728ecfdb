// SPDX-License-Identifier: Apache-2.0
// The PostgreSQL back end: a table of a server store.
//
// Each keyed table is a table of the database's current schema with a
// column per field (numbers bigint, strings bytea, so that they compare
// byte by byte as in a data file) and a rowid column; each key an index in
// component order (a key with duplicates ends in the rowid, so that its
// order is the index's). A case-insensitive key compares velmor_fold() of
// its string components, which lowers ASCII letters only. The layout lives
// in velmor_layout as in a data file.
#include <chrono>
#include <cstring>

#include "platform/table/backend.h"
#include "platform/table/postgres/session.h"

namespace velmor::table {
namespace {

using postgres::Parameter;
using postgres::Result;
using postgres::Session;

// Rows an open-ended read fetches at a time; a page of a view seldom needs more.
constexpr int kBatch = 64;
// Rows read ahead for Next and Previous serve outside a snapshot for no
// longer than this: a change another seat commits meanwhile shows up no
// later than it would behind a network's round trip.
constexpr auto kReadAheadFresh = std::chrono::milliseconds(5);

// The reads that go on from the record last read, in the order of the read
// before: served by the rows read ahead, whichever of them the table asks.
bool Continues(ReadVariant variant) {
  return variant == kAfterRecord || variant == kSameKey || variant == kBeyondKey;
}

bool Folded(const KeyDef& key, const FieldDef& field);

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Two positions in the order of a key (-1: table order) as the server's
// index orders them: numbers as numbers, strings byte by byte (folded for a
// case-insensitive key), the rowid last where the key has duplicates.
int ComparePositions(const TableDef& def, int keyNumber, const std::vector<KeyValue>& a, int64_t rowidA,
                     const std::vector<KeyValue>& b, int64_t rowidB) {
  if (keyNumber >= 0) {
    const KeyDef& key = def.keys[keyNumber];
    for (size_t i = 0; i < key.components.size(); ++i) {
      int order = 0;
      if (const auto* number = std::get_if<int64_t>(&a[i])) {
        const int64_t other = std::get<int64_t>(b[i]);
        order = *number < other ? -1 : (*number > other ? 1 : 0);
      } else {
        const bool fold = Folded(key, def.fields[key.components[i]]);
        const std::string left = fold ? AsciiLower(std::get<std::string>(a[i])) : std::get<std::string>(a[i]);
        const std::string right = fold ? AsciiLower(std::get<std::string>(b[i])) : std::get<std::string>(b[i]);
        // std::string compares as unsigned bytes, as bytea does.
        const int raw = left.compare(right);
        order = raw < 0 ? -1 : (raw > 0 ? 1 : 0);
      }
      if (order != 0) return order;
    }
    if (key.unique) return 0;
  }
  return rowidA < rowidB ? -1 : (rowidA > rowidB ? 1 : 0);
}

// One row per field; pos is the field's index in the definition, and Verify reads the rows back in
// that order to compare them one by one.
constexpr const char* kLayoutTable =
    "CREATE TABLE IF NOT EXISTS velmor_layout(tbl text NOT NULL, pos integer NOT NULL, "
    "field text NOT NULL, type text NOT NULL, size integer NOT NULL, PRIMARY KEY(tbl, pos))";
// The escape encoding writes a byte above 127 as a backslash and octal digits (0xC4 becomes \304),
// so lower() finds only ASCII letters to change, and decode restores the other bytes as they were.
// COLLATE "C" keeps the database's locale out of it. An index expression may only call an
// IMMUTABLE function.
constexpr const char* kFoldFunction =
    "CREATE OR REPLACE FUNCTION velmor_fold(bytea) RETURNS bytea LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
    "AS $$SELECT decode(lower(encode($1, 'escape') COLLATE \"C\"), 'escape')$$";

std::string Column(const FieldDef& field) { return Quote(BareName(field.name)); }

bool Folded(const KeyDef& key, const FieldDef& field) { return key.caseInsensitive && field.type == FieldType::kString; }

// The key's column expressions in key order.
std::string Term(const KeyDef& key, const FieldDef& field) {
  // The index and the queries both take their expressions from here. If the two differed, the
  // server could not use the index for the search or the order.
  return Folded(key, field) ? "velmor_fold(" + Column(field) + ")" : Column(field);
}
// The cast tells the server the parameter's type, since Run prepares statements without naming
// types. The value is folded just as the column is, or a search for "ABC" would miss a stored
// "abc".
std::string Placeholder(const KeyDef& key, const FieldDef& field, int number) {
  std::string parameter = "$" + std::to_string(number) + (field.type == FieldType::kString ? "::bytea" : "::bigint");
  return Folded(key, field) ? "velmor_fold(" + parameter + ")" : parameter;
}

// DESC applies to a single column, so the direction is repeated after each one. With two
// components, duplicates and " DESC", all three terms including rowid run downward, which is the
// index read backward.
std::string KeyList(const TableDef& def, const KeyDef& key, const char* direction, bool withRowid) {
  std::string list;
  for (size_t i = 0; i < key.components.size(); ++i) {
    list += (i > 0 ? ", " : "") + Term(key, def.fields[key.components[i]]) + direction;
  }
  if (withRowid) list += std::string(", rowid") + direction;
  return list;
}

// Verify looks indexes up by this exact name, so a change here makes the keys of existing stores
// count as missing (46).
std::string IndexName(const TableDef& def, const KeyDef& key) {
  return def.tableName + ":" + std::string(BareName(key.name));
}

std::string CreateIndexSql(const TableDef& def, const KeyDef& key) {
  return std::string(key.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + Quote(IndexName(def, key)) + " ON " +
         Quote(def.tableName) + "(" + KeyList(def, key, "", !key.unique) + ")";
}

// Row relies on this order: rowid is column 0 and field i is column i + 1.
std::string SelectList(const TableDef& def) {
  std::string list = "rowid";
  for (const FieldDef& field : def.fields) list += ", " + Column(field);
  return list;
}

// Builds the statement for one read. Its text depends on the definition, key, variant, direction
// and single, but never on values, so that Session can reuse the prepared statement. The
// placeholders must match the parameters Read passes: first the key values, then the rowid where
// the variant needs it.
std::string ReadSql(const TableDef& def, const ReadRequest& request) {
  const std::string limit = " LIMIT " + std::to_string(request.single ? 1 : kBatch);
  const char* direction = request.forward ? "" : " DESC";
  const std::string after = request.forward ? ">" : "<";
  const ReadVariant variant = request.variant;
  std::string sql = "SELECT " + SelectList(def) + " FROM " + Quote(def.tableName);
  if (request.key < 0) {
    // In rowid order $1 is the rowid, which Read supplies only for kAfterRecord and kFromRecord;
    // with kFirst they are the three variants that fit here.
    if (variant != kFirst) sql += " WHERE rowid " + after + (variant == kFromRecord ? "=" : "") + " $1::bigint";
    return sql + " ORDER BY rowid" + direction + limit;
  }
  const KeyDef& key = def.keys[request.key];
  // Compares whole keys as rows, component by component: after (1, 5) come (1, 9) and (2, 0), but
  // not (1, 3). Separate conditions on each column would lose (2, 0).
  std::string range = "(";
  std::string values = "(";
  for (size_t i = 0; i < key.components.size(); ++i) {
    const FieldDef& field = def.fields[key.components[i]];
    range += (i > 0 ? ", " : "") + Term(key, field);
    values += (i > 0 ? ", " : "") + Placeholder(key, field, static_cast<int>(i) + 1);
  }
  range += ") ";
  values = " " + values + ")";
  // Records of a unique key cannot tie, so only a key with duplicates needs the rowid to settle
  // the order.
  std::string order = KeyList(def, key, direction, !key.unique);
  switch (variant) {
    case kFirst: break;
    case kFromValue:
    case kFromRecord: sql += " WHERE " + range + after + "=" + values; break;
    case kAfterRecord:
    // A strict comparison of key values passes over every record with the same key, not just the
    // one last read. The remaining duplicates are reached with kSameKey, which continues by rowid.
    case kBeyondKey: sql += " WHERE " + range + after + values; break;
    case kSameKey:
    case kSameKeyFrom: {
      sql += " WHERE ";
      for (size_t i = 0; i < key.components.size(); ++i) {
        const FieldDef& field = def.fields[key.components[i]];
        sql += Term(key, field) + " = " + Placeholder(key, field, static_cast<int>(i) + 1) + " AND ";
      }
      // The rowid follows the key values, so with two components it is $3.
      sql += "rowid " + after + (variant == kSameKeyFrom ? "=" : "") + " $" +
             std::to_string(key.components.size() + 1) + "::bigint";
      // All rows found share the key values, so the rowid alone orders them.
      order = std::string("rowid") + direction;
      break;
    }
  }
  return sql + " ORDER BY " + order + limit;
}

// Numbers travel as decimal text, which needs no care for byte order; the cast in the statement
// turns them into integers.
Parameter Number(int64_t value) { return {std::to_string(value), false}; }
// Strings travel in binary, so zero bytes and backslashes arrive unchanged.
Parameter Bytes(std::string_view value) { return {std::string(value), true}; }

// The values must come in component order, because ReadSql and Get number their placeholders by
// component.
std::vector<Parameter> KeyParameters(const std::vector<KeyValue>& values) {
  std::vector<Parameter> parameters;
  for (const KeyValue& value : values) {
    if (const auto* number = std::get_if<int64_t>(&value)) parameters.push_back(Number(*number));
    else parameters.push_back(Bytes(std::get<std::string>(value)));
  }
  return parameters;
}

// One parameter per field in definition order, so field i is $(i + 1) in both Insert and Update.
// Update relies on this when it appends the rowid after the last field.
std::vector<Parameter> RecordParameters(const TableDef& def, const uint8_t* record) {
  std::vector<Parameter> parameters;
  for (const FieldDef& field : def.fields) {
    const uint8_t* p = record + field.offset;
    switch (field.type) {
      case FieldType::kLong: parameters.push_back(Number(ReadLong(p))); break;
      case FieldType::kShort: parameters.push_back(Number(ReadShort(p))); break;
      case FieldType::kByte: parameters.push_back(Number(ReadByte(p))); break;
      case FieldType::kString: parameters.push_back(Bytes(ClipRight(ReadRawString(p, field.size)))); break;
    }
  }
  return parameters;
}

// The key's values of a result row.
std::vector<KeyValue> KeyValuesOfRow(const TableDef& def, int keyNumber, const RowSource& row) {
  std::vector<KeyValue> values;
  if (keyNumber < 0) return values;
  for (int component : def.keys[keyNumber].components) {
    if (def.fields[component].type == FieldType::kString) values.emplace_back(std::string(row.Text(component)));
    else values.emplace_back(row.Number(component));
  }
  return values;
}

// Shows one result row to a sink. It refers to the Result without owning it, and Text returns a
// view into it, so a sink must copy whatever it keeps beyond its call.
class Row final : public RowSource {
 public:
  Row(const Result& result, int row) : result_(result), row_(row) {}
  int64_t Rowid() const override { return result_.Number(row_, 0); }
  int64_t Number(size_t field) const override { return result_.Number(row_, static_cast<int>(field) + 1); }
  std::string_view Text(size_t field) const override { return result_.Bytes(row_, static_cast<int>(field) + 1); }

 private:
  const Result& result_;
  int row_;
};

class ServerBackend final : public Backend {
 public:
  ServerBackend(const TableDef& def, std::string connection) : def_(def), connection_(std::move(connection)) {}

  Error Open(OpenMode mode, int waitMs) override {
    readOnly_ = mode == OpenMode::kReadOnly;
    if (Error error = Acquire(); error.code != 0) return error;
    Error error = Verify(true, waitMs);
    if (error.code == 0 && mode == OpenMode::kDenyWrite) {
      // A table lock lasts only as long as its transaction. AcquireWrite therefore keeps one open
      // until Close calls ReleaseWrite.
      error = session_->AcquireWrite();
      if (error.code == 0) {
        // Readers go on; writers (and other deny-write opens) wait, then 32.
        error = session_->Run("LOCK TABLE " + Quote(def_.tableName) + " IN EXCLUSIVE MODE", {}, nullptr, "open",
                              false, true, waitMs);
        if (error.code != 0) session_->ReleaseWrite();
      }
    }
    // Dropping the pointer closes the connection only if no other table uses the session.
    if (error.code != 0) session_.reset();
    return error;
  }

  Error Create() override {
    if (Error error = Acquire(); error.code != 0) return error;
    return InTransaction([&]() -> Error {
      // Two desks creating the tables of one store (schema) at once take turns.
      // Desks started together queue here for a table each, which on a busy
      // server takes longer than the busy timeout: waiting is better than a
      // first start that fails with a lock nobody holds for long.
      constexpr int kTurnWaitMs = 30000;
      Error locked = session_->Run("SELECT pg_advisory_xact_lock(hashtext(current_schema()))", {}, nullptr, "create",
                                   false, false, kTurnWaitMs);
      if (locked.code != 0) return locked;
      for (const char* sql : {kLayoutTable, kFoldFunction}) {
        if (Error error = session_->Exec(sql, "create"); error.code != 0) return error;
      }
      // Every create of a server table follows an open that found none; one
      // that holds records now was made and filled by another desk meanwhile,
      // and stays (the open after this checks it).
      if (Verify(false, -1).code == 0) {
        Result rows;
        if (Error error = session_->Run("SELECT count(*) FROM (SELECT 1 FROM " + Quote(def_.tableName) +
                                            " LIMIT 1) AS one",
                                        {}, &rows, "create");
            error.code != 0) {
          return error;
        }
        if (rows.Number(0, 0) > 0) return {};
      }
      if (Error error = session_->Exec("DROP TABLE IF EXISTS " + Quote(def_.tableName), "create"); error.code != 0) {
        return error;
      }
      if (Error error = session_->Run("DELETE FROM velmor_layout WHERE lower(tbl) = lower($1)", {{def_.tableName}},
                                      nullptr, "create", false);
          error.code != 0) {
        return error;
      }
      std::string create = "CREATE TABLE " + Quote(def_.tableName) +
                           "(rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
      for (const FieldDef& field : def_.fields) {
        create += ", " + Column(field) + (field.type == FieldType::kString ? " bytea NOT NULL" : " bigint NOT NULL");
      }
      if (Error error = session_->Exec(create + ")", "create"); error.code != 0) return error;
      for (size_t i = 0; i < def_.fields.size(); ++i) {
        const FieldDef& field = def_.fields[i];
        Error error = session_->Run(
            "INSERT INTO velmor_layout(tbl, pos, field, type, size) VALUES($1, $2::integer, $3, $4, $5::integer)",
            {{def_.tableName}, Number(static_cast<int64_t>(i)), {std::string(BareName(field.name))},
             {FieldTypeName(field.type)}, Number(field.size)},
            nullptr, "create", false);
        if (error.code != 0) return error;
      }
      return CreateIndexes();
    });
  }

  Error Drop() override {
    if (Error error = Acquire(); error.code != 0) return error;
    // Only a missing table stops the drop. A table whose layout differs is still removed.
    if (Error error = Verify(false, -1); error.code == kFileNotFound) return error;
    return InTransaction([&]() -> Error {
      if (Error error = session_->Exec("DROP TABLE IF EXISTS " + Quote(def_.tableName), "drop"); error.code != 0) {
        return error;
      }
      return session_->Run("DELETE FROM velmor_layout WHERE lower(tbl) = lower($1)", {{def_.tableName}}, nullptr,
                           "drop", false);
    });
  }

  Error Close(OpenMode mode) override {
    Error error;
    // Matches the AcquireWrite made by a deny-write Open. If it was the last reason for the
    // transaction, this commits, and the error returned may be the commit's.
    if (session_ && mode == OpenMode::kDenyWrite) error = session_->ReleaseWrite();
    session_.reset();
    return error;
  }

  Error BuildKeys() override {
    // Works on an open table through its session as well as on one that was never opened.
    if (!session_) {
      if (Error error = Acquire(); error.code != 0) return error;
    }
    // The keys are not checked, since repairing them is the purpose, but a wrong layout would make
    // the indexes meaningless.
    if (Error error = Verify(false, -1); error.code != 0) return error;
    return InTransaction([&]() -> Error {
      Result indexes;
      if (Error error = session_->Run(IndexListSql(), {{def_.tableName}}, &indexes, "build keys", false);
          error.code != 0) {
        return error;
      }
      // Drops every index but the primary key, including damaged ones and ones the definition no
      // longer has, because Verify demands an exact count. The transaction covers both dropping
      // and creating: if a unique key meets duplicate values, the result is 40 and the old indexes
      // come back.
      for (int i = 0; i < indexes.Rows(); ++i) {
        if (Error error = session_->Exec("DROP INDEX " + Quote(indexes.Text(i, 0)), "build keys"); error.code != 0) {
          return error;
        }
      }
      if (Error error = session_->Exec(kFoldFunction, "build keys"); error.code != 0) return error;
      return CreateIndexes();
    });
  }

  Error Count(int64_t& count) override {
    Result result;
    if (Error error = session_->Run("SELECT count(*) FROM " + Quote(def_.tableName), {}, &result, "count");
        error.code != 0) {
      return error;
    }
    count = result.Number(0, 0);
    return {};
  }

  Error Begin() override { return session_->Begin(); }
  Error Commit() override { return session_->Commit(); }
  Error Rollback() override { return session_->Rollback(); }
  Error BeginReading() override { return session_->BeginReading(); }
  Error EndReading() override { return session_->EndReading(); }
  // Begins or joins the session's write transaction. Each successful Hold needs one Release,
  // because the session counts them.
  Error Hold() override { return readOnly_ ? MakeError(kAccessDenied) : session_->AcquireWrite(); }
  Error Release() override { return session_->ReleaseWrite(); }
  Error Spoiled() const override { return session_->Spoiled(); }

  // FOR UPDATE locks the row until the transaction ends, so a lock meant to last needs a Hold or
  // Begin before it. A record that is gone is no error here: the result is 0 and the sink is not
  // called.
  Error HoldRecord(int64_t rowid, const RowSink& sink) override {
    Result result;
    Error error = session_->Run("SELECT " + SelectList(def_) + " FROM " + Quote(def_.tableName) +
                                    " WHERE rowid = $1::bigint FOR UPDATE",
                                {Number(rowid)}, &result, "hold", true, true);
    // A lock timeout arrives as 32, the code for a whole file; here it concerns one record, so it
    // becomes 43. The guard keeps the transaction usable for another try.
    if (error.code == kFileLocked) return MakeError(kRecordHeld);
    if (error.code != 0) return error;
    if (result.Rows() > 0) sink(Row(result, 0));
    return {};
  }

  // A single read (Next, Previous) that goes on from the one before reads a
  // batch of rows ahead; the reads after it take them from there, one round
  // trip for a page, as long as nothing the session does could have changed
  // them and, outside a snapshot, for a few milliseconds.
  Error Read(const ReadRequest& request, const RowSink& sink) override {
    if (request.single && ServeAhead(request, sink)) return {};
    std::vector<Parameter> parameters;
    const bool keyed = request.key >= 0;
    if (request.variant != kFirst && keyed) parameters = KeyParameters(*request.values);
    bool needsRowid = keyed ? (request.variant == kSameKey || request.variant == kSameKeyFrom)
                            : (request.variant == kAfterRecord || request.variant == kFromRecord);
    if (needsRowid) parameters.push_back(Number(request.rowid));
    const bool readAhead = request.single && last_.valid && last_.key == request.key &&
                           last_.forward == request.forward && last_.rowid == request.rowid &&
                           Continues(request.variant);
    ReadRequest wide = request;
    wide.single = request.single && !readAhead;
    const uint64_t generation = session_->Generation();
    Result result;
    if (Error error = session_->Run(ReadSql(def_, wide), parameters, &result, "read"); error.code != 0) {
      return error;
    }
    if (request.single) {
      ahead_.valid = false;
      // Nothing found leaves the cursor where it was: the next step of the
      // same read (beyond a key's duplicates) goes on from there.
      if (result.Rows() == 0) return {};
      Row row(result, 0);
      last_ = {true, request.key, request.forward, row.Rowid(), KeyValuesOfRow(def_, request.key, row)};
      sink(row);
      if (readAhead && result.Rows() > 1) {
        Row end(result, result.Rows() - 1);
        ahead_.endRowid = end.Rowid();
        ahead_.endValues = KeyValuesOfRow(def_, request.key, end);
        ahead_.rows = std::move(result);
        ahead_.next = 1;
        ahead_.valid = true;
        ahead_.generation = generation;
        ahead_.when = std::chrono::steady_clock::now();
      }
      return {};
    }
    for (int row = 0; row < result.Rows(); ++row) {
      if (!sink(Row(result, row))) return {};
    }
    if (result.Rows() == kBatch && request.truncated != nullptr) *request.truncated = true;
    return {};
  }

  // Finds the first record with exactly these key values. Among duplicates the order ends in the
  // rowid, so the lowest rowid wins.
  Error Get(int key, const std::vector<KeyValue>& values, const RowSink& sink) override {
    const KeyDef& keyDef = def_.keys[key];
    std::string sql = "SELECT " + SelectList(def_) + " FROM " + Quote(def_.tableName) + " WHERE ";
    for (size_t i = 0; i < keyDef.components.size(); ++i) {
      const FieldDef& field = def_.fields[keyDef.components[i]];
      sql += (i > 0 ? " AND " : "") + Term(keyDef, field) + " = " + Placeholder(keyDef, field, static_cast<int>(i) + 1);
    }
    sql += " ORDER BY " + KeyList(def_, keyDef, "", !keyDef.unique) + " LIMIT 1";
    Result result;
    if (Error error = session_->Run(sql, KeyParameters(values), &result, "get"); error.code != 0) return error;
    if (result.Rows() == 0) return MakeError(kRecordNotFound);
    sink(Row(result, 0));
    return {};
  }

  Error ByRowid(int64_t rowid, const RowSink& sink) override {
    Result result;
    Error error = session_->Run("SELECT " + SelectList(def_) + " FROM " + Quote(def_.tableName) +
                                    " WHERE rowid = $1::bigint",
                                {Number(rowid)}, &result, "fetch");
    if (error.code != 0) return error;
    if (result.Rows() == 0) return MakeError(kRecordNotFound);
    sink(Row(result, 0));
    return {};
  }

  Error Insert(const uint8_t* record, int64_t& rowid) override {
    if (readOnly_) return MakeError(kAccessDenied);
    std::string columns;
    std::string values;
    for (size_t i = 0; i < def_.fields.size(); ++i) {
      const FieldDef& field = def_.fields[i];
      columns += (i > 0 ? ", " : "") + Column(field);
      values += (i > 0 ? ", $" : "$") + std::to_string(i + 1) + (field.type == FieldType::kString ? "::bytea" : "::bigint");
    }
    const uint64_t before = session_->Generation();
    Result result;
    Error error = session_->Run("INSERT INTO " + Quote(def_.tableName) + "(" + columns + ") VALUES(" + values +
                                    ") RETURNING rowid",
                                RecordParameters(def_, record), &result, "add", true, true);
    if (error.code != 0) return error;
    rowid = result.Number(0, 0);
    if (AheadSurvives(rowid, record, before)) KeepAhead();
    return {};
  }

  Error Update(int64_t rowid, const uint8_t* record) override {
    if (readOnly_) return MakeError(kAccessDenied);
    std::string columns;
    for (size_t i = 0; i < def_.fields.size(); ++i) {
      const FieldDef& field = def_.fields[i];
      columns += (i > 0 ? ", " : "") + Column(field) + " = $" + std::to_string(i + 1) +
                 (field.type == FieldType::kString ? "::bytea" : "::bigint");
    }
    std::vector<Parameter> parameters = RecordParameters(def_, record);
    parameters.push_back(Number(rowid));
    const bool keep = AheadSurvives(rowid, record, session_->Generation());
    Result result;
    Error error = session_->Run("UPDATE " + Quote(def_.tableName) + " SET " + columns + " WHERE rowid = $" +
                                    std::to_string(def_.fields.size() + 1) + "::bigint",
                                parameters, &result, "put", false, true);
    if (error.code != 0) return error;
    if (result.Changed() == 0) return MakeError(kRecordNotAvailable, "the record is gone");
    if (keep) KeepAhead();
    return {};
  }

  Error Remove(int64_t rowid) override {
    if (readOnly_) return MakeError(kAccessDenied);
    const bool keep = AheadSurvives(rowid, nullptr, session_->Generation());
    Result result;
    Error error = session_->Run("DELETE FROM " + Quote(def_.tableName) + " WHERE rowid = $1::bigint",
                                {Number(rowid)}, &result, "delete", false, true);
    if (error.code != 0) return error;
    if (result.Changed() == 0) return MakeError(kRecordNotAvailable, "the record is gone");
    if (keep) KeepAhead();
    return {};
  }

 private:
  // Session returns null exactly when it has filled in the error.
  Error Acquire() {
    Error error;
    session_ = Session::Acquire(connection_, &error);
    return session_ ? Error{} : error;
  }

  // Our indexes of the table (not its primary key).
  static std::string IndexListSql() {
    return "SELECT i.relname, x.indisvalid FROM pg_catalog.pg_index x "
           "JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid JOIN pg_catalog.pg_class t ON t.oid = x.indrelid "
           "WHERE t.relnamespace = current_schema()::regnamespace AND t.relname = $1 AND NOT x.indisprimary";
  }

  // Runs the work so that all of it takes effect or none. Inside a transaction of the caller,
  // Begin and Commit only set and release a savepoint, so the changes become final with the outer
  // commit.
  Error InTransaction(const std::function<Error()>& work) {
    if (Error error = session_->Begin(); error.code != 0) return error;
    Error error = work();
    if (error.code != 0) {
      // The rollback's own result is dropped, because the first failure is the one that explains
      // what happened.
      session_->Rollback();
      return error;
    }
    return session_->Commit();
  }

  Error CreateIndexes() {
    for (const KeyDef& key : def_.keys) {
      if (Error error = session_->Exec(CreateIndexSql(def_, key), "create keys"); error.code != 0) return error;
    }
    return {};
  }

  // Does the store hold the table as defined? 0; 2 table missing; 47 layout
  // differs; 46 (when checkKeys) a key missing or not valid.
  Error Verify(bool checkKeys, int waitMs) {
    Result exists;
    // Asks the catalog instead of the table itself: a statement on a missing table would fail, and
    // inside a transaction such as Create's that would spoil everything after it.
    Error error = session_->Run("SELECT count(*) FROM pg_catalog.pg_class WHERE relname = $1 "
                                "AND relnamespace = current_schema()::regnamespace AND relkind IN ('r', 'p')",
                                {{def_.tableName}}, &exists, "reading the store", false, false, waitMs);
    if (error.code != 0) return error;
    if (exists.Text(0, 0) == "0") return MakeError(kFileNotFound, "no table " + def_.tableName);
    Result layout;
    // Read as text rather than binary, so the size column comes as digits and is compared with
    // to_string below.
    error = session_->Run("SELECT field, type, size FROM velmor_layout WHERE tbl = $1 ORDER BY pos",
                          {{def_.tableName}}, &layout, "reading the layout", false, false, waitMs);
    // Here the missing table is velmor_layout, not the one asked for, whose existence was just
    // confirmed.
    if (error.code == kFileNotFound) return MakeError(kLayoutMismatch, "the store records no layout");
    if (error.code != 0) return error;
    if (layout.Rows() != static_cast<int>(def_.fields.size())) {
      return MakeError(kLayoutMismatch, "the store has " + std::string(layout.Rows() > static_cast<int>(def_.fields.size()) ? "more" : "fewer") + " fields");
    }
    for (size_t i = 0; i < def_.fields.size(); ++i) {
      const FieldDef& field = def_.fields[i];
      int row = static_cast<int>(i);
      if (strcasecmp(layout.Text(row, 0).c_str(), std::string(BareName(field.name)).c_str()) != 0 ||
          layout.Text(row, 1) != FieldTypeName(field.type) || layout.Text(row, 2) != std::to_string(field.size)) {
        return MakeError(kLayoutMismatch, "field " + field.name + " differs in the store");
      }
    }
    // Columns that the layout rows promise but the table lacks show up here.
    error = session_->Run("SELECT " + SelectList(def_) + " FROM " + Quote(def_.tableName) + " LIMIT 1", {},
                          nullptr, "reading the store", true, false, waitMs);
    // ErrorFromServer turns an unknown column into 47.
    if (error.code != 0 || !checkKeys) return error;
    Result indexes;
    error = session_->Run(IndexListSql(), {{def_.tableName}}, &indexes, "reading the keys", false, false, waitMs);
    if (error.code != 0) return error;
    // With the counts equal and index names unique, finding every key below also proves that no
    // foreign index is present.
    if (indexes.Rows() != static_cast<int>(def_.keys.size())) return MakeError(kRebuildKeys, "the store's keys differ");
    for (const KeyDef& key : def_.keys) {
      bool found = false;
      for (int i = 0; i < indexes.Rows(); ++i) {
        // An index can exist and yet be marked invalid by the server; it then counts as missing.
        if (indexes.Text(i, 0) == IndexName(def_, key)) found = indexes.Text(i, 1) == "t";
      }
      if (!found) return MakeError(kRebuildKeys, "key " + key.name + " missing or damaged");
    }
    return {};
  }

  bool ServeAhead(const ReadRequest& request, const RowSink& sink) {
    if (!ahead_.valid) return false;
    const bool fresh = session_->InSnapshot() ||
                       std::chrono::steady_clock::now() - ahead_.when <= kReadAheadFresh;
    if (!fresh || ahead_.generation != session_->Generation() || ahead_.next >= ahead_.rows.Rows()) {
      ahead_.valid = false;
      return false;
    }
    if (!last_.valid || last_.key != request.key || last_.forward != request.forward ||
        last_.rowid != request.rowid || !Continues(request.variant)) {
      return false;
    }
    Row row(ahead_.rows, ahead_.next++);
    last_.rowid = row.Rowid();
    last_.values = KeyValuesOfRow(def_, last_.key, row);
    sink(row);
    return true;
  }

  // Whether the rows read ahead stay what the server would read next after
  // this session writes the row `rowid` (with the record's key values;
  // nullptr for a delete), when nothing else changed since generationBefore: when the row is none of them and does not come to lie among
  // them. The Table's cursor stays where it was read.
  bool AheadSurvives(int64_t rowid, const uint8_t* record, uint64_t generationBefore) const {
    if (!ahead_.valid || !last_.valid || ahead_.generation != generationBefore) return false;
    for (int row = ahead_.next; row < ahead_.rows.Rows(); ++row) {
      if (ahead_.rows.Number(row, 0) == rowid) return false;
    }
    if (record == nullptr || last_.key < 0) return true;
    const std::vector<KeyValue> values = KeyValuesOf(def_, def_.keys[last_.key], record);
    const int direction = last_.forward ? 1 : -1;
    return !(direction * ComparePositions(def_, last_.key, values, rowid, last_.values, last_.rowid) > 0 &&
             direction * ComparePositions(def_, last_.key, values, rowid, ahead_.endValues, ahead_.endRowid) <= 0);
  }

  // After a write of ours that AheadSurvives allowed.
  void KeepAhead() { ahead_.generation = session_->Generation(); }

  const TableDef& def_;
  std::string connection_;
  std::shared_ptr<Session> session_;
  bool readOnly_ = false;  // every write is 5
  // The last single read that found a record, and the rows read after it.
  struct {
    bool valid = false;
    int key = -1;
    bool forward = true;
    int64_t rowid = 0;
    std::vector<KeyValue> values;  // of the record at rowid, in the read's key
  } last_;
  struct {
    bool valid = false;
    Result rows;
    int next = 0;
    uint64_t generation = 0;  // of the session when they were read
    int64_t endRowid = 0;     // the last of them
    std::vector<KeyValue> endValues;
    std::chrono::steady_clock::time_point when;
  } ahead_;
};

}  // namespace

// Does not connect yet; a wrong connection string shows up only at the first operation that
// acquires the session.
std::unique_ptr<Backend> MakeServerBackend(const TableDef& def, std::string connection) {
  return std::make_unique<ServerBackend>(def, std::move(connection));
}

}  // namespace velmor::table
