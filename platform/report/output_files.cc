// SPDX-License-Identifier: Apache-2.0
#include "platform/report/output_files.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "platform/report/printer.h"

namespace velmor::report::internal {

namespace {

constexpr std::string_view kTempMark = ".part-";

// Temporary files being written, for RemoveTemporaryOutputs. Changed only
// under the lock with signals blocked, so that a handler on this thread never
// sees it half changed; one on another thread skips it while it is locked
// (what it leaves is removed when the same output is printed next).
std::vector<std::string> tracked;
std::mutex trackedLock;

class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

// Files "<name>.part-<pid>" of processes that run no more, a regular file of
// ours, in `directory`. Read at most every few seconds per directory: a batch
// writes thousands of outputs into one directory, and listing it for each
// would cost as much as the printing.
std::vector<std::string>& StaleIn(const std::filesystem::path& directory, bool fresh = false) {
  struct Listing {
    std::chrono::steady_clock::time_point when;
    std::vector<std::string> names;
  };
  static std::map<std::string, Listing> listed;
  const auto now = std::chrono::steady_clock::now();
  auto [slot, first] = listed.try_emplace(directory.string());
  if (!first && !fresh && now - slot->second.when < std::chrono::seconds(5)) return slot->second.names;
  slot->second = Listing{now, {}};
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
    std::string name = entry->path().filename().string();
    size_t mark = name.rfind(kTempMark);
    if (mark == std::string::npos) continue;
    std::string_view digits = std::string_view(name).substr(mark + kTempMark.size());
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM) continue;  // still running
    struct stat info {};
    if (::lstat(entry->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
      continue;
    }
    slot->second.names.push_back(name);
  }
  return slot->second.names;
}

std::mutex& StaleLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::string TempName(const std::string& target) {
  return target + std::string(kTempMark) + std::to_string(::getpid());
}

void Track(const std::string& temp) {
  SignalsBlocked blocked;
  std::lock_guard<std::mutex> lock(trackedLock);
  tracked.push_back(temp);
}

void Untrack(const std::vector<std::string>& temps) {
  std::set<std::string_view> gone(temps.begin(), temps.end());
  SignalsBlocked blocked;
  std::lock_guard<std::mutex> lock(trackedLock);
  tracked.erase(std::remove_if(tracked.begin(), tracked.end(),
                               [&](const std::string& temp) { return gone.count(temp) > 0; }),
                tracked.end());
}

void RemoveTemp(const std::string& temp) {
  std::remove(temp.c_str());
  Untrack({temp});
}

void RemoveStale(const std::string& anyTarget, const std::function<bool(std::string_view)>& isTarget) {
  namespace fs = std::filesystem;
  fs::path directory = fs::path(anyTarget).parent_path();
  if (directory.empty()) directory = ".";
  std::lock_guard<std::mutex> hold(StaleLock());
  std::vector<std::string>& stale = StaleIn(directory);
  stale.erase(std::remove_if(stale.begin(), stale.end(),
                             [&](const std::string& name) {
                               if (!isTarget(std::string_view(name).substr(0, name.rfind(kTempMark)))) {
                                 return false;
                               }
                               std::remove((directory / name).c_str());
                               return true;
                             }),
              stale.end());
}

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = "cannot write " + to + ": " + std::strerror(errno);
  return false;
}

const char* NodeKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Only a regular file is replaced: a device or FIFO reads as empty (or never
// answers), and the rename would put the output in place of the node itself.
bool MayReplace(const std::string& target, const FileKind& kind, std::string* error) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    *error = target + " is " + NodeKind(info.st_mode) + ", not a " + kind.name +
             " file; it is left as it is and nothing was written";
    return false;
  }
  std::FILE* file = std::fopen(target.c_str(), "rb");
  if (file == nullptr) return true;
  std::string head(64 * 1024, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), file));
  std::fclose(file);
  if (head.empty() || kind.matches(head, target)) return true;
  *error = target + " is not a " + kind.name + " file; it is left as it is and nothing was written";
  return false;
}

TempFile::TempFile(std::string target, FileKind kind, std::string variant)
    : target_(std::move(target)),
      variant_(std::move(variant)),
      temp_(TempName(target_ + variant_)),
      kind_(std::move(kind)) {}

TempFile::~TempFile() { Discard(); }

