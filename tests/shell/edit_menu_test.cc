// SPDX-License-Identifier: Apache-2.0
// The Edit menu, its tool bar buttons and the designer's shortcut keys, as
// a user reaches them: menu items, buttons and keys in the main window.
#include "designer_fixture.h"

namespace velmor::shell::testing {
namespace {

// The left position of the design's one text control, as stored.
int32_t StoredLeft(const std::vector<store::ContentRecord>& records) {
  for (const store::ContentRecord& record : records) {
    if (record.recordType == 'C') return store::DecodeControl(record.data).left;
  }
  return -1;
}

using EditMenuTest = DesignerTest;

TEST_F(EditMenuTest, UndoAndRedoFromTheMenuTheButtonsAndTheKeys) {
  dialogs_.openDesign = kStandard;
  Then("press 3");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Enabled(window, {kMenuEdit, kItemUndo, kItemRedo, kButtonUndo, kButtonRedo}), "10000");
  });
  // Paper, detail area, band, its text; two arrow steps make one step, the
  // delete another.
  Then("key Tab\nkey Tab\nkey Tab\nexpect status 2 \"String: Standard text\"");
  Then("key Right\nkey Right\nkey Delete\nexpect status 2 \"Band: PageHeader\"");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Enabled(window, {kItemUndo, kItemRedo, kButtonUndo, kButtonRedo}), "1010");
  });
  // Undo brings the control back selected; the menu item undoes the move.
  Then("key CtrlZ\nexpect status 2 \"String: Standard text\"\npress \"Undo\"");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Enabled(window, {kItemUndo, kItemRedo, kButtonUndo, kButtonRedo}), "0101");
  });
  // Back at the stored state: closing asks nothing. Redo with either key
  // and the button, then save with Ctrl+S.
  Then("key CtrlY\npress 88\nexpect status 2 \"Band: PageHeader\"\nkey CtrlShiftZ");
  Then("key CtrlZ\nkey CtrlS");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Enabled(window, {kItemUndo, kItemRedo}), "11") << "saving keeps the history";
  });
  Then("close");
  Run();
  EXPECT_TRUE(toolkit_->Messages().empty()) << toolkit_->TraceText();
  EXPECT_EQ(StoredLeft(StoredContents(kStandard)), 180);
  const std::string trace = toolkit_->TraceText();
  EXPECT_NE(trace.find("AlertKey key CtrlZ"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Accepted 81"), std::string::npos) << trace;
}

TEST_F(EditMenuTest, UndoingBackToTheStoredStateLeavesNothingToSave) {
  dialogs_.openDesign = kStandard;
  Then("press 3\npress 13\nkey CtrlZ\nclose");
  Run();
  EXPECT_TRUE(toolkit_->Messages().empty()) << toolkit_->TraceText();
  EXPECT_EQ(StoredUnit(StoredContents(kStandard)), '1');
}

TEST_F(EditMenuTest, FileShortcutsRunTheFileCommandsWhereTheyCanRun) {
  // With no design, Ctrl+S and Ctrl+Z find nothing to do; Ctrl+O opens.
  dialogs_.openDesign = kStandard;
  Then("key CtrlS\nkey CtrlZ\nkey CtrlO");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Standard)");
  });
  // Ctrl+Shift+S is Save as; Ctrl+N a new design of the type chosen.
  Then("key CtrlShiftS\nkey CtrlN");
  Then("close");
  Run();
  EXPECT_EQ(dialogs_.calls, (std::vector<std::string>{"open", "saveas", "type"}));
}

TEST_F(EditMenuTest, F4AndAltEnterOpenThePropertiesOfTheSelection) {
  dialogs_.openDesign = kStandard;
  Then("press 3\nkey F4\nwindow REPORTPROPORTIES\npress ?Cancel");
  Then("window THEREPORTDESIGNER\nkey Tab\nkey Tab\nkey AltEnter\nwindow BANDPROPORTIES\npress ?Cancel");
  Then("window THEREPORTDESIGNER\nkey Tab\nkey F4\nwindow CONTROLPROPORTIES\npress ?Cancel");
  Then("window THEREPORTDESIGNER\nclose");
  Run();
}

}  // namespace
}  // namespace velmor::shell::testing

namespace velmor::shell::testing {
namespace {

TEST_F(EditMenuTest, AControlChosenOrDraggedWithTheMouseEnablesTheEditItems) {
  // A page to click on: A4 with a detail area.
  store::ReportSettings page;
  page.paperWidth = 8268;
  page.paperHeight = 11693;
  page.detailLeft = 800;
  page.detailTop = 3300;
  page.detailWidth = 6700;
  page.detailHeight = 7500;
  support::Acquire(store::Store().contents);
  const table::Error written = store::WriteDesign(store::Store().contents, kStandard,
                                                  {store::ContentRecord::Of(page), HeaderBand(), Text("Standard text")});
  support::Release(store::Store().contents);
  ASSERT_EQ(written.code, 0) << written.text;
  // Opened at once, as a host opens it, and the items pressed right after
  // the mouse: a disabled item fails the script. (An inspection between
  // would refresh the items itself.)
  Then("click 400 650\npress \"Copy\"");
  Then("drag 400 650 600 650\npress \"Undo\"\nexpect status 2 \"String: Standard text\"");
  Then("close");
  Run(kStandard);
  EXPECT_TRUE(toolkit_->Messages().empty()) << "undone: nothing to save\n" << toolkit_->TraceText();
  EXPECT_EQ(ui::CurrentToolkit().ClipboardText(), "String: Standard text");
}

TEST_F(EditMenuTest, ClipboardCommandsFromTheKeysAndTheMenu) {
  dialogs_.openDesign = kStandard;
  Then("press 3");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Enabled(window, {kItemCut, kItemCopy, kItemPaste, kItemDuplicate}), "0000");
  });
  Then("key Tab\nkey Tab");  // the band: something to paste into, nothing to copy
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Enabled(window, {kItemCut, kItemCopy, kItemPaste, kItemDuplicate}), "0010");
  });
  Then("key Tab\nkey CtrlC\nkey ShiftTab\nkey CtrlV\nkey CtrlD\npress \"Duplicate\"\nkey CtrlX");
  Then("key CtrlS\nclose");
  Run();
  // The text, pasted over itself (moved on by the step), duplicated twice
  // more and the last copy cut: three in all.
  std::vector<int32_t> lefts;
  for (const store::ContentRecord& record : StoredContents(kStandard)) {
    if (record.recordType == 'C') lefts.push_back(store::DecodeControl(record.data).left);
  }
  EXPECT_EQ(lefts, (std::vector<int32_t>{100, 140, 180}));
  EXPECT_EQ(ui::CurrentToolkit().ClipboardText(), "String: Standard text");
}

}  // namespace
}  // namespace velmor::shell::testing
