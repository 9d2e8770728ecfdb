// SPDX-License-Identifier: Apache-2.0
// The layout model: building for a report type, unit changes, queries.
#include "canvas_fixture.h"

namespace velmor::canvas::testing {
namespace {

// Checks the numbers behind the canvas: unit conversion, the bands built from a report type, the
// change between thousandths and millimetres, and whether a band can still be inserted. The
// conversion functions are tested from a table without a window. The other tests add a report type
// first, since its details decide which bands BuildDesign makes, and then either work on the built
// design or store records and load them. Control numbers run on from 100 in the order paper,
// detail area, page bands, details.
TEST(UnitArithmetic, RoundsDecimallyHalvesAwayFromZero) {
  struct Case {
    int32_t (*convert)(int32_t);
    int32_t value, expected;
  };
  // One thousandth of an inch is 0.0254 mm, so 8500 gives 215.9, rounded to 216, and 216 goes back
  // to 8503.9, rounded to 8504. StepToThousandths rounds further, to an even step: 3 mm are 118.11
  // thousandths but give 120. Its upper limit is 2147483640, the largest multiple of ten in an
  // int32_t, where INT32_MAX would not be such a step.
  const Case cases[] = {
      {ThousandthsToMillimetres, 8500, 216},
      {MillimetresToThousandths, 216, 8504},
      {ThousandthsToMillimetres, 800, 20},
      {MillimetresToThousandths, 20, 787},
      {ThousandthsToMillimetres, 2500, 64},  // exactly 63.5
      {ThousandthsToMillimetres, -2500, -64},
      {ThousandthsToMillimetres, 19, 0},
      {MillimetresToThousandths, 127, 5000},
      {StepToMillimetres, 40, 1},
      {StepToThousandths, 1, 40},
      {StepToThousandths, 5, 200},  // 196.85
      {StepToThousandths, 3, 120},  // 118.1
      // Far beyond any paper: clamped, never wrapped to the other sign.
      {MillimetresToThousandths, 1000000000, INT32_MAX},
      {MillimetresToThousandths, -1000000000, INT32_MIN},
      {StepToThousandths, 1000000000, 2147483640},
  };
  for (const Case& c : cases) EXPECT_EQ(c.convert(c.value), c.expected) << c.value;
}

TEST_F(CanvasTest, BuildNumbersPaperAreaBandsThenDetails) {
  // The rows hold name, fixed flag, x, y, width, height and the two keep values. Together they
  // cover a stored size of zero, a real size and a negative one.
  AddReportType({{"Lines", 0, 0, 0, 0, 0, 2, 3},
                 {"Totals", 1, 100, 9000, 5000, 600},
                 {"Notes", 0, 0, 0, -7, -300}});
  canvas_.BuildDesign(*window_);

  // Paper and detail area take 100 and 101, the page bands 102 to 104 and the three details 105 to
  // 107.
  EXPECT_EQ(canvas_.NextControlNumber(), 105 + 3);
  EXPECT_EQ(canvas_.Paper().controlNumber, 100);
  EXPECT_EQ(canvas_.DetailArea().controlNumber, 101);
  ASSERT_EQ(canvas_.Bands().size(), 6u);
  const char* names[] = {"PageForm", "PageHeader", "PageFooter", "Lines", "Totals"};
  int16_t kinds[] = {kPageForm, kPageHeader, kPageFooter, kDetail, kDetail};
  for (int i = 0; i < 5; ++i) {
    const BandEntry& band = canvas_.Bands()[i];
    EXPECT_EQ(band.name, names[i]);
    EXPECT_EQ(band.kind, kinds[i]);
    EXPECT_EQ(band.element.controlNumber, 102 + i);
    // Building lists the bands without making them present. That is left to NewDesign or to
    // loading a band record.
    EXPECT_EQ(band.present, 0);
    EXPECT_TRUE(band.controls.empty());
  }
  // The four window values are taken from the band itself, so they match by construction. What is
  // tested is the number, the window kind and the design rectangle. Bands() counts from 0, so
  // index 2 is the page footer, which BandAt would call 3.
  EXPECT_EQ(
      canvas_.Bands()[2].element,
      (Element{104, WindowKind::kBoxWindow, 800, 10100, 6900, 800,
               canvas_.Bands()[2].element.windowX, canvas_.Bands()[2].element.windowY,
               canvas_.Bands()[2].element.windowWidth, canvas_.Bands()[2].element.windowHeight}));
  const BandEntry& lines = BandAt(4);
  // Details are counted from 1 on their own, so band 4 is detail 1.
  EXPECT_EQ(lines.detailNumber, 1);
  EXPECT_EQ(lines.element.width, -1) << "a stored 0 becomes the default size";
  EXPECT_EQ(lines.element.height, -1);
  EXPECT_EQ(lines.firstKeepTogether, 2) << "byte 52 is keep with prior";
  EXPECT_EQ(lines.secondKeepTogether, 3);
  const BandEntry& totals = BandAt(5);
  EXPECT_EQ(totals.fixedOnPage, 1);
  EXPECT_EQ(totals.element.x, 100);
  EXPECT_EQ(totals.element.y, 9000);
  EXPECT_EQ(totals.element.width, 5000);
  EXPECT_EQ(totals.element.height, 600);
  EXPECT_EQ(BandAt(6).element.width, -1) << "a stored negative size is the default too";
  EXPECT_EQ(BandAt(6).element.height, -1);

  EXPECT_EQ(canvas_.UnitCode(), '1');
  EXPECT_EQ(canvas_.ViewCode(), 'B');
  EXPECT_EQ(canvas_.GetStep(), 40);
  EXPECT_EQ(canvas_.HandleSize(), 70);
  EXPECT_EQ(canvas_.SelectionState(), kSelectPaper);
  EXPECT_FALSE(canvas_.IsChanged());
  EXPECT_EQ(window_->GetInt(ui::kWindow, ui::Prop::kWidth), 8500);
  EXPECT_EQ(window_->GetInt(ui::kWindow, ui::Prop::kHeight), 11700);
  EXPECT_EQ(window_->GetInt(100, ui::Prop::kFillColor), kWhite);
  EXPECT_EQ(window_->GetInt(101, ui::Prop::kFillColor), kNoColour);
}

// The three page bands do not depend on the report type. They end at number 104, which leaves 105
// as the next.
TEST_F(CanvasTest, ReportTypeWithoutDetailsHasThePageBandsOnly) {
  AddReportType({});
  canvas_.BuildDesign(*window_);
  EXPECT_EQ(canvas_.Bands().size(), 3u);
  EXPECT_EQ(canvas_.NextControlNumber(), 105);
}

TEST_F(CanvasTest, ClearDesignDestroysEveryWindowControlAndRestoresTheFont) {
  AddReportType({{"Lines"}});
  store::ReportSettings settings;
  settings.paperWidth = 8500;
  settings.paperHeight = 11700;
  settings.fontName = "Courier";
  settings.fontSize = 14;
  StoreDesign({store::ContentRecord::Of(settings), Band(kDetail, 4, "Lines", 0, 0, -1, -1),
               Control(kString, 4, 0, 0, 500, 200, "x")});
  // The window's own font has to be read before the load, which replaces it with Courier 14.
  std::string ownFont = window_->GetText(ui::kWindow, ui::Prop::kFontName);
  int ownSize = window_->GetInt(ui::kWindow, ui::Prop::kFontSize);
  BuildAndLoad();
  EXPECT_EQ(window_->GetText(ui::kWindow, ui::Prop::kFontName), "Courier");
  // Without this check the empty control list after ClearDesign would prove nothing.
  EXPECT_FALSE(window_->Controls().empty());
  canvas_.ClearDesign();
  EXPECT_TRUE(window_->Controls().empty());
  EXPECT_FALSE(canvas_.HasDesign());
  // Regression: the next design took this design's font as the window's own.
  EXPECT_EQ(window_->GetText(ui::kWindow, ui::Prop::kFontName), ownFont);
  EXPECT_EQ(window_->GetInt(ui::kWindow, ui::Prop::kFontSize), ownSize);
}

// Lengths are rounded at each change, so the way back starts from the rounded value: a height of
// 300 becomes 7.62, so 8 mm, and 8 mm becomes 314.96, so 315. A size of -1 marks the default size
// and is not a length, so it is left alone.
TEST_F(CanvasTest, UnitChangeConvertsAndRoundTripsWithDrift) {
  AddReportType({{"Lines"}});
  StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
               Band(kDetail, 4, "Lines", 0, 50, -1, 900), Control(kBox, 4, 0, 0, -1, 300)});
  BuildAndLoad();

