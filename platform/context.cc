// SPDX-License-Identifier: Apache-2.0
#include "platform/context.h"

namespace velmor {

Context::~Context() { Clear(); }

Context& Context::Current() {
  // Never destroyed: at exit, state held here (open tables among it) would
  // otherwise be torn down after function-local statics it still uses.
  // Every table is durable on its own; the process end closes the files.
  static Context* context = new Context;
  return *context;
}

void Context::Reset() { Current().Clear(); }

void Context::Clear() {
  // Newer state may refer to older state (a dialog record to a table), so the
  // newest goes first.
  while (!order_.empty()) {
    slots_.erase(order_.back());
    order_.pop_back();
  }
}

}  // namespace velmor
