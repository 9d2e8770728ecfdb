// SPDX-License-Identifier: Apache-2.0
#include "shell/recovery_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/table/table.h"
#include "platform/ui/toolkit.h"
#include "store/versions.h"

namespace velmor::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMagic = "VELMOR RECOVERY\n";
constexpr int kFormat = 1;
constexpr std::string_view kSuffix = ".recovery";

std::string& ChosenDirectory() {
  static std::string directory;
  return directory;
}

uint64_t Fnv(std::string_view bytes) {
  uint64_t digest = 14695981039346656037ull;
  for (unsigned char c : bytes) digest = (digest ^ c) * 1099511628211ull;
  return digest;
}

std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Keeps a value on one line: control bytes and "%" as %XX.
std::string Escape(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == '%' || c == 0x7f) {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      out += code;
    } else {
      out += char(c);
    }
  }
  return out;
}

bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const std::string code(text.substr(i + 1, 2));
    char* end = nullptr;
    const long value = std::strtol(code.c_str(), &end, 16);
    if (code.size() != 2 || *end != '\0') return false;
    out += char(value);
    i += 2;
  }
  return true;
}

bool ToNumber(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return *end == '\0' && errno == 0;
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

// A host name as a part of a file name.
std::string FileWord(std::string_view text) {
  std::string word;
  for (char c : text) word += (std::isalnum(static_cast<unsigned char>(c)) || c == '.') ? c : '_';
  return word.empty() ? "_" : word;
}

std::string StorePrefix(const std::string& store) { return Hex(Fnv(store)) + "-"; }

bool ProcessGone(int64_t pid, int64_t started) {
  if (pid <= 0) return true;
  if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) return true;
  // Alive, or another process now carries its number.
  return started != 0 && ProcessStarted(pid) != started;
}

}  // namespace

std::string EncodeRecovery(const RecoveryFile& file) {
  const std::string packed = store::PackRecords(file.records);
  std::ostringstream out;
  out << kMagic << "format " << kFormat << "\n"
      << "store " << Escape(file.store) << "\n"
      << "design " << file.design << "\n"
      << "type " << file.type << "\n"
      << "designname " << Escape(file.designName) << "\n"
      << "typename " << Escape(file.typeName) << "\n"
      << "host " << Escape(file.host) << "\n"
      << "pid " << file.pid << "\n"
      << "started " << file.started << "\n"
      << "changed " << file.changedAt << "\n"
      << "digest " << Hex(file.storedDigest) << "\n"
      << "records " << file.records.size() << "\n"
      << "packed " << packed.size() << "\n";
  std::string text = out.str() + packed;
  text += "\nend " + Hex(Fnv(text)) + "\n";
  return text;
}

std::optional<RecoveryFile> DecodeRecovery(std::string_view bytes, std::string* problem) {
  auto fail = [&](const char* why) -> std::optional<RecoveryFile> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  if (bytes.substr(0, kMagic.size()) != kMagic) return fail("it is not a recovery file of this designer");
  // A newer format is told as such, whatever else differs in it.
  if (const std::string_view format = bytes.substr(kMagic.size(), bytes.find('\n', kMagic.size()) - kMagic.size());
      format.rfind("format ", 0) == 0) {
    int64_t number = 0;
    if (ToNumber(std::string(format.substr(7)), number) && number > kFormat) {
      return fail("it was written by a newer designer");
    }
  }
  // The checksum covers everything before the last line.
  constexpr size_t kTrailer = 5 + 16 + 1;  // "\nend " + digest + "\n"
  if (bytes.size() < kMagic.size() + kTrailer || bytes.substr(bytes.size() - kTrailer, 5) != "\nend " ||
      bytes.back() != '\n') {
    return fail("it is damaged (cut short)");
  }
  const std::string_view body = bytes.substr(0, bytes.size() - kTrailer);
  if (Hex(Fnv(body)) != bytes.substr(bytes.size() - kTrailer + 5, 16)) return fail("it is damaged (changed)");

  std::map<std::string, std::string> fields;
  size_t at = kMagic.size();
  int64_t packedSize = -1;
  while (at < body.size()) {
    const size_t end = body.find('\n', at);
    if (end == std::string_view::npos) return fail("it is damaged (no contents)");
    const std::string_view line = body.substr(at, end - at);
    at = end + 1;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return fail("it is damaged (a line without a value)");
    std::string key(line.substr(0, space));
    std::string value(line.substr(space + 1));
    if (key == "format") {
      int64_t format = 0;
      if (!ToNumber(value, format) || format < 1) return fail("it is damaged (format)");
      if (format > kFormat) return fail("it was written by a newer designer");
    }
    if (key == "packed") {
      if (!ToNumber(value, packedSize) || packedSize < 0 || size_t(packedSize) != body.size() - at) {
        return fail("it is damaged (the contents are not whole)");
      }
      break;
    }
    fields[key] = value;
  }
  if (packedSize < 0) return fail("it is damaged (no contents)");

  RecoveryFile file;
  int64_t number = 0, records = 0;
  auto numberOf = [&](const char* key, int64_t& value) { return fields.count(key) && ToNumber(fields[key], value); };
  auto textOf = [&](const char* key, std::string& value) { return fields.count(key) && Unescape(fields[key], value); };
  if (!textOf("store", file.store) || !textOf("designname", file.designName) || !textOf("typename", file.typeName) ||
      !textOf("host", file.host) || !numberOf("pid", file.pid) || !numberOf("started", file.started) ||
      !numberOf("changed", file.changedAt) || !numberOf("records", records) || !fields.count("digest")) {
    return fail("it is damaged (a field is missing)");
  }
  if (!numberOf("design", number) || number < 0 || number > INT32_MAX) return fail("it is damaged (design)");
  file.design = int32_t(number);
  if (!numberOf("type", number) || number < 0 || number > INT32_MAX) return fail("it is damaged (type)");
  file.type = int32_t(number);
  char* end = nullptr;
  file.storedDigest = std::strtoull(fields["digest"].c_str(), &end, 16);
  if (fields["digest"].size() != 16 || *end != '\0') return fail("it is damaged (digest)");
  if (records < 0 || records > INT32_MAX ||
      !store::UnpackRecords(std::string(body.substr(at)), int32_t(records), file.records)) {
    return fail("it is damaged (the records)");
  }
  return file;
}

