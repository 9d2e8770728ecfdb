// SPDX-License-Identifier: Apache-2.0
// The demo host on the sample store: reading R_Types and R_Design, the
// RDREADTOREPORT call protocol, printing with sample data (checked with
// pdfinfo and pdftotext) and the preview window's page navigation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "tests/common/server_store.h"
#include "tools/velmor-demo/demo_window.h"
#include "tools/velmor-demo/host.h"
#include "velmor/tables.h"

namespace velmor::demo {
namespace {

namespace fs = std::filesystem;

const std::string kSource = VELMOR_SOURCE_DIR;
const std::string kStoreTool = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-store/velmor-store";

// Returns the standard output of a command. The exit status is dropped and a failed start gives
// "", so callers judge by the output alone.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Reads the count behind the six characters of "Pages:"; std::stoi() skips the blanks in between.
// Without such a line, as when the file does not exist, the result is -1.
int PdfPages(const std::string& path) {
  const std::string info = Shell("pdfinfo '" + path + "' 2>/dev/null");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// One sample store for the whole suite, in a temporary working directory.
class DemoTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlast this function.
    static int argc = 1;
    static char name[] = "test_demo";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
    dir_ = new QTemporaryDir;
    ASSERT_TRUE(dir_->isValid());
    previous_ = fs::current_path();
    // Changed before the store is made: the relative paths below, and the store that the tool
    // creates, belong in the temporary directory.
    fs::current_path(dir_->path().toStdString());
    fs::create_directories("samples");
    fs::copy(kSource + "/samples/images", "samples/images", fs::copy_options::recursive);
    // VELMOR_TEST_STORE=server: the sample store on the run's server.
    unsetenv("VELMOR_STORE");
    if (const char* store = std::getenv("VELMOR_TEST_STORE"); store != nullptr && std::string(store) == "server") {
      // Use() puts the new schema into VELMOR_STORE. It has to come before the two store commands,
      // which inherit the environment and would otherwise build the store elsewhere.
      server_ = new test_support::ServerStore;
      ASSERT_TRUE(server_->Available());
      ASSERT_EQ(server_->Use(), "");
    }
    ASSERT_EQ(std::system((kStoreTool + " create >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((kStoreTool + " load " + kSource + "/samples/store.json >/dev/null").c_str()), 0);
  }
  static void TearDownTestSuite() {
    // Drops the schema and unsets VELMOR_STORE; without a server store the pointer is null and
    // delete does nothing.
    delete server_;
    server_ = nullptr;
    // Back to the old directory first, since deleting dir_ removes the one the tests ran in.
    fs::current_path(previous_);
    delete dir_;
    dir_ = nullptr;
  }
  // Out() uses dir_ without a check, so a test stops here when the suite has no directory.
  void SetUp() override { ASSERT_NE(dir_, nullptr); }

  static std::string Data(const std::string& file) { return kSource + "/samples/data/" + file; }
  static std::string Out(const std::string& file) { return dir_->filePath(QString::fromStdString(file)).toStdString(); }

  static inline QApplication* app_ = nullptr;
  static inline QTemporaryDir* dir_ = nullptr;
  static inline test_support::ServerStore* server_ = nullptr;
  static inline fs::path previous_;
  // gtest makes a new fixture object for each test, so each test has its own session, while the
  // store is shared by the suite.
  HostSession session_;
};

TEST_F(DemoTest, ListsTypesWithTheirDesignsAndMarksTheStandardOne) {
  const std::vector<TypeRow> types = ReadTypes();
  // ASSERT rather than EXPECT: the test must stop here if the count is wrong, or the indexing
  // below would read past the end.
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0].name, "Invoice");
  EXPECT_EQ(types[0].details, 3);
  ASSERT_EQ(types[0].designs.size(), 2u);
  EXPECT_EQ(types[0].designs[0].name, "Standard invoice");
  EXPECT_TRUE(types[0].designs[0].standard);
  EXPECT_EQ(types[0].designs[1].number, 4);
  EXPECT_FALSE(types[0].designs[1].standard);
  EXPECT_EQ(types[2].name, "Delivery note");
  ASSERT_EQ(types[2].designs.size(), 1u);
  EXPECT_TRUE(types[2].designs[0].standard);
}

TEST_F(DemoTest, ProtocolBindsEveryControlTheLibraryHandsBack) {
  report::Report report;
  std::vector<Binding> bindings;
  ASSERT_EQ(ApplyDesign(report, 1, 3, &bindings), "");
  // The design was made current in the shared buffer before the calls.
  EXPECT_EQ(R_Design().RECORD().DESIGNNUMBER(), 1);
  EXPECT_EQ(report.attributes().font.name, "DejaVu Sans");
  EXPECT_EQ(report.attributes().font.size, 9);

  ASSERT_FALSE(bindings.empty());
  std::set<std::string> fields;
  // Control numbers start at 101, so with 100 as the start the first one passes too. The strict
  // comparison demands ascending numbers without repeats.
  int32_t last = 100;
  for (const Binding& binding : bindings) {
    EXPECT_GT(binding.control, last) << binding.field;
    last = binding.control;
    const report::Control* control = report.FindControl(binding.control);
    ASSERT_NE(control, nullptr) << binding.field;
    EXPECT_EQ(control->fieldName(), binding.field);
    EXPECT_FALSE(control->attributes().hidden);
    fields.insert(binding.field);
  }
  for (const char* field : {"INVOICENO", "INVOICEDATE", "DESCRIPTION", "LINEAMOUNT", "TOTALDUE"}) {
    EXPECT_EQ(fields.count(field), 1u) << field;
  }
  // The page number is the engine's own and is never asked of the host.
  EXPECT_EQ(fields.count("PAGENUMBER"), 0u);
  bool pageNumber = false;
  // The page number control has no binding, so it is looked for by number. It may come after the
  // last bound control, hence the margin of 50; numbers without a control give null and are passed
  // over.
  for (int32_t n = 101; n <= last + 50; ++n) {
    const report::Control* control = report.FindControl(n);
    if (control != nullptr && control->attributes().pageNumber.value_or(false)) pageNumber = true;
  }
  EXPECT_TRUE(pageNumber);

  // Bands sit where the design puts them; detail 2 is the invoice line.
  const report::Band* line = report.FindDetail(2);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->attributes().height.has_value());
  EXPECT_FALSE(line->controls().empty());
}

TEST_F(DemoTest, ASecondReportAfterTheClosingCallGetsTheSameControls) {
  // Each report starts over: counter 101 again and every band from its first
  // record, whatever the report before it left behind.
  auto apply = [](int32_t design, int details) {
    // A report of its own for each call. The pairs returned hold control number and field in
    // binding order, so comparing two results covers numbering, order and names together.
    report::Report report;
    std::vector<Binding> bindings;
    EXPECT_EQ(ApplyDesign(report, design, details, &bindings), "");
    std::vector<std::pair<int32_t, std::string>> out;
    for (const Binding& b : bindings) out.emplace_back(b.control, b.field);
    return out;
  };
  const auto first = apply(2, 2);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(apply(2, 2), first);
  // Another design must give another list; otherwise the equality above would prove little.
  EXPECT_NE(apply(1, 3), first);
}

TEST_F(DemoTest, ReportSettingsOfALandscapeMillimetreDesign) {
  report::Report report;
  // The bindings may be null when only the report's settings are wanted. Position and width below
  // are in the design's own unit, here millimetres.
  ASSERT_EQ(ApplyDesign(report, 2, 2, nullptr), "");
  EXPECT_EQ(report.unit(), report::Unit::kMillimetres);
  EXPECT_TRUE(report.landscape());
  EXPECT_EQ(report.X(), 15);
  EXPECT_EQ(report.Width(), 267);
}

// One print run and what its PDF must show. With no texts, as for the delivery note, only the page
// count is checked.
struct PdfCase {
  const char* type;
  int32_t design;
  int details;
  const char* data;
  int pages;
  std::vector<std::string> texts;
};

TEST_F(DemoTest, PrintsEachSampleReportToPdf) {
  const std::vector<PdfCase> cases = {
      {"Invoice", 1, 3, "invoice.json", 2, {"INV-24117", "Harbourside Dental Practice", "2,307.18"}},
      {"Customer list", 2, 2, "customer-list.json", 4, {"Midlands", "Maple Logistics & Co."}},
      {"Delivery note", 3, 2, "delivery-note.json", 2, {}},
  };
  for (const PdfCase& c : cases) {
    SCOPED_TRACE(c.type);
    PrintJob job;
    job.typeName = c.type;
    job.designNumber = c.design;
    job.details = c.details;
    job.dataPath = Data(c.data);
    job.output = Out(std::string(c.data) + ".pdf");
    const PrintResult result = PrintDesign(job);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.pages, c.pages);
    // Counted again in the written file, independently of the number that PrintDesign() reports.
    EXPECT_EQ(PdfPages(job.output), c.pages);
    const std::string text = Shell("pdftotext -layout '" + job.output + "' - 2>/dev/null");
    for (const std::string& wanted : c.texts) EXPECT_NE(text.find(wanted), std::string::npos) << wanted;
  }
}

