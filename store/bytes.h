// SPDX-License-Identifier: Apache-2.0
// Little-endian integers and blank-padded UTF-8 strings at byte offsets of a
// record buffer, as the store's record layouts hold them.
//
// REQUIRES: offset + width lies inside the buffer; callers use their layouts'
// fixed offsets, never outside input, to address a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::store::bytes {

int32_t GetLong(const uint8_t* buffer, size_t offset);
int16_t GetShort(const uint8_t* buffer, size_t offset);
void PutLong(uint8_t* buffer, size_t offset, int32_t value);
void PutShort(uint8_t* buffer, size_t offset, int16_t value);

// The text of STRING(width) with trailing blanks removed. Stores hold UTF-8;
// a byte that is not part of valid UTF-8 (text written by a program that
// used a single-byte code page) is read as its Windows-1252 character, so
// the result is valid UTF-8; it is cut at the last whole character within
// `width` bytes, as PutString would cut it, so that it survives a save
// unchanged (a one-byte field holding a byte of 0x80 or above reads as blank).
std::string GetString(const uint8_t* buffer, size_t offset, size_t width);

// Writes `text` blank-padded to `width`; a text too long is cut at the last
// whole UTF-8 character that fits.
void PutString(uint8_t* buffer, size_t offset, size_t width, std::string_view text);

// The longest prefix of `text` of at most `width` bytes that does not end in
// the middle of a UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t width);

// `text` with every byte that is not part of valid UTF-8 replaced by its
// Windows-1252 character.
std::string SanitizeUtf8(std::string_view text);

}  // namespace velmor::store::bytes
