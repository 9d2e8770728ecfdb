// SPDX-License-Identifier: Apache-2.0
#include "platform/halt.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace velmor::platform {
namespace {
HaltHandler& Handler() {
  static HaltHandler handler;
  return handler;
}
}  // namespace

HaltHandler SetHaltHandler(HaltHandler handler) { return std::exchange(Handler(), std::move(handler)); }

void Halt(int code, const std::string& text) {
  if (Handler()) Handler()(code, text);
  if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
  std::exit(code);
}

}  // namespace velmor::platform
