// SPDX-License-Identifier: Apache-2.0
// Keeps the designer's recovery file (recovery_file.h) up to date while a
// design is open and changed: written after a change at once when the last
// write is at least two seconds old, else when those two seconds are up
// (a toolkit timer), so that while changes keep coming the file is at most
// two seconds behind and when they stop it holds the last one. Removed when
// the design is saved, discarded, or unchanged again.
//
// Lifetime: one per run of the designer. Thread safety: none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/recovery_file.h"

namespace velmor::shell {

class RecoveryKeeper {
 public:
  // What the designer holds, as the file names it.
  struct Design {
    int32_t design = 0;
    int32_t type = 0;
    std::string designName;
    std::string typeName;
    int32_t storedDesign = 0;
    uint64_t storedDigest = 0;
    bool operator==(const Design&) const = default;
  };
  using Records = std::shared_ptr<const std::vector<store::ContentRecord>>;

  static constexpr int kIntervalMs = 2000;

  RecoveryKeeper() = default;
  ~RecoveryKeeper();
  RecoveryKeeper(const RecoveryKeeper&) = delete;
  RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

  // Starts keeping files for the store; the file is RecoveryPath(store).
  void Start(std::string store);
  // After every input: records is the design as of its last change (null or
  // changed false: nothing to keep, and the file goes).
  void Note(bool changed, const Records& records, const Design& design);
  // The design was saved or its changes discarded.
  void Remove();
  const std::string& Path() const { return path_; }
  // The last write's error, "" after a good one.
  const std::string& LastError() const { return error_; }

 private:
  void WriteNow();

  std::string store_;
  std::string path_;
  Records pending_;        // the records to write next
  Design pendingDesign_;
  int64_t changedAt_ = 0;  // seconds since the epoch
  Records written_;        // what the file holds
  Design writtenDesign_;
  bool haveFile_ = false;
  bool haveWritten_ = false;
  int64_t lastWriteMs_ = 0;
  int timer_ = 0;
  std::string error_;
};

}  // namespace velmor::shell
