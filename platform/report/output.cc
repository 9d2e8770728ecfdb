// SPDX-License-Identifier: Apache-2.0
#include "platform/report/output.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace velmor::report::internal {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int kPdfDpi = 1200;

constexpr std::string_view kTempMark = ".part-";

std::string TempName(const std::string& target) {
  return target + std::string(kTempMark) + std::to_string(::getpid());
}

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

// Removes the temporary files that a killed run left beside its targets:
// "<target>.part-<pid>" of a process that runs no more, a regular file of
// ours. `isTarget` says whether a file name is one of this output's targets.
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

const char* NodeKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// An output replaces only a regular file of its own kind or an empty one:
// any other file at that name (the store, the data being printed) is the
// user's and stays as it is. A device or FIFO reads as empty (or never
// answers), and the rename would put the output in place of the node itself.
bool MayReplace(const std::string& target, std::string_view signature, const char* kind,
                std::string* error) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    *error = target + " is " + NodeKind(info.st_mode) + ", not a " + kind +
             " file; it is left as it is and nothing was written";
    return false;
  }
  std::FILE* file = std::fopen(target.c_str(), "rb");
  if (file == nullptr) return true;
  std::string head(signature.size(), '\0');
  const size_t got = std::fread(head.data(), 1, head.size(), file);
  std::fclose(file);
  if (got == 0 || head == signature) return true;
  *error = target + " is not a " + kind + " file; it is left as it is and nothing was written";
  return false;
}

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = "cannot write " + to + ": " + std::strerror(errno);
  return false;
}

class NullOutput : public PageOutput {
 public:
  QPainter* StartPage(double, double, std::string*) override { return nullptr; }
  bool FinishPage(std::string*) override { return true; }
  bool Commit(std::string*) override { return true; }
  void Discard() override {}
  double dpi() const override { return 72; }
};

class PdfOutput : public PageOutput {
 public:
  PdfOutput(std::string target, std::string title)
      : target_(std::move(target)), temp_(TempName(target_)), title_(std::move(title)) {}
  ~PdfOutput() override { Discard(); }

  bool Open(std::string* error) {
    const std::string name = FileName(target_);
    RemoveStale(target_, [&](std::string_view candidate) { return candidate == name; });
    Track(temp_);
    file_ = std::make_unique<QFile>(QString::fromStdString(temp_));
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      *error = "cannot write " + target_ + ": " + file_->errorString().toStdString();
      file_.reset();
      return false;
    }
    writer_ = std::make_unique<QPdfWriter>(file_.get());
    writer_->setResolution(kPdfDpi);
    writer_->setCreator("Velmor");
    writer_->setTitle(QString::fromStdString(title_));
    return true;
  }

  QPainter* StartPage(double widthMm, double heightMm, std::string* error) override {
    writer_->setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (!painter_.isActive()) {
      if (!painter_.begin(writer_.get())) {
        *error = "cannot start the PDF " + target_;
        return nullptr;
      }
    } else if (!writer_->newPage()) {
      *error = "cannot add a page to " + target_;
      return nullptr;
    }
    return &painter_;
  }

  bool FinishPage(std::string* error) override {
    if (file_->error() != QFileDevice::NoError) {
      *error = "cannot write " + target_ + ": " + file_->errorString().toStdString();
      return false;
    }
    return true;
  }

  bool Commit(std::string* error) override {
    if (painter_.isActive()) painter_.end();
    writer_.reset();
    bool written = file_->flush() && file_->error() == QFileDevice::NoError;
    if (!written) *error = "cannot write " + target_ + ": " + file_->errorString().toStdString();
    file_->close();
    file_.reset();
    if (!written || !MoveIntoPlace(temp_, target_, error)) {
      RemoveTemp(temp_);
      return false;
    }
    Untrack({temp_});
    files_.push_back(target_);
    committed_ = true;
    return true;
  }

  void Discard() override {
    if (committed_) return;
    if (painter_.isActive()) painter_.end();
    writer_.reset();
    file_.reset();
    RemoveTemp(temp_);
  }

  double dpi() const override { return kPdfDpi; }

 private:
  std::string target_;
  std::string temp_;
  std::string title_;
  std::unique_ptr<QFile> file_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  bool committed_ = false;
};

