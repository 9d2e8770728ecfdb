// SPDX-License-Identifier: Apache-2.0
#include "shell/recovery_keeper.h"

#include <unistd.h>

#include <ctime>
#include <utility>

#include "platform/ui/toolkit.h"

namespace velmor::shell {

RecoveryKeeper::~RecoveryKeeper() {
  if (timer_ != 0) ui::CurrentToolkit().StopTimer(timer_);
}

void RecoveryKeeper::Start(std::string store) {
  store_ = std::move(store);
  path_ = RecoveryPath(store_);
}

void RecoveryKeeper::Note(bool changed, const Records& records, const Design& design) {
  if (path_.empty()) return;
  if (!changed || !records) {
    Remove();
    return;
  }
  if (records == (pending_ ? pending_ : written_) && design == (pending_ ? pendingDesign_ : writtenDesign_) &&
      (pending_ || haveFile_)) {
    return;  // nothing new
  }
  pending_ = records;
  pendingDesign_ = design;
  changedAt_ = std::time(nullptr);
  ui::Toolkit& toolkit = ui::CurrentToolkit();
  const int64_t sinceLast = toolkit.ClockMs() - lastWriteMs_;
  if (!haveWritten_ || sinceLast >= kIntervalMs) {
    WriteNow();
  } else if (timer_ == 0) {
    timer_ = toolkit.StartTimer(int(kIntervalMs - sinceLast), [this] {
      timer_ = 0;
      WriteNow();
    });
  }
}

void RecoveryKeeper::WriteNow() {
  if (!pending_) return;
  RecoveryFile file;
  file.store = store_;
  file.design = pendingDesign_.design;
  file.type = pendingDesign_.type;
  file.designName = pendingDesign_.designName;
  file.typeName = pendingDesign_.typeName;
  file.host = [] {
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string("localhost");
  }();
  file.pid = getpid();
  file.started = ProcessStarted(file.pid);
  file.changedAt = changedAt_;
  file.storedDigest = pendingDesign_.storedDesign != 0 ? pendingDesign_.storedDigest : 0;
  file.records = *pending_;
  lastWriteMs_ = ui::CurrentToolkit().ClockMs();
  haveWritten_ = true;
  if (!WriteRecoveryFile(path_, file, &error_)) {
    // A full disk, say: tried again in a while, or at the next change.
    if (timer_ == 0) {
      timer_ = ui::CurrentToolkit().StartTimer(kIntervalMs, [this] {
        timer_ = 0;
        WriteNow();
      });
    }
    return;
  }
  error_.clear();
  haveFile_ = true;
  written_ = std::move(pending_);
  writtenDesign_ = pendingDesign_;
  pending_.reset();
}

void RecoveryKeeper::Remove() {
  if (timer_ != 0) {
    ui::CurrentToolkit().StopTimer(timer_);
    timer_ = 0;
  }
  pending_.reset();
  written_.reset();
  if (haveFile_) ::unlink(path_.c_str());
  haveFile_ = false;
}

}  // namespace velmor::shell
