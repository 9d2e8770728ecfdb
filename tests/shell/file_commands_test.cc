// The File commands: what New, Open, Save as, Save and Delete do to the
// store, the record buffers, the title and the enabled commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "designer_fixture.h"
#include "platform/ui/headless_window.h"

namespace velmor::shell::testing {
namespace {

using ::testing::ElementsAre;

// SaveAs Save Delete Import Export | buttons Save SaveAs ReportProp NewControl | Step box
constexpr std::initializer_list<int> kFileStates = {kItemSaveAs,       kItemSave,   kItemDelete,
                                                    kItemImport,       kItemExport, kButtonSave,
                                                    kButtonSaveAs,     kButtonReportProp,
                                                    kButtonControlNew, kStepBox};

TEST_F(DesignerTest, OpenShowsTheStoredDesignWithItsCommands) {
  dialogs_.openDesign = kCompact;
  Then("press 37");  // the toolbar's Open issues the menu command
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Compact)");
    EXPECT_EQ(Enabled(window, kFileStates), "1110011111");
    EXPECT_EQ(Enabled(window, {kMenuReport, kMenuBands, kMenuControls}), "111");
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
  const int32_t draft = kCompact + 1;
  Then("press 2");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Letter / Not saved)");
    EXPECT_EQ(Enabled(window, kFileStates), "1001101111");
  });
  Then("press 48");
  Inspect([&](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Letter / Draft)");
    EXPECT_EQ(Enabled(window, kFileStates), "1110011111");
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
  EXPECT_FALSE(DesignRowExists(draft));
  EXPECT_TRUE(StoredContents(draft).empty());
  EXPECT_EQ(StoredContents(kStandard).size(), 3u);
  EXPECT_EQ(StoredContents(kCompact).size(), 3u);
}

TEST_F(DesignerTest, SaveAsUnderANewNameMakesTheCopyTheOpenDesign) {
  dialogs_.openDesign = kStandard;
  dialogs_.saveAsName = "Copy";
  const int32_t copy = kCompact + 1;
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
    int32_t standardAfter;
    int32_t other;
  } cases[] = {{kStandard, 0, kCompact}, {kCompact, kStandard, kStandard}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.design);
    TearDown();
    SetUp();
    dialogs_.openDesign = c.design;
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
  toolkit_->QueueCall([] {
    auto& lTypes = store::R_Types();
    lTypes.Clear();
    lTypes.RECORD().SetTYPENUMBER(kInvoice);
    ASSERT_EQ(lTypes.Get(store::LTypes::TypeNumberKey), 0);
    ASSERT_EQ(lTypes.Delete(), 0);
  });
  Then("press 6\nanswer yes\nanswer ok");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer");
    EXPECT_FALSE(window.IsEnabled(kMenuReport));
  });
  Then("close");
  Run();
  ASSERT_EQ(toolkit_->Messages().size(), 2u);
  EXPECT_EQ(toolkit_->Messages()[1].request.caption, "Unexpected error 1");
  EXPECT_EQ(toolkit_->Messages()[1].request.text.rfind("Error 35=", 0), 0u)
      << toolkit_->Messages()[1].request.text;
  EXPECT_TRUE(DesignRowExists(kCompact));
  EXPECT_EQ(StoredContents(kCompact).size(), 3u);
}

}  // namespace
}  // namespace velmor::shell::testing
