// SPDX-License-Identifier: Apache-2.0
// Workbooks from the engine, read back with openpyxl.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/formats/fixture.h"
#include "tests/formats/readers.h"

namespace velmor::report::testing {
namespace {

using nlohmann::json;

class XlsxOutputTest : public SmallReport {
 protected:
  json Read(const std::string& path) {
    json book = test_support::ReadWith("read_xlsx.py", test_support::Quoted(path));
    EXPECT_TRUE(book.is_object()) << path;
    return book.is_object() ? book : json::object({{"sheets", json::array()}});
  }
};

// Two pages on one sheet: the header once at the top, the footer (page 2)
// once at the end; values typed as their pictures say, text never a formula.
TEST_F(XlsxOutputTest, OneSheetLooksLikeThePagesAndComputesLikeATable) {
  std::vector<std::string> names = {"=1+2", "Ben"};
  names.resize(60, "Someone");
  PrintOptions options = At("report.xlsx", OutputFormat::kXlsx);
  ASSERT_TRUE(Print(options, names));
  json book = Read(options.path);
  ASSERT_EQ(book["sheets"].size(), 1u);
  const json& sheet = book["sheets"][0];
  EXPECT_EQ(sheet["name"], "Report");
  const json& cells = sheet["cells"];
  // Columns from the control edges: A 0-10 mm, B 10-30, C 30-50, D 50-70,
  // E 70-80, F 80-105, G 105-110, H 110-140; each band two rows.
  EXPECT_EQ(cells["B1"]["value"], "Title");
  EXPECT_EQ(cells["B3"]["value"], "=1+2");
  EXPECT_EQ(cells["B3"]["type"], "s");
  EXPECT_EQ(cells["F3"]["type"], "d");
  EXPECT_EQ(cells["F3"]["value"], "2027-01-17T00:00:00");
  EXPECT_EQ(cells["F3"]["format"], "dd\\/mm\\/yyyy");
  EXPECT_EQ(cells["H3"]["value"], 1000.5);
  EXPECT_EQ(cells["H3"]["type"], "n");
  EXPECT_EQ(cells["H3"]["format"], "#,##0.00");
  EXPECT_EQ(cells["H5"]["value"], 1001.5);
  // 60 lines, the total, then the last page's footer with its number.
  EXPECT_EQ(cells["H121"]["value"], 1059.5);
  EXPECT_EQ(cells["H123"]["value"], 99);
  EXPECT_EQ(cells["B125"]["value"], 2);
  EXPECT_EQ(cells["B125"]["format"], "0");
  int titles = 0, footers = 0;
  for (const auto& [at, cell] : cells.items()) {
    if (cell["value"] == "Title") ++titles;
    if (at[0] == 'B' && cell["type"] == "n") ++footers;
  }
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(footers, 1);
  const std::vector<std::string> merged = sheet["merged"];
  for (const char* range : {"B1:C1", "B3:D3", "B121:D121"}) {
    EXPECT_NE(std::find(merged.begin(), merged.end(), range), merged.end()) << range;
  }
}

TEST_F(XlsxOutputTest, PagesModeGivesASheetPerPageWithItsBands) {
  std::vector<std::string> names(60, "Someone");
  PrintOptions options = At("pages.xlsx", OutputFormat::kXlsx);
  options.xlsxSheets = XlsxSheets::kPages;
  ASSERT_TRUE(Print(options, names));
  json book = Read(options.path);
  ASSERT_EQ(book["sheets"].size(), 2u);
  for (int page = 1; page <= 2; ++page) {
    const json& sheet = book["sheets"][page - 1];
    EXPECT_EQ(sheet["name"], "Page " + std::to_string(page));
    EXPECT_EQ(sheet["cells"]["B1"]["value"], "Title");
    bool numbered = false;
    for (const auto& [at, cell] : sheet["cells"].items()) {
      numbered = numbered || (at[0] == 'B' && cell["value"] == page);
    }
    EXPECT_TRUE(numbered) << page;
  }
}

// A picture a number format cannot copy in every locale prints its text;
// a box fills and borders its cells.
TEST_F(XlsxOutputTest, PicturesWithoutAFaithfulFormatStayText) {
  report_.FindControl(101 + 2)->SetText("@N-10`2");  // Amount with a decimal comma
  Control* box = Add(ControlKind::kBox, 12, 100, 30, "", 0, 6);
  box->SetFillColour(0x00FFFF);  // yellow
  PrintOptions options = At("comma.xlsx", OutputFormat::kXlsx);
  ASSERT_TRUE(Print(options, {"Anna"}));
  const json cells = Read(options.path)["sheets"][0]["cells"];
  EXPECT_EQ(cells["H3"]["type"], "s");
  EXPECT_EQ(cells["H3"]["value"], "1.000,50");
  EXPECT_EQ(cells["H5"]["value"], 99);
  EXPECT_EQ(cells["H5"]["fill"], "FFFFFF00");
}

TEST_F(XlsxOutputTest, LongTextIsCutWithAWarning) {
  Control* note = Add(ControlKind::kText, 12, 0, 60);
  note->SetText(std::string(40000, 'x'));
  std::vector<std::string> warnings;
  PrintOptions options = At("long.xlsx", OutputFormat::kXlsx);
  ASSERT_TRUE(Print(options, {"Anna"}, &warnings));
  const json cells = Read(options.path)["sheets"][0]["cells"];
  EXPECT_EQ(cells["B5"]["value"].get<std::string>().size(), 32767u);
  bool warned = false;
  for (const std::string& warning : warnings) {
    warned = warned || warning.find("a text of 40000 characters is cut to the 32767") != std::string::npos;
  }
  EXPECT_TRUE(warned);
}

TEST_F(XlsxOutputTest, RefusesAGridWiderThanASheetAndWritesNothing) {
  // 8,200 controls 1 mm wide, 1 mm apart: 16,400 edges.
  for (int i = 0; i < 8200; ++i) Add(ControlKind::kString, 12, 200 + 2 * i, 1);
  PrintOptions options = At("wide.xlsx", OutputFormat::kXlsx);
  Status status = Print(options, {"Anna"});
  EXPECT_NE(status.message.find("columns; a sheet holds 16384"), std::string::npos) << status.message;
  EXPECT_FALSE(std::filesystem::exists(options.path));
  // Another kind of file under the name is left as it is.
  std::ofstream(dir_ / "book.xlsx") << "not a workbook";
  status = Print(At("book.xlsx", OutputFormat::kXlsx), {"Anna"});
  EXPECT_NE(status.message.find("is not a XLSX file"), std::string::npos) << status.message;
  EXPECT_EQ(test_support::ReadFile((dir_ / "book.xlsx").string()), "not a workbook");
}

}  // namespace
}  // namespace velmor::report::testing