  canvas_.SetUnit('M');
  EXPECT_EQ(canvas_.UnitCode(), 'M');
  EXPECT_TRUE(canvas_.IsChanged());
  EXPECT_EQ(canvas_.Paper().width, 216);
  EXPECT_EQ(canvas_.Paper().height, 297);
  EXPECT_EQ(canvas_.DetailArea().x, 20);
  EXPECT_EQ(canvas_.GetStep(), 1);
  EXPECT_EQ(canvas_.HandleSize(), 2);
  EXPECT_EQ(window_->GetInt(ui::kWindow, ui::Prop::kUnit),
            static_cast<int>(ui::Unit::kMillimetres));
  // A y of 50 thousandths is 1.27 mm and a height of 900 is 22.86 mm.
  EXPECT_EQ(BandAt(4).element.y, 1);
  EXPECT_EQ(BandAt(4).element.height, 23);
  EXPECT_EQ(BandAt(4).element.width, -1);
  EXPECT_EQ(FirstControl(4).element.x, 0);
  EXPECT_EQ(FirstControl(4).element.width, -1);
  EXPECT_EQ(FirstControl(4).element.height, 8);
  EXPECT_EQ(window_->GetInt(ui::kWindow, ui::Prop::kWidth), 216 + 20);

  canvas_.SetUnit('1');
  EXPECT_EQ(canvas_.Paper().width, 8504);
  EXPECT_EQ(canvas_.DetailArea().x, 787);
  // The step and the handle size return to exactly 40 and 70, while the paper has drifted from
  // 8500 to 8504.
  EXPECT_EQ(canvas_.GetStep(), 40);
  EXPECT_EQ(canvas_.HandleSize(), 70);
  EXPECT_EQ(FirstControl(4).element.width, -1) << "default sizes survive every change";
  EXPECT_EQ(FirstControl(4).element.height, 315);
}

