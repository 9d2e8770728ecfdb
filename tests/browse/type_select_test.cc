// SPDX-License-Identifier: Apache-2.0
#include "dialogs/type_select.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogs/transfer.h"
#include "fixture.h"

namespace velmor::dialogs {
namespace {

class SelectReportTypeTest : public BrowseFixture {
 protected:
  void SetUp() override {
    BrowseFixture::SetUp();
    Then("window SELECTREPORTTYPE");
  }

  // Runs the dialog as the designer calls it; the response.
  int Run(int request = kRequestSelect) {
    // The request is set before the call, and the dialog has to consume it: it must read as none
    // afterwards, with LTypes closed.
    Shared().request = request;
    SelectReportType();
    ExpectScriptRan();
    EXPECT_EQ(store::Store().lTypes.Used, 0);
    EXPECT_FALSE(store::Store().lTypes.IsOpen());
    EXPECT_EQ(Shared().request, kRequestNone);
    return Shared().response;
  }

  // Numbers follow the argument order and the standard design is ten times the number, so the
  // fourth name gets 4 and 40 and each field can be traced to its row.
  void AddNames(std::initializer_list<const char*> names) {
    int number = 0;
    for (const char* name : names) {
      ++number;
      AddType(number, name, number * 10);
    }
  }

  // Turns the selected row, counted from 1, into its text; with no selection or a row beyond the
  // list it returns an empty string.
  static std::string Highlighted(ui::HeadlessWindow& window) {
    const auto items = ui::SplitItems(Text(window, "?List", ui::Prop::kItems));
    const int row = Int(window, "?List", ui::Prop::kSelected);
    return row >= 1 && row <= static_cast<int>(items.size()) ? items[row - 1] : "";
  }
};

// The list is sorted by name, not by number, so Up from Reminder (number 3) reaches Order (number
// 4).
TEST_F(SelectReportTypeTest, OpensOnTheCallersTypeAndSelectReturnsItsWholeRecord) {
  AddNames({"Invoice", "Delivery note", "Reminder", "Order"});
  // This object works on the table's own buffer, so the checks after Run read through it what the
  // dialog left there.
  auto types = store::Store().lTypes.RECORD();
  types.SetTYPENUMBER(3);
  types.SetTYPENAME("Reminder");
  Inspect("SELECTREPORTTYPE", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.GetText(ui::kWindow, ui::Prop::kText), "Select report for new layout");
    EXPECT_EQ(Text(window, "?List", ui::Prop::kItems), "Delivery note|Invoice|Order|Reminder");
    EXPECT_EQ(Highlighted(window), "Reminder");
    EXPECT_EQ(window.FocusedControl(), window.ControlNumber("?List"));
    EXPECT_EQ(Int(window, "?Select", ui::Prop::kDefault), 1);
    EXPECT_EQ(Text(window, "?Locator"), "");
  });
  Then("key Up ?List\npress ?Select");
  EXPECT_EQ(Run(), kResponseCompleted);
  EXPECT_EQ(types.TYPENAME(), "Order");
  EXPECT_EQ(types.TYPENUMBER(), 4);
  EXPECT_EQ(types.STANDARDDESIGN(), 40);  // re-read whole, not only the listed fields
}

// The letter typed on the list moves the focus to the locator, and Enter goes to the first name
// not below B, which is Beta.
TEST_F(SelectReportTypeTest, ATypedLetterGoesToTheLocatorAndEnterLocatesOnIt) {
  AddNames({"Alpha", "Charlie", "Bravo", "Delta", "Beta"});
  Then("key B ?List");
  Inspect("SELECTREPORTTYPE", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.FocusedControl(), window.ControlNumber("?Locator"));
    EXPECT_EQ(Text(window, "?Locator"), "B");
  });
  Then("key Enter");
  Inspect("SELECTREPORTTYPE", [](ui::HeadlessWindow& window) {
    // Fewer names than lines follow Beta, so the page stays full and ends with the table.
    EXPECT_EQ(Text(window, "?List", ui::Prop::kItems), "Alpha|Beta|Bravo|Charlie|Delta");
    EXPECT_EQ(Highlighted(window), "Beta");
    EXPECT_EQ(window.FocusedControl(), window.ControlNumber("?List"));
  });
  // Close after moving the highlight cancels; the buffer holds the highlighted type.
  Then("key Down ?List\npress ?Close");
  EXPECT_EQ(Run(), kResponseCancelled);
  EXPECT_EQ(store::Store().lTypes.RECORD().TYPENAME(), "Bravo");
}

// The buffer starts with type 4 so that the 0 at the end proves the dialog cleared it. Select
// still completes on an empty list.
TEST_F(SelectReportTypeTest, AnEmptyTableSelectsAClearedRecord) {
  store::Store().lTypes.RECORD().SetTYPENUMBER(4);
  Inspect("SELECTREPORTTYPE", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(Text(window, "?List", ui::Prop::kItems), "");
    EXPECT_EQ(Int(window, "?Locator", ui::Prop::kDisabled), 1);
  });
  Then("rclick 20 30\npopup 0\npress ?Select");
  EXPECT_EQ(Run(), kResponseCompleted);
  EXPECT_EQ(store::Store().lTypes.RECORD().TYPENUMBER(), 0);
  ASSERT_EQ(toolkit_->Popups().size(), 1u);
  EXPECT_EQ(toolkit_->Popups()[0].items, "~&Select");
}

TEST_F(SelectReportTypeTest, PopupAndDoubleClickSelectOnlyWhenSelecting) {
  AddNames({"Alpha", "Beta", "Gamma"});
  Then("rclick 20 30\npopup 1");
  EXPECT_EQ(Run(), kResponseCompleted);
  ASSERT_EQ(toolkit_->Popups().size(), 1u);
  EXPECT_EQ(toolkit_->Popups()[0].items, "&Select");

  // A rebuilt fixture starts a new popup log, so the second half again expects exactly one entry.
  TearDown();
  SetUp();
  AddNames({"Alpha", "Beta", "Gamma"});
  // Without a select request the double click must not end the dialog; if it did, the steps after
  // it would be left in the queue and Run would report them.
  Then("dclick 20 30\nrclick 20 30\npopup 0");
  Inspect("SELECTREPORTTYPE", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(Int(window, "?Select", ui::Prop::kHidden), 1);
  });
  Then("press ?Close");
  EXPECT_EQ(Run(kRequestNone), kResponseCancelled);
  ASSERT_EQ(toolkit_->Popups().size(), 1u);
  EXPECT_EQ(toolkit_->Popups()[0].items, "~&Select");
}

}  // namespace
}  // namespace velmor::dialogs
