// SPDX-License-Identifier: Apache-2.0
#include <charconv>
#include <cstring>

#include "platform/table/backend.h"
#include "platform/table/cursor.h"
#include "platform/table/position.h"
#include "platform/table/table.h"

namespace velmor::table {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Only the lower-case digits that kHex produces are accepted; -1 marks anything else.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodePosition(const TableDef& def, int key, const uint8_t* record, int64_t rowid) {
  std::string position = std::to_string(key) + ":";
  for (int component : def.keys[key].components) {
    const FieldDef& field = def.fields[component];
    for (uint32_t i = 0; i < field.size; ++i) {
      uint8_t byte = record[field.offset + i];
      position += kHex[byte >> 4];
      position += kHex[byte & 0xF];
    }
  }
  return position + ":" + std::to_string(rowid);
}

std::optional<DecodedPosition> DecodePosition(const TableDef& def, int key, std::string_view position) {
  if (key < 0 || key >= static_cast<int>(def.keys.size())) return std::nullopt;
  // Searching from both ends gives the same colon when there is only one, which is refused. A key
  // without fields still decodes, as in "0::5".
  size_t first = position.find(':');
  size_t second = position.rfind(':');
  if (first == std::string_view::npos || second == first) return std::nullopt;
  DecodedPosition decoded;
  std::string_view keyText = position.substr(0, first);
  std::string_view bytes = position.substr(first + 1, second - first - 1);
  std::string_view rowidText = position.substr(second + 1);
  auto keyResult = std::from_chars(keyText.data(), keyText.data() + keyText.size(), decoded.key);
  auto rowidResult = std::from_chars(rowidText.data(), rowidText.data() + rowidText.size(), decoded.rowid);
  // from_chars stops at the first character it cannot use, so the end pointer is compared as well:
  // "12x" would otherwise pass as 12.
  if (keyResult.ec != std::errc() || keyResult.ptr != keyText.data() + keyText.size() || decoded.key != key) {
    return std::nullopt;
  }
  if (rowidResult.ec != std::errc() || rowidResult.ptr != rowidText.data() + rowidText.size() || rowidText.empty()) {
    return std::nullopt;
  }
  // Rebuild the key fields in a scratch record so that the values come out
  // exactly as a read would give them.
  std::vector<uint8_t> scratch(def.recordSize, ' ');
  size_t at = 0;
  for (int component : def.keys[key].components) {
    const FieldDef& field = def.fields[component];
    // Each byte takes two digits; testing the length before every field keeps the indexing below
    // inside the text.
    if (bytes.size() < at + 2 * field.size) return std::nullopt;
    for (uint32_t i = 0; i < field.size; ++i, at += 2) {
      int high = HexDigit(bytes[at]);
      int low = HexDigit(bytes[at + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      scratch[field.offset + i] = static_cast<uint8_t>(high << 4 | low);
    }
  }
  // Digits left over mean that the text was made for a longer key.
  if (at != bytes.size()) return std::nullopt;
  decoded.values = KeyValuesOf(def, def.keys[key], scratch.data());
  return decoded;
}

View::View(Table& table, int key, Filter filter)
    : table_(table), key_(key), filter_(std::move(filter)), cursor_(std::make_unique<Table::Cursor>()) {
  cursor_->key = key;
}

View::~View() = default;

int View::Open() {
  if (table_.RequireOpen() != 0) return table_.error_.code;
  if (key_ < 0 || key_ >= static_cast<int>(table_.def_.keys.size())) return table_.Fail(kEntryNotFound, "no such key");
  // Must come before SetStart, which refuses a view that is not open.
  open_ = true;
  return SetStart();
}

void View::Close() {
  open_ = false;
  position_.clear();
}

int View::SetStart() {
  if (!open_) return table_.Fail(kFileNotOpen, "view");
  *cursor_ = Table::Cursor{key_, Table::Cursor::State::kStart, {}, 0, false};
  return table_.SetOk();
}

// Takes the key values from whatever the table's buffer holds now, so the caller fills the key
// fields first.
int View::SetAt() {
  if (!open_) return table_.Fail(kFileNotOpen, "view");
  const TableDef& def = table_.def_;
  *cursor_ = Table::Cursor{key_, Table::Cursor::State::kAtValue, KeyValuesOf(def, def.keys[key_], table_.buffer_), 0, false};
  return table_.SetOk();
}

// A position that does not decode leaves the cursor where it was.
int View::Reposition(std::string_view position) {
  if (!open_) return table_.Fail(kFileNotOpen, "view");
  std::optional<DecodedPosition> decoded = DecodePosition(table_.def_, key_, position);
  if (!decoded) return table_.Fail(kEntryNotFound, "position");
  *cursor_ = Table::Cursor{key_, Table::Cursor::State::kOnRecord, std::move(decoded->values), decoded->rowid, true};
  return table_.SetOk();
}

int View::Next() { return Read(true); }
int View::Previous() { return Read(false); }

bool View::Accepts() const { return !filter_ || filter_(table_.buffer_); }

int View::Read(bool forward) {
  if (!open_) return table_.Fail(kFileNotOpen, "view");
  if (table_.RequireOpen() != 0) return table_.error_.code;
  // Records the filter steps over must not be left in the buffer when the
  // view ends.
  std::vector<uint8_t> saved(table_.buffer_, table_.buffer_ + table_.def_.recordSize);
  int64_t savedLastRead = table_.lastRead_;
  // The callback returns true to go on reading, so it is true for records the filter refuses.
  int code = filter_ ? table_.Read(forward, *cursor_, [this] { return !Accepts(); }) : table_.Read(forward, *cursor_);
  if (code != 0) {
    std::memcpy(table_.buffer_, saved.data(), saved.size());
    table_.lastRead_ = savedLastRead;
    return code;
  }
  position_ = EncodePosition(table_.def_, key_, table_.buffer_, cursor_->rowid);
  return 0;
}

// Appends to page without clearing it. If the read ends early, the rows already taken stay there
// and the code is still returned, so a caller must look at both.
int View::ReadPage(int count, bool forward, std::vector<PageRow>& page) {
  if (!open_) return table_.Fail(kFileNotOpen, "view");
  if (table_.RequireOpen() != 0) return table_.error_.code;
  if (count <= 0) return table_.SetOk();
  const uint32_t size = table_.def_.recordSize;
  std::vector<uint8_t> last(table_.buffer_, table_.buffer_ + size);
  int64_t lastRowid = table_.lastRead_;
  int taken = 0;
  auto take = [&] {
    if (Accepts()) {
      position_ = EncodePosition(table_.def_, key_, table_.buffer_, table_.lastRead_);
      page.push_back({std::vector<uint8_t>(table_.buffer_, table_.buffer_ + size), position_});
      lastRowid = table_.lastRead_;
      ++taken;
    }
    return taken < count;
  };
  int code = table_.Read(forward, *cursor_, take);
  if (code != 0) {
    // The view ran out: the buffer ends on the last record taken, or as it was.
    std::memcpy(table_.buffer_, taken > 0 ? page.back().record.data() : last.data(), size);
    table_.lastRead_ = lastRowid;
  }
  return code;
}

std::string View::Position() const { return position_; }

// Loads the record by the rowid alone, without moving the cursor or changing position_, and works
// on a closed view too.
int View::Fetch(std::string_view position) {
  if (table_.RequireOpen() != 0) return table_.error_.code;
  std::optional<DecodedPosition> decoded = DecodePosition(table_.def_, key_, position);
  if (!decoded) return table_.Fail(kEntryNotFound, "position");
  Error error = table_.backend_->ByRowid(decoded->rowid, [&](const RowSource& row) {
    table_.LoadRow(row);
    return false;
  });
  return error.code != 0 ? table_.Fail(error) : table_.SetOk();
}

}  // namespace velmor::table
