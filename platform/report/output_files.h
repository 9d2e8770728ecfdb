// SPDX-License-Identifier: Apache-2.0
// What every file output shares: temporary files beside their targets
// ("<target>.part-<pid>"), tracked so that a signal handler can remove them,
// those of killed runs removed when the same output is printed next, and the
// rule that an output replaces only a file of its own kind or an empty one.
// Internal to the engine.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmor::report::internal {

std::string TempName(const std::string& target);
// Adds / removes temporary files of this process to / from the tracked list.
void Track(const std::string& temp);
void Untrack(const std::vector<std::string>& temps);
// Removes a temporary file and stops tracking it.
void RemoveTemp(const std::string& temp);
// Removes the temporary files that killed runs left beside `anyTarget`,
// those whose target name (without directory) `isTarget` accepts.
void RemoveStale(const std::string& anyTarget, const std::function<bool(std::string_view)>& isTarget);
std::string FileName(const std::string& path);

// A kind of file an output may replace: `matches` sees the file's first
// bytes (up to 64 KiB) and its name.
struct FileKind {
  const char* name;  // "PDF", "SVG", …, for the message
  std::function<bool(std::string_view head, const std::string& path)> matches;
};
// True when `target` does not exist, is empty or is of `kind`; otherwise
// false with the reason in `error`: the file is the user's.
bool MayReplace(const std::string& target, const FileKind& kind, std::string* error);
bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* error);

// One file written through a temporary file: Open, write to file(), then
// Commit renames it into place; Discard (and the destructor, when Commit
// did not succeed) removes it.
class TempFile {
 public:
  // `variant` tells apart several temporary files of one target, of which
  // one is moved into place.
  TempFile(std::string target, FileKind kind, std::string variant = {});
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool Open(std::string* error);
  std::FILE* file() { return file_; }
  const std::string& target() const { return target_; }
  const std::string& temp() const { return temp_; }
  // Closes the file (false, with the reason, when a write failed) and moves
  // it into place.
  bool Commit(std::string* error);
  void Discard();

 private:
  std::string target_;
  std::string variant_;
  std::string temp_;
  FileKind kind_;
  std::FILE* file_ = nullptr;
  bool tracked_ = false;
};

// One file per page, named by the page number: a path with "%d" replaced by
// it, or "<stem>-<page><extension>". Pages are written to temporary files
// and all moved into place by Commit.
class PagedFiles {
 public:
  PagedFiles(std::string pattern, int firstPage, FileKind kind);
  ~PagedFiles();
  PagedFiles(const PagedFiles&) = delete;
  PagedFiles& operator=(const PagedFiles&) = delete;

  std::string PageName(int page) const;
  // Removes what killed runs left and checks that the first page can be
  // written.
  bool Probe(std::string* error);
  // The temporary file for the next page, tracked; Add it once written.
  std::string NextTemp();
  std::string NextTarget() const;
  void Add(std::string temp);
  bool Commit(std::vector<std::string>* files, std::string* error);
  void Discard();

 private:
  bool IsPageName(std::string_view name) const;

  std::string pattern_;
  int firstPage_;
  FileKind kind_;
  std::vector<std::pair<std::string, std::string>> pending_;  // temp, target
};

}  // namespace velmor::report::internal
