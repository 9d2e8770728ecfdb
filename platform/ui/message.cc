// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/message.h"

#include <cstdio>
#include <utility>

namespace velmor::ui {
namespace {
MessageHandler& Handler() {
  static MessageHandler handler;
  return handler;
}
}  // namespace

// An empty handler brings the standard error fallback back.
MessageHandler SetMessageHandler(MessageHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

int ShowMessage(const MessageRequest& request) {
  if (Handler()) return Handler()(request);
  std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
  return request.defaultButton;
}

}  // namespace velmor::ui
