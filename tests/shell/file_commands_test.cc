// SPDX-License-Identifier: Apache-2.0
// The File commands: what New, Open, Save as, Save and Delete do to the
// store, the record buffers, the title and the enabled commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "designer_fixture.h"
#include "platform/table/fault.h"
#include "platform/ui/headless_window.h"

namespace velmor::shell::testing {
namespace {

using ::testing::ElementsAre;

// SaveAs Save Delete Import Export | buttons Save SaveAs ReportProp NewControl | Step box
constexpr std::initializer_list<int> kFileStates = {kItemSaveAs,       kItemSave,   kItemDelete,
                                                    kItemImport,       kItemExport, kButtonSave,
                                                    kButtonSaveAs,     kButtonReportProp,
                                                    kButtonControlNew, kStepBox};

// The flags follow kFileStates. A stored design has everything on except Import and Export, which
// are on for an empty designer and for a new, unsaved design.
TEST_F(DesignerTest, OpenShowsTheStoredDesignWithItsCommands) {
  dialogs_.openDesign = kCompact;
  Then("press 37");  // the toolbar's Open issues the menu command
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Compact)");
    EXPECT_EQ(Enabled(window, kFileStates), "1110011111");
    EXPECT_EQ(Enabled(window, {kMenuReport, kMenuBands, kMenuControls}), "111");
    // Both record buffers are shared with the dialogs, so after Open they have to hold the open
    // design and its report type; later commands work from them.
    EXPECT_EQ(store::R_Design().RECORD().DESIGNNUMBER(), kCompact);
    EXPECT_EQ(store::R_Types().RECORD().TYPENUMBER(), kInvoice);
  });
  Then("press 39");  // Exit
  Run();
  EXPECT_TRUE(toolkit_->Messages().empty());
}

TEST_F(DesignerTest, CancelledNewOnAStoredDesignRestoresItsBuffersAndCommands) {
  dialogs_.openDesign = kCompact;
  Then("press 3\npress 2");  // the type dialog leaves Letter highlighted
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Compact)");
    EXPECT_EQ(Enabled(window, kFileStates), "1110011111");
    EXPECT_EQ(store::R_Types().RECORD().TYPENUMBER(), kInvoice);
    EXPECT_EQ(store::R_Types().RECORD().TYPENAME(), "Invoice");
    EXPECT_EQ(store::R_Design().RECORD().DESIGNNUMBER(), kCompact);
  });
  Then("close");
  Run();
}

// Yes saves and ends the command there, so New has to be chosen again. A type is scripted all the
// same: if the type dialog did run, it would complete and show up in the calls and the title.
TEST_F(DesignerTest, NewOnAChangedDesignAnsweredYesSavesAndDropsTheNew) {
  dialogs_.openDesign = kStandard;
  dialogs_.chooseType = kLetter;
  Then("press 3\npress 13\npress 2\nanswer yes");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Standard)");
  });
  Then("close");  // saved, so no prompt
  Run();
  EXPECT_THAT(dialogs_.calls, ElementsAre("open"));
  EXPECT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_EQ(StoredUnit(StoredContents(kStandard)), 'M');
}

TEST_F(DesignerTest, SaveAsOfANewDesignStoresItAndDeleteRemovesExactlyIt) {
  dialogs_.chooseType = kLetter;
  dialogs_.saveAsName = "Draft";
  // The highest number in the fixture is 4, so the saved design becomes 5.
  const int32_t draft = kCompact + 1;
  Then("press 2");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Letter / Not saved)");
    // "1001101111": Save and Delete are off because there is no stored design to write to or
    // remove, while Save as is on. After the save they swap places with Import and Export.
    EXPECT_EQ(Enabled(window, kFileStates), "1001101111");
  });
  Then("press 48");
  Inspect([&](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Letter / Draft)");
    EXPECT_EQ(Enabled(window, kFileStates), "1110011111");
    // Reading the store in the middle of a run works because uses are counted: StoredContents adds
    // one and gives it back, and the designer's own use keeps the table open.
    EXPECT_FALSE(StoredContents(draft).empty());
  });
  Then("press 6\nanswer yes");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer");
    EXPECT_EQ(Enabled(window, kFileStates), "0001100000");
    EXPECT_EQ(window.GetInt(ui::kWindow, ui::Prop::kWidth), kEmptyWidth);
  });
  Then("close");
  Run();
  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_EQ(toolkit_->Messages()[0].request.text, "Are you sure you want to delete this layout?");
  EXPECT_EQ(toolkit_->Messages()[0].request.defaultButton, ui::kButtonNo);
  // The design row and its contents live in two tables, and both must be gone. The other two
  // designs keep their three records each, so the deletion stopped at this design's number.
  EXPECT_FALSE(DesignRowExists(draft));
  EXPECT_TRUE(StoredContents(draft).empty());
  EXPECT_EQ(StoredContents(kStandard).size(), 3u);
  EXPECT_EQ(StoredContents(kCompact).size(), 3u);
}

