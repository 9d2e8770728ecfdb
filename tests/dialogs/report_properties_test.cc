// SPDX-License-Identifier: Apache-2.0
#include "dialogs/report_properties.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "dialogs/transfer.h"
#include "platform/context.h"
#include "platform/halt.h"
#include "platform/ui/headless.h"
#include "tests/common/scratch_test.h"
#include "platform/ui/headless_window.h"
#include "platform/ui/procedures.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::dialogs {
namespace {

class ReportPropertiesTest : public test_support::ScratchTest {
 protected:

  // PaperFor rows, added out of key order so that the list's order shows.
  void AddPapers() {
    auto& paperFor = store::Store().paperFor;
    // Paired with the Release below, so the table is closed again with a use count of 0 when the
    // dialog starts. PaperForIsReleasedAfterTheDialog counts on that.
    support::Acquire(paperFor);
    auto add = [&](const char* name, const char* scale, const char* orientation, int32_t width, int32_t height) {
      // Blanks the record first, so that nothing of the previous format stays in the row about to
      // be added.
      paperFor.Clear();
      auto row = paperFor.RECORD();
      row.SetFORMATNAME(name);
      row.SetPAPERSCALE(scale);
      row.SetPAPERORIENTATION(orientation);
      row.SetPAPERWIDTH(width);
      row.SetPAPERHEIGHT(height);
      // A failed ASSERT leaves just the lambda: the row is reported and the next add still runs.
      ASSERT_EQ(paperFor.Add(), 0) << paperFor.ErrorText();
    };
    add("Letter", "1/1000 inch", "Portrait", 8500, 11000);
    add("A4", "1/1000 inch", "Portrait", 8270, 11690);
    add("A5 landscape", "Millimeter", "Landscape", 210, 148);
    support::Release(paperFor);
  }

  // Starts a script for the dialog on `record`; Then() adds steps, Inspect()
  // looks at the open window at that point, Finish() runs the dialog.
  void Begin(const ReportPropertyRecord& record) {
    Shared().report = record;
    Then("window REPORTPROPORTIES");
  }
  // One call may carry several steps separated by newlines; the last newline is added here. A
  // script the toolkit refuses fails the test but ends only this helper, so the test body goes on.
  void Then(const std::string& script) { ASSERT_TRUE(toolkit_->Queue(script + "\n")) << script; }
  void Inspect(std::function<void(ui::HeadlessWindow&)> check) {
    // Counted when queued, while inspected_ is counted when run. Finish compares the two, which
    // catches a check the dialog closed too early to reach.
    ++inspections_;
    toolkit_->QueueCall([this, check] {
      // Counted before the window is looked up, so a missing window is not reported a second time
      // as an inspection that did not run.
      ++inspected_;
      ui::HeadlessWindow* window = toolkit_->FindWindow("REPORTPROPORTIES");
      ASSERT_NE(window, nullptr);
      check(*window);
    });
  }
  // Can be used several times in one test: both inspection counters are running totals and still
  // agree after a later round.
  void Finish() {
    ReportProporties();
    EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
    // Steps left over mean that the dialog ended sooner than the script expected.
    EXPECT_EQ(toolkit_->PendingSteps(), 0u) << toolkit_->TraceText();
    EXPECT_EQ(inspected_, inspections_) << "an inspection did not run";
  }

  // Measures in 1/1000 inch. 8510 and 500 are not multiples of 40, so a change of unit shows its
  // rounding in them; 11000, 600, 7000 and 9000 divide evenly and survive the way there and back.
  static ReportPropertyRecord Inches() {
    ReportPropertyRecord record;
    record.unit = '1';
    record.orientation = 'P';
    record.paperWidth = 8510;
    record.paperHeight = 11000;
    record.fontName = "Arial";
    record.fontStyle = 700;
    record.fontSize = 10;
    record.fontColor = 255;
    record.detailLeft = 500;
    record.detailTop = 600;
    record.detailWidth = 7000;
    record.detailHeight = 9000;
    return record;
  }

