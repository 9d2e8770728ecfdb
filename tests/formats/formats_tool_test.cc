// SPDX-License-Identifier: Apache-2.0
// velmor-print in every output format on the sample store, each read back
// by a program of its own: what the user's viewer, browser or spreadsheet
// will make of it.
#ifdef VELMOR_HAVE_PRINT_TOOL

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/programs.h"
#include "tests/common/sample_store.h"
#include "tests/formats/page_compare.h"
#include "tests/formats/readers.h"

namespace {

namespace fs = std::filesystem;
using velmor::test_support::PageDifference;
using velmor::test_support::Quoted;
using velmor::test_support::ReadFile;
using velmor::test_support::RunCommand;

const std::string kSource = VELMOR_SOURCE_DIR;
const std::string kPrint = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-print/velmor-print";

// The sample report types with their data.
struct Sample {
  const char* type;
  const char* data;
  int pages;
};
const Sample kSamples[] = {
    {"Invoice", "invoice.json", 2},
    {"Customer list", "customer-list.json", 4},
    {"Delivery note", "delivery-note.json", 2},
};

class Formats : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("velmor-formats-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "store");
    ASSERT_TRUE(velmor::test_support::MakeSampleStore(dir_ / "store"));
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Runs velmor-print in the test directory; returns the exit code.
  int Print(const std::string& arguments) {
    std::string command = "cd " + Quoted(dir_.string()) + " && env QT_QPA_PLATFORM=offscreen " +
                          Quoted(kPrint) + " --store store " + arguments + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    err_ = ReadFile((dir_ / "err.txt").string());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int PrintSample(const Sample& sample, const std::string& more) {
    return Print("--type " + Quoted(sample.type) + " --data " +
                 Quoted(kSource + "/samples/data/" + sample.data) + " " + more);
  }
  static std::string Path(const std::string& name) { return (dir_ / name).string(); }

  static fs::path dir_;
  std::string err_;
};

fs::path Formats::dir_;

// Every page of the three samples, rendered back from its SVG by librsvg, is
// the PNG page; a page compared with another page of the same report is not.
TEST_F(Formats, SvgPagesRenderAsThePngPages) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(sample.type);
    const std::string stem = std::string("svg-") + sample.data;
    ASSERT_EQ(PrintSample(sample, "--output " + stem + ".png --dpi 150"), 0) << err_;
    ASSERT_EQ(PrintSample(sample, "--output " + stem + ".svg"), 0) << err_;
    for (int page = 1; page <= sample.pages; ++page) {
      const std::string svg = Path(stem + "-" + std::to_string(page) + ".svg");
      const std::string back = Path(stem + "-" + std::to_string(page) + ".back.png");
      auto [status, output] = RunCommand("rsvg-convert -d 150 -p 150 " + Quoted(svg) + " -o " +
                                         Quoted(back));
      ASSERT_EQ(status, 0) << svg;
      double difference = PageDifference(back, Path(stem + "-" + std::to_string(page) + ".png"));
      EXPECT_GE(difference, 0) << page;
      EXPECT_LT(difference, 4.0) << page;
    }
    EXPECT_FALSE(fs::exists(Path(stem + "-" + std::to_string(sample.pages + 1) + ".svg")));
    // Text stays text.
    const std::string first = ReadFile(Path(stem + "-1.svg"));
    EXPECT_NE(first.find("<text"), std::string::npos);
  }
  const double other = PageDifference(Path("svg-invoice.json-1.back.png"),
                                      Path("svg-invoice.json-2.png"));
  EXPECT_GT(other, 8.0);
}

