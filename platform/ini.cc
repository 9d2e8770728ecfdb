// SPDX-License-Identifier: Apache-2.0
#include "platform/ini.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace velmor::platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Splits off the next line, accepting LF, CRLF and CR as line ends.
std::string_view NextLine(std::string_view& text) {
  size_t end = text.find_first_of("\r\n");
  std::string_view line = text.substr(0, end);
  if (end == std::string_view::npos) {
    text = {};
  } else {
    // CR followed by LF counts as one line end: for "a\r\nb" end is 1 and skip is 2, leaving "b".
    size_t skip = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    text.remove_prefix(end + skip);
  }
  return line;
}

void WarnCut(const std::string& fileName) {
  static std::mutex lock;
  static std::set<std::string> warned;
  std::lock_guard<std::mutex> hold(lock);
  if (!warned.insert(fileName).second) return;
  std::fprintf(stderr, "warning: %s is larger than %zu MiB; only its first %zu MiB are read\n", fileName.c_str(),
               kMaxIniBytes >> 20, kMaxIniBytes >> 20);
}

}  // namespace

IniFile IniFile::Parse(std::string_view text, std::optional<std::string_view> onlySection) {
  IniFile file;
  const std::optional<std::string> wanted =
      onlySection ? std::optional<std::string>(Lower(Trim(*onlySection))) : std::nullopt;
  bool skipping = false;  // in a section other than the wanted one
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());

  std::optional<std::string> section;
  while (!text.empty()) {
    std::string_view line = Trim(NextLine(text));
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      if (close != std::string_view::npos) {
        section = Lower(Trim(line.substr(1, close - 1)));
        skipping = wanted && *section != *wanted;
      }
      continue;
    }
    if (skipping) continue;
    size_t equals = line.find('=');
    if (!section || equals == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) continue;
    std::string_view value = Trim(line.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    file.values_.emplace(std::make_pair(*section, Lower(key)), std::string(value));
  }
  return file;
}

std::optional<IniFile> IniFile::Load(const std::string& fileName, std::optional<std::string_view> onlySection) {
  // stdio rather than streams: a read error (the name is a directory, say)
  // must come back as a value, not as an exception from the stream buffer.
  std::FILE* in = std::fopen(fileName.c_str(), "rb");
  if (!in) return std::nullopt;
  std::string text;
  char chunk[8192];
  size_t got = 0;
  while (text.size() <= kMaxIniBytes && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
  bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return std::nullopt;
  if (text.size() > kMaxIniBytes) {
    const size_t lineEnd = text.find_last_of("\r\n", kMaxIniBytes - 1);
    text.resize(lineEnd == std::string::npos ? 0 : lineEnd + 1);
    WarnCut(fileName);
  }
  return Parse(text, onlySection);
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  auto found = values_.find(std::make_pair(Lower(Trim(section)), Lower(Trim(key))));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::string ReadIniValue(std::string_view section, std::string_view key,
                         std::string_view defaultText, const std::string& fileName) {
  // Programs ask for a setting at every table they open: a section read once
  // serves them until the file changes.
  struct Read {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    std::optional<IniFile> file;
  };
  static std::mutex lock;
  static std::map<std::pair<std::string, std::string>, Read> reads;
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0) return std::string(defaultText);
  std::error_code ignored;
  const auto slot = std::make_pair(std::filesystem::absolute(fileName, ignored).string(), Lower(Trim(section)));
  std::lock_guard<std::mutex> hold(lock);
  Read& read = reads[slot];
  if (read.device != info.st_dev || read.inode != info.st_ino || read.size != info.st_size ||
      read.modified.tv_sec != info.st_mtim.tv_sec || read.modified.tv_nsec != info.st_mtim.tv_nsec || !read.file) {
    read = Read{info.st_dev, info.st_ino, info.st_size, info.st_mtim, IniFile::Load(fileName, section)};
    if (!read.file) {
      read.size = -1;  // read again next time
      return std::string(defaultText);
    }
  }
  return read.file->Find(section, key).value_or(std::string(defaultText));
}

}  // namespace velmor::platform
