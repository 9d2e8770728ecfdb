// SPDX-License-Identifier: Apache-2.0
// The designer's window: start and end, command states, the unsaved-changes
// prompt on closing, context menus and the Step box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "designer_fixture.h"
#include "platform/ui/headless_window.h"

namespace velmor::shell::testing {
namespace {

using ::testing::ElementsAre;

// Steps and checks are queued first and run in that order while Run() holds the window open, so an
// Inspect lambda may refer to locals of the test. Nothing is opened here: the checks pin down the
// empty designer, then that its tables are given back once it has closed.
TEST_F(DesignerTest, OpensWithCatalogueTextsAndStartStatesAndReleasesTheTables) {
  auto& tables = store::Store();
  Inspect([&](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer");
    EXPECT_EQ(window.GetText(kItemNew, ui::Prop::kText), "&New layout");
    EXPECT_EQ(window.GetText(kMenuControls, ui::Prop::kText), "&Controls");
    EXPECT_EQ(window.GetText(kButtonSave, ui::Prop::kTip), "Save layout");
    EXPECT_EQ(window.GetText(kStepLabel, ui::Prop::kText), "Step");
    EXPECT_EQ(window.GetText(ui::kWindow, ui::Prop::kHelpTopic), "Report Designer");
    EXPECT_EQ(window.GetInt(ui::kWindow, ui::Prop::kWidth), kEmptyWidth);
    // New Open SaveAs Save Delete Import Export Exit | menus Report Bands Controls
    // | buttons Save Open New Exit SaveAs ReportProp | Step box | Help
    EXPECT_EQ(Enabled(window, {2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 20, 36, 37, 38, 39, 48, 54, 59, 47}),
              "1100011100001110001");
    // The tail begins one unit past the right edge of Help, at x + width + 1, so moving or
    // widening Help has to move the tail too.
    EXPECT_EQ(window.GetInt(kToolbarTail, ui::Prop::kX),
              window.GetInt(kButtonHelp, ui::Prop::kX) +
                  window.GetInt(kButtonHelp, ui::Prop::kWidth) + 1);
    // A count of 1 means the designer took the table once and the uses FillStore made of its
    // tables were given back. A 2 would point to a second acquire, which the check for 0 after
    // Run() needs a second release to meet.
    for (int used : {tables.bonTypes.Used, tables.contents.Used, tables.layouts.Used,
                     tables.allFields.Used, tables.fonTypes.Used, tables.paperFor.Used,
                     tables.lTypes.Used}) {
      EXPECT_EQ(used, 1);
    }
  });
  // Queued behind the inspection, so the checks see an open window. Run() also fails on leftover
  // steps or an inspection that did not run, so a window that ends early is noticed.
  Then("close");
  Run();
  EXPECT_TRUE(toolkit_->Messages().empty());
  EXPECT_EQ(tables.layouts.Used, 0);
  EXPECT_FALSE(tables.layouts.IsOpen());
  EXPECT_FALSE(tables.lTypes.IsOpen());
}

TEST_F(DesignerTest, HostMayCallTheDesignerAgain) {
  dialogs_.openDesign = kStandard;
  // The numbers are control ids: 3 is Open and 2 is New. The second run opens nothing, so its
  // window must come up with the bare title, without the design of the first run.
  Then("press 3\nclose");
  Run();
  Then("close");
  Run();
  ASSERT_EQ(toolkit_->WindowsOpened().size(), 2u);
  EXPECT_EQ(toolkit_->WindowsOpened()[1].title, "Report Designer");
  // After two runs the count is 0 only if the acquires and releases of both balance.
  EXPECT_EQ(store::Store().contents.Used, 0);
}

// The update runs before the window is created, so a false result has to end the call with one
// message and no window. No input is queued, as there is no window to take it.
TEST_F(DesignerTest, FailedUpdateEndsBeforeTheWindowOpens) {
  DesignerServices().updateDatabase = [] { return false; };
  Run();
  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_EQ(toolkit_->Messages()[0].request.text, "Error occured importing new reports");
  EXPECT_EQ(toolkit_->Messages()[0].request.caption, "Error during import");
  EXPECT_EQ(toolkit_->Messages()[0].request.icon, ui::Icon::kStop);
  EXPECT_TRUE(toolkit_->WindowsOpened().empty());
  EXPECT_FALSE(store::Store().lTypes.IsOpen());
}

// Opening Standard gives unit '1' from the fixture, and control 13 switches it to millimeter, 'M'.
// The stored unit therefore tells whether the change was written: 'M' after Yes, still '1' after
// No or after Cancel followed by No.
TEST_F(DesignerTest, ClosingAChangedStoredDesignAsksFirst) {
  struct Case {
    const char* answers;  // script after the first close request
    char storedUnit;
    size_t prompts;
  } cases[] = {
      {"answer yes", 'M', 1},               // saved, then closed without a second prompt
      {"answer no", '1', 1},                // changes discarded
      {"answer cancel\nclose\nanswer no", '1', 2},  // stays open until the second request
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    // The first case overwrites Standard, so the store is rebuilt for each one. SetUp() does not
    // reset dialogs_ or the inspection counters; what a case needs from dialogs_ is set after it.
    TearDown();
    SetUp();
    dialogs_.openDesign = kStandard;
    Then("press 3\npress 13\nclose");
    Then(c.answers);
    Run();
    EXPECT_EQ(toolkit_->Messages().size(), c.prompts);
    EXPECT_EQ(toolkit_->Messages()[0].request.text, "Layout not saved, save now??");
    EXPECT_EQ(toolkit_->Messages()[0].request.buttons, ui::Buttons::kYesNoCancel);
    EXPECT_EQ(toolkit_->Messages()[0].request.defaultButton, ui::kButtonYes);
    EXPECT_EQ(StoredUnit(StoredContents(kStandard)), c.storedUnit);
  }
}

// Opening a design must not mark it as changed. No answer is queued, so a prompt here would have
// nothing to reply to it.
TEST_F(DesignerTest, ClosingUnchangedOrEmptyNeedsNoPrompt) {
  dialogs_.openDesign = kStandard;
  Then("press 3\nclose");
  Run();
  EXPECT_TRUE(toolkit_->Messages().empty());
}

// A new design has no stored row yet, so Yes leads to Save as. Cancelling that must keep the
// window and the changes, while the wish to close stays pending until a save succeeds.
TEST_F(DesignerTest, ClosingAChangedNewDesignWithYesSavesAsAndClosesOnceSaved) {
  dialogs_.chooseType = kLetter;
  Then("press 2\npress 13\nclose\nanswer yes");  // save-as cancelled: the window stays
  Inspect([this](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Letter / Not saved)");
    dialogs_.saveAsName = "Draft";
  });
  Then("press 4");  // this save closes the window by itself
  Run();
  EXPECT_THAT(dialogs_.calls, ElementsAre("type", "saveas", "saveas"));
  EXPECT_EQ(toolkit_->Messages().size(), 1u);
  // New designs get the number after the highest stored one: the fixture ends at 4, so this one is
  // 5.
  ASSERT_TRUE(DesignRowExists(kCompact + 1));
  EXPECT_EQ(StoredUnit(StoredContents(kCompact + 1)), 'M');
}

TEST_F(DesignerTest, ContextMenuOffersTheReportItemsForTheCurrentUnitAndView) {
  dialogs_.openDesign = kStandard;
  Then("press 3");
  Inspect([](ui::HeadlessWindow& window) {
    // The step follows the unit: 40 for thousandths of an inch, 1 after the switch to millimeter.
    // The items of the current unit and view are disabled, which gives "0101".
    EXPECT_EQ(window.GetInt(kStepBox, ui::Prop::kStep), 40);
    EXPECT_EQ(Enabled(window, {kItemScaleInch, kItemScaleMM, kItemBandView, kItemFormView}),
              "0101");
  });
  Then("rclick 10 10\npopup 3");  // Scale millimeter
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.GetInt(kStepBox, ui::Prop::kStep), 1);
    EXPECT_EQ(Enabled(window, {kItemScaleInch, kItemScaleMM}), "10");
  });
  // An entry can also be picked by its text, ampersand included. By number, the count starts at 1
  // and skips separators: Report properties, Scale inch, then Scale millimeter as 3; 0 picks
  // nothing.
  Then("rclick 10 10\npopup \"&Form view\"");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Enabled(window, {kItemBandView, kButtonBandView, kItemFormView, kButtonFormView}),
              "1100");
  });
  // The third menu gets no choice, yet it is recorded with the others. The prompt that follows is
  // due to the new unit, as a change of view alone does not count as a change to the design.
  Then("rclick 10 10\nclose\nanswer no");
  Run();
  ASSERT_EQ(toolkit_->Popups().size(), 3u);
  EXPECT_EQ(toolkit_->Popups()[0].items,
            "Report &properties|-|~Scale 1/1000 &inch|Scale &milimeter|-|~&Band view|&Form view|-|"
            "&Insert band");
  EXPECT_EQ(toolkit_->Popups()[1].items,
            "Report &properties|-|Scale 1/1000 &inch|~Scale &milimeter|-|~&Band view|&Form view|-|"
            "&Insert band");
  EXPECT_EQ(toolkit_->Popups()[2].items,
            "Report &properties|-|Scale 1/1000 &inch|~Scale &milimeter|-|&Band view|~&Form view|-|"
            "&Insert band");
}