// Page 1 of each sample as headless Chromium shows the HTML is the PNG page
// at the browser's 96 dpi, and its words are text of the document.
TEST_F(Formats, HtmlPagesShowInChromiumAsThePngPages) {
  struct Expected {
    const Sample& sample;
    std::vector<std::string> words;
  };
  const Expected cases[] = {
      {kSamples[0], {"INV-24117", "18.12.2026", "Harbourside Dental Practice"}},
      {kSamples[1], {"Customer list by region", "Credit limit"}},
      {kSamples[2], {"DN-8832", "Goods entrance, rear yard"}},
  };
  for (const Expected& expected : cases) {
    const Sample& sample = expected.sample;
    SCOPED_TRACE(sample.type);
    const std::string stem = std::string("html-") + sample.data;
    ASSERT_EQ(PrintSample(sample, "--output " + stem + ".png --dpi 96"), 0) << err_;
    ASSERT_EQ(PrintSample(sample, "--output " + stem + ".html"), 0) << err_;
    // The PNG page at 96 dpi is as large as the page in CSS pixels.
    const QImage png(QString::fromStdString(Path(stem + "-1.png")));
    ASSERT_FALSE(png.isNull());
    const std::string chromium = "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars ";
    auto [status, output] = RunCommand(
        chromium + "--window-size=" + std::to_string(png.width()) + "," +
        std::to_string(png.height()) + " --screenshot=" + Quoted(Path(stem + ".shot.png")) + " " +
        Quoted(Path(stem + ".html")));
    ASSERT_EQ(status, 0);
    const double difference = PageDifference(Path(stem + ".shot.png"), Path(stem + "-1.png"));
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, 6.0);
    auto [domStatus, dom] = RunCommand(chromium + "--dump-dom " + Quoted(Path(stem + ".html")));
    ASSERT_EQ(domStatus, 0);
    for (const std::string& word : expected.words) EXPECT_NE(dom.find(word), std::string::npos) << word;
    // Self-contained: nothing names another file or the network.
    const std::string html = ReadFile(Path(stem + ".html"));
    EXPECT_EQ(html.find("http://"), html.find("http://www.w3.org"));
    EXPECT_EQ(html.find("https://"), std::string::npos);
    EXPECT_EQ(html.find("src=\""), std::string::npos);
    EXPECT_EQ(std::count(html.begin(), html.end(), '\0'), 0);
    size_t pages = 0;
    for (size_t at = html.find("class=\"page\""); at != std::string::npos;
         at = html.find("class=\"page\"", at + 1)) {
      ++pages;
    }
    EXPECT_EQ(pages, static_cast<size_t>(sample.pages));
  }
  const double other = PageDifference(Path("html-invoice.json.shot.png"), Path("html-invoice.json-2.png"));
  EXPECT_GT(other, 8.0);
}

// The samples as CSV: the detail printed most, a row per line of the data,
// its fields' names on top; and the one asked for by its name.
TEST_F(Formats, CsvOfTheSamplesHasARowPerPrintedLine) {
  struct Case {
    const Sample& sample;
    size_t rows;
    std::vector<std::string> heading;
    std::vector<std::string> first;
  };
  const Case cases[] = {
      {kSamples[0], 40, {"LinePos", "ArticleNo", "Description", "Quantity", "UnitPrice", "LineAmount"},
       {"1", "MRK-HL-4", "Highlighters, 4 colours", "3.00", "4.10", "12.30"}},
      {kSamples[1], 80, {"CustomerNo", "CustomerName", "City", "Phone", "CreditLimit", "LastOrder", "Active"},
       {"001008", "Cedar Logistics & Co.", "Newcastle", "(585) 813-1064", "500.00", "23.12.2026", "true"}},
      {kSamples[2], 7, {"ArticleNo", "Description", "Quantity", "Unit"},
       {"PAP-A4-80", "Copy paper A4, 80 g/m², 500 sheets", "10.00", "pack"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample.type);
    const std::string name = std::string("csv-") + c.sample.data + ".csv";
    ASSERT_EQ(PrintSample(c.sample, "--output " + name), 0) << err_;
    nlohmann::json rows = velmor::test_support::CsvRows(Path(name));
    ASSERT_TRUE(rows.is_array());
    ASSERT_EQ(rows.size(), c.rows + 1);
    EXPECT_EQ(rows[0], nlohmann::json(c.heading));
    EXPECT_EQ(rows[1], nlohmann::json(c.first));
  }
  ASSERT_EQ(PrintSample(kSamples[0], "--output totals.csv --csv-band invoicetotals --csv-values raw "
                                     "--csv-separator ';'"),
            0)
      << err_;
  nlohmann::json totals = velmor::test_support::CsvRows(Path("totals.csv"), ";");
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[1][3], "2307.18");  // TotalDue as the data holds it
  EXPECT_EQ(PrintSample(kSamples[0], "--output x.csv --csv-band Nothing"), 1);
  EXPECT_NE(err_.find("the report type Invoice has no detail Nothing"), std::string::npos) << err_;
  EXPECT_EQ(PrintSample(kSamples[0], "--output x.pdf --csv-values raw"), 1);
  EXPECT_NE(err_.find("are for CSV output"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(Path("x.csv")));
  EXPECT_FALSE(fs::exists(Path("x.pdf")));
  // A jobs file names the format and its options per line.
  std::ofstream(Path("jobs.jsonl"))
      << R"({"type": "Invoice", "data": ")" << kSource << R"(/samples/data/invoice.json", )"
      << R"("output": "job-totals.txt", "format": "csv", "csv-band": "InvoiceTotals"})" << "\n"
      << R"({"type": "Invoice", "output": "job-bad.csv", "csv-values": "cooked"})" << "\n";
  EXPECT_EQ(Print("--batch jobs.jsonl"), 4);
  EXPECT_NE(err_.find("--csv-values must be printed or raw"), std::string::npos) << err_;
  nlohmann::json job = velmor::test_support::CsvRows(Path("job-totals.txt"));
  ASSERT_EQ(job.size(), 2u);
  EXPECT_EQ(job[0][0], "Paid");
}

// The samples as workbooks: one sheet with the first header and the last
// footer once, typed cells, the logo; a sheet per page on request.
TEST_F(Formats, XlsxOfTheSamplesKeepsLayoutAndTypes) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(sample.type);
    const std::string name = std::string("xlsx-") + sample.data + ".xlsx";
    ASSERT_EQ(PrintSample(sample, "--output " + name), 0) << err_;
    EXPECT_EQ(err_.find("warning"), std::string::npos) << err_;
    nlohmann::json book = velmor::test_support::ReadWith("read_xlsx.py", Quoted(Path(name)));
    ASSERT_TRUE(book.is_object());
    ASSERT_EQ(book["sheets"].size(), 1u);
    EXPECT_GE(book["images"], 1);  // the logo
    EXPECT_FALSE(book["sheets"][0]["merged"].empty());
    const std::string pages = std::string("xlsx-pages-") + sample.data + ".xlsx";
    ASSERT_EQ(PrintSample(sample, "--output " + pages + " --xlsx-sheets pages"), 0) << err_;
    nlohmann::json paged = velmor::test_support::ReadWith("read_xlsx.py", Quoted(Path(pages)));
    ASSERT_TRUE(paged.is_object());
    EXPECT_EQ(paged["sheets"].size(), static_cast<size_t>(sample.pages));
  }
  nlohmann::json book =
      velmor::test_support::ReadWith("read_xlsx.py", Quoted(Path("xlsx-invoice.json.xlsx")));
  int invoiceNumbers = 0, amounts = 0;
  bool date = false, total = false;
  for (const auto& [at, cell] : book["sheets"][0]["cells"].items()) {
    if (cell["value"] == "INV-24117") ++invoiceNumbers;
    if (cell["type"] == "n" && cell["format"] == "#,##0.00") ++amounts;
    if (cell["type"] == "d" && cell["value"] == "2026-12-18T00:00:00") date = cell["format"] == "dd\\.mm\\.yyyy";
    if (cell["type"] == "n" && cell["value"] == 2307.18) total = true;
  }
  EXPECT_EQ(invoiceNumbers, 1);  // the header once
  EXPECT_GE(amounts, 40 * 3);    // quantity, unit price and amount of each line
  EXPECT_TRUE(date);
  EXPECT_TRUE(total);
}

