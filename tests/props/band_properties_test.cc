// SPDX-License-Identifier: Apache-2.0
#include "dialogs/band_properties.h"

#include <string>

#include "dialogs/transfer.h"
#include "platform/ui/procedures.h"
#include "tests/props/fixture.h"

namespace velmor::dialogs {
namespace {

class BandPropertiesTest : public DialogTest {
 protected:
  // Mixes both states: x and width stand for Default and Full, while y and height hold fixed
  // values. A test changes only what it is about and compares the rest with this record.
  static BandPropertyRecord Detail() {
    BandPropertyRecord band;
    band.x = 0;
    band.y = 250;
    band.width = -1;
    band.height = 1200;
    band.kind = 7;
    band.name = "Detail";
    band.fixedOnPage = 0;
    band.pageBefore = 1;
    band.pageAfter = 0;
    band.withPrior = 3;
    band.withNext = 0;
    return band;
  }
  void Run(const BandPropertyRecord& record) {
    Shared().band = record;
    BandProporties();
    ExpectScriptUsed();
  }
};

TEST_F(BandPropertiesTest, DetailBandOpensWithItsValues) {
  Shared().request = kRequestChange;
  Then("window BANDPROPORTIES");
  Inspect("BANDPROPORTIES", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.GetText(ui::kWindow, ui::Prop::kText), "Band properties (Detail)");
    EXPECT_EQ(window.GetText(ui::kWindow, ui::Prop::kHelpTopic), "Band Properties");
    EXPECT_EQ(window.GetInt(ui::kWindow, ui::Prop::kHeight), 209);
    EXPECT_EQ(window.FocusedControl(), window.ControlNumber("?LeftMarginDefault"));
    // The option group reads 1 for Default and 0 for Fixed. x is 0, so the left margin opens on
    // Default with its spin disabled; y is 250, so the top margin opens on Fixed with its spin
    // enabled.
    EXPECT_EQ(Value(window, "?LeftMargin"), 1);
    EXPECT_FALSE(window.IsEnabled(window.ControlNumber("?LeftMarginValue")));
    EXPECT_EQ(Value(window, "?TopMargin"), 0);
    EXPECT_TRUE(window.IsEnabled(window.ControlNumber("?TopMarginValue")));
    EXPECT_EQ(Value(window, "?TopMarginValue"), 250);
    EXPECT_EQ(Value(window, "?Width"), 1);
    EXPECT_EQ(TextOf(window, "?WidthFull"), "Full");
    EXPECT_EQ(Value(window, "?HeightValue"), 1200);
    EXPECT_TRUE(window.IsVisible(window.ControlNumber("?PageBefore")));
    EXPECT_EQ(Value(window, "?PageBefore", ui::Prop::kChecked), 1);
    EXPECT_EQ(TextOf(window, "?WithPrior"), "3");
    EXPECT_EQ(TextOf(window, "?WithNext"), "");  // blank when 0
    EXPECT_EQ(TextOf(window, "?WidowGroup"), "Widow and orphan");
  });
  Then("press ?Cancel");
  Run(Detail());
  // The dialog clears the request even when it is cancelled, so it cannot act on the next call.
  EXPECT_EQ(Shared().request, kRequestNone);
  EXPECT_EQ(Shared().response, kResponseCancelled);
  EXPECT_EQ(Shared().band, Detail());
}

TEST_F(BandPropertiesTest, OptionsDecideWhatComesBack) {
  // The numbers are the values expected back after the script and Ok; all other fields must still
  // equal Detail().
  struct Case {
    const char* script;
    int32_t x, y, width, height;
  };
  const Case cases[] = {
      // Fixed with 0 returns 0, which reads back as Default: a fixed margin of 0 cannot be expressed.
      {"press ?LeftMarginFixed", 0, 250, -1, 1200},
      {"press ?LeftMarginFixed\ntype ?LeftMarginValue 300", 300, 250, -1, 1200},
      // Default or Full throws the spin away.
      {"press ?TopMarginDefault\npress ?HeightDefault", 0, 0, -1, -1},
      // A fixed width of 0 is kept.
      {"press ?WidthFixed", 0, 250, 0, 1200},
      {"press ?WidthFixed\ntype ?WidthValue 4000\npress ?WidthFull", 0, 250, -1, 1200},
  };
  for (const Case& c : cases) {
    Then(c.script);
    Then("press ?Ok");
    Run(Detail());
    EXPECT_EQ(Shared().response, kResponseCompleted) << c.script;
    BandPropertyRecord expected = Detail();
    expected.x = c.x;
    expected.y = c.y;
    expected.width = c.width;
    expected.height = c.height;
    EXPECT_EQ(Shared().band, expected) << c.script;
  }
}