TEST_F(DemoTest, HeaderAndTotalsLandOnTheRightPages) {
  PrintJob job{1, "Invoice", 3, Data("invoice.json"), report::OutputFormat::kPdf, Out("pn.pdf"), 100};
  ASSERT_EQ(PrintDesign(job).error, "");
  // Equal first and last page numbers limit pdftotext to that one page.
  auto page = [&](int n) {
    return Shell("pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " -layout '" +
                 job.output + "' - 2>/dev/null");
  };
  const std::string first = page(1), second = page(2);
  // The header repeats with its own page number; the totals keep with the
  // last line, after line 40 on the second page.
  EXPECT_TRUE(std::regex_search(first, std::regex(R"(Page\s+1\n)")));
  EXPECT_TRUE(std::regex_search(second, std::regex(R"(Page\s+2\n)")));
  EXPECT_NE(second.find("INV-24117"), std::string::npos);
  // The line break and blanks before 40 tie the match to the start of a printed line, so a 40
  // inside some amount does not count.
  EXPECT_TRUE(std::regex_search(second, std::regex(R"(\n\s+40 MRK-HL-4)")));
  EXPECT_EQ(first.find("Total due"), std::string::npos);
  EXPECT_NE(second.find("Total due"), std::string::npos);
}

// The JSON gives a date and an amount as strings. They must become values before the design
// formats them: "2026-02-03" prints as 03.02.2026 and "1234.5" as 1,234.50, where text passed
// straight through would appear unchanged.
TEST_F(DemoTest, TextForNumberAndDateFieldsReadsAsTheirValues) {
  {
    // The inner block closes the stream, so the file is complete before PrintDesign() reads it.
    std::ofstream data(Out("texts.json"));
    data << R"({"report": {"InvoiceNo": "T-1", "InvoiceDate": "2026-02-03"},
                "records": [{"detail": 2, "values": {"LinePos": "7", "LineAmount": "1234.5"}}]})";
  }
  PrintJob job{1, "Invoice", 3, Out("texts.json"), report::OutputFormat::kPdf, Out("texts.pdf"), 100};
  ASSERT_EQ(PrintDesign(job).error, "");
  const std::string text = Shell("pdftotext -layout '" + job.output + "' - 2>/dev/null");
  EXPECT_NE(text.find("03.02.2026"), std::string::npos) << text;
  EXPECT_NE(text.find("1,234.50"), std::string::npos) << text;
}