class PngOutput : public PageOutput {
 public:
  // Pages are named by their page number; the first written is `firstPage`.
  PngOutput(std::string pattern, int dpi, int firstPage)
      : pattern_(std::move(pattern)), dpi_(dpi), firstPage_(firstPage) {}
  ~PngOutput() override { Discard(); }

  std::string PageName(int page) const {
    std::string name = pattern_;
    size_t marker = name.find("%d");
    if (marker != std::string::npos) return name.replace(marker, 2, std::to_string(page));
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
    return name.substr(0, dot) + "-" + std::to_string(page) + name.substr(dot);
  }

  // True when `name` (without directory) is the name of one of the pages.
  bool IsPageName(std::string_view name) const {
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

  bool Probe(std::string* error) {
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

  QPainter* StartPage(double widthMm, double heightMm, std::string* error) override {
    int width = std::max(1, static_cast<int>(std::lround(widthMm * dpi_ / kMmPerInch)));
    int height = std::max(1, static_cast<int>(std::lround(heightMm * dpi_ / kMmPerInch)));
    image_ = QImage(width, height, QImage::Format_RGB32);
    if (image_.isNull()) {
      *error = "a page of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels does not fit in memory; choose a lower resolution";
      return nullptr;
    }
    int dotsPerMetre = static_cast<int>(std::lround(dpi_ / kMmPerInch * 1000.0));
    image_.setDotsPerMeterX(dotsPerMetre);
    image_.setDotsPerMeterY(dotsPerMetre);
    image_.fill(Qt::white);
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    return &painter_;
  }

  bool FinishPage(std::string* error) override {
    painter_.end();
    std::string target = PageName(firstPage_ + static_cast<int>(pending_.size()));
    std::string temp = TempName(target);
    Track(temp);
    if (!image_.save(QString::fromStdString(temp), "PNG")) {
      *error = "cannot write " + target;
      RemoveTemp(temp);
      return false;
    }
    pending_.emplace_back(temp, target);
    image_ = QImage();
    return true;
  }

  bool Commit(std::string* error) override {
    for (const auto& [temp, target] : pending_) {
      if (!MayReplace(target, "\x89PNG", "PNG", error)) {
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
      files_.push_back(target);
      moved.push_back(temp);
      temp.clear();
    }
    Untrack(moved);
    pending_.clear();
    return true;
  }

  void Discard() override {
    if (painter_.isActive()) painter_.end();
    std::vector<std::string> removed;
    for (auto& [temp, target] : pending_) {
      if (temp.empty()) continue;
      std::remove(temp.c_str());
      removed.push_back(temp);
    }
    Untrack(removed);
    pending_.clear();
  }

  double dpi() const override { return dpi_; }

 private:
  std::string pattern_;
  double dpi_;
  int firstPage_;
  QImage image_;
  QPainter painter_;
  std::vector<std::pair<std::string, std::string>> pending_;  // temp, target
};

}  // namespace

std::unique_ptr<PageOutput> MakeOutput(const PrintOptions& options,
                                       std::vector<std::string>* warnings, std::string* error) {
  switch (options.format) {
    case OutputFormat::kPrinter:
      return MakeQueueOutput(options, warnings, error);
    case OutputFormat::kNone:
      return std::make_unique<NullOutput>();
    case OutputFormat::kPdf: {
      if (options.path.empty()) {
        *error = "no output file given";
        return nullptr;
      }
      if (!MayReplace(options.path, "%PDF-", "PDF", error)) return nullptr;
      auto pdf = std::make_unique<PdfOutput>(options.path, options.title);
      if (!pdf->Open(error)) return nullptr;
      return pdf;
    }
    case OutputFormat::kPng: {
      if (options.path.empty()) {
        *error = "no output file given";
        return nullptr;
      }
      if (options.pngDpi < 10 || options.pngDpi > 1200) {
        *error = "PNG resolution must lie between 10 and 1200 dpi";
        return nullptr;
      }
      auto png = std::make_unique<PngOutput>(options.path, options.pngDpi,
                                             std::max(1, options.firstPage));
      if (!png->Probe(error)) return nullptr;
      return png;
    }
  }
  *error = "unknown output format";
  return nullptr;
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