  int inspections_ = 0;
  int inspected_ = 0;
};

int Value(ui::HeadlessWindow& window, const char* useName, ui::Prop prop = ui::Prop::kValue) {
  return window.GetInt(window.ControlNumber(useName), prop);
}

TEST_F(ReportPropertiesTest, OpensOnTheFreePaperWithFormatsInKeyOrder) {
  AddPapers();
  Begin(Inches());
  Inspect([](ui::HeadlessWindow& window) {
    int paperType = window.ControlNumber("?PaperType");
    // The empty first entry is the free paper, at position 1. The formats were added as Letter,
    // A4, A5 landscape, so their order here comes from the key.
    EXPECT_EQ(window.GetText(paperType, ui::Prop::kItems), "|A4|A5 landscape|Letter");
    EXPECT_EQ(window.GetInt(paperType, ui::Prop::kSelected), 1);
    EXPECT_EQ(window.FocusedControl(), paperType);
    EXPECT_TRUE(window.IsEnabled(window.ControlNumber("?PaperWidth")));
    EXPECT_EQ(window.GetText(ui::kWindow, ui::Prop::kText), "Report properties");
    EXPECT_EQ(Value(window, "?PaperWidth"), 8510);
    EXPECT_EQ(Value(window, "?DetailHeight"), 9000);
    // No bounds from the paper yet: nothing has been taken.
    EXPECT_EQ(Value(window, "?LeftMargin", ui::Prop::kRangeHigh), 999999);
    EXPECT_EQ(Value(window, "?DetailWidth", ui::Prop::kRangeHigh), 999999);
  });
  Then("press ?Cancel");
  Finish();
  EXPECT_EQ(Shared().response, kResponseCancelled);
  EXPECT_EQ(Shared().report, Inches());
}

// Only the paper width is blank when 0; a margin of 0 shows as 0.
TEST_F(ReportPropertiesTest, MarginOfZeroShowsAsZero) {
  ReportPropertyRecord record = Inches();
  record.detailLeft = 0;
  record.detailTop = 0;
  Begin(record);
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.GetText(window.ControlNumber("?LeftMargin"), ui::Prop::kText), "0");
    EXPECT_EQ(window.GetText(window.ControlNumber("?TopMargin"), ui::Prop::kText), "0");
    EXPECT_EQ(window.GetText(window.ControlNumber("?PaperWidth"), ui::Prop::kPicture), "@n6b");
  });
  Then("press ?Ok");
  Finish();
  EXPECT_EQ(Shared().report.detailLeft, 0);
}

TEST_F(ReportPropertiesTest, ChoosingAFormatResetsTheDetailArea) {
  AddPapers();
  ReportPropertyRecord start = Inches();
  // Starting in millimetres shows that the format brings its own unit: A4 is stored in 1/1000
  // inch, so choosing it must move the unit back to entry 1.
  start.unit = 'M';
  Begin(start);
  Then("choose ?PaperType A4");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_FALSE(window.IsEnabled(window.ControlNumber("?PaperWidth")));
    EXPECT_FALSE(window.IsEnabled(window.ControlNumber("?PaperHeight")));
    EXPECT_EQ(Value(window, "?Unit", ui::Prop::kSelected), 1);
    // The 800 margin comes off both sides, 8270 - 1600 = 6670, while the upper limit below takes
    // off one margin only, giving 7470.
    EXPECT_EQ(Value(window, "?DetailWidth"), 6670);
    EXPECT_EQ(Value(window, "?DetailWidth", ui::Prop::kRangeHigh), 8270 - 800);
    EXPECT_EQ(Value(window, "?DetailHeight", ui::Prop::kRangeHigh), 11690 - 800);
  });
  Then("press ?Ok");
  Finish();
  EXPECT_EQ(Shared().response, kResponseCompleted);
  // The font is not touched by choosing a format, so those fields are expected as they went in.
  ReportPropertyRecord expected = Inches();
  expected.unit = '1';
  expected.paperWidth = 8270;
  expected.paperHeight = 11690;
  expected.detailLeft = 800;
  expected.detailTop = 800;
  expected.detailWidth = 6670;
  expected.detailHeight = 10090;
  EXPECT_EQ(Shared().report, expected);
}

