// SPDX-License-Identifier: Apache-2.0
// Reading configuration (INI) files: sections in square brackets, one
// "key = value" line per entry.
//
// Lookup rules:
//   - section and key names compare without regard to ASCII case;
//   - blanks and tabs around names, around "=" and at both ends of a value
//     are removed; a value wholly enclosed in double quotes loses the quotes
//     (and keeps the blanks inside them);
//   - a line whose first non-blank character is ";" is a comment; a ";"
//     further on belongs to the value;
//   - the first occurrence of a key wins, also across repeated sections of the
//     same name;
//   - "key=" gives an empty value, which is a value: the default applies only
//     when the file or the key is missing;
//   - lines without "=", lines before the first section, an unclosed "[" and
//     entries with an empty key are ignored; they never end the current
//     section;
//   - lines end with LF, CRLF or CR; a UTF-8 byte order mark is skipped;
//     lines of any length are accepted and values are returned whole (callers
//     that keep fixed-length texts cut them);
//   - of a file, only the first kMaxIniBytes are read (up to the last line
//     end within them), with a warning on standard error once per file name:
//     every program reads its configuration at start, and a runaway file
//     must not hold them all up.
// Text is taken as bytes; no encoding is checked. Parsing never fails.
// Not thread-safe to share an IniFile being parsed; a parsed one is immutable.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmor::platform {

inline constexpr size_t kMaxIniBytes = size_t{4} << 20;

class IniFile {
 public:
  // Parses the whole text of a file; with `onlySection`, keeps only the
  // entries of that section (the others cost no memory).
  static IniFile Parse(std::string_view text, std::optional<std::string_view> onlySection = std::nullopt);

  // Reads and parses a file; nullopt when it cannot be opened or read (a
  // directory, say).
  static std::optional<IniFile> Load(const std::string& fileName,
                                     std::optional<std::string_view> onlySection = std::nullopt);

  // The value of `key` in `section`, or nullopt when there is none.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

 private:
  // (lower-cased section, lower-cased key) -> value
  std::map<std::pair<std::string, std::string>, std::string> values_;
};

// The platform's read of one configuration value: the value of `key` in
// `section` of `fileName`, or `defaultText` when the file or the key is
// missing. Relative file names are looked up in the working directory.
std::string ReadIniValue(std::string_view section, std::string_view key,
                         std::string_view defaultText, const std::string& fileName);

}  // namespace velmor::platform
