// SPDX-License-Identifier: Apache-2.0
// A fresh library context in a temporary working directory, the headless
// toolkit with halts turned into exceptions, and rows for the store's
// LTypes and Layouts tables.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/context.h"
#include "platform/halt.h"
#include "platform/table/fault.h"
#include "platform/ui/headless.h"
#include "tests/common/scratch_test.h"
#include "platform/ui/headless_window.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::dialogs {

// Base for the dialog tests: a test stores rows with AddType and AddDesign, queues script steps
// with Then and Inspect, calls the dialog, and ends with ExpectScriptRan.
class BrowseFixture : public test_support::ScratchTest {
 protected:
  // An armed write fault lives in the table layer and not in this object, so it is cleared before
  // the base class tears down and cannot reach the next test.
  void TearDown() override {
    table::fault::Clear();
    ScratchTest::TearDown();
  }

  void AddType(int32_t number, const std::string& name, int32_t standardDesign = 0) {
    auto& types = store::Store().lTypes;
    support::Acquire(types);
    // Clearing the buffer first keeps fields that are not set here from carrying over from the
    // record that was in it.
    types.Clear();
    auto row = types.RECORD();
    row.SetTYPENUMBER(number);
    row.SetTYPENAME(name);
    row.SetSTANDARDDESIGN(standardDesign);
    ASSERT_EQ(types.Add(), 0) << types.ErrorText();
    support::Release(types);
  }

  void AddDesign(int32_t number, int32_t type, const std::string& name) {
    auto& layouts = store::Store().layouts;
    support::Acquire(layouts);
    layouts.Clear();
    auto row = layouts.RECORD();
    row.SetDESIGNNUMBER(number);
    row.SetTYPENUMBER(type);
    row.SetDESIGNNAME(name);
    ASSERT_EQ(layouts.Add(), 0) << layouts.ErrorText();
    support::Release(layouts);
  }

  // The stored type record, or number 0 when it is missing.
  int32_t StandardDesignOf(int32_t type) {
    auto& types = store::Store().lTypes;
    support::Acquire(types);
    types.RECORD().SetTYPENUMBER(type);
    // A missing type gives -1, which keeps it apart from a stored 0, the value left when no design
    // is the standard one.
    const int32_t standard = types.Get(store::LTypes::TypeNumberKey) == 0 ? types.RECORD().STANDARDDESIGN() : -1;
    support::Release(types);
    return standard;
  }

  // Script steps; Inspect runs check on the named window at that point.
  void Then(const std::string& script) { ASSERT_TRUE(toolkit_->Queue(script + "\n")) << script; }
  // The window is looked up when the step runs, since it is not open yet while the test is still
  // queuing. The call is counted here and again when it runs, so a check that was never reached
  // shows up in ExpectScriptRan.
  void Inspect(const char* window, std::function<void(ui::HeadlessWindow&)> check) {
    ++inspections_;
    toolkit_->QueueCall([this, window, check] {
      ++inspected_;
      ui::HeadlessWindow* open = toolkit_->FindWindow(window);
      // The assertion leaves only this lambda, and the count is already raised, so a missing
      // window is reported as such and not also as a skipped inspection.
      ASSERT_NE(open, nullptr) << window;
      check(*open);
    });
  }
  // To be called once the dialog has returned: a failed step, a step left in the queue or an
  // inspection that never ran each fail the test.
  void ExpectScriptRan() {
    EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
    EXPECT_EQ(toolkit_->PendingSteps(), 0u) << toolkit_->TraceText();
    EXPECT_EQ(inspected_, inspections_) << "an inspection did not run\n" << toolkit_->TraceText();
  }

  static std::string Text(ui::HeadlessWindow& window, const char* useName, ui::Prop prop = ui::Prop::kText) {
    return window.GetText(window.ControlNumber(useName), prop);
  }
  static int Int(ui::HeadlessWindow& window, const char* useName, ui::Prop prop) {
    return window.GetInt(window.ControlNumber(useName), prop);
  }

  // SetUp and TearDown here do not reset these counters. A test that rebuilds the fixture in a
  // loop still compares correctly, because both grow by the same amount in each round.
  int inspections_ = 0;
  int inspected_ = 0;
};

}  // namespace velmor::dialogs
