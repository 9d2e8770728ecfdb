// SPDX-License-Identifier: Apache-2.0
// A small report built in code for the tests of the cell formats: A4 in
// millimetres, print area (10, 20, 190 x 257), a page header with a title,
// a page footer with the page number, a line detail (band 11) with a name,
// a due date and an amount created out of their left-to-right order, and a
// totals detail (band 12). Output goes to a directory of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/report/printer.h"
#include "platform/report/report.h"

namespace velmor::report::testing {

class SmallReport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("velmor-cells-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    report_.SetUnit(Unit::kMillimetres);
    report_.SetX(10);
    report_.SetY(20);
    report_.SetWidth(190);
    report_.SetHeight(257);
    Band* header = report_.AddBand(BandKind::kPageHeader, 2);
    header->SetHeight(10);
    Add(ControlKind::kString, 2, 10, 40)->SetText("Title");
    Band* footer = report_.AddBand(BandKind::kPageFooter, 3);
    footer->SetY(280);
    footer->SetHeight(10);
    Add(ControlKind::kField, 3, 10, 20)->SetPageNumber();
    report_.FindControl(next_ - 1)->SetText("@N3");
    report_.AddBand(BandKind::kDetail, 11, 1)->SetHeight(6);
    Add(ControlKind::kField, 11, 100, 30, "Amount")->SetText("@N-10.2");
    Add(ControlKind::kField, 11, 0, 60, "Name")->SetText("@S40");
    Add(ControlKind::kField, 11, 70, 25, "Due")->SetText("@D6");
    report_.AddBand(BandKind::kDetail, 12, 2)->SetHeight(6);
    Add(ControlKind::kField, 12, 100, 30, "Total")->SetText("@N-10.2");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Control* Add(ControlKind kind, int32_t band, int32_t x, int32_t width,
               const std::string& field = "", int32_t y = 0, int32_t height = 5) {
    Control* control = report_.CreateControl(kind, next_++, band);
    control->SetX(x);
    control->SetY(y);
    control->SetWidth(width);
    control->SetHeight(height);
    control->SetHidden(false);
    if (!field.empty()) report_.BindControl(control->number(), field);
    return control;
  }

  // Prints one line per name (amounts 1000.5, 1001.5, …), then a total.
  Status Print(const PrintOptions& options, const std::vector<std::string>& names,
               std::vector<std::string>* warnings = nullptr) {
    Printer printer(report_);
    if (Status begun = printer.Begin(options); !begun) return begun;
    double amount = 1000.5;
    for (const std::string& name : names) {
      report_.SetValue("Name", name);
      report_.SetValue("Amount", amount++);
      report_.SetValue("Due", Date{2027, 1, 17});
      if (Status printed = printer.PrintDetail(11); !printed) return printed;
    }
    report_.SetValue("Total", 99.0);
    if (Status printed = printer.PrintDetail(12); !printed) return printed;
    Status ended = printer.End();
    if (warnings != nullptr) *warnings = printer.warnings();
    return ended;
  }
  PrintOptions At(const std::string& name, OutputFormat format) {
    PrintOptions options;
    options.format = format;
    options.path = (dir_ / name).string();
    return options;
  }

  std::filesystem::path dir_;
  Report report_;
  int32_t next_ = 101;
};

}  // namespace velmor::report::testing
