// SPDX-License-Identifier: Apache-2.0
// A fresh library context on the headless toolkit in a scratch directory,
// and a script driver for one dialog window: Then() queues steps, Inspect()
// runs a check on the open window at that point, Expect*() after the run
// proves that every step and inspection was used.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/context.h"
#include "platform/halt.h"
#include "platform/ui/headless.h"
#include "tests/common/scratch_test.h"
#include "platform/ui/headless_window.h"

namespace velmor::dialogs {

class DialogTest : public test_support::ScratchTest {
 protected:

  void Then(const std::string& script) { ASSERT_TRUE(toolkit_->Queue(script + "\n")) << script; }

  void Inspect(const std::string& windowName, std::function<void(ui::HeadlessWindow&)> check) {
    ++inspections_;
    toolkit_->QueueCall([this, windowName, check] {
      ++inspected_;
      ui::HeadlessWindow* window = toolkit_->FindWindow(windowName);
      ASSERT_NE(window, nullptr);
      check(*window);
    });
  }

  // After the dialog returned: the script fitted and was used up.
  void ExpectScriptUsed() {
    EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
    EXPECT_EQ(toolkit_->PendingSteps(), 0u) << toolkit_->TraceText();
    EXPECT_EQ(inspected_, inspections_) << "an inspection did not run";
  }

  static int Value(ui::HeadlessWindow& window, const char* useName, ui::Prop prop = ui::Prop::kValue) {
    return window.GetInt(window.ControlNumber(useName), prop);
  }
  static std::string TextOf(ui::HeadlessWindow& window, const char* useName, ui::Prop prop = ui::Prop::kText) {
    return window.GetText(window.ControlNumber(useName), prop);
  }

  int inspections_ = 0;
  int inspected_ = 0;
};

}  // namespace velmor::dialogs