TEST_F(DesignerTest, SaveAsUnderANewNameMakesTheCopyTheOpenDesign) {
  dialogs_.openDesign = kStandard;
  dialogs_.saveAsName = "Copy";
  const int32_t copy = kCompact + 1;
  // Opens Standard, saves it as Copy, switches to millimeter and saves. Had the designer kept
  // Standard as its target, the 'M' would land there instead of in design 5.
  Then("press 3\npress 4\npress 13\npress 5");  // Save after Save as writes the copy
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Copy)");
  });
  Then("close");
  Run();
  EXPECT_EQ(StoredUnit(StoredContents(copy)), 'M');
  EXPECT_EQ(StoredUnit(StoredContents(kStandard)), '1');
  EXPECT_TRUE(toolkit_->Messages().empty());
}

// The cancelled dialog leaves the design buffer on Standard. Save must go by the open design and
// not by that row, or Compact's changes would overwrite Standard.
TEST_F(DesignerTest, SaveAfterACancelledSaveAsWritesTheOpenDesign) {
  dialogs_.openDesign = kCompact;
  dialogs_.strayDesign = kStandard;  // the dialog was left on another design
  Then("press 3\npress 13\npress 4\npress 5\nclose");
  Run();
  EXPECT_EQ(StoredUnit(StoredContents(kCompact)), 'M');
  EXPECT_EQ(StoredUnit(StoredContents(kStandard)), '1');
}

TEST_F(DesignerTest, DeleteClearsTheStandardDesignOnlyWhenItIsDeleted) {
  struct Case {
    int32_t design;
    // The standard design of Invoice afterwards. It starts as kStandard, and 0 means none, so
    // deleting Compact must leave it at 3.
    int32_t standardAfter;
    int32_t other;
  } cases[] = {{kStandard, 0, kCompact}, {kCompact, kStandard, kStandard}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.design);
    TearDown();
    SetUp();
    dialogs_.openDesign = c.design;
    // The cancelled New runs with no design open and the type buffer moved to Letter. It must
    // neither bring the deleted design back nor touch the type row just updated.
    Then("press 3\npress 6\nanswer yes\npress 2\nclose");  // a New after it is cancelled
    Run();
    EXPECT_EQ(StandardDesign(kInvoice), c.standardAfter);
    EXPECT_FALSE(DesignRowExists(c.design));
    EXPECT_TRUE(StoredContents(c.design).empty());
    EXPECT_TRUE(DesignRowExists(c.other));
    EXPECT_EQ(StoredContents(c.other).size(), 3u);
  }
}

TEST_F(DesignerTest, DeleteAnsweredNoKeepsTheDesignOpen) {
  dialogs_.openDesign = kCompact;
  Then("press 3\npress 6\nanswer no");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Compact)");
    EXPECT_TRUE(window.IsEnabled(kMenuReport));
  });
  Then("close");
  Run();
  EXPECT_TRUE(DesignRowExists(kCompact));
  EXPECT_EQ(StoredContents(kCompact).size(), 3u);
}

