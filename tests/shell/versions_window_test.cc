// SPDX-License-Identifier: Apache-2.0
// File → Versions…: the open design's versions, newest first, with Preview,
// Restore and Save as new.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/versions.h"
#include "tests/shell/designer_fixture.h"

namespace velmor::shell::testing {
namespace {

using ::testing::HasSubstr;

class VersionsWindowTest : public DesignerTest {
 protected:
  // The versions list's rows as the window shows them.
  void ExpectRows(const std::vector<std::string>& starts) {
    toolkit_->QueueCall([this, starts] {
      ui::HeadlessWindow* window = toolkit_->FindWindow("DESIGNVERSIONS");
      ASSERT_NE(window, nullptr);
      const std::vector<std::string> rows = ui::SplitItems(window->GetText(1, ui::Prop::kItems));
      ASSERT_EQ(rows.size(), starts.size()) << window->GetText(1, ui::Prop::kItems);
      for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].rfind(starts[i], 0), 0u) << rows[i];
    });
  }
  std::vector<store::VersionInfo> Versions(int32_t design) {
    auto& contents = store::Store().contents;
    support::Acquire(contents);
    std::vector<store::VersionInfo> versions;
    {
      store::VersionTables tables(contents);
      if (tables.OpenExisting().code == 0) store::ListVersions(tables, design, versions);
    }
    support::Release(contents);
    return versions;
  }
};

TEST_F(VersionsWindowTest, RestoreMakesAVersionTheDesignAndKeepsWhatItReplaced) {
  dialogs_.openDesign = kStandard;
  Inspect([](ui::HeadlessWindow& window) { EXPECT_EQ(Enabled(window, {kItemVersions}), "0"); });
  Then("press 3");
  Inspect([](ui::HeadlessWindow& window) { EXPECT_EQ(Enabled(window, {kItemVersions}), "1"); });
  Then("press 13\npress 5\npress 12\npress 5");  // two saves: millimetres, then thousandths again
  Then("press 97");
  ExpectRows({"Version 2: ", "Version 1: "});
  Then("press ?Restore\nanswer yes");  // the newest, version 2: millimetres
  Inspect([this](ui::HeadlessWindow& window) {
    EXPECT_EQ(toolkit_->FindWindow("DESIGNVERSIONS"), nullptr);
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Standard)");
    EXPECT_EQ(Enabled(window, {kItemScaleMM, kItemScaleInch}), "01");  // the canvas shows it
  });
  Then("close");  // unchanged: no prompt
  Run();
  EXPECT_EQ(StoredUnit(StoredContents(kStandard)), 'M');
  const std::vector<store::VersionInfo> versions = Versions(kStandard);
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_EQ(versions[0].kind, 'R');
  ASSERT_GE(toolkit_->Messages().size(), 1u);
  EXPECT_THAT(toolkit_->Messages().back().request.text, HasSubstr("Restore this version?"));
  EXPECT_THAT(toolkit_->Messages().back().request.text, ::testing::Not(HasSubstr("not saved are lost")));
}

TEST_F(VersionsWindowTest, PreviewAndSaveAsNewLeaveTheOpenDesignAsItIs) {
  dialogs_.openDesign = kStandard;
  dialogs_.saveAsName = "From a version";
  Then("press 3\npress 13\npress 5\npress 12");  // saved in millimetres, then changed back unsaved
  Then("press 97");
  ExpectRows({"Version 1: "});
  Then("press ?Preview");
  Inspect([this](ui::HeadlessWindow&) { EXPECT_NE(toolkit_->FindWindow("PRINTPREVIEW"), nullptr); });
  Then("close");  // the preview
  Then("press ?SaveAsNew\npress ?Close");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Standard)");
    EXPECT_EQ(Enabled(window, {kItemScaleInch}), "0");  // still thousandths, still changed
  });
  Then("close\nanswer no");
  Run();
  EXPECT_THAT(dialogs_.calls, ::testing::Contains("saveas"));
  ASSERT_TRUE(DesignRowExists(kCompact + 1));
  EXPECT_EQ(StoredUnit(StoredContents(kCompact + 1)), '1');  // version 1 was in thousandths
  EXPECT_EQ(StoredUnit(StoredContents(kStandard)), 'M');
}

}  // namespace
}  // namespace velmor::shell::testing
