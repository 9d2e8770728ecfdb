// SPDX-License-Identifier: Apache-2.0
// Byte-exact access to fixed record layouts.
//
// A record is a plain byte buffer. LONG (int32) and SHORT (int16) are stored
// little-endian, BYTE is one unsigned byte, STRING(n) is exactly n bytes of
// UTF-8 padded on the right with blanks and no terminator. These helpers work
// on a pointer to the first byte of a field, so the same code serves table
// records and the sub-layouts kept inside a string field (a contents record's
// data area). They never read or write outside [p, p + size).
//
// REQUIRES: p points to at least the field's size in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::table {

int32_t ReadLong(const uint8_t* p);
void WriteLong(uint8_t* p, int32_t value);
int16_t ReadShort(const uint8_t* p);
void WriteShort(uint8_t* p, int16_t value);
inline uint8_t ReadByte(const uint8_t* p) { return *p; }
inline void WriteByte(uint8_t* p, uint8_t value) { *p = value; }

// The n bytes at p with trailing blanks removed.
std::string ReadString(const uint8_t* p, size_t n);
// The n bytes at p exactly as stored.
std::string_view ReadRawString(const uint8_t* p, size_t n);
// Writes text blank-padded to n bytes. Text longer than n is cut at the last
// whole UTF-8 character that fits, so a multi-byte character is never split.
void WriteString(uint8_t* p, size_t n, std::string_view text);

// The length to which text must be cut to fit n bytes without splitting a
// UTF-8 character (text.size() when it fits).
size_t Utf8FitLength(std::string_view text, size_t n);
// text without trailing blanks.
std::string_view ClipRight(std::string_view text);

}  // namespace velmor::table