TEST_F(DesignerTest, ContextMenuAndCommandsFollowTheSelection) {
  dialogs_.openDesign = kStandard;
  Then("press 3\nkey Tab\nkey Tab");  // paper, detail area, then the page header band
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Enabled(window, {kItemBandProp, kItemDelBand, kButtonBandProp, kButtonBandDelete,
                               kItemControlProp, kItemDelControl, kButtonControlProp}),
              "1111000");
  });
  Then("rclick 10 10\npopup 0\nkey Tab");  // on to the band's text
  // With a single control selected the control commands are on, the band commands off, and the
  // align commands stay off. The popup below must show the same, with ~ marking a disabled entry.
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Enabled(window, {kItemBandProp, kItemDelBand, kItemControlProp, kItemDelControl,
                               kButtonControlProp, kButtonControlDelete, kItemAlignTop,
                               kButtonAlignLeft}),
              "00111100");
  });
  Then("rclick 10 10\npopup 0\nclose");
  Run();
  ASSERT_EQ(toolkit_->Popups().size(), 2u);
  EXPECT_EQ(toolkit_->Popups()[0].items,
            "Band &properties|&Insert band|&Delete band|-|&Insert control");
  EXPECT_EQ(toolkit_->Popups()[1].items,
            "Control &properties|&Insert control|&Delete control|-|~Align Top|~Align Bottom|"
            "~Align Left|~Align Right|-|~Same size|~Same height|~Same width");
}

