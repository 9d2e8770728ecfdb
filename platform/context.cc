#include "platform/context.h"

namespace velmor {

Context::~Context() { Clear(); }

Context& Context::Current() {
  static Context context;
  return context;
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
