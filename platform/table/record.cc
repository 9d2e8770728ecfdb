// SPDX-License-Identifier: Apache-2.0
#include "platform/table/record.h"

#include <cstring>

namespace velmor::table {

int32_t ReadLong(const uint8_t* p) {
  uint32_t value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(value);
}

void WriteLong(uint8_t* p, int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int16_t ReadShort(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

void WriteShort(uint8_t* p, int16_t value) {
  auto bits = static_cast<uint16_t>(value);
  p[0] = static_cast<uint8_t>(bits);
  p[1] = static_cast<uint8_t>(bits >> 8);
}

std::string_view ClipRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

std::string_view ReadRawString(const uint8_t* p, size_t n) {
  return {reinterpret_cast<const char*>(p), n};
}

std::string ReadString(const uint8_t* p, size_t n) { return std::string(ClipRight(ReadRawString(p, n))); }

size_t Utf8FitLength(std::string_view text, size_t n) {
  // Returning here also keeps text[cut] in range below. For a five-byte text whose last character
  // takes bytes 3 and 4, n = 4 backs off to 3.
  if (text.size() <= n) return text.size();
  size_t cut = n;
  // Back off over continuation bytes (10xxxxxx) so the cut falls before the
  // lead byte of the character that does not fit whole.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

void WriteString(uint8_t* p, size_t n, std::string_view text) {
  size_t length = Utf8FitLength(text, n);
  if (length > 0) std::memcpy(p, text.data(), length);
  std::memset(p + length, ' ', n - length);
}

}  // namespace velmor::table