TEST_F(DemoTest, FailuresAreReportedAndWriteNothing) {
  {
    std::ofstream bad(Out("bad.json"));
    bad << R"({"records": [{"detail": "NoSuchDetail"}]})";
  }
  {
    std::ofstream broken(Out("broken.json"));
    broken << R"({"records": [)";
  }
  {
    std::ofstream lots(Out("lots.json"));
    lots << R"({"records": [{"detail": 2, "values": {"Quantity": "lots"}}]})";
  }
  {
    std::ofstream dated(Out("dated.json"));
    dated << R"({"report": {"InvoiceDate": 20261218}})";
  }
  struct Case {
    const char* why;
    int32_t design;
    std::string data;
    std::string expected;
  };
  // The expected text is only a part of the message. The cases cover the design, the file, its
  // JSON syntax, the detail name and the type of a field; records in messages count from 1.
  const std::vector<Case> cases = {
      {"no such design", 99, Data("invoice.json"), "no design 99"},
      {"unknown detail", 1, Out("bad.json"), "has no such detail"},
      {"broken JSON", 1, Out("broken.json"), "broken.json"},
      {"missing data file", 1, Out("missing.json"), "cannot read"},
      {"text for a number", 1, Out("lots.json"), "record 1, field Quantity: is a number field"},
      {"number for a date", 1, Out("dated.json"), "field InvoiceDate: is a date field, not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A separate output name for each case, so that a file left by one cannot be mistaken for the
    // output of another.
    const std::string output = Out(std::string("fail-") + c.why + ".pdf");
    PrintJob job{c.design, "Invoice", 3, c.data, report::OutputFormat::kPdf, output, 100};
    const PrintResult result = PrintDesign(job);
    EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(output));
  }
}

