// SPDX-License-Identifier: Apache-2.0
// The print preview on the sample store: the pages equal velmor-print's for
// the same design and data; a design changed on the canvas previews as it
// is, without a write to the store; what lies off the paper is listed; the
// window pages, zooms and closes on the headless toolkit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/context.h"
#include "platform/ui/headless.h"
#include "preview/preview.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::preview {
namespace {

namespace fs = std::filesystem;

// Must be absolute paths: the commands below use them after a cd into the scratch directory.
const std::string kSource = VELMOR_SOURCE_DIR;
const std::string kStoreTool = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-store/velmor-store";
const std::string kPrintTool = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-print/velmor-print";
constexpr int32_t kInvoiceDesign = 1;

// What a command writes to its standard output.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    ::pclose(pipe);
  }
  return text;
}

// Gives each test a freshly loaded store in its own directory and a request_ filled from the
// invoice design. The layouts and contents tables stay acquired from SetUp to TearDown, so
// Stored() can read them at any point in a test.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. Tests within one process
    // share the path in turn, which is why it is emptied first.
    dir_ = fs::temp_directory_path() / ("velmor-preview-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "store" / "samples");
    fs::create_directories(dir_ / "pages");
    // The images go to samples/images below the directory that becomes the working directory, the
    // same relative place they have in the source tree.
    fs::copy(kSource + "/samples/images", dir_ / "store" / "samples" / "images", fs::copy_options::recursive);
    const std::string load = "cd '" + (dir_ / "store").string() + "' && '" + kStoreTool + "' create >/dev/null && '" +
                             kStoreTool + "' load '" + kSource + "/samples/store.json' >/dev/null";
    // The commands are joined with &&, so 0 means that the cd, the create and the load all
    // succeeded. A failure here ends SetUp, and the test body is not run.
    ASSERT_EQ(std::system(load.c_str()), 0);
    previous_ = fs::current_path();
    // The tool created the store in this directory, so the process moves there before it acquires
    // the tables.
    fs::current_path(dir_ / "store");
    Context::Reset();
    toolkit_ = &ui::UseHeadless();
    auto& tables = store::Store();
    support::Acquire(tables.layouts);
    support::Acquire(tables.contents);
    tables.layouts.Clear();
    // A lookup by key: the number is set in the cleared record, and Get fills in the rest of the
    // row. The type number and design name below are read from that row, so they must come after
    // it.
    tables.layouts.RECORD().SetDESIGNNUMBER(kInvoiceDesign);
    ASSERT_EQ(tables.layouts.Get(store::Layouts::DesignNumberKey), 0);
    request_.typeNumber = tables.layouts.RECORD().TYPENUMBER();
    request_.designNumber = kInvoiceDesign;
    request_.designName = tables.layouts.RECORD().DESIGNNAME();
    ASSERT_EQ(store::ReadDesign(tables.contents, kInvoiceDesign, request_.records).code, 0);
    request_.dataDir = kSource + "/samples/data";
  }
  // Undoes SetUp backwards. The process leaves the store directory before it is deleted, since the
  // next SetUp asks for the current path, and that fails in a directory that no longer exists.
  void TearDown() override {
    auto& tables = store::Store();
    support::Release(tables.contents);
    support::Release(tables.layouts);
    Context::Reset();
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  // Reads the design from the table again and not from request_.records, so a comparison of two
  // results shows whether the store itself changed.
  std::vector<store::ContentRecord> Stored() {
    std::vector<store::ContentRecord> records;
    store::ReadDesign(store::Store().contents, kInvoiceDesign, records);
    return records;
  }

  fs::path dir_, previous_;
  ui::HeadlessToolkit* toolkit_ = nullptr;
  PreviewRequest request_;
};

