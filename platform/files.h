// SPDX-License-Identifier: Apache-2.0
// Plain files: copy, remove, list. Errors are values carrying the operating
// system's errno and message.
//
// Paths are used as given (relative to the working directory unless
// absolute). Thread safety: none needed beyond the C library's.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::platform {

struct FileStatus {
  int code = 0;      // runtime numbering: 0 done, 2 not found, 5 access denied, 90 other
  std::string text;  // "" when done; else the operating system's message and errno
  int osErrno = 0;
  std::string osText;  // strerror(osErrno)
  bool ok() const { return code == 0; }
};

// Copies from onto to, replacing to. The copy is written beside to and then
// renamed over it, so to is either the old file or a complete copy, never a
// half-written one. REQUIRES: nothing in this process keeps to open (close
// the tables of a data file before replacing it).
FileStatus CopyFile(std::string_view from, std::string_view to);

// Renames from to to unless to exists (then EEXIST, code 90, nothing moved).
FileStatus RenameNoReplace(std::string_view from, std::string_view to);

// Removes the file. A missing file is code 2.
FileStatus RemoveFile(std::string_view path);

// Names (without directory) of the regular files in directory whose name
// matches pattern ('*' any run, '?' one character, otherwise exact and
// case-sensitive), sorted. An empty directory means the working directory.
std::vector<std::string> ListFiles(std::string_view directory, std::string_view pattern,
                                   FileStatus* status = nullptr);

// True when path names an existing regular file.
bool FileExists(std::string_view path);

// Reads a whole file that someone else may have named (an image, a data
// file): opened without blocking, so that a FIFO or device cannot hang the
// program, and read only when it is a regular file of at most maxBytes.
// With `within` not empty the file, after following every link, must lie
// inside that directory. Codes as above; 90 for a file that is not regular
// ("not a regular file"), too large ("larger than N bytes") or outside
// `within` ("outside DIR"), with no errno.
// Image files larger than this are not read, on the canvas or in print.
inline constexpr size_t kMaxImageFileBytes = size_t{64} << 20;

FileStatus ReadRegularFile(std::string_view path, size_t maxBytes, std::string* bytes,
                           std::string_view within = {});

// What tells one state of a file from another: a file rewritten, replaced
// or touched has another identity.
struct FileIdentity {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0, changedNs = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// ReadRegularFile that hands the opened file's identity to `known` after the
// checks; the bytes are read only when it returns false. `identity` (when
// not null) receives it too.
FileStatus ReadRegularFile(std::string_view path, size_t maxBytes, std::string* bytes,
                           std::string_view within, FileIdentity* identity,
                           const std::function<bool(const FileIdentity&)>& known);

}  // namespace velmor::platform