TEST_F(ReportPropertiesTest, MillimetreFormatThenFreePaper) {
  AddPapers();
  Begin(Inches());
  Then("choose ?PaperType \"A5 landscape\"");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Value(window, "?Unit", ui::Prop::kSelected), 2);
    EXPECT_EQ(Value(window, "?Orientation", ui::Prop::kSelected), 2);
    // A millimetre format gets margins of 20: 210 - 40 = 170 wide and 148 - 40 = 108 high.
    EXPECT_EQ(Value(window, "?LeftMargin"), 20);
    EXPECT_EQ(Value(window, "?DetailWidth"), 170);
    EXPECT_EQ(Value(window, "?DetailHeight"), 108);
  });
  Then("choose ?PaperType 1");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_TRUE(window.IsEnabled(window.ControlNumber("?PaperWidth")));
    EXPECT_TRUE(window.IsEnabled(window.ControlNumber("?PaperHeight")));
  });
  Then("press ?Ok");
  Finish();
  const ReportPropertyRecord& r = Shared().report;
  // Going back to the free paper does not restore the 8510 the record came with. It sets a
  // portrait sheet of 8500 by 11700 in 1/1000 inch with margins of 800, hence 8500 - 1600 = 6900
  // and 11700 - 1600 = 10100.
  EXPECT_EQ(r.unit, '1');
  EXPECT_EQ(r.orientation, 'P');
  EXPECT_EQ(r.paperWidth, 8500);
  EXPECT_EQ(r.paperHeight, 11700);
  EXPECT_EQ(r.detailLeft, 800);
  EXPECT_EQ(r.detailWidth, 6900);
  EXPECT_EQ(r.detailHeight, 10100);
}

TEST_F(ReportPropertiesTest, UnitChangeConvertsWithFactorForty) {
  Begin(Inches());
  Then("focus ?Unit\nchoose ?Unit Millimeter");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Value(window, "?PaperWidth"), 213);  // 8510 / 40 = 212.75
    EXPECT_EQ(Value(window, "?PaperHeight"), 275);
    EXPECT_EQ(Value(window, "?LeftMargin", ui::Prop::kRangeHigh), 213);
  });
  // A second conversion would show at once, as 213 / 40 is about 5.
  Then("accept ?Unit");  // the same text again converts nothing
  Inspect([](ui::HeadlessWindow& window) { EXPECT_EQ(Value(window, "?PaperWidth"), 213); });
  Then("choose ?Unit 1\npress ?Ok");
  Finish();
  const ReportPropertyRecord& r = Shared().report;
  EXPECT_EQ(r.unit, '1');
  // The way back multiplies the rounded figure, 213 * 40 = 8520, so the 8510 is not recovered.
  EXPECT_EQ(r.paperWidth, 8520);
  EXPECT_EQ(r.paperHeight, 11000);
  EXPECT_EQ(r.detailLeft, 520);  // 500 -> 13 (12.5 rounds up) -> 520
  EXPECT_EQ(r.detailTop, 600);
  EXPECT_EQ(r.detailWidth, 7000);
  EXPECT_EQ(r.detailHeight, 9000);
}

TEST_F(ReportPropertiesTest, OkInMillimetresReturnsUnitM) {
  Begin(Inches());
  Then("choose ?Unit 2\nchoose ?Orientation Landscape\npress ?Ok");
  Finish();
  const ReportPropertyRecord& r = Shared().report;
  EXPECT_EQ(r.unit, 'M');
  EXPECT_EQ(r.orientation, 'L');
  EXPECT_EQ(r.paperWidth, 213);  // orientation does not swap the sides
  EXPECT_EQ(r.paperHeight, 275);
}