TEST_F(PreviewTest, PagesEqualVelmorPrintsForTheSameDesignAndData) {
  // The empty name means no data file. That run only has to give pages that load as images; the
  // run with invoice.json is compared with the printed pages.
  for (const char* data : {"invoice.json", ""}) {
    SCOPED_TRACE(data[0] ? data : "sample values");
    request_.dataFile = data[0] ? kSource + "/samples/data/" + data : "";
    const PreviewResult result = RenderPreview(request_, (dir_ / "pages").string(), 96);
    ASSERT_EQ(result.problem, "");
    ASSERT_FALSE(result.pages.empty());
    if (!data[0]) {
      for (const std::string& page : result.pages) EXPECT_FALSE(QImage(QString::fromStdString(page)).isNull());
      continue;
    }
    // Runs in dir_, so "store" and "printed.png" are relative to it. The dpi has to be the 96
    // given to RenderPreview, because the images are compared pixel by pixel, and the offscreen
    // platform lets the tool run without a display.
    const std::string print = "cd '" + dir_.string() + "' && env QT_QPA_PLATFORM=offscreen '" + kPrintTool +
                              "' --store store --type " + std::to_string(request_.typeNumber) + " --design " +
                              std::to_string(kInvoiceDesign) + " --data '" + request_.dataFile +
                              "' --format png --dpi 96 --output printed.png 2>/dev/null";
    ASSERT_EQ(std::system(print.c_str()), 0);
    // Pages count from 0 here and from 1 in the file names. With two previewed pages,
    // printed-1.png and printed-2.png must exist and match, and the check after the loop requires
    // that printed-3.png does not exist.
    for (size_t page = 0; page < result.pages.size(); ++page) {
      const QImage previewed(QString::fromStdString(result.pages[page]));
      const QImage printed(QString::fromStdString((dir_ / ("printed-" + std::to_string(page + 1) + ".png")).string()));
      ASSERT_FALSE(printed.isNull()) << "velmor-print printed fewer pages";
      EXPECT_TRUE(previewed == printed) << "page " << page + 1;
    }
    EXPECT_FALSE(fs::exists(dir_ / ("printed-" + std::to_string(result.pages.size() + 1) + ".png")))
        << "velmor-print printed more pages";
  }
}

// Without a data file every field shows what the canvas shows in it: the
// sample of its picture, not "#" marks of a text that is no date or number.
TEST_F(PreviewTest, SampleValuesAreTheSampleTextsOfThePictures) {
  const std::string pdf = (dir_ / "samples.pdf").string();
  ASSERT_EQ(PrintPreview(request_, PreviewOutput::kPdf, pdf), "");
  const std::string text = Output("pdftotext -raw '" + pdf + "' - 2>/dev/null");
  ASSERT_NE(text.find("INVOICE"), std::string::npos) << text;
  // A date, a signed number, a number with grouping, a string of ten.
  for (const char* sample : {"dd.mm.yyyy", "-<<<#.##", "<<,<<#.##", "$$$$$$$$$$"}) {
    EXPECT_NE(text.find(sample), std::string::npos) << sample << "\n" << text;
  }
  EXPECT_EQ(text.find("#######"), std::string::npos) << text;
}