TEST_F(DemoTest, PreviewShowsThePagesOneByOne) {
  DemoWindow window(QString::fromStdString(kSource + "/samples/data"));
  // The type is found without regard to case: the store calls it "Customer list".
  ASSERT_TRUE(window.Select("customer list"));
  ASSERT_TRUE(window.Preview());
  EXPECT_EQ(window.pageCount(), 4);
  EXPECT_EQ(window.pageText(), "Page 1 of 4");
  EXPECT_FALSE(window.canGoBack());
  EXPECT_TRUE(window.canGoOn());
  // ShowPage() and currentPage() count from 0, the text shown counts from 1, so page 3 reads "Page
  // 4 of 4".
  window.ShowPage(3);
  EXPECT_EQ(window.pageText(), "Page 4 of 4");
  EXPECT_FALSE(window.canGoOn());
  window.ShowPage(9);  // beyond the end stays on the last page
  EXPECT_EQ(window.currentPage(), 3);
  EXPECT_FALSE(window.Select("Customer list", 1));  // design 1 is an invoice's
}

// Design… once opened the empty designer, left the old preview on show when
// the designer returned, and kept the process running after the demo window
// was closed.
TEST_F(DemoTest, DesignOpensTheChosenDesignAndTheDemoStillEndsWithItsWindow) {
  // The test overwrites its data file later, so it works on a copy and leaves the sample as it is.
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  const std::string invoice = data.filePath("invoice.json").toStdString();
  fs::copy_file(Data("invoice.json"), invoice);
  DemoWindow window(data.path());
  window.show();
  ASSERT_TRUE(window.Select("Invoice", 4));
  ASSERT_TRUE(window.Preview());
  ASSERT_GT(window.pageCount(), 1);

  // What the user does in the designer: looks at its title, changes the
  // data the preview prints, closes it.
  QString designerTitle;
  QTimer poll;
  int waited = 0;
  // Runs while Design() below waits for the designer. Every 100 ms it looks for a visible
  // top-level window other than the demo's, with the title of design 4. From the 100th round,
  // after about 10 seconds, it takes one with another title, so that a wrong designer fails the
  // title check instead of blocking the test.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ++waited;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget == &window || !widget->isVisible()) continue;
      if (!widget->windowTitle().contains("Invoice, compact") && waited < 100) continue;
      designerTitle = widget->windowTitle();
      // Written before the designer closes. The new data fills one page where the old filled
      // several, so a page count of 1 afterwards shows that the preview was made again.
      std::ofstream(invoice) << R"({"report": {"InvoiceNo": "INV-1"}, "records": [{"detail": "InvoiceHeading"}]})";
      // Stopped before the close, so that no later round can pick and close another window.
      poll.stop();
      widget->close();
      return;
    }
  });
  poll.start(100);
  window.Design();
  EXPECT_TRUE(designerTitle.contains("Invoice, compact")) << designerTitle.toStdString();
  EXPECT_EQ(window.pageCount(), 1);

  // Both timers fire only once exec() runs. Closing the window must end the loop with 0; if
  // something keeps the process alive, the second timer ends it after 10 seconds with 99, and the
  // test fails instead of hanging.
  QTimer::singleShot(0, &window, [&] { window.close(); });
  QTimer::singleShot(10000, [] { QApplication::exit(99); });
  EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(DemoTest, PrintOpensTheSystemPrintDialog) {
  DemoWindow window(QString::fromStdString(kSource + "/samples/data"));
  ASSERT_TRUE(window.Select("Invoice"));
  QPushButton* print = nullptr;
  // The button is found by its caption, so a changed caption shows up as a null pointer below.
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("Print…")) print = button;
  }
  ASSERT_NE(print, nullptr);
  ASSERT_TRUE(print->isEnabled());
  QString shown;
  // Queued before the click, because click() does not return while the modal dialog is open. The
  // dialog's own event loop runs this, which notes the title and cancels. If another kind of
  // window is active, the cast gives null and the title stays empty.
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
      shown = dialog->windowTitle();
      dialog->reject();
    }
  });
  print->click();
  EXPECT_EQ(shown, QStringLiteral("Print Standard invoice"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // no message after a cancel
}

}  // namespace
}  // namespace velmor::demo