TEST_F(DesignerTest, DeleteWhoseReportTypeIsGoneLeavesTheDesignStored) {
  dialogs_.openDesign = kCompact;
  Then("press 3");
  // Queued as a call because the type has to vanish after the design was opened and before Delete
  // looks for it, and the table is open while the designer runs.
  toolkit_->QueueCall([] {
    auto& lTypes = store::R_Types();
    lTypes.Clear();
    lTypes.RECORD().SetTYPENUMBER(kInvoice);
    ASSERT_EQ(lTypes.Get(store::LTypes::TypeNumberKey), 0);
    ASSERT_EQ(lTypes.Delete(), 0);
  });
  // Yes confirms the deletion, ok closes the error box that follows. The designer ends up empty
  // although the design is still stored.
  Then("press 6\nanswer yes\nanswer ok");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer");
    EXPECT_FALSE(window.IsEnabled(kMenuReport));
  });
  Then("close");
  Run();
  ASSERT_EQ(toolkit_->Messages().size(), 2u);
  EXPECT_EQ(toolkit_->Messages()[1].request.caption, "Unexpected error 1");
  // rfind with position 0 compares the beginning of the text only, so the wording after the error
  // number is left open.
  EXPECT_EQ(toolkit_->Messages()[1].request.text.rfind("Error 35=", 0), 0u)
      << toolkit_->Messages()[1].request.text;
  // Row and contents both survive: a failure on the type must not leave a half-deleted design.
  EXPECT_TRUE(DesignRowExists(kCompact));
  EXPECT_EQ(StoredContents(kCompact).size(), 3u);
}

// A delete the store refused showed nothing and left the designer empty, as
// if the design were gone; one that failed part-way left the design's row
// without its contents.
TEST_F(DesignerTest, ADeleteThatFailsSaysSoAndLeavesTheDesignWholeAndOpen) {
  // The writes a delete makes, counted on one that succeeds.
  int writes = 0;
  dialogs_.openDesign = kStandard;
  Then("press 3");
  toolkit_->QueueCall([] { table::fault::FailNthWrite(1 << 30); });
  Then("press 6\nanswer yes");
  toolkit_->QueueCall([&writes] { writes = table::fault::WritesSeen(); });
  Then("close");
  Run();
  ASSERT_FALSE(DesignRowExists(kStandard));
  ASSERT_GT(writes, 0);
  for (int nth = 1; nth <= writes; ++nth) {
    SCOPED_TRACE("every write from write " + std::to_string(nth) + " on fails");
    TearDown();
    SetUp();
    dialogs_.openDesign = kStandard;
    Then("press 3");
    toolkit_->QueueCall([nth] { table::fault::FailNthWrite(nth, true); });
    Then("press 6\nanswer yes\nanswer ok");
    toolkit_->QueueCall([] { table::fault::Clear(); });
    Inspect([](ui::HeadlessWindow& window) {
      EXPECT_EQ(Title(window), "Report Designer (Invoice / Standard)");
      EXPECT_TRUE(window.IsEnabled(kItemDelete));
      EXPECT_EQ(store::R_Design().RECORD().DESIGNNUMBER(), kStandard);
    });
    Then("close");
    Run();
    ASSERT_EQ(toolkit_->Messages().size(), 2u);
    const ui::MessageRequest& failure = toolkit_->Messages()[1].request;
    EXPECT_EQ(failure.caption, "Design not deleted");
    EXPECT_EQ(failure.icon, ui::Icon::kStop);
    EXPECT_EQ(failure.text.rfind("The design could not be deleted. It stays open and stored.||Error 90, ", 0), 0u)
        << failure.text;
    EXPECT_TRUE(DesignRowExists(kStandard));
    EXPECT_EQ(StoredContents(kStandard).size(), 3u);
    EXPECT_EQ(StandardDesign(kInvoice), kStandard);
  }
}

