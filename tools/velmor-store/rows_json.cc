// SPDX-License-Identifier: Apache-2.0
#include "tools/velmor-store/rows_json.h"

#include <cstring>
#include <limits>

#include "store/contents.h"
#include "store/record_fields.h"
#include "store/tables.h"

namespace velmor::tools {

namespace {

using json = nlohmann::ordered_json;
using store::BandRecord;
using store::ControlRecord;
using store::ReportSettings;

// A number in [min, max], or a colour given as "#RRGGBB" (stored with red in
// the low byte).
std::string ReadNumber(const json& value, const std::string& name, int64_t min, int64_t max,
                       int64_t& out) {
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    // The name must end in "Colour" with something before it, matched case-sensitively; other
    // fields refuse even a well-formed "#RRGGBB".
    bool colour = name.size() > 6 && name.compare(name.size() - 6, 6, "Colour") == 0;
    if (colour && text.size() == 7 && text[0] == '#' &&
        text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      uint32_t rgb = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
      // Swaps red and blue: "#FF8000" gives 0xFF | 0x80 << 8 | 0 = 0x0080FF, or 33023.
      out = int64_t((rgb >> 16) & 0xFF) | int64_t((rgb >> 8) & 0xFF) << 8 | int64_t(rgb & 0xFF) << 16;
      return {};
    }
    return "\"" + name + "\" must be a number" + (colour ? " or \"#RRGGBB\"" : "");
  }
  // A number with a fraction part is refused even when it is whole, so 3.0 fails where 3 passes.
  if (!value.is_number_integer()) return "\"" + name + "\" must be a whole number";
  // Above the signed range an unsigned number would read back as a negative one.
  bool tooLarge = value.is_number_unsigned() &&
                  value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Assigned before the range test, so callers may use `out` only when the returned text is empty.
  out = value.get<int64_t>();
  if (tooLarge || out < min || out > max) {
    return "\"" + name + "\" is out of range (" + std::to_string(min) + ".." + std::to_string(max) + ")";
  }
  return {};
}

std::string ReadText(const json& value, const std::string& name, size_t width, std::string& out) {
  if (!value.is_string()) return "\"" + name + "\" must be a text";
  out = value.get<std::string>();
  // Counts bytes, not characters: JSON strings are UTF-8, so "é" takes two of the width.
  if (out.size() > width) {
    return "\"" + name + "\" is longer than its " + std::to_string(width) + " bytes";
  }
  return {};
}

// Overwrites just the members whose names occur in the object; the others keep the values the
// caller's layout started with.
template <class Layout>
std::string LayoutFromJson(const json& object, Layout& layout) {
  if (!object.is_object()) return "\"data\" must be an object";
  std::string error;
  size_t known = 0;
  Fields(layout, [&](const char* name, auto& member, size_t width) {
    // Fields cannot be stopped midway, so later visits do nothing and the first error is the one
    // reported.
    if (!error.empty()) return;
    auto found = object.find(name);
    if (found == object.end()) return;
    ++known;
    using Member = std::decay_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, std::string>) {
      error = ReadText(*found, name, width, member);
    } else {
      int64_t number = 0;
      // The limits come from the member's own type, which makes the narrowing cast below lossless.
      error = ReadNumber(*found, name, std::numeric_limits<Member>::min(),
                         std::numeric_limits<Member>::max(), number);
      if (error.empty()) member = static_cast<Member>(number);
    }
  });
  // Each key that matched a field was counted, so a larger object holds a stray key. Only then is
  // the slower second pass needed to name it.
  if (error.empty() && known != object.size()) {
    for (const auto& item : object.items()) {
      bool isField = false;
      Fields(layout, [&](const char* name, auto&, size_t) { isField |= item.key() == name; });
      if (!isField) return "unknown field \"" + item.key() + "\" in \"data\"";
    }
  }
  return error;
}

template <class Layout>
json LayoutToJson(Layout layout) {
  json object = json::object();
  Fields(layout, [&](const char* name, auto& member, size_t) { object[name] = member; });
  return object;
}

// "R_C:TYPENUMBER" becomes "TYPENUMBER"; a name without a colon comes back unchanged.
std::string Unprefixed(const std::string& fieldName) {
  size_t colon = fieldName.find(':');
  return colon == std::string::npos ? fieldName : fieldName.substr(colon + 1);
}

