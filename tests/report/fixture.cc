// SPDX-License-Identifier: Apache-2.0
#include "tests/report/fixture.h"

#include <gtest/gtest.h>

namespace velmor::report::testing {

ReportFixture::ReportFixture() {
  report.SetUnit(Unit::kMillimetres);
  report.SetX(10);
  report.SetY(20);
  report.SetWidth(190);
  report.SetHeight(257);
  Band* header = report.AddBand(BandKind::kPageHeader, kHeader);
  header->SetX(10);
  header->SetY(5);
  header->SetHeight(12);
  Control* title = AddControl(ControlKind::kString, kHeader, 0, 0, 100, 8);
  title->SetText("Title");
  Band* footer = report.AddBand(BandKind::kPageFooter, kFooter);
  footer->SetX(10);
  footer->SetY(280);
  footer->SetHeight(10);
  Control* page = AddControl(ControlKind::kField, kFooter, 0, 0, 40, 6);
  page->SetPageNumber();
  page->SetText("@N3");
}

Control* ReportFixture::AddControl(ControlKind kind, int32_t band, int32_t x, int32_t y,
                                   int32_t width, int32_t height) {
  // Numbers come from the running counter, so controls made here never share one; 101 and 102 go
  // to the constructor's title and page field.
  Control* control = report.CreateControl(kind, nextControl++, band);
  EXPECT_NE(control, nullptr);
  control->SetX(x);
  control->SetY(y);
  // A negative size leaves the setter uncalled, which is how a test asks for an image's natural
  // size.
  if (width >= 0) control->SetWidth(width);
  if (height >= 0) control->SetHeight(height);
  control->SetHidden(false);
  return control;
}

Band* ReportFixture::AddDetail(int32_t number, int detailNumber, int32_t heightMm,
                               const std::string& field) {
  Band* band = report.AddBand(BandKind::kDetail, number, detailNumber);
  EXPECT_NE(band, nullptr);
  band->SetX(0);
  band->SetY(0);
  band->SetHeight(heightMm);
  Control* value = AddControl(ControlKind::kField, number, 0, 0, 80, 5);
  report.BindControl(value->number(), field);
  return band;
}

std::vector<PageLayout> ReportFixture::Run(const std::vector<int32_t>& details, Printer* given) {
  std::vector<PageLayout> pages;
  Printer own(report);
  Printer& printer = given != nullptr ? *given : own;
  PrintOptions options;
  options.format = OutputFormat::kNone;
  options.onPage = [&](const PageLayout& page) { pages.push_back(page); };
  Status begun = printer.Begin(options);
  // A fatal assertion needs a void function, so a failed Begin is only recorded and the loop still
  // runs.
  EXPECT_TRUE(begun.ok) << begun.message;
  int record = 0;
  for (int32_t detail : details) {
    // The counter rises for each list entry before it is printed, so a detail that prints nothing
    // still uses up a name.
    report.SetValue("NAME", std::string("R") + std::to_string(++record));
    Status printed = printer.PrintDetail(detail);
    EXPECT_TRUE(printed.ok) << printed.message;
  }
  Status ended = printer.End();
  EXPECT_TRUE(ended.ok) << ended.message;
  return pages;
}

std::vector<PlacedItem> ItemsOf(const PageLayout& page, int32_t bandNumber, bool bandsOnly) {
  std::vector<PlacedItem> items;
  for (const PlacedItem& item : page.items) {
    if (item.bandNumber == bandNumber && (!bandsOnly || item.controlNumber == 0)) {
      items.push_back(item);
    }
  }
  return items;
}

std::vector<PlacedItem> DetailBands(const PageLayout& page, int32_t firstDetail,
                                    int32_t lastDetail) {
  std::vector<PlacedItem> bands;
  for (const PlacedItem& item : page.items) {
    if (item.controlNumber == 0 && item.bandNumber >= firstDetail &&
        item.bandNumber <= lastDetail) {
      bands.push_back(item);
    }
  }
  return bands;
}

}  // namespace velmor::report::testing
