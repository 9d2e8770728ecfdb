// SPDX-License-Identifier: Apache-2.0
// The Performance Anchor Report printed by the engine: A4 portrait, 10 mm
// margins, a 14 mm page header with a 14 pt bold title and a rule, 6 mm
// details with four 9 pt fields (42 a page), a 10 mm footer with the page
// number centred at 8 pt.
//
//   bench_report_anchor RECORDS OUTPUT.pdf [texts|pictures]
//
// texts: every value handed over as ready text; pictures: the amount as a
// number through @n-14.2 and the date as a date through @d6. Prints the
// wall time and pages per second; peak memory comes from /usr/bin/time -v.
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/report/anchor_data.h"
#include "platform/report/printer.h"
#include "platform/report/report.h"

using namespace velmor::report;
namespace bench = velmor::bench;

namespace {

Control* Add(Report& report, int32_t& next, ControlKind kind, int32_t band, int x, int y, int width,
             int height) {
  Control* control = report.CreateControl(kind, next++, band);
  control->SetX(x);
  control->SetY(y);
  control->SetWidth(width);
  control->SetHeight(height);
  control->SetHidden(false);
  return control;
}

Control* Field(Report& report, int32_t& next, int32_t band, int x, int width, Justify justify,
               const char* name, const char* picture) {
  Control* control = Add(report, next, ControlKind::kField, band, x, 1, width, 4);
  control->SetFontSize(9);
  control->SetJustify(justify);
  control->SetText(picture);
  report.BindControl(control->number(), name);
  return control;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_report_anchor RECORDS OUTPUT.pdf [texts|pictures]\n");
    return 1;
  }
  const long records = std::atol(argv[1]);
  const bool pictures = argc > 3 && std::string(argv[3]) == "pictures";
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  auto start = std::chrono::steady_clock::now();

  Report report;
  report.SetUnit(Unit::kMillimetres);
  report.SetX(10);
  report.SetY(24);
  report.SetWidth(190);
  report.SetHeight(253);
  report.SetFontName("Arial");
  report.SetFontSize(9);
  report.SetFontStyle(400);
  int32_t next = 101;
  Band* header = report.AddBand(BandKind::kPageHeader, 2);
  header->SetX(10);
  header->SetY(10);
  header->SetHeight(14);
  Control* title = Add(report, next, ControlKind::kString, 2, 0, 2, 190, 7);
  title->SetText(bench::kTitle);
  title->SetFontSize(14);
  title->SetFontStyle(700);
  Add(report, next, ControlKind::kLine, 2, 0, 12, 190, 0)->SetLineColour(0);
  Band* footer = report.AddBand(BandKind::kPageFooter, 3);
  footer->SetX(10);
  footer->SetY(277);
  footer->SetHeight(10);
  Control* page = Add(report, next, ControlKind::kField, 3, 0, 3, 190, 4);
  page->SetPageNumber();
  page->SetText("@n6");
  page->SetFontSize(8);
  page->SetJustify(Justify::kCentre);
  Band* detail = report.AddBand(BandKind::kDetail, 10, 1);
  detail->SetHeight(6);
  Field(report, next, 10, 0, 20, Justify::kRight, "NUMBER", "");
  Field(report, next, 10, 25, 70, Justify::kLeft, "CUSTOMER", "");
  Field(report, next, 10, 100, 40, Justify::kRight, "AMOUNT", pictures ? "@n-14.2" : "");
  Field(report, next, 10, 145, 45, Justify::kLeft, "DATE", pictures ? "@d6." : "");

  Printer printer(report);
  PrintOptions options;
  options.path = argv[2];
  options.title = bench::kTitle;
  if (Status status = printer.Begin(options); !status) {
    std::fprintf(stderr, "%s\n", status.message.c_str());
    return 2;
  }
  for (long i = 1; i <= records; ++i) {
    bench::AnchorRecord record = bench::MakeRecord(i);
    report.SetValue("NUMBER", bench::NumberText(i));
    report.SetValue("CUSTOMER", bench::CustomerText(i));
    if (pictures) {
      report.SetValue("AMOUNT", record.amount);
      report.SetValue("DATE", Date{record.year, record.month, record.day});
    } else {
      report.SetValue("AMOUNT", bench::AmountText(record.amount));
      report.SetValue("DATE", bench::DateText(record));
    }
    if (Status status = printer.PrintDetail(10); !status) {
      std::fprintf(stderr, "%s\n", status.message.c_str());
      return 2;
    }
  }
  if (Status status = printer.End(); !status) {
    std::fprintf(stderr, "%s\n", status.message.c_str());
    return 2;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("engine %s: %ld records, %d pages, %.3f s, %.0f pages/s\n",
              pictures ? "pictures" : "texts", records, printer.pageCount(), seconds,
              printer.pageCount() / seconds);
  return 0;
}
