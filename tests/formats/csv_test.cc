// SPDX-License-Identifier: Apache-2.0
// CSV from the engine, read back with Python's csv module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/report/printer.h"
#include "platform/report/report.h"
#include "tests/formats/readers.h"

namespace velmor::report {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::CsvRows;
using test_support::ReadFile;

// An A4 report in millimetres: a page header, a line detail (band 11) with
// a number, a text and a date field, and a totals detail (band 12).
class CsvOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velmor-csv-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    report_.SetUnit(Unit::kMillimetres);
    report_.SetX(10);
    report_.SetY(20);
    report_.SetWidth(190);
    report_.SetHeight(257);
    Band* header = report_.AddBand(BandKind::kPageHeader, 2);
    header->SetHeight(10);
    Add(ControlKind::kString, 2, 0, 40)->SetText("Title");
    report_.AddBand(BandKind::kDetail, 11, 1)->SetHeight(6);
    // Created out of their left-to-right order.
    Add(ControlKind::kField, 11, 100, 30, "Amount")->SetText("@N-10.2");
    Add(ControlKind::kField, 11, 0, 60, "Name")->SetText("@S40");
    Add(ControlKind::kField, 11, 70, 25, "Due")->SetText("@D6");
    report_.AddBand(BandKind::kDetail, 12, 2)->SetHeight(6);
    Add(ControlKind::kField, 12, 100, 30, "Total")->SetText("@N-10.2");
  }
  void TearDown() override { fs::remove_all(dir_); }

  Control* Add(ControlKind kind, int32_t band, int32_t x, int32_t width,
               const std::string& field = "") {
    Control* control = report_.CreateControl(kind, next_++, band);
    control->SetX(x);
    control->SetY(0);
    control->SetWidth(width);
    control->SetHeight(5);
    control->SetHidden(false);
    if (!field.empty()) report_.BindControl(control->number(), field);
    return control;
  }

  // Prints one line per name (amounts 1000.5, 1001.5, …), then a total.
  Status Print(const PrintOptions& given, const std::vector<std::string>& names) {
    Printer printer(report_);
    PrintOptions options = given;
    options.format = OutputFormat::kCsv;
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
    return printer.End();
  }
  PrintOptions At(const std::string& name) {
    PrintOptions options;
    options.path = (dir_ / name).string();
    return options;
  }

  fs::path dir_;
  Report report_;
  int32_t next_ = 101;
};

TEST_F(CsvOutputTest, WritesTheBandPrintedMostAsPrintedRows) {
  ASSERT_TRUE(Print(At("lines.csv"), {"Anna", "Ben"}));
  json rows = CsvRows((dir_ / "lines.csv").string());
  ASSERT_TRUE(rows.is_array());
  EXPECT_EQ(rows, json::parse(R"([["Name", "Due", "Amount"],
                                   ["Anna", "17/01/2027", "1,000.50"],
                                   ["Ben", "17/01/2027", "1,001.50"]])"));
  EXPECT_EQ(ReadFile((dir_ / "lines.csv").string()).substr(0, 18), "Name,Due,Amount\r\nA");
}

TEST_F(CsvOutputTest, RawValuesBandAndSeparatorAsAsked) {
  PrintOptions options = At("totals.csv");
  options.csvBand = 12;
  ASSERT_TRUE(Print(options, {"Anna", "Ben", "Cleo"}));
  EXPECT_EQ(CsvRows(options.path), json::parse(R"([["Total"], ["99.00"]])"));
  options = At("raw.csv");
  options.csvValues = CsvValues::kRaw;
  options.csvSeparator = ';';
  ASSERT_TRUE(Print(options, {"Anna; Ben", "Cleo"}));
  EXPECT_EQ(CsvRows(options.path, ";"), json::parse(R"([["Name", "Due", "Amount"],
                                                         ["Anna; Ben", "2027-01-17", "1000.5"],
                                                         ["Cleo", "2027-01-17", "1001.5"]])"));
}

// Texts a spreadsheet would run as formulas keep a leading apostrophe;
// numbers, quotes, commas and line breaks come back as they were.
TEST_F(CsvOutputTest, TextsNeverRunAsFormulas) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"=1+2", "'=1+2"},
      {"+44 117 496", "'+44 117 496"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTAB", "'\tTAB"},
      {"-12.5", "-12.5"},
      {"+7", "+7"},
      {"say \"hi\", then\nleave", "say \"hi\", then\nleave"},
      {"Ünïcødé ✓", "Ünïcødé ✓"},
  };
  std::vector<std::string> names;
  for (const auto& [given, read] : cases) names.push_back(given);
  PrintOptions options = At("guarded.csv");
  options.csvValues = CsvValues::kRaw;
  ASSERT_TRUE(Print(options, names));
  json rows = CsvRows(options.path);
  ASSERT_EQ(rows.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(rows[i + 1][0], cases[i].second) << i;
}

TEST_F(CsvOutputTest, RefusesWhatItCannotWriteAndWritesNothing) {
  PrintOptions options = At("nothing.csv");
  options.csvBand = 2;  // the page header
  Status status = Print(options, {"Anna"});
  EXPECT_EQ(status.message, "band 2 is not a detail of the report");
  options.csvBand = 0;
  options.path = (dir_ / "missing" / "x.csv").string();
  status = Print(options, {"Anna"});
  EXPECT_NE(status.message.find("cannot write"), std::string::npos) << status.message;
  // Another kind of file under the name stays.
  std::ofstream(dir_ / "notes.txt") << "mine";
  options = At("notes.txt");
  status = Print(options, {"Anna"});
  EXPECT_EQ(status.message, (dir_ / "notes.txt").string() +
                                " is not a CSV file; it is left as it is and nothing was written");
  EXPECT_EQ(ReadFile((dir_ / "notes.txt").string()), "mine");
  // A report without a detail of fields has nothing to write.
  Report empty;
  empty.AddBand(BandKind::kDetail, 11, 1);
  Printer printer(empty);
  options = At("empty.csv");
  options.format = OutputFormat::kCsv;
  status = printer.Begin(options);
  EXPECT_EQ(status.message, "the report has no detail band with a visible field to write as CSV");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
}

}  // namespace
}  // namespace velmor::report
