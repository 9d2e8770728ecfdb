// SPDX-License-Identifier: Apache-2.0
// Band calls: which band record applies, and what it sets.
#include <gtest/gtest.h>

#include "tests/runtime/runtime_fixture.h"

namespace velmor::runtime::testing_support {
namespace {

// Checks which stored band record a band call picks and which attributes it then sets on the
// report. A test writes one or more designs, selects one and calls Prepare, which opens the
// design's contents. Band calls then apply records to the report's bands, and Close ends the run.
// Without Prepare a band call does nothing. This helper fills in only the index and the rectangle,
// and tests set further fields on the record themselves.
store::BandRecord Band(uint8_t bandIndex, int32_t left, int32_t top, int32_t width,
                       int32_t height) {
  store::BandRecord band;
  band.bandIndex = bandIndex;
  band.left = left;
  band.top = top;
  band.width = width;
  band.height = height;
  return band;
}

TEST_F(RuntimeTest, NegativeBandWidthTakesTheReportWidth) {
  store::ReportSettings settings;
  settings.detailWidth = 7300;
  WriteDesign(1, {Settings(settings), BandRec(store::kPageHeader, Band(2, 10, 20, -1, 400)),
                  BandRec(store::kPageFooter, Band(3, 0, 9000, 5000, -1))});
  SelectDesign(1);
  Prepare();
  EXPECT_TRUE(RunBand(kActionPageHeader, 0, kHeaderBand).empty());
  EXPECT_EQ(BandAt(kHeaderBand).x, 10);
  EXPECT_EQ(BandAt(kHeaderBand).y, 20);
  // -1 in the record stands for the detail width from the settings, 7300. A height of -1 is not
  // replaced in this way.
  EXPECT_EQ(BandAt(kHeaderBand).width, 7300);
  EXPECT_EQ(BandAt(kHeaderBand).height, 400);
  RunBand(kActionPageFooter, 0, kFooterBand);
  EXPECT_EQ(BandAt(kFooterBand).width, 5000);
  EXPECT_EQ(BandAt(kFooterBand).height, -1);  // as stored: the engine's default
  Close();
}

TEST_F(RuntimeTest, DetailRecordAppliesOnlyToItsOwnDetailNumber) {
  store::BandRecord first = Band(4, 0, 100, 6000, 250);
  first.pageBefore = 1;
  first.keepWithPrior = 2;  // byte 52
  store::BandRecord second = Band(5, 0, 700, 6000, 300);
  // Index 5 belongs to detail 2 and index 4 to detail 1, so a detail's record index is its number
  // plus 3.
  second.fixedOnPage = 1;
  second.pageAfter = 1;
  second.keepWithNext = 3;  // byte 53
  WriteDesign(1, {Settings({}), BandRec(store::kDetail, first), BandRec(store::kDetail, second)});
  SelectDesign(1);
  Prepare();
  RunBand(kActionDetail, 2, kDetail2Band);
  const report::BandAttributes& detail2 = BandAt(kDetail2Band);
  EXPECT_EQ(detail2.y, 700);
  EXPECT_EQ(detail2.height, 300);
  EXPECT_EQ(detail2.absolute, true);
  EXPECT_EQ(detail2.pageAfter, true);
  EXPECT_EQ(detail2.keepWithNext, 3);
  // Flags and counts that are 0 are left as the report has them.
  EXPECT_FALSE(detail2.pageBefore.has_value());
  EXPECT_FALSE(detail2.keepWithPrior.has_value());
  // Running detail 2 must leave detail 1 alone, although its record comes earlier in the design.
  EXPECT_FALSE(BandAt(kDetail1Band).y.has_value());

  RunBand(kActionDetail, 1, kDetail1Band);
  const report::BandAttributes& detail1 = BandAt(kDetail1Band);
  EXPECT_EQ(detail1.y, 100);
  EXPECT_EQ(detail1.pageBefore, true);
  EXPECT_EQ(detail1.keepWithPrior, 2);
  EXPECT_FALSE(detail1.absolute.has_value());

  // A detail number the design has no band record for applies nothing.
  report_.AddBand(report::BandKind::kDetail, 22, 3);
  // Detail 3 would need a record with index 6. The call must not fall back to another detail's
  // record.
  RunBand(kActionDetail, 3, 22);
  EXPECT_FALSE(BandAt(22).y.has_value());
  Close();
}

TEST_F(RuntimeTest, PageBandRecordAppliesWhateverIndexItHolds) {
  store::BandRecord header = Band(9, 0, 55, 100, 200);  // index does not matter
  header.pageBefore = 1;                                // not applied to page bands
  WriteDesign(1, {Settings({}), BandRec(store::kPageHeader, header)});
  SelectDesign(1);
  Prepare();
  RunBand(kActionPageHeader, 0, kHeaderBand);
  EXPECT_EQ(BandAt(kHeaderBand).y, 55);
  EXPECT_FALSE(BandAt(kHeaderBand).pageBefore.has_value());
  // The page form call does not take the header's record.
  RunBand(kActionPageForm, 0, kFormBand);
  // A page band's record is found by its record type, so the form finds none here and its band
  // stays unset.
  EXPECT_FALSE(BandAt(kFormBand).y.has_value());
  Close();
}

TEST_F(RuntimeTest, BandCallWithoutPrepareAppliesNothing) {
  WriteDesign(1, {Settings({}), BandRec(store::kPageHeader, Band(2, 0, 55, 100, 200)),
                  Simple(store::kField, 2, "Amount")});
  SelectDesign(1);
  // The call still reports done, so the host cannot tell from the result that nothing was applied.
  EXPECT_EQ(Call(kActionPageHeader, 0, kHeaderBand), kResultDone);
  EXPECT_FALSE(BandAt(kHeaderBand).y.has_value());
  EXPECT_EQ(report_.FindControl(101), nullptr);
  EXPECT_FALSE(ContentsOpen());
}

TEST_F(RuntimeTest, OnlyTheCurrentDesignIsRead) {
  WriteDesign(1, {Settings({}), Simple(store::kString, 2)});
  WriteDesign(2, {Settings({}), BandRec(store::kPageHeader, Band(2, 0, 77, 100, 200)),
                  Simple(store::kString, 2), Simple(store::kString, 2)});
  WriteDesign(3, {Settings({}), Simple(store::kString, 2)});
  SelectDesign(2);
  Prepare();
  RunBand(kActionPageHeader, 0, kHeaderBand);
  EXPECT_EQ(BandAt(kHeaderBand).y, 77);
  // Numbering goes on from 100, so the two strings of design 2 become 101 and 102. Strings read
  // from design 1 or 3 would raise the counter further.
  EXPECT_EQ(counter_, 102);
  EXPECT_EQ(report_.FindBand(kHeaderBand)->controls(), (std::vector<int32_t>{101, 102}));
  Close();
}

TEST_F(RuntimeTest, OutOfRangeActionsChangeNothing) {
  // Controls in bands 3 and 4 give a wrongly accepted call something to create, which the counter
  // would show.
  WriteDesign(1, {Settings({}), Simple(store::kString, 3), Simple(store::kString, 4)});
  SelectDesign(1);
  Prepare();
  // The request is padded with blanks to 32 characters. It must come back unchanged, as these
  // calls have nothing to hand over.
  request_ = "KEEP" + std::string(28, ' ');
  for (int16_t action : {int16_t{2}, int16_t{3}, int16_t{8}, int16_t{-1}}) {
    EXPECT_EQ(Call(action, 0, kFormBand), kResultDone);
  }
  // Detail numbers start at 1; 0 would address the page footer's controls.
  EXPECT_EQ(Call(kActionDetail, 0, kDetail1Band), kResultDone);
  EXPECT_EQ(Call(kActionDetail, -1, kDetail1Band), kResultDone);
  EXPECT_EQ(RequestText(request_), "KEEP");
  EXPECT_EQ(counter_, 100);
  // The contents opened by Prepare stay open once, neither closed nor opened again by a refused
  // call.
  EXPECT_EQ(ContentsOpenCounter(), 1);
  Close();
}

}  // namespace
}  // namespace velmor::runtime::testing_support