// Needs RECORDTYPE to be in the table's buffer already, because the type decides which layout
// reads "data".
std::string DataFromJson(const json& row, table::Table& table) {
  store::Contents::Record record(table.Buffer());
  std::string type = record.RECORDTYPE();
  auto data = row.find("data");
  if (data == row.end()) return "a contents row needs \"data\"";
  std::string error;
  store::DataArea area{};
  if (type == "A") {
    ReportSettings settings;
    error = LayoutFromJson(*data, settings);
    area = store::Encode(settings);
  } else if (type == "B") {
    BandRecord band;
    error = LayoutFromJson(*data, band);
    area = store::Encode(band);
  } else if (type == "C") {
    ControlRecord control;
    error = LayoutFromJson(*data, control);
    area = store::Encode(control);
  } else {
    return "RECORDTYPE must be \"A\", \"B\" or \"C\"";
  }
  std::memcpy(record.THEDATA(), area.data(), area.size());
  return error;
}

}  // namespace

bool IsContentsTable(const table::Table& table) {
  const table::TableDef& def = table.Def();
  // The field count is tested before THEDATA is used as an index, so a table with fewer fields is
  // never read past its end.
  return def.recordSize == store::Contents::kRecordSize && def.fields.size() == 5 &&
         Unprefixed(def.fields[store::Contents::THEDATA].name) == "THEDATA";
}

// Fields absent from the row stay as Clear left them. After an error the buffer may be partly
// filled, so the caller must check the text before using it.
std::string RowToBuffer(const json& row, table::Table& table) {
  if (!row.is_object()) return "a row must be an object";
  table.Clear();
  bool contents = IsContentsTable(table);
  const table::TableDef& def = table.Def();
  for (const auto& item : row.items()) {
    if (contents && item.key() == "data") continue;
    int index = table.Def().FieldIndex(item.key());
    // The raw data field is refused by its own name; in a Contents table its content comes in
    // through "data" alone.
    if (index < 0 || (contents && index == store::Contents::THEDATA)) {
      return "unknown field \"" + item.key() + "\"";
    }
    const table::FieldDef& field = def.fields[index];
    std::string error;
    if (field.type == table::FieldType::kString) {
      std::string text;
      error = ReadText(item.value(), item.key(), field.size, text);
      if (error.empty()) table.SetString(index, text);
    } else {
      // This range stays in force for every numeric type other than kLong and kShort.
      int64_t min = 0, max = 255;
      if (field.type == table::FieldType::kLong) {
        min = std::numeric_limits<int32_t>::min(), max = std::numeric_limits<int32_t>::max();
      } else if (field.type == table::FieldType::kShort) {
        min = std::numeric_limits<int16_t>::min(), max = std::numeric_limits<int16_t>::max();
      }
      int64_t number = 0;
      error = ReadNumber(item.value(), item.key(), min, max, number);
      if (error.empty()) table.SetNumber(index, number);
    }
    if (!error.empty()) return error;
  }
  // Runs after the loop because "data" may come before RECORDTYPE in the JSON.
  return contents ? DataFromJson(row, table) : std::string();
}

json BufferToRow(const table::Table& table) {
  json row = json::object();
  const table::TableDef& def = table.Def();
  bool contents = IsContentsTable(table);
  for (size_t i = 0; i < def.fields.size(); ++i) {
    const table::FieldDef& field = def.fields[i];
    if (contents && i == store::Contents::THEDATA) continue;
    std::string name = Unprefixed(field.name);
    if (field.type == table::FieldType::kString) {
      row[name] = table.GetString(int(i));
    } else {
      row[name] = table.GetNumber(int(i));
    }
  }
  if (contents) {
    store::ContentRecord record;
    std::string type = table.GetString(store::Contents::RECORDTYPE);
    // An empty string has no first character to take, so a blank stands in for the type.
    record.recordType = type.empty() ? ' ' : type[0];
    std::memcpy(record.data.data(), table.Buffer() + store::Contents::kDataOffset, store::kDataSize);
    std::visit(
        [&](const auto& decoded) {
          using T = std::decay_t<decltype(decoded)>;
          // A record that decodes to monostate has no named fields, so its row gets no "data" key.
          // Colours come out as plain numbers, which ReadNumber accepts as well.
          if constexpr (!std::is_same_v<T, std::monostate>) row["data"] = LayoutToJson(decoded);
        },
        store::Decode(record));
  }
  return row;
}

}  // namespace velmor::tools
