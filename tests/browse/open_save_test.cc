// SPDX-License-Identifier: Apache-2.0
#include "dialogs/open_save.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "fixture.h"
#include "store/design.h"

namespace velmor::dialogs {
namespace {

class DesignSaveAsTest : public BrowseFixture {
 protected:
  // The window step is queued here, ahead of anything a test adds. A test that runs the dialog a
  // second time without a new SetUp has to queue it again itself.
  void SetUp() override {
    BrowseFixture::SetUp();
    AddType(1, "Invoice");
    AddType(2, "Order");
    Then("window DESIGNSAVEAS");
  }

  // Puts the stored type into the LTypes buffer, as the designer leaves it.
  void Current(int32_t type) {
    // The row read by Get stays in the shared buffer after Release, and that buffer tells the
    // dialog which type is current.
    auto& types = store::Store().lTypes;
    support::Acquire(types);
    types.RECORD().SetTYPENUMBER(type);
    ASSERT_EQ(types.Get(store::LTypes::TypeNumberKey), 0);
    support::Release(types);
  }

  // Sets the request anew for each call and returns the response. The Used counts must be back at
  // 0, which shows that the dialog released each table as often as it acquired it.
  int Run(int mode) {
    Shared().request = kRequestSelect;
    DesignSaveAs(mode);
    ExpectScriptRan();
    EXPECT_EQ(store::Store().layouts.Used, 0);
    EXPECT_EQ(store::Store().lTypes.Used, 0);
    return Shared().response;
  }