// A failed save returned false and the designer showed nothing; on Exit,
// "save now?" Yes failed again silently and the window stayed open.
TEST_F(DesignerTest, AFailedSaveSaysWhyAndTheDesignStaysOpenAndChanged) {
  // Three ways into the same failing write. The first two show the failure and then the closing
  // prompt, 2 boxes; the third starts with a closing prompt of its own, which makes 3.
  struct Case {
    const char* what;
    const char* save;     // script that runs the failing save
    const char* answers;  // answers after the failure message
    size_t messages;      // all boxes shown, the last closing prompt among them
  } cases[] = {
      {"Save", "press 5", "", 2},
      {"Save as over an existing design", "press 4", "", 2},
      {"Yes on closing", "close\nanswer yes", "close\nanswer no", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    dialogs_.openDesign = kStandard;
    dialogs_.saveAsName = "Compact";  // exists: the designer writes it itself
    Then("press 3\npress 13");
    // Armed after the design is open and changed, so that the save is what meets it, and cleared
    // once the failure box is answered, so that later steps and the next case's store write
    // normally.
    toolkit_->QueueCall([] { table::fault::FailNthWrite(1, true); });
    Then(c.save);
    Then("answer ok");
    toolkit_->QueueCall([] { table::fault::Clear(); });
    Inspect([](ui::HeadlessWindow& window) {
      EXPECT_EQ(Title(window), "Report Designer (Invoice / Standard)");
      // The Save as case had moved this buffer to Compact. After the failure it must be back on
      // Standard, or the next command would act on the wrong design.
      EXPECT_EQ(store::R_Design().RECORD().DESIGNNUMBER(), kStandard);
    });
    if (*c.answers) Then(c.answers);
    else Then("close\nanswer no");
    Run();
    const auto& messages = toolkit_->Messages();
    // The failure is searched for because its place varies: first after Save and Save as, second
    // when the closing prompt came before it.
    auto failure = std::find_if(messages.begin(), messages.end(),
                                [](const auto& m) { return m.request.caption == "Design not saved"; });
    ASSERT_NE(failure, messages.end());
    EXPECT_EQ(failure->request.icon, ui::Icon::kStop);
    EXPECT_EQ(failure->request.text.rfind("The design could not be saved. It stays open with your changes.||"
                                          "Error 90, File system error: ",
                                          0),
              0u)
        << failure->request.text;
    // The design was still changed: closing asked again.
    EXPECT_EQ(messages.back().request.text, "Layout not saved, save now??");
    EXPECT_EQ(messages.size(), c.messages);
    // The failed write must leave no trace in either design, including Compact, which the Save as
    // case was about to replace.
    EXPECT_EQ(StoredUnit(StoredContents(kStandard)), '1');
    EXPECT_EQ(StoredUnit(StoredContents(kCompact)), '1');
  }
}

// Two designers on one design: the later save overwrote the other's saved
// change without a word.
TEST_F(DesignerTest, SavingADesignAnotherProcessSavedMeanwhileAsksFirst) {
  // The other process writes unit '1' with its own text, ours has 'M' with the old text. Yes
  // overwrites Compact, No leaves it and stores ours as design 5, Cancel writes nothing.
  struct Case {
    const char* answer;
    char compactUnit;    // what the store holds for Compact afterwards
    bool otherKept;      // the other process's text is still Compact's
    bool copySaved;      // ours went to a new design "Mine"
  } cases[] = {
      {"answer yes", 'M', false, false},
      {"answer no", '1', true, true},
      {"answer cancel", '1', true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TearDown();
    SetUp();
    dialogs_.openDesign = kCompact;
    dialogs_.saveAsName = "Mine";
    Then("press 3\npress 13");
    toolkit_->QueueCall([this] {
      // The child opens its own table, so its write comes from outside the designer's. It leaves
      // through _exit, which skips the test's remaining steps and exit handlers; the parent waits,
      // so the write is finished before Save is pressed.
      pid_t other = fork();
      ASSERT_GE(other, 0);
      if (other == 0) {
        store::StoreTable<store::Contents> contents;
        const bool saved =
            contents.Open() == 0 &&
            store::WriteDesign(contents, kCompact, {Settings("1"), HeaderBand(), Text("the other's change")}).code == 0;
        _exit(saved ? 0 : 1);
      }
      int status = 0;
      waitpid(other, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    });
    Then("press 5");
    Then(c.answer);
    Then("close");
    // After Cancel the design is still changed, so closing asks a second time. That makes two
    // boxes for this case and one for the others.
    if (std::string(c.answer) == "answer cancel") Then("answer no");
    Run();
    const auto& messages = toolkit_->Messages();
    ASSERT_GE(messages.size(), 1u);
    const ui::MessageRequest& question = messages[0].request;
    EXPECT_EQ(question.caption, "Design changed by someone else");
    EXPECT_EQ(question.buttons, ui::Buttons::kYesNoCancel);
    // Cancel is the default because it is the one answer that stores nothing.
    EXPECT_EQ(question.defaultButton, ui::kButtonCancel);
    EXPECT_EQ(question.text.rfind("Someone else has saved this design since you opened it.|Yes: ", 0), 0u);
    EXPECT_EQ(messages.size(), std::string(c.answer) == "answer cancel" ? 2u : 1u);
    const std::vector<store::ContentRecord> compact = StoredContents(kCompact);
    EXPECT_EQ(StoredUnit(compact), c.compactUnit);
    ASSERT_EQ(compact.size(), 3u);
    // Records come back as written: settings, band, then the text at index 2. The size check above
    // has to come first, as it guards this index.
    EXPECT_EQ(store::DecodeControl(compact[2].data).text == "the other's change", c.otherKept);
    EXPECT_EQ(DesignRowExists(kCompact + 1), c.copySaved);
    if (c.copySaved) {
      EXPECT_EQ(StoredUnit(StoredContents(kCompact + 1)), 'M');
    }
  }
}

// Once saved over the other's change, the design is ours again: the next save
// asks nothing.
TEST_F(DesignerTest, AfterOverwritingTheNextSaveAsksNothing) {
  dialogs_.openDesign = kCompact;
  Then("press 3\npress 13");
  toolkit_->QueueCall([this] {
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
      store::StoreTable<store::Contents> contents;
      _exit(contents.Open() == 0 && store::WriteDesign(contents, kCompact, {Settings("1")}).code == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  });
  // Control 12 switches back to inch, giving the second save something to write. The final '1'
  // proves that it ran, since the first save had stored 'M'.
  Then("press 5\nanswer yes\npress 12\npress 5\nclose");
  Run();
  EXPECT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_EQ(StoredUnit(StoredContents(kCompact)), '1');
  EXPECT_EQ(StoredContents(kCompact).size(), 3u);
}


// Another process deletes the compact design, contents and row.
void DeleteCompactElsewhere() {
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    store::StoreTable<store::Contents> contents;
    store::StoreTable<store::Layouts> layouts;
    if (contents.Open() != 0 || layouts.Open() != 0) _exit(1);
    if (store::DeleteDesignContents(contents, kCompact).code != 0) _exit(2);
    layouts.RECORD().SetDESIGNNUMBER(kCompact);
    _exit(layouts.Get(store::Layouts::DesignNumberKey) == 0 && layouts.Delete() == 0 ? 0 : 3);
  }
  int status = 0;
  waitpid(other, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A design deleted by another designer while it was open: Save wrote records
// that no design row listed.
TEST_F(DesignerTest, SavingADesignDeletedElsewhereSavesItUnderAName) {
  dialogs_.openDesign = kCompact;
  dialogs_.saveAsName = "Rescued";
  Then("press 3\npress 13");
  toolkit_->QueueCall(DeleteCompactElsewhere);
  Then("press 5");
  Inspect([](ui::HeadlessWindow& window) { EXPECT_EQ(Title(window), "Report Designer (Invoice / Rescued)"); });
  Then("close");
  Run();
  EXPECT_THAT(dialogs_.calls, ElementsAre("open", "saveas"));
  // The highest number was freed by the deletion and is the new design's.
  auto& layouts = store::Store().layouts;
  support::Acquire(layouts);
  ASSERT_TRUE(ReadRow(layouts, kCompact));
  EXPECT_EQ(layouts.RECORD().DESIGNNAME(), "Rescued");
  support::Release(layouts);
  EXPECT_EQ(StoredUnit(StoredContents(kCompact)), 'M');
  EXPECT_EQ(StoredContents(kCompact).size(), 3u);
}

// The same, the name not given: the design is no stored one any more, so
// the designer holds it as a new design, not under a blank name with Save
// and Delete aimed at a row that is gone.
TEST_F(DesignerTest, ACancelledSaveOfADesignDeletedElsewhereLeavesANewDesign) {
  dialogs_.openDesign = kCompact;
  Then("press 3\npress 13");
  toolkit_->QueueCall(DeleteCompactElsewhere);
  Then("press 5");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Not saved)");
    for (int stored : {kItemSave, kButtonSave, kItemDelete}) EXPECT_FALSE(window.IsEnabled(stored)) << stored;
    for (int offered : {kItemSaveAs, kButtonSaveAs, kItemImport, kItemExport}) {
      EXPECT_TRUE(window.IsEnabled(offered)) << offered;
    }
  });
  Then("close\nanswer no");
  Run();
  EXPECT_THAT(dialogs_.calls, ElementsAre("open", "saveas"));
  EXPECT_TRUE(StoredContents(kCompact).empty());
}

}  // namespace
}  // namespace velmor::shell::testing