TEST_F(BandPropertiesTest, DefaultZeroesAndDisablesTheSpin) {
  // Default sets the spin to 0, and going back to Fixed does not bring 1200 back. Ok therefore
  // returns a fixed height of 0, not the -1 of Default.
  Then("press ?HeightDefault");
  Inspect("BANDPROPORTIES", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(Value(window, "?HeightValue"), 0);
    EXPECT_FALSE(window.IsEnabled(window.ControlNumber("?HeightValue")));
  });
  Then("press ?HeightFixed");
  Inspect("BANDPROPORTIES", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(Value(window, "?HeightValue"), 0);
    EXPECT_TRUE(window.IsEnabled(window.ControlNumber("?HeightValue")));
  });
  Then("press ?Ok");
  Run(Detail());
  EXPECT_EQ(Shared().band.height, 0);
}

TEST_F(BandPropertiesTest, DetailOptionsAndCountsAreEdited) {
  // Each press flips a box of Detail(): fixedOnPage goes from 0 to 1, pageBefore from 1 to 0 and
  // pageAfter from 0 to 1.
  Then("press ?FixedOnPage\npress ?PageBefore\npress ?PageAfter");
  Then("type ?WithPrior \"\"\ntype ?WithNext 9");
  // Each refused entry beeps once and leaves the field as it was, so the 9 and the blank typed
  // before come back as 9 and 0.
  Then("type ?WithNext 12\ntype ?WithPrior x");  // two digits, not a digit: refused
  Then("press ?Ok");
  Run(Detail());
  EXPECT_EQ(toolkit_->BeepCount(), 2);
  const BandPropertyRecord& band = Shared().band;
  EXPECT_EQ(band.fixedOnPage, 1);
  EXPECT_EQ(band.pageBefore, 0);
  EXPECT_EQ(band.pageAfter, 1);
  EXPECT_EQ(band.withPrior, 0);
  EXPECT_EQ(band.withNext, 9);
}

TEST_F(BandPropertiesTest, PageBandsHaveFixedMarginsAndNoBreakOptions) {
  for (int16_t kind : {4, 5, 6}) {
    BandPropertyRecord band = Detail();
    band.kind = kind;
    band.name = "Page footer";
    // A negative margin is shown as 0 and also returned as 0.
    band.x = -5;
    band.y = 40;
    band.fixedOnPage = 0;
    band.pageAfter = 1;
    band.withNext = 2;
    Inspect("BANDPROPORTIES", [](ui::HeadlessWindow& window) {
      // The window is 60 lower than the 209 of a detail band, as the options are hidden.
      EXPECT_EQ(window.GetInt(ui::kWindow, ui::Prop::kHeight), 149);
      EXPECT_EQ(Value(window, "?Sheet", ui::Prop::kHeight), 123);
      EXPECT_EQ(Value(window, "?Ok", ui::Prop::kY), 131);
      for (const char* hidden : {"?OptionsGroup", "?FixedOnPage", "?PageAfter", "?WithPrior", "?WithNextPrompt"}) {
        EXPECT_FALSE(window.IsVisible(window.ControlNumber(hidden))) << hidden;
        EXPECT_FALSE(window.IsEnabled(window.ControlNumber(hidden))) << hidden;
      }
      EXPECT_EQ(Value(window, "?LeftMargin"), 0);
      EXPECT_FALSE(window.IsEnabled(window.ControlNumber("?LeftMargin")));
      EXPECT_TRUE(window.IsEnabled(window.ControlNumber("?LeftMarginValue")));
      EXPECT_EQ(Value(window, "?LeftMarginValue"), 0);
      EXPECT_EQ(Value(window, "?TopMarginValue"), 40);
    });
    Then("press ?Ok");
    Run(band);
    // The break options are reset even though they are hidden: pageBefore 1 and withPrior 3 from
    // Detail() come back as 0, and fixedOnPage comes back as 1.
    BandPropertyRecord expected = band;
    expected.x = 0;
    expected.fixedOnPage = 1;
    expected.pageBefore = 0;
    expected.pageAfter = 0;
    expected.withPrior = 0;
    expected.withNext = 0;
    EXPECT_EQ(Shared().band, expected) << kind;
  }
}

TEST_F(BandPropertiesTest, CancelAndCloseLeaveTheRecordUntouched) {
  for (const char* ending : {"press ?Cancel", "close", "closedown"}) {
    // The fields are edited first, so an unchanged record shows that the edits were dropped.
    Then("press ?LeftMarginFixed\ntype ?LeftMarginValue 9\npress ?PageAfter\ntype ?WithNext 4");
    Then(ending);
    Run(Detail());
    EXPECT_EQ(Shared().response, kResponseCancelled) << ending;
    EXPECT_EQ(Shared().band, Detail()) << ending;
  }
}

TEST_F(BandPropertiesTest, RunsAsARegisteredProcedure) {
  const ui::Procedure* procedure = ui::FindProcedure("bandproporties");
  ASSERT_NE(procedure, nullptr);
  // The procedure takes no arguments and works on the shared record, so the test does by hand what
  // Run does elsewhere.
  Shared().band = Detail();
  Then("press ?WidthFixed\ntype ?WidthValue 5000\npress ?Ok");
  (*procedure)({});
  ExpectScriptUsed();
  EXPECT_EQ(Shared().response, kResponseCompleted);
  EXPECT_EQ(Shared().band.width, 5000);
}

}  // namespace
}  // namespace velmor::dialogs
