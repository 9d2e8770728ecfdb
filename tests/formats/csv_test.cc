// SPDX-License-Identifier: Apache-2.0
// CSV from the engine, read back with Python's csv module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/formats/fixture.h"
#include "tests/formats/readers.h"

namespace velmor::report {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::CsvRows;
using test_support::ReadFile;

class CsvOutputTest : public testing::SmallReport {};

TEST_F(CsvOutputTest, WritesTheBandPrintedMostAsPrintedRows) {
  ASSERT_TRUE(Print(At("lines.csv", OutputFormat::kCsv), {"Anna", "Ben"}));
  json rows = CsvRows((dir_ / "lines.csv").string());
  ASSERT_TRUE(rows.is_array());
  EXPECT_EQ(rows, json::parse(R"([["Name", "Due", "Amount"],
                                   ["Anna", "17/01/2027", "1,000.50"],
                                   ["Ben", "17/01/2027", "1,001.50"]])"));
  EXPECT_EQ(ReadFile((dir_ / "lines.csv").string()).substr(0, 18), "Name,Due,Amount\r\nA");
}

TEST_F(CsvOutputTest, RawValuesBandAndSeparatorAsAsked) {
  PrintOptions options = At("totals.csv", OutputFormat::kCsv);
  options.csvBand = 12;
  ASSERT_TRUE(Print(options, {"Anna", "Ben", "Cleo"}));
  EXPECT_EQ(CsvRows(options.path), json::parse(R"([["Total"], ["99.00"]])"));
  options = At("raw.csv", OutputFormat::kCsv);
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
  PrintOptions options = At("guarded.csv", OutputFormat::kCsv);
  options.csvValues = CsvValues::kRaw;
  ASSERT_TRUE(Print(options, names));
  json rows = CsvRows(options.path);
  ASSERT_EQ(rows.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(rows[i + 1][0], cases[i].second) << i;
}

TEST_F(CsvOutputTest, RefusesWhatItCannotWriteAndWritesNothing) {
  PrintOptions options = At("nothing.csv", OutputFormat::kCsv);
  options.csvBand = 2;  // the page header
  Status status = Print(options, {"Anna"});
  EXPECT_EQ(status.message, "band 2 is not a detail of the report");
  options.csvBand = 0;
  options.path = (dir_ / "missing" / "x.csv").string();
  status = Print(options, {"Anna"});
  EXPECT_NE(status.message.find("cannot write"), std::string::npos) << status.message;
  // Another kind of file under the name stays.
  std::ofstream(dir_ / "notes.txt") << "mine";
  options = At("notes.txt", OutputFormat::kCsv);
  status = Print(options, {"Anna"});
  EXPECT_EQ(status.message, (dir_ / "notes.txt").string() +
                                " is not a CSV file; it is left as it is and nothing was written");
  EXPECT_EQ(ReadFile((dir_ / "notes.txt").string()), "mine");
  // A report without a detail of fields has nothing to write.
  Report empty;
  empty.AddBand(BandKind::kDetail, 11, 1);
  Printer printer(empty);
  options = At("empty.csv", OutputFormat::kCsv);
  status = printer.Begin(options);
  EXPECT_EQ(status.message, "the report has no detail band with a visible field to write as CSV");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
}

}  // namespace
}  // namespace velmor::report
