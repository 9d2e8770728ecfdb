// SPDX-License-Identifier: Apache-2.0
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace velmor::platform {
namespace {

// Missing paths give code 2, denied access or a read-only file system 5, everything else 90.
// EACCES (13) on "a.txt" gives code 5 and "Permission denied (13): a.txt".
FileStatus FromErrno(int err, std::string_view what) {
  FileStatus status;
  status.osErrno = err;
  status.osText = std::strerror(err);
  status.code = err == ENOENT || err == ENOTDIR ? 2 : (err == EACCES || err == EPERM || err == EROFS) ? 5 : 90;
  status.text = status.osText + " (" + std::to_string(err) + ")";
  if (!what.empty()) status.text += ": " + std::string(what);
  return status;
}

// Writes all of data, going on after partial writes and interruptions.
bool WriteAll(int fd, const char* data, size_t size) {
  // write may take fewer bytes than offered: if 4096 of 65536 are taken, the loop offers the
  // remaining 61440. On false, errno still holds the cause for the caller.
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Owns one descriptor and closes it on every return path; a negative value, from a failed open, is
// left alone.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

// An existing target is replaced only by the final rename, so a failure before it leaves the old
// contents in place.
FileStatus CopyFile(std::string_view from, std::string_view to) {
  std::string source(from);
  std::string target(to);
  Descriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return FromErrno(errno, source);
  struct stat info {};
  if (fstat(in.get(), &info) != 0) return FromErrno(errno, source);
  if (!S_ISREG(info.st_mode)) return FromErrno(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, source);

  // The temporary file sits beside the target because rename cannot cross file systems.
  std::string temporary = target + ".copy-XXXXXX";
  Descriptor out(mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) return FromErrno(errno, target);
  // Taking err by value keeps the first error, since unlink may overwrite errno.
  auto fail = [&](int err) {
    unlink(temporary.c_str());
    return FromErrno(err, target);
  };
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(in.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (got == 0) break;
    if (!WriteAll(out.get(), buffer, static_cast<size_t>(got))) return fail(errno);
  }
  // mkostemp creates the file with mode 0600, so the source's permission bits are applied here.
  fchmod(out.get(), info.st_mode & 07777);
  if (fsync(out.get()) != 0) return fail(errno);
  // Release comes first so that the destructor does not close the descriptor a second time; close
  // itself can still report a write error.
  if (close(out.Release()) != 0) return fail(errno);
  if (rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  return {};
}

FileStatus RenameNoReplace(std::string_view from, std::string_view to) {
  std::string source(from);
  std::string target(to);
  // A hard link claims the new name atomically and fails when it is taken.
  if (link(source.c_str(), target.c_str()) != 0) return FromErrno(errno, target);
  // Both names exist until this succeeds. If it fails, the new name is withdrawn, leaving the
  // source as it was.
  if (unlink(source.c_str()) != 0) {
    const int err = errno;
    unlink(target.c_str());
    return FromErrno(err, source);
  }
  return {};
}

FileStatus RemoveFile(std::string_view path) {
  std::string name(path);
  if (unlink(name.c_str()) != 0) return FromErrno(errno, name);
  return {};
}

// An empty directory means the current one. Names come back in byte order, and after a read error
// the names found so far are returned along with the error.
std::vector<std::string> ListFiles(std::string_view directory, std::string_view pattern, FileStatus* status) {
  std::vector<std::string> names;
  std::string folder = directory.empty() ? "." : std::string(directory);
  std::string glob(pattern);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    if (status != nullptr) *status = FromErrno(errno, folder);
    return names;
  }
  int err = 0;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    dirent* entry = readdir(dir);
    if (entry == nullptr) {
      err = errno;
      break;
    }
    std::string name = entry->d_name;
    if (name == "." || name == ".." || fnmatch(glob.c_str(), name.c_str(), 0) != 0) continue;
    struct stat info {};
    // stat follows links, so a link to a regular file is listed.
    if (stat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  if (status != nullptr) *status = err != 0 ? FromErrno(err, folder) : FileStatus{};
  return names;
}

bool FileExists(std::string_view path) {
  struct stat info {};
  return stat(std::string(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

FileStatus Refused(std::string text) {
  FileStatus status;
  status.code = 90;
  status.text = std::move(text);
  return status;
}

// The directory's own path, links followed, with a trailing slash.
bool CanonicalDirectory(std::string_view directory, std::string* canonical) {
  char* resolved = realpath(std::string(directory).c_str(), nullptr);
  if (resolved == nullptr) return false;
  *canonical = resolved;
  std::free(resolved);
  // The slash makes the prefix test stop at a whole directory name: "/data/" does not match
  // "/database/x".
  if (canonical->empty() || canonical->back() != '/') *canonical += '/';
  return true;
}

}  // namespace

FileStatus ReadRegularFile(std::string_view path, size_t maxBytes, std::string* bytes,
                           std::string_view within) {
  return ReadRegularFile(path, maxBytes, bytes, within, nullptr, nullptr);
}

FileStatus ReadRegularFile(std::string_view path, size_t maxBytes, std::string* bytes,
                           std::string_view within, FileIdentity* identity,
                           const std::function<bool(const FileIdentity&)>& known) {
  std::string name(path);
  Descriptor file(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return FromErrno(errno, name);
  struct stat info {};
  if (fstat(file.get(), &info) != 0) return FromErrno(errno, name);
  if (!S_ISREG(info.st_mode)) return Refused("not a regular file");
  if (!within.empty()) {
    // What was opened, not what the name pointed to a moment before.
    std::string allowed;
    char opened[4096];
    std::string link = "/proc/self/fd/" + std::to_string(file.get());
    ssize_t length = readlink(link.c_str(), opened, sizeof opened - 1);
    if (!CanonicalDirectory(within, &allowed) || length <= 0 ||
        std::string(opened, static_cast<size_t>(length)).rfind(allowed, 0) != 0) {
      return Refused("outside " + std::string(within));
    }
  }
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    return Refused("larger than " + std::to_string(maxBytes) + " bytes");
  }
  bytes->clear();
  FileIdentity state{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                      static_cast<int64_t>(info.st_size),
                      info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
                      info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec};
  if (identity != nullptr) *identity = state;
  if (known && known(state)) return {};
  bytes->reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno, name);
    }
    if (got == 0) break;
    // The file may grow while it is read.
    if (bytes->size() + static_cast<size_t>(got) > maxBytes) {
      return Refused("larger than " + std::to_string(maxBytes) + " bytes");
    }
    bytes->append(buffer, static_cast<size_t>(got));
  }
  return {};
}

}  // namespace velmor::platform