// Regression: the context menus offered Insert band enabled when no band
// was left to insert, and choosing it did nothing.
TEST_F(DesignerTest, ContextMenuItemsAreEnabledAsTheirMenuTwins) {
  dialogs_.openDesign = kStandard;
  // Page-form view with the page form inserted: nothing is left to insert.
  Then("press 3\npress 15\npress 18\nwindow SELECTBAND\nchoose ?BandList \"PageForm\"\npress ?Ok");
  // SELECTBAND has closed, so the script names the designer again before it goes on. The inserted
  // band is now selected, hence its properties are enabled while both ways to insert another are
  // not.
  Then("window THEREPORTDESIGNER");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Enabled(window, {kItemInsBand, kButtonBandNew, kItemBandProp}), "001");
  });
  // The first menu belongs to the selected band. Tab then moves on to the paper, so the second is
  // the report's menu, and Insert band has to be disabled in both. The inserted band makes closing
  // ask.
  Then("rclick 10 10\npopup 0\nkey Tab\nrclick 10 10\npopup 0\nclose\nanswer no");
  Run();
  ASSERT_EQ(toolkit_->Popups().size(), 2u);
  EXPECT_EQ(toolkit_->Popups()[0].items,
            "Band &properties|~&Insert band|&Delete band|-|&Insert control");
  EXPECT_EQ(toolkit_->Popups()[1].items,
            "Report &properties|-|~Scale 1/1000 &inch|Scale &milimeter|-|&Band view|~&Form view|-|"
            "~&Insert band");
}

TEST_F(DesignerTest, StepBoxValueGoesToTheCanvas) {
  dialogs_.openDesign = kStandard;
  // The refresh after Form view copies the canvas's step back into the box,
  // so the box keeps 120 only if the canvas took it.
  Then("press 3\ntype 59 \"120\"\npress 15");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.GetInt(kStepBox, ui::Prop::kValue), 120);
  });
  // Neither the step nor the view is a change to the design, so closing needs no answer.
  Then("close");
  Run();
}

TEST_F(DesignerTest, RejectedStepKeepsTheCanvasStepWithOneBeep) {
  dialogs_.openDesign = kStandard;
  Then("press 3\ntype 59 \"0\"\npress 15");
  Inspect([this](ui::HeadlessWindow& window) {
    // 40 is the canvas's step for this unit. The refused 0 never reached the canvas, so the
    // refresh puts 40 back, and the focus stays in the box for another try.
    EXPECT_EQ(window.GetInt(kStepBox, ui::Prop::kValue), 40);
    EXPECT_EQ(window.FocusedControl(), kStepBox);
    EXPECT_EQ(toolkit_->BeepCount(), 1);
  });
  Then("close");
  Run();
}

TEST_F(DesignerTest, APressOnThePageTakesTheKeysBackFromTheStepBox) {
  dialogs_.openDesign = kStandard;
  Then("press 3\ntype 59 \"80\"");
  Inspect([this](ui::HeadlessWindow& window) {
    ASSERT_EQ(window.FocusedControl(), kStepBox);
    int text = 0;
    for (int control : window.Controls()) {
      if (window.GetText(control, ui::Prop::kText) == "Standard text") text = control;
    }
    ASSERT_NE(text, 0);
    const int x = window.GetInt(text, ui::Prop::kX);
    // A click on the page, then Tab from the paper through the detail area
    // and the band to the text, which the arrow moves by the new step.
    Then("click 10 10\nkey Tab\nkey Tab\nkey Tab\nkey Right");
    Inspect([text, x](ui::HeadlessWindow& moved) {
      EXPECT_EQ(moved.FocusedControl(), 0);
      EXPECT_EQ(moved.GetInt(text, ui::Prop::kX), x + 80);
      EXPECT_EQ(moved.GetInt(kStepBox, ui::Prop::kValue), 80);
    });
    Then("close\nanswer no");
  });
  Run();
}

