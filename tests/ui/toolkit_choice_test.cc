// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "platform/context.h"
#include "platform/ui/headless.h"
#include "platform/ui/toolkit.h"

namespace velmor::ui {
namespace {

// The designer entry brings up Qt windows only when nobody chose a toolkit;
// a test that drives the headless one must count as having chosen it.
TEST(ToolkitChoice, DefaultHeadlessIsNotAChoiceButUseHeadlessIs) {
  Context::Reset();
  CurrentToolkit();
  EXPECT_FALSE(ToolkitChosen());
  UseHeadless();
  EXPECT_TRUE(ToolkitChosen());

  Context::Reset();
  EXPECT_FALSE(ToolkitChosen());
  SetToolkit(nullptr);
  EXPECT_TRUE(ToolkitChosen());
  Context::Reset();
}

}  // namespace
}  // namespace velmor::ui
