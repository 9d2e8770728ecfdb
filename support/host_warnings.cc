// SPDX-License-Identifier: Apache-2.0
#include "support/host_warnings.h"

#include <utility>

#include "platform/context.h"

namespace velmor::support {
namespace {

struct HostWarningState {
  std::deque<std::string> texts;
  HostWarningCapture* capture = nullptr;
};

HostWarningState& State() { return Context::Current().Get<HostWarningState>(); }

std::deque<std::string>& Texts() { return State().texts; }

}  // namespace

void RecordHostWarning(std::string text) {
  if (State().capture) State().capture->texts_.push_back(text);
  if (Texts().size() < kMaxHostWarnings) Texts().push_back(std::move(text));
}

const std::deque<std::string>& HostWarnings() { return Texts(); }

void ClearHostWarnings() { Texts().clear(); }

HostWarningCapture::HostWarningCapture() { State().capture = this; }
HostWarningCapture::~HostWarningCapture() { State().capture = nullptr; }

}  // namespace velmor::support
