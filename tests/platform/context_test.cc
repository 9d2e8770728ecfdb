// SPDX-License-Identifier: Apache-2.0
#include "platform/context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/halt.h"

namespace velmor {
namespace {

// The destructors below write here, which makes the order of destruction visible.
std::vector<std::string> destroyed;

struct Older {
  int value = 7;
  ~Older() { destroyed.push_back("older"); }
};
struct Newer {
  std::string text;
  ~Newer() { destroyed.push_back("newer"); }
};

TEST(Context, StateIsCreatedOnceAndResetNewestFirst) {
  Context::Reset();
  // Cleared after the Reset, which may itself destroy objects left from before.
  destroyed.clear();
  Context::Current().Get<Older>().value = 9;
  Context::Current().Get<Newer>().text = "x";
  EXPECT_EQ(Context::Current().Get<Older>().value, 9);
  EXPECT_EQ(&Context::Current().Get<Newer>(), &Context::Current().Get<Newer>());
  Context::Reset();
  EXPECT_EQ(destroyed, (std::vector<std::string>{"newer", "older"}));
  EXPECT_EQ(Context::Current().Get<Older>().value, 7);  // fresh after reset
  Context::Reset();
}

TEST(Halt, HandlerSeesCodeAndText) {
  auto previous = platform::SetHaltHandler([](int code, const std::string& text) {
    throw platform::HaltRequested{code, text};
  });
  try {
    platform::Halt(platform::kHaltStatus, "Invalid Key!");
    FAIL() << "Halt returned";
  } catch (const platform::HaltRequested& halt) {
    EXPECT_EQ(halt.code, platform::kHaltStatus);
    EXPECT_EQ(halt.text, "Invalid Key!");
  }
  platform::SetHaltHandler(previous);
}

}  // namespace
}  // namespace velmor