TEST_F(ReportPropertiesTest, SpinsRejectValuesOutsideTheirLimits) {
  Begin(Inches());
  Then("type ?PaperWidth 0");      // below 1
  Then("type ?PaperWidth 1000000");
  Then("type ?PaperWidth 5000");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Value(window, "?LeftMargin", ui::Prop::kRangeHigh), 5000);
    // The new paper width less the left margin, 5000 - 500.
    EXPECT_EQ(Value(window, "?DetailWidth", ui::Prop::kRangeHigh), 4500);
  });
  Then("type ?LeftMargin 1000");  // a margin alone leaves the limits
  // Worked out afresh with the margin of 1000, the limit would be 4000.
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Value(window, "?DetailWidth", ui::Prop::kRangeHigh), 4500);
  });
  Then("type ?DetailWidth 4600\npress ?Ok");
  Finish();
  // One beep each for 0, 1000000 and 4600.
  EXPECT_EQ(toolkit_->BeepCount(), 3);
  const ReportPropertyRecord& r = Shared().report;
  EXPECT_EQ(r.paperWidth, 5000);
  EXPECT_EQ(r.detailLeft, 1000);
  // A limit holds back typing but does not cut down a value already there: 7000 stays although the
  // limit is 4500.
  EXPECT_EQ(r.detailWidth, 7000);
}

// Until a paper, a unit or a paper size is taken the measures keep their full
// ranges, so a design's own detail area is not held to its paper on opening.
TEST_F(ReportPropertiesTest, BoundsFollowThePaperOnlyOnceItIsTaken) {
  Begin(Inches());
  Then("type ?LeftMargin 9000\ntype ?DetailWidth 9500");  // beyond the 8510 paper
  // The height is the one already shown, yet accepting it is enough to put the limits in force.
  Then("type ?PaperHeight 11000");                        // a paper size taken
  Then("type ?DetailWidth 9600");                         // 8510 - 9000: out of bounds now
  Then("press ?Ok");
  Finish();
  EXPECT_EQ(toolkit_->BeepCount(), 1);
  const ReportPropertyRecord& r = Shared().report;
  EXPECT_EQ(r.detailLeft, 9000);
  EXPECT_EQ(r.detailWidth, 9500);
}

TEST_F(ReportPropertiesTest, FontDialogEditsTheFont) {
  Begin(Inches());
  Then("press ?Font\nfont \"Courier New\" 12 4796 65280\npress ?Ok");
  Finish();
  ASSERT_EQ(toolkit_->Dialogs().size(), 1u);
  EXPECT_EQ(toolkit_->Dialogs()[0].title, "Select report font");
  // Name, size, style and colour, the same order as in the script's font step.
  EXPECT_EQ(toolkit_->Dialogs()[0].initial, "\"Arial\" 10 700 255");
  const ReportPropertyRecord& r = Shared().report;
  EXPECT_EQ(r.fontName, "Courier New");
  EXPECT_EQ(r.fontSize, 12);
  EXPECT_EQ(r.fontStyle, 4796);
  EXPECT_EQ(r.fontColor, 65280);

  // A name longer than the record's 64 bytes is cut at a whole character.
  std::string longName;
  for (int i = 0; i < 40; ++i) longName += "\xC3\xA9";  // 40 x e-acute, 80 bytes
  Begin(Inches());
  Then("press ?Font\nfont \"" + longName + "\" 12 400 0\npress ?Ok");
  Finish();
  // 64 bytes hold 32 of these two-byte characters.
  EXPECT_EQ(Shared().report.fontName, longName.substr(0, 64));
}

// Regression: a font not set opened as the window's regular font; Regular
// chosen there left the style 0, and the report printed bold.
TEST_F(ReportPropertiesTest, FontDialogOpensOnWhatTheReportPrints) {
  struct Case {
    const char* name;
    int16_t size, style;
    const char* opened;
  };
  for (const Case& c : {Case{"", 0, 0, "\"Arial\" 10 700 8388608"},
                        Case{"Liberation Serif", 11, 0, "\"Liberation Serif\" 11 700 8388608"},
                        Case{"Liberation Serif", 0, 400, "\"Liberation Serif\" 10 400 8388608"}}) {
    ReportPropertyRecord record = Inches();
    record.fontName = c.name;
    record.fontSize = c.size;
    record.fontStyle = c.style;
    record.fontColor = 0x800000;
    Begin(record);
    Then("press ?Font\nfont \"Liberation Serif\" 11 400 8388608\npress ?Ok");
    Finish();
    ASSERT_FALSE(toolkit_->Dialogs().empty());
    EXPECT_EQ(toolkit_->Dialogs().back().initial, c.opened) << c.name;
    EXPECT_EQ(Shared().report.fontStyle, 400);
  }
}

