// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <cassert>
#include <cctype>
#include <set>

#include "platform/table/backend.h"
#include "platform/table/table.h"

namespace velmor::table {
namespace {

constexpr std::string_view kTableSeparator = "\\!";

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal would otherwise read past the end
  // of b. The casts matter too: toupper is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

template <class Named>
int IndexOf(const std::vector<Named>& list, std::string_view name) {
  // The first match wins. Just the listed name is stripped of its prefix, so "ID" finds "A:ID",
  // but "B:ID" does not. No match gives -1.
  for (size_t i = 0; i < list.size(); ++i) {
    if (EqualNoCase(list[i].name, name) || EqualNoCase(BareName(list[i].name), name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::string_view BareName(std::string_view name) {
  // Cuts at the first colon: "A:B:C" gives "B:C".
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Values come in the order of the key's components, not of the fields. The record must hold the
// definition's full layout, as no length is passed to check against. Integers of each width become
// int64_t.
std::vector<KeyValue> KeyValuesOf(const TableDef& def, const KeyDef& key, const uint8_t* record) {
  std::vector<KeyValue> values;
  values.reserve(key.components.size());
  for (int component : key.components) {
    const FieldDef& field = def.fields[component];
    const uint8_t* p = record + field.offset;
    switch (field.type) {
      case FieldType::kLong: values.emplace_back(int64_t{ReadLong(p)}); break;
      case FieldType::kShort: values.emplace_back(int64_t{ReadShort(p)}); break;
      case FieldType::kByte: values.emplace_back(int64_t{ReadByte(p)}); break;
      case FieldType::kString: values.emplace_back(ReadString(p, field.size)); break;
    }
  }
  return values;
}

std::string Quote(std::string_view identifier) {
  std::string quoted = "\"";
  for (char c : identifier) {
    quoted += c;
    // The quote is written a second time, so a"b comes out as "a""b".
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

const char* FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::kLong: return "LONG";
    case FieldType::kShort: return "SHORT";
    case FieldType::kByte: return "BYTE";
    case FieldType::kString: return "STRING";
  }
  return "?";
}

int TableDef::FieldIndex(std::string_view fieldName) const { return IndexOf(fields, fieldName); }
int TableDef::KeyIndex(std::string_view keyName) const { return IndexOf(keys, keyName); }

TableDef MakeTableDef(std::string name, std::string prefix, const std::vector<FieldSpec>& fields,
                      const std::vector<KeySpec>& keys) {
  TableDef def;
  // Must run before name is moved from on the next line.
  def.tableName = ResolveName(name, {}).tableName;
  def.name = std::move(name);
  def.prefix = std::move(prefix);
  uint32_t offset = 0;
  for (const FieldSpec& spec : fields) {
    // The size in the spec counts for strings alone; the number types get their fixed width. A
    // LONG, a STRING of 20 and a SHORT land at offsets 0, 4 and 24, with a record size of 26.
    FieldDef field{spec.name, spec.type, spec.size, offset};
    switch (spec.type) {
      case FieldType::kLong: field.size = 4; break;
      case FieldType::kShort: field.size = 2; break;
      case FieldType::kByte: field.size = 1; break;
      case FieldType::kString: break;
    }
    offset += field.size;
    def.fields.push_back(std::move(field));
  }
  def.recordSize = offset;
  for (const KeySpec& spec : keys) {
    KeyDef key{spec.name, {}, spec.unique, spec.caseInsensitive};
    for (const std::string& component : spec.components) {
      int index = def.FieldIndex(component);
      // With assertions compiled out an unknown name leaves -1 in the key, which Validate reports
      // as naming no field.
      assert(index >= 0 && "key component names no field");
      key.components.push_back(index);
    }
    def.keys.push_back(std::move(key));
  }
  return def;
}

// Returns the first problem found as text, or an empty string when the definition holds together.
std::string Validate(const TableDef& def) {
  if (def.tableName.empty()) return "no table name";
  if (def.fields.empty()) return "no fields";
  std::set<std::string> columns;
  uint32_t offset = 0;
  for (const FieldDef& field : def.fields) {
    std::string column = Upper(BareName(field.name));
    if (column.empty()) return "a field without a name";
    // Prefix and case are dropped before comparing, so "A:ID" and "B:id" clash.
    if (!columns.insert(column).second) return "field " + field.name + " twice";
    // Each field must start where the one before it ended, which rules out gaps and overlaps.
    if (field.offset != offset) return "field " + field.name + " not at offset " + std::to_string(offset);
    // A string is compared with its own size, so for strings the test below catches just a size of
    // zero.
    uint32_t expected = field.type == FieldType::kLong    ? 4
                        : field.type == FieldType::kShort ? 2
                        : field.type == FieldType::kByte  ? 1
                                                          : field.size;
    if (field.size != expected || field.size == 0) return "field " + field.name + " has a wrong size";
    offset += field.size;
  }
  if (offset != def.recordSize) return "record size " + std::to_string(def.recordSize) + " is not the fields' sum";
  std::set<std::string> keyNames;
  for (const KeyDef& key : def.keys) {
    if (!keyNames.insert(Upper(BareName(key.name))).second) return "key " + key.name + " twice";
    if (key.components.empty()) return "key " + key.name + " without components";
    for (int component : key.components) {
      if (component < 0 || component >= static_cast<int>(def.fields.size())) {
        return "key " + key.name + " names no field";
      }
    }
  }
  return {};
}

ResolvedName ResolveName(std::string_view name, std::string_view defaultTable) {
  ResolvedName resolved;
  std::string_view file = name;
  size_t separator = name.find(kTableSeparator);
  if (separator != std::string_view::npos) {
    file = name.substr(0, separator);
    resolved.tableName = std::string(name.substr(separator + kTableSeparator.size()));
  } else {
    resolved.tableName = std::string(defaultTable);
  }
  bool hasDirectory = file.find('/') != std::string_view::npos;
  bool hasExtension = file.find('.') != std::string_view::npos;
  if (!hasDirectory && !hasExtension && !file.empty()) {
    resolved.filePath = Upper(file) + ".TPS";
  } else {
    resolved.filePath = std::string(file);
  }
  if (!hasDirectory && EqualNoCase(resolved.filePath, kStoreFileName)) {
    const StorePlace place = CurrentStorePlace();
    resolved.server = place.connection;
    if (place.connection.empty()) resolved.filePath = StoreFilePath();
  }
  return resolved;
}

}  // namespace velmor::table