// Save as writes the format the file's name ends in.
TEST_F(PreviewTest, SaveAsWritesTheFormatTheNameEndsIn) {
  struct Case {
    const char* name;
    const char* written;  // the first file written
    std::string head;     // how it begins
  };
  const Case cases[] = {
      {"saved.svg", "saved-1.svg", "<?xml"},
      {"saved.html", "saved.html", "<!DOCTYPE html>"},
      {"saved.xlsx", "saved.xlsx", "PK\x03\x04"},
      {"saved.report", "saved.report", "%PDF-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(PrintPreview(request_, PreviewOutput::kFile, (dir_ / c.name).string()), "");
    std::ifstream file(dir_ / c.written, std::ios::binary);
    std::string head(c.head.size(), '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, c.head);
  }
}

// The canvas's records, changed and not saved: the page footer moved half
// off the paper. The preview shows the change and lists the footer, and the
// store still holds the design as it was.
TEST_F(PreviewTest, AnUnsavedChangeIsPreviewedAndListedWithoutAWrite) {
  const std::vector<store::ContentRecord> before = Stored();
  const PreviewResult saved = RenderPreview(request_, (dir_ / "pages").string(), 48);
  ASSERT_EQ(saved.problem, "");
  // The stored design must start without such a warning, or the footer's warning further down
  // would prove nothing about the change.
  for (const std::string& warning : saved.warnings) EXPECT_EQ(warning.find("outside"), std::string::npos) << warning;
  const QImage savedPage(QString::fromStdString(saved.pages.front()));

  const store::ReportSettings settings = store::DecodeReportSettings(request_.records.front().data);
  bool moved = false;
  for (store::ContentRecord& record : request_.records) {
    if (record.recordType != 'B' || record.bcType != store::kPageFooter) continue;
    store::BandRecord footer = store::DecodeBand(record.data);
    // With a paper height of 11000 and a footer height of 500, top becomes 10750, and the lower
    // 250 of the footer fall past the edge.
    footer.top = settings.paperHeight - footer.height / 2;  // half off the bottom
    // The record is replaced as a whole by a newly built one, so its sequence number is kept aside
    // and put back.
    const int32_t sequence = record.sequenceNumber;
    record = store::ContentRecord::Of(store::kPageFooter, footer);
    record.sequenceNumber = sequence;
    moved = true;
  }
  // Without a page footer in the design the loop would change nothing, and the checks below would
  // fail for a misleading reason.
  ASSERT_TRUE(moved);
  request_.designNumber = 0;  // as a design never saved
  fs::create_directories(dir_ / "changed");
  const PreviewResult unsaved = RenderPreview(request_, (dir_ / "changed").string(), 48);
  ASSERT_EQ(unsaved.problem, "");
  const QImage unsavedPage(QString::fromStdString(unsaved.pages.front()));
  // Same size but other pixels: the change moved what is on the page and left the page itself
  // alone.
  EXPECT_EQ(unsavedPage.size(), savedPage.size());
  EXPECT_FALSE(unsavedPage == savedPage) << "the footer moved";
  bool footer = false;
  for (const std::string& warning : unsaved.warnings) footer = footer || warning.find("page footer") != std::string::npos;
  EXPECT_TRUE(footer) << "the footer off the paper is listed";
  EXPECT_EQ(Stored(), before);
}

TEST_F(PreviewTest, TheWindowPagesZoomsAndTellsThatNothingLiesOffThePaperOnTheHeadlessToolkit) {
  ASSERT_TRUE(toolkit_->Queue("window PRINTPREVIEW\n"
                              "expect ?Previous Disabled \"1\"\n"
                              "expect status 1 \"Page 1 of 1\"\n"
                              "expect status 2 \"Every band and control lies on the paper\"\n"
                              "expect ?Page Width \"8266\"\n"
                              "press ?ZoomIn\n"
                              "expect ?Page Width \"10332\"\n"
                              "press ?ZoomOut\npress ?ZoomOut\n"
                              "expect ?Page Width \"6199\"\n"
                              // The designer's zoom keys, and Esc closes.
                              "key Ctrl+\nexpect ?Page Width \"8266\"\n"
                              "key Ctrl=\nexpect ?Page Width \"10332\"\n"
                              "key Ctrl-\nexpect ?Page Width \"8266\"\n"
                              "key Esc\n"));
  RunPreviewWindow(request_);
  EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_EQ(toolkit_->PendingSteps(), 0u) << toolkit_->TraceText();
  EXPECT_NE(toolkit_->TraceText().find("close PRINTPREVIEW"), std::string::npos) << toolkit_->TraceText();
}

// A designer killed while its preview was open left the page images behind,
// one directory per kill; the next preview takes them away.
TEST_F(PreviewTest, PageImagesLeftByAKilledPreviewAreRemovedByTheNext) {
  const fs::path temp = dir_ / "tmp";
  fs::create_directories(temp);
  const char* previousTemp = std::getenv("TMPDIR");
  const std::string keptTemp = previousTemp ? previousTemp : "";
  ::setenv("TMPDIR", temp.c_str(), 1);
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const fs::path stale = temp / ("velmor-preview-" + std::to_string(dead) + "-a1b2c3");
  const fs::path running = temp / ("velmor-preview-" + std::to_string(::getppid()) + "-d4e5f6");
  const fs::path foreign = temp / "velmor-preview-g7h8i9";
  for (const fs::path& d : {stale, running, foreign}) {
    fs::create_directories(d);
    std::ofstream(d / "page-1.png") << "png";
  }
  ASSERT_TRUE(toolkit_->Queue("window PRINTPREVIEW\npress ?Close\n"));
  RunPreviewWindow(request_);
  if (previousTemp) ::setenv("TMPDIR", keptTemp.c_str(), 1);
  else ::unsetenv("TMPDIR");
  EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_FALSE(fs::exists(stale)) << "the dead process's pages";
  EXPECT_TRUE(fs::exists(running / "page-1.png")) << "a running process's pages stay";
  EXPECT_TRUE(fs::exists(foreign / "page-1.png")) << "a directory that names no process stays";
  int pageDirs = 0;
  for (const auto& entry : fs::directory_iterator(temp)) {
    pageDirs += entry.path().filename().string().rfind("velmor-preview-", 0) == 0;
  }
  EXPECT_EQ(pageDirs, 2) << "and ours went with the window";
}

TEST_F(PreviewTest, TheWindowTakesADataFileAndSavesThePdf) {
  const std::string data = kSource + "/samples/data/invoice.json";
  const std::string pdf = (dir_ / "invoice.pdf").string();
  // Each "file" step answers the file dialog that the button before it opens. The invoice data
  // makes two pages, so after Next the window stands on the last one: Next is disabled and
  // Previous enabled.
  ASSERT_TRUE(toolkit_->Queue("window PRINTPREVIEW\n"
                              "press ?Data\nfile \"" + data + "\"\n"
                              "expect status 1 \"Page 1 of 2\"\n"
                              "press ?Next\n"
                              "expect status 1 \"Page 2 of 2\"\n"
                              "expect ?Next Disabled \"1\"\n"
                              "expect ?Previous Disabled \"0\"\n"
                              "press ?SavePdf\nfile \"" + pdf + "\"\n"
                              "press ?Close\n"));
  RunPreviewWindow(request_);
  EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_EQ(toolkit_->PendingSteps(), 0u) << toolkit_->TraceText();
  std::ifstream file(pdf, std::ios::binary);
  // Starts as five zero bytes, so a missing or shorter file cannot equal the PDF signature.
  std::string head(5, '\0');
  file.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

// Save as PDF replaces a PDF or an empty file; the store it was started in,
// a data file or any other file that is not a PDF stays as it is.
TEST_F(PreviewTest, SaveAsPdfReplacesOnlyAPdfOrAnEmptyFile) {
  const std::string store = (dir_ / "store" / "VELMOR1.TPS").string();
  ASSERT_TRUE(toolkit_->Queue("window PRINTPREVIEW\npress ?SavePdf\nfile \"VELMOR1.TPS\"\npress ?Close\n"));
  RunPreviewWindow(request_);
  EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_NE(toolkit_->TraceText().find("VELMOR1.TPS: is not a PDF file; it is left as it is and nothing was written."),
            std::string::npos)
      << toolkit_->TraceText();
  EXPECT_EQ(Output("head -c 15 '" + store + "'"), "SQLite format 3");
  EXPECT_EQ(Stored(), request_.records);

  struct Case {
    const char* name;
    std::string content;
    bool replaced;
  };
  const Case cases[] = {
      {"data.json", "{\"report\": {}, \"records\": []}", false},
      {"notes.txt", "%PDF", false},  // too short to be one
      {"old.pdf", "%PDF-1.4 an older print", true},
      {"empty.pdf", "", true},
      {"new.pdf", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / c.name;
    if (std::string(c.name) != "new.pdf") std::ofstream(path, std::ios::binary) << c.content;
    const std::string problem = PrintPreview(request_, PreviewOutput::kPdf, path.string());
    std::ifstream file(path, std::ios::binary);
    std::stringstream now;
    now << file.rdbuf();
    if (c.replaced) {
      EXPECT_EQ(problem, "");
      EXPECT_EQ(now.str().substr(0, 5), "%PDF-");
      EXPECT_NE(now.str(), c.content);
    } else {
      EXPECT_NE(problem.find("is not a PDF file"), std::string::npos) << problem;
      EXPECT_EQ(now.str(), c.content);
    }
  }
}

// A data file that cannot be printed is named in a message; the pages shown
// before stay, and so does the data Save as PDF prints. The engine's work
// shows the wait cursor.
TEST_F(PreviewTest, ADataFileThatCannotBePrintedKeepsThePagesShown) {
  const std::string data = kSource + "/samples/data/invoice.json";
  const std::string bad = (dir_ / "bad.json").string();
  std::ofstream(bad) << "{\"report\": {\"InvoiceNo\": \"X\"}, \"records\": [";
  const std::string pdf = (dir_ / "kept.pdf").string();
  ASSERT_TRUE(toolkit_->Queue("window PRINTPREVIEW\n"
                              "press ?Data\nfile \"" + data + "\"\n"
                              "expect status 1 \"Page 1 of 2\"\n"
                              "press ?Data\nfile \"" + bad + "\"\n"
                              "expect status 1 \"Page 1 of 2\"\n"
                              "expect status 2 \"Every band and control lies on the paper\"\n"
                              "press ?SavePdf\nfile \"" + pdf + "\"\n"
                              "press ?Close\n"));
  RunPreviewWindow(request_);
  EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_EQ(toolkit_->PendingSteps(), 0u) << toolkit_->TraceText();
  EXPECT_NE(toolkit_->TraceText().find("not valid JSON"), std::string::npos) << toolkit_->TraceText();
  // The wait cursor shows while the engine prints and is gone before the
  // message, which would otherwise be read under an hourglass.
  EXPECT_NE(toolkit_->TraceText().find("bad.json\"\ncursor 1\ncursor 0\nmessage \"the data file"), std::string::npos)
      << toolkit_->TraceText();
  EXPECT_NE(toolkit_->TraceText().find("kept.pdf\"\ncursor 1\ncursor 0\n"), std::string::npos)
      << toolkit_->TraceText();
  const std::string info = Output("pdfinfo '" + pdf + "' 2>/dev/null");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
}

// Print sends paper to the default queue, so it asks first, naming it; with
// no queue to print on it says so and prints nothing.
TEST_F(PreviewTest, PrintWithoutADefaultPrinterSaysSoAndPrintsNothing) {
  const char* previous = std::getenv("CUPS_SERVER");
  // Copied because setenv may invalidate what getenv returned. From here on the pointer only tells
  // whether the variable was set, so that an unset one is removed again and not left empty.
  const std::string saved = previous ? previous : "";
  ::setenv("CUPS_SERVER", (dir_ / "no-cupsd.sock").c_str(), 1);
  ASSERT_TRUE(toolkit_->Queue("window PRINTPREVIEW\npress ?Print\npress ?Close\n"));
  RunPreviewWindow(request_);
  if (previous) ::setenv("CUPS_SERVER", saved.c_str(), 1);
  else ::unsetenv("CUPS_SERVER");
  EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  const std::string trace = toolkit_->TraceText();
  EXPECT_NE(trace.find("No printer is set up as the default printer; nothing was printed."), std::string::npos)
      << trace;
  // The question before printing must not appear either: without a queue there is no printer to
  // name in it.
  EXPECT_EQ(trace.find("Print the pages on the printer"), std::string::npos) << trace;
}

}  // namespace
}  // namespace velmor::preview
