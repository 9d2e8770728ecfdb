// SPDX-License-Identifier: Apache-2.0
// The report object: what it accepts, what it refuses, and reading back.
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include "platform/report/describe.h"

namespace velmor::report {
namespace {

TEST(Report, RefusesDuplicateBandsAndControls) {
  Report report;
  EXPECT_NE(report.AddBand(BandKind::kPageHeader, 2), nullptr);
  EXPECT_EQ(report.AddBand(BandKind::kPageHeader, 5), nullptr);  // one page header
  EXPECT_EQ(report.AddBand(BandKind::kDetail, 2, 1), nullptr);   // number taken
  EXPECT_EQ(report.AddBand(BandKind::kDetail, 10, 0), nullptr);  // detail numbers start at 1
  EXPECT_NE(report.AddBand(BandKind::kDetail, 10, 1), nullptr);
  EXPECT_EQ(report.AddBand(BandKind::kDetail, 11, 1), nullptr);  // detail 1 exists
  EXPECT_EQ(report.FindDetail(1)->number(), 10);

  EXPECT_EQ(report.CreateControl(ControlKind::kString, 101, 99), nullptr);  // no band 99
  EXPECT_EQ(report.CreateControl(static_cast<ControlKind>(10), 101, 10), nullptr);
  Control* created = report.CreateControl(ControlKind::kString, 101, 10);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->attributes().hidden);  // created controls start hidden
  EXPECT_EQ(report.CreateControl(ControlKind::kBox, 101, 2), nullptr);
  EXPECT_EQ(report.FindBand(10)->controls(), std::vector<int32_t>{101});
}

TEST(Report, PrintAreaDefaultsToThePageInTheReportUnit) {
  Report report;
  // 210 / 25.4 x 1000 = 8267.7, rounded to a whole unit.
  EXPECT_EQ(report.Width(), 8268);  // 210 mm in thousandths
  report.SetUnit(Unit::kMillimetres);
  EXPECT_EQ(report.Width(), 210);
  EXPECT_EQ(report.Height(), 297);
  report.SetLandscape();
  EXPECT_EQ(report.Width(), 297);
  report.SetWidth(150);
  EXPECT_EQ(report.Width(), 150);
  report.SetPaperSize(279.4, 215.9);  // given landscape, kept as portrait
  EXPECT_DOUBLE_EQ(report.paperWidthMm(), 215.9);
  report.SetPaperSize(-1, 100);  // refused
  EXPECT_DOUBLE_EQ(report.paperWidthMm(), 215.9);
}

TEST(Report, FieldValuesIgnoreCase) {
  Report report;
  report.AddBand(BandKind::kDetail, 10, 1);
  report.CreateControl(ControlKind::kField, 101, 10);
  EXPECT_TRUE(report.BindControl(101, "CustomerName"));
  EXPECT_FALSE(report.BindControl(102, "X"));
  EXPECT_EQ(report.FindControl(101)->fieldName(), "CUSTOMERNAME");
  report.SetValue("customername", std::string("Acme"));
  ASSERT_NE(report.FindValue("CUSTOMERNAME"), nullptr);
  EXPECT_EQ(std::get<std::string>(*report.FindValue("CustomerName")), "Acme");
  report.SetValue("CUSTOMERNAME", std::monostate{});
  EXPECT_EQ(report.FindValue("CustomerName"), nullptr);

  // Short and long names, with and without lower case; bytes beyond ASCII
  // are kept as they are.
  const std::string longName(100, 'q');
  for (const std::string& name : {std::string("Total"), std::string("TOTAL_DUE"),
                                  std::string("straße"), longName, longName + "X"}) {
    report.SetValue(name, name);
    ASSERT_NE(report.FindValue(UpperField(name)), nullptr) << name;
    EXPECT_EQ(std::get<std::string>(*report.FindValue(UpperField(name))), name);
  }
  EXPECT_EQ(std::get<std::string>(*report.FindValue(std::string(100, 'Q'))), longName);
  EXPECT_EQ(report.FindValue("STRASSE"), nullptr);
  // Cleared values are gone, in copies too, and can be set again.
  report.ClearValues();
  EXPECT_EQ(report.FindValue("total"), nullptr);
  EXPECT_EQ(report.Copy()->FindValue("TOTAL"), nullptr);
  report.SetValue("total", 2.5);
  ASSERT_NE(report.FindValue("Total"), nullptr);
  EXPECT_EQ(std::get<double>(*report.FindValue("Total")), 2.5);
  EXPECT_EQ(report.FindValue("TOTAL_DUE"), nullptr);
}

TEST(Report, DescriptionListsExactlyWhatWasSet) {
  Report report;
  report.SetUnit(Unit::kMillimetres);
  report.SetFontName("Arial");
  report.AddBand(BandKind::kDetail, 10, 2)->SetKeepWithNext(3);
  Control* box = report.CreateControl(ControlKind::kBox, 101, 10);
  box->SetFillColour(kNoColour);
  // Red sits in the lowest byte: 0x0000FF is 255 and is described as #FF0000.
  box->SetLineColour(0x0000FF);
  box->SetHidden(false);
  std::string text = DescribeReport(report);
  EXPECT_NE(text.find("unit: millimetres"), std::string::npos) << text;
  // The line break right after the name shows that no unset font attribute is listed.
  EXPECT_NE(text.find("default font: font \"Arial\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("print area: not set"), std::string::npos) << text;
  EXPECT_NE(text.find("band 10 detail 2: keep with next 3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("control 101 box: line colour 255 (#FF0000), fill colour none, visible\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace velmor::report