TEST_F(ReportPropertiesTest, CancelAndCloseLeaveTheRecordUntouched) {
  for (const char* ending : {"press ?Cancel", "close", "closedown"}) {
    Begin(Inches());
    // Changes the font, the unit and a size before leaving, so that an edit written straight into
    // the shared record would show.
    Then("press ?Font\nfont \"Courier New\" 12 400 0\nchoose ?Unit 2\ntype ?PaperHeight 300");
    Then(ending);
    Finish();
    EXPECT_EQ(Shared().response, kResponseCancelled) << ending;
    EXPECT_EQ(Shared().report, Inches()) << ending;
  }
}

TEST_F(ReportPropertiesTest, PaperForIsReleasedAfterTheDialog) {
  AddPapers();
  auto& paperFor = store::Store().paperFor;
  Begin(Inches());
  Inspect([&](ui::HeadlessWindow&) {
    EXPECT_EQ(paperFor.Used, 1);
    EXPECT_TRUE(paperFor.IsOpen());
  });
  Then("press ?Ok");
  Finish();
  EXPECT_EQ(paperFor.Used, 0);
  EXPECT_FALSE(paperFor.IsOpen());

  // Opened by the designer already: the dialog leaves it open.
  support::Acquire(paperFor);
  Begin(Inches());
  Then("press ?Cancel");
  Finish();
  // The dialog gives back only its own use; the one taken above remains.
  EXPECT_EQ(paperFor.Used, 1);
  EXPECT_TRUE(paperFor.IsOpen());
  support::Release(paperFor);
}

TEST_F(ReportPropertiesTest, UnknownStoredTextsReadAsTheListTexts) {
  auto& paperFor = store::Store().paperFor;
  support::Acquire(paperFor);
  paperFor.Clear();
  auto row = paperFor.RECORD();
  // A "|" separates the entries of the list, so one inside a name has to be replaced or it would
  // split the entry in two.
  row.SetFORMATNAME("Odd|name");
  row.SetPAPERSCALE("mm");
  row.SetPAPERORIENTATION("landscape");
  row.SetPAPERWIDTH(100);
  row.SetPAPERHEIGHT(200);
  ASSERT_EQ(paperFor.Add(), 0);
  support::Release(paperFor);
  Begin(Inches());
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.GetText(window.ControlNumber("?PaperType"), ui::Prop::kItems), "|Odd/name");
  });
  Then("choose ?PaperType 2\npress ?Ok");
  Finish();
  // A scale not beginning with "1" is millimetres both for the reset and for
  // the unit handed back.
  EXPECT_EQ(Shared().report.unit, 'M');
  // The lower-case "landscape" is not taken for "Landscape" and falls back to portrait.
  EXPECT_EQ(Shared().report.orientation, 'P');
  EXPECT_EQ(Shared().report.detailLeft, 20);
}

TEST_F(ReportPropertiesTest, RunsAsARegisteredProcedure) {
  // Found by a lower-case name, although the scripts write the window's name in capitals.
  const ui::Procedure* procedure = ui::FindProcedure("reportproporties");
  ASSERT_NE(procedure, nullptr);
  // The procedure gets no arguments, so the record still has to go in through Shared() first.
  Begin(Inches());
  Then("choose ?Unit 2\npress ?Ok");
  (*procedure)({});
  EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_EQ(Shared().response, kResponseCompleted);
  EXPECT_EQ(Shared().report.unit, 'M');
}

}  // namespace
}  // namespace velmor::dialogs
