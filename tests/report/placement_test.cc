// SPDX-License-Identifier: Apache-2.0
// What lies off the paper or the print area is named before printing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/report/fixture.h"

namespace velmor::report::testing {
namespace {

// Checks which warnings a report gives for bands and controls outside the paper or the print area.
// A case changes the fixture's report through its function and lists how the expected warnings
// begin, in order. The test compares that list with what PlacementWarnings returns, then begins a
// print of the same report and, if that succeeds, expects the printer to hold the very same
// warnings. The numbers in the cases are chosen against A4 paper and the print area spelled out in
// kArea.
struct PlacementCase {
  const char* name;
  std::function<void(ReportFixture&)> change;
  std::vector<std::string> warnings;  // each the start of one warning, in order
};
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The sample invoice on Letter once printed its page footer as a stray rule
// at the bottom edge without a word.
TEST_P(PlacementTest, NamesEveryBandAndControlOutside) {
  const PlacementCase& c = GetParam();
  ReportFixture f;
  c.change(f);
  std::vector<std::string> warnings = PlacementWarnings(f.report);
  // The loop indexes both lists with one counter, so unequal sizes must end the test here. The
  // empty check keeps front() off an empty vector.
  ASSERT_EQ(warnings.size(), c.warnings.size()) << (warnings.empty() ? "" : warnings.front());
  for (size_t i = 0; i < warnings.size(); ++i) {
    // With position 0, rfind can match only at the start, so a case may stop after the paper size
    // and leave the rest of the warning out.
    EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u) << warnings[i];
  }
  Printer printer(f.report);
  PrintOptions options;
  options.format = OutputFormat::kNone;
  // A print area off the paper stops the print itself; else the printer
  // names the same.
  if (printer.Begin(options).ok) {
    EXPECT_EQ(printer.warnings(), warnings);
  }
}

const std::string kA4 = "210.0 x 297.0 mm paper";
const std::string kArea = "print area (10.0, 20.0, 190.0 x 257.0 mm)";

// The first footer case ends at 290 + 10 = 300 mm, past 297, so it is partly outside. At 300 it
// starts below the edge and is wholly outside, with its control.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    ::testing::Values(
        PlacementCase{"all inside", [](ReportFixture&) {}, {}},
        PlacementCase{"footer over the bottom edge",
                      [](ReportFixture& f) { f.report.FindBand(kFooter)->SetY(290); },
                      {"page footer 3 lies partly outside the " + kA4 + " (at 10.0, 290.0 mm, 190.0 x 10.0 mm)"}},
        PlacementCase{"footer below the paper",
                      [](ReportFixture& f) { f.report.FindBand(kFooter)->SetY(300); },
                      {"page footer 3 lies wholly outside the " + kA4,
                       "control 102 (field) of page footer 3 lies wholly outside the " + kA4}},
        PlacementCase{"header control over the right edge",
                      [](ReportFixture& f) { f.AddControl(ControlKind::kString, kHeader, 190, 0, 20, 5); },
                      {"control 103 (string) of page header 2 lies partly outside the " + kA4}},
        PlacementCase{"line along the top edge",
                      [](ReportFixture& f) { f.AddControl(ControlKind::kLine, kHeader, 0, -5, 50, 0); },
                      {}},
        PlacementCase{"line crossing the left edge",
                      [](ReportFixture& f) { f.AddControl(ControlKind::kLine, kHeader, -20, 2, 50, 0); },
                      {"control 103 (line) of page header 2 lies partly outside the " + kA4}},
        PlacementCase{"detail control beyond the print area",
                      [](ReportFixture& f) {
                        f.AddDetail(10, 1, 10);
                        // 185 + 20 = 205 passes the print area's width of 190. Counted from the
                        // area's left edge at 10 it reaches 215, past the 210 mm paper too, so
                        // both are named, the print area first.
                        f.AddControl(ControlKind::kString, 10, 185, 0, 20, 5);
                      },
                      {"control 104 (string) of detail 10 lies partly outside the " + kArea,
                       "control 104 (string) of detail 10 lies partly outside the " + kA4}},
        PlacementCase{"detail control in the margin only",
                      [](ReportFixture& f) {
                        f.AddDetail(10, 1, 10);
                        // 182 + 15 = 197 is beyond the width of 190, but 10 + 197 = 207 still fits
                        // on 210 mm, so the paper is not named.
                        f.AddControl(ControlKind::kString, 10, 182, 0, 15, 5);
                      },
                      {"control 104 (string) of detail 10 lies partly outside the " + kArea}},
        PlacementCase{"detail wider than the print area",
                      [](ReportFixture& f) { f.AddDetail(10, 1, 10)->SetWidth(200); },
                      {"detail 10 lies partly outside the " + kArea}},
        PlacementCase{"fixed detail off the paper",
                      [](ReportFixture& f) {
                        Band* detail = f.AddDetail(10, 1, 10);
                        // An absolute detail is measured against the paper alone, so no print area
                        // warning is expected.
                        detail->SetAbsolute();
                        detail->SetY(400);
                      },
                      {"detail 10 lies wholly outside the " + kA4,
                       "control 103 (field) of detail 10 lies wholly outside the " + kA4}},
        PlacementCase{"hidden control and empty band",
                      [](ReportFixture& f) {
                        // What is hidden, or a band without controls, prints nothing, so even a
                        // position of 500 mm must not be named.
                        f.AddControl(ControlKind::kString, kHeader, 500, 0, 20, 5)->SetHidden(true);
                        f.report.AddBand(BandKind::kPageForm, kForm)->SetY(500);
                      },
                      {}},
        PlacementCase{"landscape turns the footer off the paper",
                      [](ReportFixture& f) {
                        f.report.SetLandscape();
                        // Turned, the paper is 210 mm high, and the old area would end at 20 + 257
                        // = 277. With 150 it ends at 170, which leaves only the footer outside.
                        f.report.SetWidth(190);
                        f.report.SetHeight(150);
                      },
                      {"page footer 3 lies wholly outside the 297.0 x 210.0 mm paper",
                       "control 102 (field) of page footer 3 lies wholly outside the 297.0 x 210.0 mm paper"}},
        PlacementCase{"print area off the paper",
                      [](ReportFixture& f) { f.report.SetHeight(300); },
                      {"the print area lies partly outside the " + kA4}},
        // The sample invoice on Letter: 10950 + 500 on an 11000 page.
        PlacementCase{"thousandths on Letter",
                      [](ReportFixture& f) {
                        f.report.SetPaperSize(215.9, 279.4);
                        // The numbers below are thousandths of an inch, in which this paper
                        // measures 8500 x 11000. The fixture's millimetre figures would not fit,
                        // so positions and sizes are set anew.
                        f.report.SetUnit(Unit::kThousandths);
                        f.report.SetX(800);
                        f.report.SetY(800);
                        f.report.SetWidth(6700);
                        f.report.SetHeight(9000);
                        Band* header = f.report.FindBand(kHeader);
                        header->SetX(800);
                        header->SetY(300);
                        header->SetHeight(400);
                        f.report.FindControl(101)->SetWidth(3000);
                        f.report.FindControl(101)->SetHeight(300);
                        Band* footer = f.report.FindBand(kFooter);
                        footer->SetX(800);
                        // 10.950 inches x 25.4 gives the 278.1 mm in the expected text. The 170.2
                        // mm there is the report's width of 6700, as the footer is given none
                        // here.
                        footer->SetY(10950);
                        footer->SetHeight(500);
                        // 10950 + 100 = 11050 starts below 11000, so the control is wholly outside
                        // while its band is only partly so.
                        f.report.FindControl(102)->SetY(100);
                        f.report.FindControl(102)->SetWidth(1000);
                        f.report.FindControl(102)->SetHeight(200);
                      },
                      {"page footer 3 lies partly outside the 215.9 x 279.4 mm paper (at 20.3, 278.1 mm, 170.2 x 12.7 mm)",
                       "control 102 (field) of page footer 3 lies wholly outside the 215.9 x 279.4 mm paper"}}),
    [](const ::testing::TestParamInfo<PlacementCase>& param) {
      // gtest accepts only letters, digits and underscores in a test name, and names must differ
      // after the replacement too: "footer below the paper" becomes "footer_below_the_paper".
      std::string name = param.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
}  // namespace velmor::report::testing