TEST_F(DesignerTest, UpAndDownStepTheStepBoxThatHasTheFocus) {
  dialogs_.openDesign = kStandard;
  // Form view refreshes the box from the canvas: it shows what the canvas took.
  Then("press 3\ntype 59 \"80\"\nkey Up\npress 15");
  Inspect([](ui::HeadlessWindow& window) { EXPECT_EQ(window.GetInt(kStepBox, ui::Prop::kValue), 120); });
  Then("key Down\nkey Down\nkey Down\npress 14");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.GetInt(kStepBox, ui::Prop::kValue), 1) << "not below the box's range";
  });
  Then("close");
  Run();
}

// Regression: Enter in the Step box went to the page's keys and was lost
// there: the box kept the keys, and on Qt what was typed counted only once
// the box was left, so the grid stayed at the old step.
TEST_F(DesignerTest, EnterInTheStepBoxTakesTheStepAndGivesTheKeysBackToThePage) {
  dialogs_.openDesign = kStandard;
  Then("press 3\npress " + std::to_string(kItemShowGrid) + "\ntype 59 \"80\"\nkey Enter");
  Inspect([this](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.FocusedControl(), 0);
    EXPECT_EQ(window.GetInt(kStepBox, ui::Prop::kValue), 80);
    int grid = 0;
    for (int control : window.Controls()) grid = std::max(grid, window.GetInt(control, ui::Prop::kGridStep));
    EXPECT_EQ(grid, 80);
    Then("close");
  });
  Run();
}

TEST_F(DesignerTest, ImportAndExportLeaveTheDesignerAsItWas) {
  std::vector<std::string> calls;
  // Like the real dialogs, both leave the rows they browsed last in the
  // shared buffers: another report type and one of its designs.
  auto browse = [&](const char* name) {
    calls.push_back(name);
    ReadRow(store::R_Types(), kInvoice);
    ReadRow(store::R_Design(), kStandard);
  };
  DesignerServices().importDesigns = [&] { browse("import"); };
  DesignerServices().exportDesigns = [&] { browse("export"); };
  dialogs_.chooseType = kLetter;
  dialogs_.saveAsName = "Draft";
  Then("press 2\npress 7\npress 8");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Letter / Not saved)");
    EXPECT_EQ(Enabled(window, {kItemSaveAs, kItemSave, kItemImport, kItemExport, kMenuReport}),
              "10111");
    // Save as takes the report type from this buffer. Left on the browsed Invoice row, it would
    // store the Letter design under Invoice. Design number 0 stands for a design not stored yet.
    EXPECT_EQ(store::R_Types().RECORD().TYPENUMBER(), kLetter);
    EXPECT_EQ(store::R_Design().RECORD().DESIGNNUMBER(), 0);
  });
  Then("press 4");  // the new design is saved under its own report type
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Letter / Draft)");
  });
  Then("close");
  Run();
  EXPECT_THAT(calls, ElementsAre("import", "export"));
  auto& layouts = store::Store().layouts;
  support::Acquire(layouts);
  ASSERT_TRUE(ReadRow(layouts, kCompact + 1));
  EXPECT_EQ(layouts.RECORD().TYPENUMBER(), kLetter);
  EXPECT_EQ(layouts.RECORD().DESIGNNAME(), "Draft");
  support::Release(layouts);
  // Settings, band and text are still there: nothing was written to the design the dialogs had
  // browsed last.
  EXPECT_EQ(StoredContents(kStandard).size(), 3u);
}

TEST_F(DesignerTest, EmptyDesignerStaysEmptyAfterCancelledNewAndOpen) {
  Then("press 2\npress 3");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer");
    EXPECT_EQ(Enabled(window, {kMenuReport, kMenuBands, kMenuControls, kButtonSave, kButtonSaveAs,
                               kButtonReportProp, kButtonControlNew, kButtonAlignLeft, kStepBox,
                               kItemImport, kItemExport}),
              "00000000011");
    // The cancelled New leaves the Letter row in the buffer, so 0 shows that the designer cleared
    // it again. With no design open there is no row to go back to.
    EXPECT_EQ(store::R_Types().RECORD().TYPENUMBER(), 0);
    EXPECT_EQ(store::R_Design().RECORD().DESIGNNUMBER(), 0);
  });
  Then("close");
  Run();
  EXPECT_THAT(dialogs_.calls, ElementsAre("type", "open"));
}

}  // namespace
}  // namespace velmor::shell::testing
