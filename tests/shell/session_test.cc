// SPDX-License-Identifier: Apache-2.0
// Whole sessions on the library's own selection dialogs: what a user does
// with File New, Save as and Open reaches the store.
#include <gtest/gtest.h>

#include "designer_fixture.h"
#include "platform/ui/headless_window.h"
#include "shell/help.h"

namespace velmor::shell::testing {
namespace {

class SessionTest : public DesignerTest {
 protected:
  // The base SetUp() runs first; replacing the services with default ones afterwards drops
  // whatever it installed there, so the script below has to work the selection windows itself.
  void SetUp() override {
    DesignerTest::SetUp();
    DesignerServices() = Services();
  }
};

TEST_F(SessionTest, NewDesignSavedUnderANameAndOpenedAgain) {
  // Then() only queues script text; the windows open and the steps play inside Run().
  Then("press 2\nwindow SELECTREPORTTYPE\nchoose ?List \"Letter\"\npress ?Select");
  Then("window THEREPORTDESIGNER\nexpect window Text \"Report Designer (Letter / Not saved)\"");
  Then("press 13\npress 4\nwindow DESIGNSAVEAS\ntype ?Name \"Memo\"\npress ?Ok");
  Then("window THEREPORTDESIGNER\nexpect window Text \"Report Designer (Letter / Memo)\"");
  Then("press 2\nwindow SELECTREPORTTYPE\npress ?Close");  // cancelled: Memo stays open
  Then("window THEREPORTDESIGNER\nexpect window Text \"Report Designer (Letter / Memo)\"");
  Then("press 3\nwindow DESIGNSAVEAS\nchoose ?Types \"Invoice\"\nchoose ?Designs \"Compact\"");
  Then("press ?Ok\nwindow THEREPORTDESIGNER");
  Then("expect window Text \"Report Designer (Invoice / Compact)\"\nclose");
  Run();
  EXPECT_TRUE(toolkit_->Messages().empty());
  auto& layouts = store::Store().layouts;
  support::Acquire(layouts);
  // Clearing the record first leaves the type number and the design name as the values set for the
  // keyed read.
  layouts.Clear();
  layouts.RECORD().SetTYPENUMBER(kLetter);
  layouts.RECORD().SetDESIGNNAME("Memo");
  ASSERT_EQ(layouts.Get(store::Layouts::TypeKey), 0);
  // Copied while the table is still acquired, as the checks follow its release.
  const int32_t memo = layouts.RECORD().DESIGNNUMBER();
  support::Release(layouts);
  // The new design takes the number after Compact, and its unit is 'M' because "press 13" switched
  // it to millimetres before saving.
  EXPECT_EQ(memo, kCompact + 1);
  EXPECT_EQ(StoredUnit(StoredContents(memo)), 'M');
}

// The Help buttons of the dialogs that New, Open and Save as show open the
// guide at their section, as those of the property dialogs do.
TEST_F(SessionTest, TheHelpButtonsOfNewOpenAndSaveAsOpenTheGuide) {
  Then("press 2\nwindow SELECTREPORTTYPE\npress ?Help\nchoose ?List \"Letter\"\npress ?Select");
  Then("window THEREPORTDESIGNER\npress 4\nwindow DESIGNSAVEAS\npress ?Help\npress ?Cancel");
  Then("window THEREPORTDESIGNER\npress 3\nwindow DESIGNSAVEAS\npress ?Help\npress ?Cancel");
  Then("window THEREPORTDESIGNER\nclose");
  Run();
  const std::string trace = toolkit_->TraceText();
  for (const char* shown : {"[SELECTREPORTTYPE] help window \"New Report\"",
                            "[DESIGNSAVEAS] help window \"Save Design As\"",
                            "[DESIGNSAVEAS] help window \"Open Design\""}) {
    EXPECT_NE(trace.find(shown), std::string::npos) << shown << "\n" << trace;
  }
  const ui::HelpDocument help = DesignerHelp();
  for (const char* topic : {"New Report", "Open Design", "Save Design As"}) {
    ASSERT_EQ(help.topics.count(topic), 1u) << topic;
    EXPECT_NE(help.markdown.find("\n## " + help.topics.at(topic) + "\n"), std::string::npos) << topic;
  }
}

}  // namespace
}  // namespace velmor::shell::testing