  // The defaulted comparison lets tests compare whole lists, so an extra, missing, changed or
  // misplaced row fails.
  struct Stored {
    int32_t number;
    int32_t type;
    std::string name;
    bool operator==(const Stored&) const = default;
  };
  // Reads the whole table along the design number key until Next reports an error or the end, so
  // expected lists have to be in ascending number order.
  std::vector<Stored> Designs() {
    auto& layouts = store::Store().layouts;
    support::Acquire(layouts);
    std::vector<Stored> rows;
    layouts.SetKey(store::Layouts::DesignNumberKey);
    while (layouts.Next() == 0) {
      auto row = layouts.RECORD();
      rows.push_back({row.DESIGNNUMBER(), row.TYPENUMBER(), row.DESIGNNAME()});
    }
    support::Release(layouts);
    return rows;
  }
  // Reads back the content records stored under one design number; a design without records gives
  // an empty list.
  std::vector<store::ContentRecord> Contents(int32_t design) {
    auto& contents = store::Store().contents;
    support::Acquire(contents);
    std::vector<store::ContentRecord> records;
    store::ReadDesign(contents, design, records);
    support::Release(contents);
    return records;
  }
  // Reads the buffer without touching the table: this is the design the dialog hands back to its
  // caller.
  Stored Buffer() {
    auto row = store::Store().layouts.RECORD();
    return {row.DESIGNNUMBER(), row.TYPENUMBER(), row.DESIGNNAME()};
  }
};

// The new number is one above the highest in the table, whatever the type. With 2 and 7 stored the
// result is 8, not the free 3, and a design 3 of type 2 makes the next one 4 for type 1. A name
// counts as taken only within its own type, so no question is asked here.
TEST_F(DesignSaveAsTest, SaveAsANewNameAddsTheNextDesignNumber) {
  struct Case {
    const char* what;
    std::vector<Stored> before;
    int32_t expected;
  };
  const Case cases[] = {
      {"empty table", {}, 1},
      {"free numbers below the highest", {{2, 1, "First"}, {7, 2, "Second"}}, 8},
      {"the name exists only under another type", {{3, 2, "Monthly"}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilding the fixture by hand gives each case an empty table. The framework's own SetUp and
    // TearDown bracket the first and the last round.
    TearDown();
    SetUp();
    for (const Stored& row : c.before) AddDesign(row.number, row.type, row.name);
    Current(1);
    // Queued ahead of the typing, so it sees the window as it opens: in save-as mode the type list
    // is disabled and holds just the current type, although Order is stored too.
    Inspect("DESIGNSAVEAS", [](ui::HeadlessWindow& window) {
      EXPECT_EQ(window.GetText(ui::kWindow, ui::Prop::kText), "Save Design As");
      EXPECT_EQ(Int(window, "?Types", ui::Prop::kDisabled), 1);
      EXPECT_EQ(Text(window, "?Types", ui::Prop::kItems), "Invoice");
      EXPECT_EQ(window.FocusedControl(), window.ControlNumber("?Name"));
    });
    Then("type ?Name \"Monthly\"\npress ?Ok");
    store::ReportSettings settings;
    settings.unitCode = "M";
    // The records to save travel in the shared transfer data and must be there before Run, since
    // the dialog writes them together with the Layouts row.
    Shared().saveAs.records = {store::ContentRecord::Of(settings)};
    EXPECT_EQ(Run(kDesignSaveAs), kResponseCompleted);
    const Stored added{c.expected, 1, "Monthly"};
    EXPECT_EQ(Buffer(), added);
    std::vector<Stored> after = c.before;
    // Appending keeps the list in key order because the new number is higher than those already
    // stored.
    after.push_back(added);
    EXPECT_EQ(Designs(), after);
    EXPECT_TRUE(Shared().saveAs.added);
    // The row came with the design's records, in the same transaction.
    const std::vector<store::ContentRecord> stored = Contents(c.expected);
    // Stops here on an empty result, as the next check reads the first element.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(store::DecodeReportSettings(stored[0].data).unitCode, "M");
    EXPECT_TRUE(toolkit_->Messages().empty());
  }
}

// Answering no keeps the dialog open with the focus back on the name, so the second press asks
// again: two presses, two messages. After yes the existing number 4 is handed back and the table
// still has two rows.
TEST_F(DesignSaveAsTest, SaveAsAnExistingNameAsksBeforeOverwriting) {
  AddDesign(1, 1, "Standard");
  AddDesign(4, 1, "Short");
  Current(1);
  Then("type ?Name \"Short\"\npress ?Ok\nanswer no");
  Inspect("DESIGNSAVEAS", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.FocusedControl(), window.ControlNumber("?Name"));
  });
  Then("press ?Ok\nanswer yes");
  EXPECT_EQ(Run(kDesignSaveAs), kResponseCompleted);
  EXPECT_EQ(Buffer(), (Stored{4, 1, "Short"}));
  EXPECT_EQ(Designs().size(), 2u);
  ASSERT_EQ(toolkit_->Messages().size(), 2u);
  const ui::MessageRequest& question = toolkit_->Messages()[0].request;
  EXPECT_EQ(question.text, "This design already exists.  Do you want to overwrite existing design?");
  EXPECT_EQ(question.caption, "WARNING: Overwriting Existing Design");
  EXPECT_EQ(question.icon, ui::Icon::kStop);
  EXPECT_EQ(question.buttons, ui::Buttons::kYesNo);
  EXPECT_EQ(question.defaultButton, ui::kButtonNo);
}

// A write that fails must leave the table as it was and the dialog open, so that the user can
// still cancel.
TEST_F(DesignSaveAsTest, AFailedAddReportsTheErrorAndStays) {
  AddDesign(1, 1, "Standard");
  Current(1);
  Then("type ?Name \"Another\"");
  // The fault is armed from within the script, right before Ok, so it strikes the write that Ok
  // causes and not the rows the test stored itself. It is cleared again once the message has been
  // answered.
  toolkit_->QueueCall([] { table::fault::FailNthWrite(1, true); });
  Then("press ?Ok\nanswer ok");
  toolkit_->QueueCall([] { table::fault::Clear(); });
  Then("press ?Cancel");
  EXPECT_EQ(Run(kDesignSaveAs), kResponseCancelled);
  EXPECT_EQ(Designs(), (std::vector<Stored>{{1, 1, "Standard"}}));
  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  const ui::MessageRequest& message = toolkit_->Messages()[0].request;
  EXPECT_EQ(message.caption, "Design Not Saved");
  EXPECT_EQ(message.icon, ui::Icon::kStop);
  // A search that must match at position 0 tests the beginning only; the wording after the error
  // code is left open.
  EXPECT_EQ(message.text.rfind("Error in saving design.  Please contact the producer of this software, quoting "
                               "the following error messages.||Error 90, ", 0), 0u)
      << message.text;
}

// One design numbered 2147483647 made Save as fail with "no design number
// left" though every lower number was free.
TEST_F(DesignSaveAsTest, SaveAsBesideADesignAtTheHighestNumber) {
  AddDesign(INT32_MAX, 1, "Last");
  AddDesign(4, 1, "Fourth");
  Current(1);
  Then("type ?Name \"Another\"\npress ?Ok");
  EXPECT_EQ(Run(kDesignSaveAs), kResponseCompleted);
  EXPECT_TRUE(Shared().saveAs.added);
  EXPECT_EQ(Designs(), (std::vector<Stored>{{4, 1, "Fourth"}, {5, 1, "Another"}, {INT32_MAX, 1, "Last"}}));
  EXPECT_TRUE(toolkit_->Messages().empty());
}

// The only design belongs to type 2, so the empty list shows that designs are filtered by the
// current type. Ok then has nothing to open: it shows a message, and the dialog stays until
// Cancel.
TEST_F(DesignSaveAsTest, OpenOnATypeWithoutDesignsSaysSoAndStays) {
  AddDesign(1, 2, "Order form");
  Current(1);
  Inspect("DESIGNSAVEAS", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.GetText(ui::kWindow, ui::Prop::kText), "Open Design");
    EXPECT_EQ(Int(window, "?Name", ui::Prop::kReadOnly), 1);
    EXPECT_EQ(Text(window, "?Designs", ui::Prop::kItems), "");
  });
  Then("press ?Ok\nanswer ok\npress ?Cancel");
  EXPECT_EQ(Run(kDesignOpen), kResponseCancelled);
  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  const ui::MessageRequest& message = toolkit_->Messages()[0].request;
  EXPECT_EQ(message.text, "|This design does not exist.  Please select an existing design");
  EXPECT_EQ(message.caption, "Open Existing Design");
  EXPECT_EQ(message.icon, ui::Icon::kExclamation);
}