TEST_F(Formats, FormatComesFromTheOptionOrTheExtension) {
  ASSERT_EQ(Print("--type 3 --output note.svg"), 0) << err_;
  EXPECT_TRUE(fs::exists(Path("note-1.svg")));
  ASSERT_EQ(Print("--type 3 --output 'note-%d.out' --format SVG"), 0) << err_;
  EXPECT_NE(ReadFile(Path("note-1.out")).find("<svg"), std::string::npos);
  EXPECT_EQ(Print("--type 3 --output note.svg --format odt"), 1);
  EXPECT_NE(err_.find("--format must be pdf, png"), std::string::npos) << err_;
}

// A file of another kind under the output's name is the user's: nothing is
// written over it, and nothing is left behind.
TEST_F(Formats, NeverReplaceAnotherKindOfFile) {
  struct Case {
    const char* output;  // as given
    const char* file;    // what it would write first
    const char* kind;
  };
  const Case cases[] = {
      {"kept.svg", "kept-1.svg", "SVG"},
      {"kept.html", "kept.html", "HTML"},
      {"kept.txt --format csv", "kept.txt", "CSV"},  // a CSV is named .csv
      {"kept.xlsx", "kept.xlsx", "XLSX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    std::ofstream(Path(c.file)) << "my notes";
    EXPECT_EQ(Print(std::string("--type 3 --output ") + c.output), 4);
    EXPECT_NE(err_.find(std::string(c.file) + " is not a " + c.kind + " file"), std::string::npos)
        << err_;
    EXPECT_EQ(ReadFile(Path(c.file)), "my notes");
    EXPECT_EQ(Print(std::string("--type 3 --output no/such/dir/") + c.output), 4);
    EXPECT_NE(err_.find("cannot write"), std::string::npos) << err_;
  }
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
  }
}

}  // namespace

#endif  // VELMOR_HAVE_PRINT_TOOL
