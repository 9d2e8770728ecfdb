// SPDX-License-Identifier: Apache-2.0
#include "store/bytes.h"

#include <cstring>

#include "platform/table/record.h"

namespace velmor::store::bytes {

int32_t GetLong(const uint8_t* buffer, size_t offset) { return table::ReadLong(buffer + offset); }
int16_t GetShort(const uint8_t* buffer, size_t offset) { return table::ReadShort(buffer + offset); }
void PutLong(uint8_t* buffer, size_t offset, int32_t value) { table::WriteLong(buffer + offset, value); }
void PutShort(uint8_t* buffer, size_t offset, int16_t value) {
  table::WriteShort(buffer + offset, value);
}

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 if none.
size_t SequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length;
  uint32_t min;
  uint32_t code;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, min = 0x80, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min = 0x800, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Windows-1252 for 0x80..0x9F; its five unassigned bytes keep their C1
// code points. Every byte from 0xA0 up is the Latin-1 code point.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendWindows1252(std::string& out, uint8_t byte) {
  uint32_t code = byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
  if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code >> 6));
  } else {
    out.push_back(static_cast<char>(0xE0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
  }
  out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
}

}  // namespace

std::string SanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = SequenceLength(text, i);
    if (length == 0) {
      // Only a byte of 0x80 or above can fail to be UTF-8.
      AppendWindows1252(out, static_cast<uint8_t>(text[i]));
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string_view CutUtf8(std::string_view text, size_t width) {
  return text.substr(0, table::Utf8FitLength(text, width));
}

std::string GetString(const uint8_t* buffer, size_t offset, size_t width) {
  // A byte read as its Windows-1252 character takes two or three bytes; cut
  // here, what is read is what a save writes back (a one-byte code past
  // ASCII reads as blank).
  const std::string text = SanitizeUtf8(table::ClipRight(table::ReadRawString(buffer + offset, width)));
  return std::string(table::ClipRight(CutUtf8(text, width)));
}

void PutString(uint8_t* buffer, size_t offset, size_t width, std::string_view text) {
  table::WriteString(buffer + offset, width, text);
}

}  // namespace velmor::store::bytes