bool TempFile::Open(std::string* error) {
  if (!MayReplace(target_, kind_, error)) return false;
  const std::string name = FileName(target_ + variant_);
  RemoveStale(target_, [&](std::string_view candidate) { return candidate == name; });
  Track(temp_);
  tracked_ = true;
  file_ = std::fopen(temp_.c_str(), "wb");
  if (file_ == nullptr) {
    *error = "cannot write " + target_ + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  return true;
}

bool TempFile::Commit(std::string* error) {
  bool written = file_ != nullptr && std::ferror(file_) == 0;
  int writeErrno = errno;
  if (file_ != nullptr && std::fclose(file_) != 0) {
    written = false;
    writeErrno = errno;
  }
  file_ = nullptr;
  if (!written) {
    *error = "cannot write " + target_ + ": " + std::strerror(writeErrno);
  } else if (MayReplace(target_, kind_, error) && MoveIntoPlace(temp_, target_, error)) {
    Untrack({temp_});
    tracked_ = false;
    return true;
  }
  Discard();
  return false;
}

void TempFile::Discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (tracked_) RemoveTemp(temp_);
  tracked_ = false;
}

PagedFiles::PagedFiles(std::string pattern, int firstPage, FileKind kind)
    : pattern_(std::move(pattern)), firstPage_(firstPage), kind_(std::move(kind)) {}

PagedFiles::~PagedFiles() { Discard(); }

std::string PagedFiles::PageName(int page) const {
  std::string name = pattern_;
  size_t marker = name.find("%d");
  if (marker != std::string::npos) return name.replace(marker, 2, std::to_string(page));
  size_t slash = name.find_last_of('/');
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
  return name.substr(0, dot) + "-" + std::to_string(page) + name.substr(dot);
}

bool PagedFiles::IsPageName(std::string_view name) const {
  std::string pattern = FileName(pattern_);
  std::string prefix, suffix;
  size_t marker = pattern.find("%d");
  if (marker != std::string::npos) {
    prefix = pattern.substr(0, marker);
    suffix = pattern.substr(marker + 2);
  } else {
    size_t dot = pattern.find_last_of('.');
    if (dot == std::string::npos) dot = pattern.size();
    prefix = pattern.substr(0, dot) + "-";
    suffix = pattern.substr(dot);
  }
  if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - suffix.size()) != suffix) {
    return false;
  }
  std::string_view page = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return std::all_of(page.begin(), page.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool PagedFiles::Probe(std::string* error) {
  if (FileName(pattern_).size() == pattern_.size() || pattern_.find("%d") > pattern_.find_last_of('/')) {
    RemoveStale(PageName(1), [this](std::string_view name) { return IsPageName(name); });
  }
  std::string probe = TempName(PageName(1));
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot write " + PageName(1) + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(file);
  std::remove(probe.c_str());
  return true;
}

std::string PagedFiles::NextTarget() const {
  return PageName(firstPage_ + static_cast<int>(pending_.size()));
}

std::string PagedFiles::NextTemp() {
  std::string temp = TempName(NextTarget());
  Track(temp);
  return temp;
}

void PagedFiles::Add(std::string temp) { pending_.emplace_back(std::move(temp), NextTarget()); }

bool PagedFiles::Commit(std::vector<std::string>* files, std::string* error) {
  for (const auto& [temp, target] : pending_) {
    if (!MayReplace(target, kind_, error)) {
      Discard();
      return false;
    }
  }
  std::vector<std::string> moved;
  for (auto& [temp, target] : pending_) {
    if (!MoveIntoPlace(temp, target, error)) {
      Untrack(moved);
      Discard();
      return false;
    }
    files->push_back(target);
    moved.push_back(temp);
    temp.clear();
  }
  Untrack(moved);
  pending_.clear();
  return true;
}

void PagedFiles::Discard() {
  std::vector<std::string> removed;
  for (auto& [temp, target] : pending_) {
    if (temp.empty()) continue;
    std::remove(temp.c_str());
    removed.push_back(temp);
  }
  Untrack(removed);
  pending_.clear();
}

void RemoveStaleTemporaries(const std::string& directory) {
  std::lock_guard<std::mutex> hold(StaleLock());
  std::vector<std::string>& stale = StaleIn(directory.empty() ? "." : directory, true);
  for (const std::string& name : stale) std::remove((std::filesystem::path(directory) / name).c_str());
  stale.clear();
}

}  // namespace velmor::report::internal

namespace velmor::report {

void RemoveTemporaryOutputs() noexcept {
  if (!internal::trackedLock.try_lock()) return;
  for (const std::string& temp : internal::tracked) ::unlink(temp.c_str());
  internal::trackedLock.unlock();
}

}  // namespace velmor::report
