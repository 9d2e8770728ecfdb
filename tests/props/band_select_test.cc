// SPDX-License-Identifier: Apache-2.0
#include "dialogs/band_select.h"

#include <string>

#include "dialogs/transfer.h"
#include "platform/ui/procedures.h"
#include "tests/props/fixture.h"

namespace velmor::dialogs {
namespace {

class SelectBandTest : public DialogTest {};

TEST_F(SelectBandTest, OpensOnTheFirstRowAndReturnsThePaddedChoice) {
  std::string list = "Page header|Page footer|Detail";
  // Taken before the call, because the choice overwrites the list. The 30 characters come back as
  // "Detail" and 24 blanks.
  const size_t length = list.size();
  Shared().request = kRequestInsert;
  Then("window SELECTBAND");
  Inspect("SELECTBAND", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.GetText(ui::kWindow, ui::Prop::kText), "Select band");
    EXPECT_EQ(window.GetText(ui::kWindow, ui::Prop::kHelpTopic), "Select band");
    EXPECT_EQ(TextOf(window, "?Prompt"), "Select band");
    EXPECT_EQ(TextOf(window, "?BandList", ui::Prop::kItems), "Page header|Page footer|Detail");
    EXPECT_EQ(Value(window, "?BandList", ui::Prop::kSelected), 1);
    EXPECT_EQ(window.FocusedControl(), window.ControlNumber("?BandList"));
    EXPECT_EQ(TextOf(window, "?Ok", ui::Prop::kTip), "Accept");
  });
  Then("choose ?BandList Detail\npress ?Ok");
  SelectBand(list);
  ExpectScriptUsed();
  EXPECT_EQ(Shared().request, kRequestNone);
  EXPECT_EQ(Shared().response, kResponseCompleted);
  EXPECT_EQ(list, "Detail" + std::string(length - 6, ' '));
}

TEST_F(SelectBandTest, OkWithoutMovingTakesTheFirstRow) {
  std::string list = "Page form|Detail";
  Then("press ?Ok");
  SelectBand(list);
  ExpectScriptUsed();
  // The list has 16 characters, so the 9 of "Page form" are followed by 7 blanks.
  EXPECT_EQ(list, "Page form       ");
}

TEST_F(SelectBandTest, CancelAndCloseLeaveTheListByteForByte) {
  for (const char* ending : {"press ?Cancel", "close", "closedown"}) {
    // The blanks at the end of the list would show any trimming or new padding on cancel.
    std::string list = "Page header|Detail  ";
    Then("choose ?BandList 2");
    Then(ending);
    SelectBand(list);
    ExpectScriptUsed();
    EXPECT_EQ(Shared().response, kResponseCancelled) << ending;
    EXPECT_EQ(list, "Page header|Detail  ") << ending;
  }
}

TEST_F(SelectBandTest, EmptyListGivesABlankName) {
  std::string list;
  Inspect("SELECTBAND", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(TextOf(window, "?BandList", ui::Prop::kItems), "");
    EXPECT_EQ(Value(window, "?BandList", ui::Prop::kSelected), 0);
  });
  Then("press ?Ok");
  // With no row to select, Ok still completes, and a blank name padded to length 0 is the empty
  // string.
  SelectBand(list);
  ExpectScriptUsed();
  EXPECT_EQ(Shared().response, kResponseCompleted);
  EXPECT_EQ(list, "");
}

TEST_F(SelectBandTest, LongNamesAndLongListsAreCut) {
  const std::string longName(40, 'n');
  std::string list = longName + "|Detail";
  Then("press ?Ok");
  SelectBand(list);
  ExpectScriptUsed();
  // The list has 47 characters: the name is cut to 32, and 15 blanks fill the rest.
  EXPECT_EQ(list, std::string(32, 'n') + std::string(list.size() - 32, ' '));

  // 50 names of 10 characters and their separators: 549 characters, of which
  // the first 512 hold 46 whole names and 6 characters of the 47th. The cut
  // counts characters: a two-byte letter does not move it.
  for (const std::string prefix : {"Band", "B\u00e4nd"}) {
    std::string many;
    // Counting from 100000 keeps every number at six digits, so all names are equally long and the
    // place of the cut can be worked out.
    for (int i = 0; i < 50; ++i) many += (i ? "|" : "") + prefix + std::to_string(100000 + i);
    // The result keeps the length in bytes: 549 for "Band", but 599 for the other prefix, whose 50
    // names hold one two-byte letter each.
    const size_t bytes = many.size();
    Inspect("SELECTBAND", [prefix](ui::HeadlessWindow& window) {
      std::vector<std::string> rows = ui::SplitItems(TextOf(window, "?BandList", ui::Prop::kItems));
      ASSERT_EQ(rows.size(), 47u) << prefix;
      EXPECT_EQ(rows[45], prefix + "100045");
      EXPECT_EQ(rows[46], prefix + "10");
    });
    Then("choose ?BandList 47\npress ?Ok");
    SelectBand(many);
    ExpectScriptUsed();
    // The blank right after "10" shows that the shortened last row is returned as it stands in the
    // list.
    EXPECT_EQ(many.substr(0, prefix.size() + 3), prefix + "10 ");
    EXPECT_EQ(many.size(), bytes);
  }
}

TEST_F(SelectBandTest, RunsAsAProcedureAndTracesTheResult) {
  const ui::Procedure* procedure = ui::FindProcedure("selectband");
  ASSERT_NE(procedure, nullptr);
  // The arguments are joined with "|" into the list. The call hands no string back to the test, so
  // the result is read from the trace.
  Then("choose ?BandList 2\npress ?Ok");
  (*procedure)({"Page header", "Detail"});
  ExpectScriptUsed();
  // "Page header|Detail" is 18 characters: the name comes back padded to them.
  EXPECT_NE(toolkit_->TraceText().find("SELECTBAND -> \"Detail            \" response 1"), std::string::npos)
      << toolkit_->TraceText();
}

}  // namespace
}  // namespace velmor::dialogs