std::string RecoveryDirectory() {
  if (const char* set = std::getenv("VELMOR_RECOVERY_DIR"); set != nullptr && *set != '\0') return set;
  if (!ChosenDirectory().empty()) return ChosenDirectory();
  // Scripts and tests run headless: they never touch the user's files.
  if (std::string_view(ui::CurrentToolkit().BackEndName()) == "headless") {
    std::error_code error;
    return fs::current_path(error).string();
  }
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    return std::string(state) + "/velmor/recovery";
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && *home != '\0' ? home : ".") + "/.local/state/velmor/recovery";
}

void SetRecoveryDirectory(std::string directory) { ChosenDirectory() = std::move(directory); }

std::string StoreIdentity() {
  const std::string server = table::StoreConnection();
  if (!server.empty()) return "server " + table::RedactConnection(server);
  std::error_code error;
  fs::path path = fs::weakly_canonical(fs::absolute(table::StoreFilePath(), error), error);
  return "file " + path.string();
}

std::string RecoveryPath(const std::string& store) {
  return RecoveryDirectory() + "/" + StorePrefix(store) + FileWord(HostName()) + "-" + std::to_string(getpid()) +
         std::string(kSuffix);
}

bool WriteRecoveryFile(const std::string& path, const RecoveryFile& file, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  const fs::path target(path);
  std::error_code ignored;
  fs::create_directories(target.parent_path(), ignored);
  chmod(target.parent_path().c_str(), 0700);
  const std::string text = EncodeRecovery(file);
  const std::string part = path + ".part";
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot create " + part);
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(part.c_str());
      return fail("cannot write " + part);
    }
    written += size_t(n);
  }
  if (::fsync(fd) != 0) {
    ::close(fd);
    ::unlink(part.c_str());
    return fail("cannot flush " + part);
  }
  ::close(fd);
  if (::rename(part.c_str(), path.c_str()) != 0) {
    ::unlink(part.c_str());
    return fail("cannot rename " + part);
  }
  return true;
}

std::vector<LeftRecovery> LeftRecoveries(const std::string& store) {
  std::vector<LeftRecovery> left;
  const std::string prefix = StorePrefix(store);
  const std::string host = FileWord(HostName());
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(RecoveryDirectory(), error)) {
    std::string name = entry.path().filename().string();
    // A temporary file a killed writer left: never read, gone with its writer.
    const bool part = name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
    if (part) name.resize(name.size() - 5);
    // <prefix><host>-<pid>.recovery
    if (name.rfind(prefix, 0) != 0 || name.size() <= kSuffix.size() ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
      continue;
    }
    const std::string rest = name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
    const size_t dash = rest.rfind('-');
    int64_t pid = 0;
    if (dash == std::string::npos || rest.substr(0, dash) != host || !ToNumber(rest.substr(dash + 1), pid)) continue;
    if (pid == getpid()) continue;
    if (part) {
      if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) fs::remove(entry.path(), error);
      continue;
    }
    LeftRecovery found;
    found.path = entry.path().string();
    std::ifstream in(found.path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    found.file = DecodeRecovery(bytes.str(), &found.problem);
    const int64_t started = found.file ? found.file->started : 0;
    if (!ProcessGone(pid, started)) continue;
    if (found.file && found.file->store != store) {
      found.file.reset();
      found.problem = "it belongs to another store";
    }
    left.push_back(std::move(found));
  }
  std::stable_sort(left.begin(), left.end(), [](const LeftRecovery& a, const LeftRecovery& b) {
    return (a.file ? a.file->changedAt : 0) < (b.file ? b.file->changedAt : 0);
  });
  return left;
}

std::string SetAside(const std::string& path) {
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = path + ".set-aside" + (n == 1 ? "" : "-" + std::to_string(n));
    std::error_code error;
    if (fs::exists(aside, error)) continue;
    // link + unlink never replaces a file that appeared meanwhile.
    if (::link(path.c_str(), aside.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return "";
    }
    ::unlink(path.c_str());
    return aside;
  }
  return "";
}

int64_t ProcessStarted(int64_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks; fields follow the last ")".
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // State is field 3; the start time is field 22.
  for (int index = 3; index <= 22 && fields >> field; ++index) {
    if (index == 22) {
      int64_t value = 0;
      return ToNumber(field, value) ? value : 0;
    }
  }
  return 0;
}

}  // namespace velmor::shell