// Neither call may mark the design changed or touch the window. The code X counts as thousandths,
// which is the unit already in use.
TEST_F(CanvasTest, SwitchingToTheCurrentUnitChangesNothing) {
  AddReportType({{"Lines"}});
  canvas_.BuildDesign(*window_);
  canvas_.NewDesign();
  long long writes = window_->WriteCount();
  canvas_.SetUnit('1');
  canvas_.SetUnit('X');  // any code other than "M" is thousandths
  EXPECT_FALSE(canvas_.IsChanged());
  EXPECT_EQ(canvas_.Paper().width, 8500);
  EXPECT_EQ(window_->WriteCount(), writes);
}

// In band view the query looks at the bands from 2 on, and in page-form view at the page form. The
// first design lacks both the detail and the page form, the second only the page form.
TEST_F(CanvasTest, CanInsertBandDependsOnTheView) {
  AddReportType({{"Lines"}});
  StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
               Band(kPageHeader, 2, "PageHeader", 800, 800, -1, -1),
               Band(kPageFooter, 3, "PageFooter", 800, 10100, -1, -1)});
  BuildAndLoad();
  EXPECT_TRUE(canvas_.CanInsertBand()) << "the detail is absent";
  canvas_.SetView('F');
  EXPECT_TRUE(canvas_.CanInsertBand()) << "the page form is absent";

  StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
               Band(kPageHeader, 2, "PageHeader", 800, 800, -1, -1),
               Band(kPageFooter, 3, "PageFooter", 800, 10100, -1, -1),
               Band(kDetail, 4, "Lines", 0, 0, -1, -1)});
  // Building again returns to band view, so the page-form view set above does not carry over.
  BuildAndLoad();
  EXPECT_FALSE(canvas_.CanInsertBand()) << "bands 2 on are all present; the page form counts not";
  canvas_.SetView('F');
  EXPECT_TRUE(canvas_.CanInsertBand());
}

}  // namespace
}  // namespace velmor::canvas::testing
