// SPDX-License-Identifier: Apache-2.0
// Warnings for the host: each misuse of the runtime's procedure (or a
// designer that could not open) is recorded here for the host to read,
// since the procedures themselves answer as they always have.
//
// At most kMaxHostWarnings are kept; later ones are counted only. The texts
// keep their address until cleared, so the C interface can hand them out.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace velmor::support {

inline constexpr size_t kMaxHostWarnings = 100;

void RecordHostWarning(std::string text);
const std::deque<std::string>& HostWarnings();
void ClearHostWarnings();

// While it lives, also collects every warning recorded (past the limit too).
// One at a time.
class HostWarningCapture {
 public:
  HostWarningCapture();
  ~HostWarningCapture();
  HostWarningCapture(const HostWarningCapture&) = delete;
  HostWarningCapture& operator=(const HostWarningCapture&) = delete;
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  friend void RecordHostWarning(std::string text);
  std::vector<std::string> texts_;
};

}  // namespace velmor::support