// In open mode the type list is enabled and holds the stored types. Choosing another type refills
// the designs and proposes the first of them as the name.
TEST_F(DesignSaveAsTest, OpenAnotherTypesDesign) {
  AddDesign(1, 1, "Invoice plain");
  AddDesign(2, 2, "Order plain");
  AddDesign(3, 1, "Invoice logo");
  AddDesign(5, 2, "Order logo");
  Current(1);
  Inspect("DESIGNSAVEAS", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(Text(window, "?Types", ui::Prop::kItems), "Invoice|Order");
    EXPECT_EQ(Int(window, "?Types", ui::Prop::kSelected), 1);
    EXPECT_EQ(Text(window, "?Designs", ui::Prop::kItems), "Invoice plain|Invoice logo");
  });
  Then("choose ?Types 2");
  Inspect("DESIGNSAVEAS", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(Text(window, "?Designs", ui::Prop::kItems), "Order plain|Order logo");
    EXPECT_EQ(Text(window, "?Name"), "Order plain");
  });
  // The double click on the design list finishes the dialog without a press of Ok.
  Then("choose ?Designs 2\ndclick 20 70");
  EXPECT_EQ(Run(kDesignOpen), kResponseCompleted);
  EXPECT_EQ(Buffer(), (Stored{5, 2, "Order logo"}));
  // The type buffer has to follow the choice, otherwise the caller would pair design 5 with type
  // 1.
  EXPECT_EQ(store::Store().lTypes.RECORD().TYPENUMBER(), 2);
}

// The standard design is a field of the type record, and the box is checked only while that design
// is highlighted. It is stored when the box is pressed, so the later Cancel does not undo it.
TEST_F(DesignSaveAsTest, DefaultDesignIsStoredAndOpensTheListOnIt) {
  AddDesign(1, 1, "Plain");
  AddDesign(2, 1, "Logo");
  AddDesign(3, 1, "Letterhead");
  Current(1);
  Then("choose ?Designs 2\npress ?Default");
  Inspect("DESIGNSAVEAS", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(Int(window, "?Default", ui::Prop::kChecked), 1);
  });
  Then("choose ?Designs 3");
  Inspect("DESIGNSAVEAS", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(Int(window, "?Default", ui::Prop::kChecked), 0);
  });
  Then("press ?Cancel");
  EXPECT_EQ(Run(kDesignOpen), kResponseCancelled);
  EXPECT_EQ(StandardDesignOf(1), 2);

  // Reopened in save-as mode the list opens on the standard design and the
  // name entry proposes its name; clearing the box stores 0.
  inspections_ = inspected_ = 0;
  Current(1);
  // The buffer names design 3 on purpose: opening on row 2 can then only come from the stored
  // standard design.
  store::Store().layouts.RECORD().SetDESIGNNUMBER(3);
  Then("window DESIGNSAVEAS");
  Inspect("DESIGNSAVEAS", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(Int(window, "?Designs", ui::Prop::kSelected), 2);
    EXPECT_EQ(Text(window, "?Name"), "Logo");
    EXPECT_EQ(Int(window, "?Default", ui::Prop::kChecked), 1);
  });
  Then("press ?Default\npress ?Cancel");
  EXPECT_EQ(Run(kDesignSaveAs), kResponseCancelled);
  EXPECT_EQ(StandardDesignOf(1), 0);
}

TEST_F(DesignSaveAsTest, OpensOnTheCallersDesignAndStepsByItsFirstDigit) {
  // Number 4 is left out so that one key has no exact match and the list has to go to the next
  // higher number, 5.
  for (int32_t number : {1, 2, 3, 5, 6}) AddDesign(number, 1, "Design " + std::to_string(number));
  Current(1);
  store::Store().layouts.RECORD().SetDESIGNNUMBER(3);
  struct Step {
    const char* script;
    const char* highlighted;
  };
  const Step steps[] = {
      {"echo opened", "Design 3"},
      {"key 5 ?Designs", "Design 5"},
      {"key 4 ?Designs", "Design 5"},  // the first number not below 4
      {"key 1 ?Designs", "Design 1"},
  };
  for (const Step& step : steps) {
    Then(step.script);
    // The step is captured by value because the check runs later, inside Run, when the loop is
    // long over.
    Inspect("DESIGNSAVEAS", [step](ui::HeadlessWindow& window) {
      SCOPED_TRACE(step.script);
      const auto items = ui::SplitItems(Text(window, "?Designs", ui::Prop::kItems));
      const int row = Int(window, "?Designs", ui::Prop::kSelected);
      // The selected row counts from 1 and the items from 0, so a row of 0, meaning no selection,
      // must not reach the index below.
      ASSERT_GE(row, 1);
      EXPECT_EQ(items[row - 1], step.highlighted);
      EXPECT_EQ(Text(window, "?Name"), step.highlighted);
    });
  }
  Then("press ?Ok");
  EXPECT_EQ(Run(kDesignOpen), kResponseCompleted);
  EXPECT_EQ(Buffer(), (Stored{1, 1, "Design 1"}));
}

}  // namespace
}  // namespace velmor::dialogs
