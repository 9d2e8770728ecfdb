// SPDX-License-Identifier: Apache-2.0
// Action 1 and the open counter of the contents table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/halt.h"
#include "store/tables.h"
#include "support/checked_open.h"
#include "support/host_warnings.h"
#include "tests/runtime/runtime_fixture.h"

namespace velmor::runtime::testing_support {
namespace {

// Default settings carry no font, and the report then gets one of its own: Arial, style 700, size
// 10, colour 0. Its position and size come from the detail rectangle, so left 500 becomes x and
// top 600 becomes y.
TEST_F(RuntimeTest, UnsetFontGivesArialBoldTenBlack) {
  store::ReportSettings settings;
  settings.detailLeft = 500;
  settings.detailTop = 600;
  settings.detailWidth = 7000;
  settings.detailHeight = 9000;
  settings.paperWidth = 8268;  // the paper is the designer's, not the report's
  WriteDesign(3, {Settings(settings)});
  SelectDesign(3);
  Prepare();
  const report::ReportAttributes& attributes = report_.attributes();
  EXPECT_EQ(attributes.font.name, "Arial");
  EXPECT_EQ(attributes.font.style, 700);
  EXPECT_EQ(attributes.font.size, 10);
  EXPECT_EQ(attributes.font.colour, 0);
  EXPECT_EQ(attributes.x, 500);
  EXPECT_EQ(attributes.y, 600);
  EXPECT_EQ(attributes.width, 7000);
  EXPECT_EQ(attributes.height, 9000);
  Close();
}

TEST_F(RuntimeTest, StoredFontIsApplied) {
  store::ReportSettings settings;
  settings.fontName = "Courier New";
  settings.fontStyle = 400;
  settings.fontSize = 12;
  settings.fontColour = 0x0000FF;
  WriteDesign(1, {Settings(settings)});
  SelectDesign(1);
  Prepare();
  const report::FontAttributes& font = report_.attributes().font;
  EXPECT_EQ(font.name, "Courier New");
  EXPECT_EQ(font.style, 400);
  EXPECT_EQ(font.size, 12);
  EXPECT_EQ(font.colour, 0x0000FF);
  Close();
}

struct CodeCase {
  const char* unitCode;
  const char* orientationCode;
  report::Unit unit;
  std::optional<bool> landscape;  // unset: orientation left alone
};

class UnitAndOrientation : public RuntimeTest, public testing::WithParamInterface<CodeCase> {};

// Of the codes tried, only a capital M gives millimetres and only a capital L landscape. The
// others give thousandths and an orientation without a value, so P is not written as false.
TEST_P(UnitAndOrientation, CodesMapToReportSettings) {
  store::ReportSettings settings;
  settings.unitCode = GetParam().unitCode;
  settings.orientationCode = GetParam().orientationCode;
  WriteDesign(1, {Settings(settings)});
  SelectDesign(1);
  Prepare();
  EXPECT_EQ(report_.attributes().unit, GetParam().unit);
  EXPECT_EQ(report_.attributes().landscape, GetParam().landscape);
  Close();
}

INSTANTIATE_TEST_SUITE_P(
    Codes, UnitAndOrientation,
    testing::Values(CodeCase{"M", "L", report::Unit::kMillimetres, true},
                    CodeCase{"1", "P", report::Unit::kThousandths, std::nullopt},
                    CodeCase{"X", "x", report::Unit::kThousandths, std::nullopt},
                    CodeCase{"m", "l", report::Unit::kThousandths, std::nullopt}));

TEST_F(RuntimeTest, MissingDesignOrSettingsAppliesNothing) {
  // Design 2 has a band but no report-settings record; design 5 does not exist
  // but design 6 after it does.
  store::BandRecord header;
  header.bandIndex = 2;
  WriteDesign(2, {BandRec(store::kPageHeader, header)});
  // If the lookup for design 5 ran on to the next design, these settings would give the report a
  // font and a unit, and the checks below would fail.
  WriteDesign(6, {Settings({})});
  for (int32_t design : {2, 5}) {
    SelectDesign(design);
    // Eight letters and 24 blanks fill the fixture's 32 characters. Prepare then checks that the
    // request comes back blank even when there is nothing to apply.
    request_ = "LEFTOVER" + std::string(24, ' ');
    Prepare();
    EXPECT_FALSE(report_.attributes().font.name.has_value()) << design;
    EXPECT_FALSE(report_.attributes().unit.has_value()) << design;
    Close();
  }
}

// Each action 1 adds one to the open counter and each real closing call takes one off; the table
// closes when it reaches 0. A closing call needs both the counter and the band at 0.
TEST_F(RuntimeTest, OpenCounterFollowsPrepareAndClosingCalls) {
  WriteDesign(1, {Settings({})});
  SelectDesign(1);
  EXPECT_FALSE(ContentsOpen());
  Prepare();
  Prepare();
  EXPECT_EQ(ContentsOpenCounter(), 2);

  // A "closing call" with the counter not 0 is none and changes nothing.
  counter_ = 105;
  EXPECT_EQ(Call(kActionClose), kResultDone);
  EXPECT_EQ(counter_, 105);
  EXPECT_EQ(ContentsOpenCounter(), 2);
  // Action 0 with another argument set is no closing call either.
  counter_ = 0;
  EXPECT_EQ(Call(kActionClose, 0, kHeaderBand), kResultDone);
  EXPECT_EQ(ContentsOpenCounter(), 2);

  Close();  // two action 1 calls, one closing call: still open
  EXPECT_EQ(ContentsOpenCounter(), 1);
  EXPECT_TRUE(ContentsOpen());
  Close();
  EXPECT_EQ(ContentsOpenCounter(), 0);
  EXPECT_FALSE(ContentsOpen());
  Close();  // one too many: left alone
  EXPECT_EQ(ContentsOpenCounter(), 0);
}

// The open counter is shared by all users of the table: Acquire makes it 1, action 1 makes it 2,
// and the closing call gives back only its own share. The last Release closes the table.
TEST_F(RuntimeTest, TableOpenElsewhereStaysOpenAfterClosingCall) {
  WriteDesign(1, {Settings({})});
  SelectDesign(1);
  support::Acquire(store::Store().contents);  // the designer has it open
  Prepare();
  EXPECT_EQ(ContentsOpenCounter(), 2);
  Close();
  EXPECT_EQ(ContentsOpenCounter(), 1);
  EXPECT_TRUE(ContentsOpen());
  support::Release(store::Store().contents);
  EXPECT_FALSE(ContentsOpen());
}

// The fixture's halt handler throws, so the end of the application arrives here as an exception
// that the test can catch.
TEST_F(RuntimeTest, UnusableStoreEndsTheApplicationThroughTheCheckedOpen) {
  std::ofstream("VELMOR1.TPS", std::ios::binary) << std::string(4096, 'x');
  SelectDesign(1);
  try {
    Call(kActionPrepare);
    ADD_FAILURE() << "action 1 returned on a store it cannot open";
  } catch (const platform::HaltRequested& halt) {
    EXPECT_EQ(halt.text, "Invalid File!");
  }
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("Velmor1\\!Contents"), std::string::npos) << messages_[0];
  // TearDown fails on leftover messages, and this one was expected.
  messages_.clear();
}

// Printing in a directory without a store once left an empty new store there.
TEST_F(RuntimeTest, PrepareWithoutAStoreMakesNoneAndWarns) {
  SelectDesign(1);
  support::ClearHostWarnings();
  Prepare();
  EXPECT_FALSE(ContentsOpen());
  EXPECT_EQ(ContentsOpenCounter(), 0);
  EXPECT_FALSE(std::filesystem::exists("VELMOR1.TPS"));
  ASSERT_EQ(support::HostWarnings().size(), 1u);
  EXPECT_EQ(support::HostWarnings()[0], "RDREADTOREPORT: the store VELMOR1.TPS does not exist; nothing is applied");
  Close();
  EXPECT_EQ(ContentsOpenCounter(), 0);
}

}  // namespace
}  // namespace velmor::runtime::testing_support
