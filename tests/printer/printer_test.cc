// SPDX-License-Identifier: Apache-2.0
// Printing to a real CUPS queue: a private cupsd (private-cupsd.sh) with a
// cups-pdf queue, so that what reaches the queue comes back as a PDF to read.
// Where cupsd cannot be started the tests are skipped with the reason.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/common/sample_store.h"
#include "velmor/report.h"

namespace {

namespace fs = std::filesystem;
namespace report = velmor::report;

const std::string kSource = VELMOR_SOURCE_DIR;
const std::string kBinary = VELMOR_BINARY_DIR;
// Goes into shell commands without quotes, so it must stay a plain word.
constexpr const char* kQueue = "velmor-pdf";

// A file that cannot be opened gives an empty text, so a log not yet written only shortens the
// skip reason.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a shell command; its standard output, and its exit code in `code`.
std::string Shell(const std::string& command, int* code = nullptr) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = ::pclose(pipe);
  // A command ended by a signal has no exit code and reports -1, so a test that expects 0 fails.
  // Error output reaches the result only where the command itself adds 2>&1.
  if (code != nullptr) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// The box of the first word `word` on `page` (points), or an empty one.
struct WordBox {
  double width = 0, height = 0;
};
WordBox FindWord(const fs::path& pdf, int page, const std::string& word) {
  std::string number = std::to_string(page);
  // The same number for -f and -l limits pdftotext to that one page; -bbox writes each word with
  // the corners of its box.
  std::string xml = Shell("pdftotext -bbox -f " + number + " -l " + number + " '" + pdf.string() +
                          "' - 2>/dev/null");
  // The ">" and "<" around the word make it match whole words only. The word goes into the
  // expression unescaped, so it must hold no regex characters.
  std::regex pattern("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">" +
                     word + "<");
  std::smatch match;
  if (!std::regex_search(xml, match, pattern)) return {};
  // The groups are xMin, yMin, xMax and yMax in that order. A word from xMin 72.0 to xMax 132.5 is
  // 60.5 points wide.
  return {std::stod(match[3]) - std::stod(match[1]), std::stod(match[4]) - std::stod(match[2])};
}

// The long side of a word: a measure of size that does not change when the
// page is turned.
double WordLength(const fs::path& pdf, int page, const std::string& word) {
  // A word that is not found measures 0, so callers check the length they divide by first.
  WordBox box = FindWord(pdf, page, word);
  return std::max(box.width, box.height);
}

// Upright text gives a box wider than high, and a quarter turn swaps the two. This needs a word of
// several letters; a word that is not found counts as not turned.
bool WordIsTurned(const fs::path& pdf, int page, const std::string& word) {
  WordBox box = FindWord(pdf, page, word);
  return box.height > box.width;
}

class PrinterQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmor-cups-XXXXXX").string();
    // mkdtemp creates the directory and writes its real name over the XXXXXX, so pattern holds the
    // final path afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    skip_ = StartCupsd();
    if (!skip_.empty()) GTEST_SKIP() << "no private cupsd: " << skip_;
    ::setenv("CUPS_SERVER", (dir_ / "cups.sock").c_str(), 1);
    // Qt allows one application object per process, so the first test that gets here creates it
    // and later ones find it. It keeps references to argc and argv, which therefore are static.
    if (QCoreApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "printer_test";
      static char* argv[] = {name, nullptr};
      new QGuiApplication(argc, argv);
    }
  }

  void TearDown() override {
    // Zero means that there is no child to stop: a check failed before the fork, or StartCupsd
    // already saw the child end.
    if (cupsd_ > 0) {
      // cupsd and the namespace holder around it form one process group.
      ::kill(-cupsd_, SIGTERM);
      // Waits up to 5 s, 50 times 100 ms, for an orderly end; waitpid gives 0 while the child
      // still runs. The SIGKILL after the loop ends whatever is left of the group, and the last
      // waitpid collects the child if the loop did not.
      for (int i = 0; i < 50 && ::waitpid(cupsd_, nullptr, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ::kill(-cupsd_, SIGKILL);
      ::waitpid(cupsd_, nullptr, 0);
    }
    // The overload with an error code does not throw, so a file that cannot be removed does not
    // fail the test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Empty when the queue is ready, else why not.
  std::string StartCupsd() {
    if (::access("/usr/sbin/cupsd", X_OK) != 0) return "/usr/sbin/cupsd is not installed";
    if (!fs::exists("/usr/lib/cups/backend/cups-pdf")) return "cups-pdf is not installed";
    if (::geteuid() != 0) return "cupsd with the cups-pdf backend needs root";
    const std::string log = (dir_ / "cupsd.out").string();
    cupsd_ = ::fork();
    if (cupsd_ == 0) {
      ::setpgid(0, 0);
      // The namespace holder ends with the test, whatever happens, and takes
      // cupsd with it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (std::freopen(log.c_str(), "w", stdout) == nullptr || std::freopen(log.c_str(), "a", stderr) == nullptr) {
        _exit(127);
      }
      const std::string script = kSource + "/tests/printer/private-cupsd.sh";
      ::execl(script.c_str(), script.c_str(), dir_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const fs::path socket = dir_ / "cups.sock";
    for (int i = 0; i < 100 && !fs::exists(socket); ++i) {
      if (::waitpid(cupsd_, nullptr, WNOHANG) == cupsd_) {
        cupsd_ = 0;
        return "cupsd ended at once: " + ReadAll(log);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!fs::exists(socket)) return "cupsd did not listen within 10 s: " + ReadAll(log);
    // pdftocairo keeps the texts readable through the queue's PostScript
    // stage; the other renderers turn them into unnamed glyphs.
    int code = 0;
    std::string out = Shell("CUPS_SERVER='" + socket.string() + "' lpadmin -p " + kQueue +
                                " -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
                                " -o pdftops-renderer-default=pdftocairo 2>&1 && CUPS_SERVER='" +
                                socket.string() + "' lpadmin -d " + kQueue + " 2>&1",
                            &code);
    if (code != 0) return "lpadmin failed: " + out;
    return {};
  }

  // Waits until the queue has no pending job; the PDFs it wrote, oldest first.
  std::vector<fs::path> QueueOutput(size_t expected) {
    std::vector<fs::path> files;
    // Both conditions are needed: a file can be there while its job still runs, and the job list
    // is also empty before a job arrives. After 300 rounds the files found so far are returned, so
    // callers check the count themselves.
    for (int i = 0; i < 300; ++i) {
      files.clear();
      for (const auto& entry : fs::directory_iterator(dir_ / "out")) files.push_back(entry.path());
      std::string pending = Shell("CUPS_SERVER='" + (dir_ / "cups.sock").string() +
                                  "' lpstat -o 2>/dev/null");
      if (files.size() >= expected && pending.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A directory is listed in no particular order, so the files are sorted by the time of their
    // last write.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
      return fs::last_write_time(a) < fs::last_write_time(b);
    });
    return files;
  }

  std::string Info(const fs::path& pdf) { return Shell("pdfinfo '" + pdf.string() + "' 2>/dev/null"); }
  std::string Text(const fs::path& pdf) {
    return Shell("pdftotext '" + pdf.string() + "' - 2>/dev/null");
  }

  fs::path dir_;
  pid_t cupsd_ = 0;
  std::string skip_;
};

// A5 landscape, one page header and a detail per page with its page's text.
void BuildLandscapeReport(report::Report* r) {
  // The A5 sheet is given upright and then turned, which makes the page 210 wide and 148 high.
  // Left 10 plus width 190 reaches 200, and top 20 plus height 110 reaches 130, so the area stays
  // on the paper.
  r->SetPaperSize(148, 210);
  r->SetLandscape();
  r->SetUnit(report::Unit::kMillimetres);
  r->SetX(10);
  r->SetY(20);
  r->SetWidth(190);
  r->SetHeight(110);
  r->AddBand(report::BandKind::kPageHeader, 2);
  // The last argument is the number of the band that holds the control: 2 is the page header
  // above, and 11 is the detail below.
  report::Control* title = r->CreateControl(report::ControlKind::kString, 101, 2);
  title->SetText("Picking list");
  title->SetX(10);
  title->SetY(5);
  title->SetFontSize(20);
  title->SetHidden(false);
  report::Band* detail = r->AddBand(report::BandKind::kDetail, 11, 1);
  // The detail ends its page, so the nth PrintDetail call fills page n. The page range test relies
  // on this.
  detail->SetPageAfter();
  report::Control* line = r->CreateControl(report::ControlKind::kField, 102, 11);
  line->SetText("@s40");
  line->SetWidth(150);
  line->SetHidden(false);
  // Ties the line to ITEM, so the value set before a PrintDetail call is the text on that page.
  r->BindControl(102, "ITEM");
}

TEST_F(PrinterQueue, PrintsAPageRangeUnscaledAndTurnedInTheDesignsPaper) {
  report::Report r;
  BuildLandscapeReport(&r);
  // The same report as a PDF file is the measure of size.
  report::Printer file(r);
  report::PrintOptions direct;
  direct.path = (dir_ / "direct.pdf").string();
  ASSERT_TRUE(file.Begin(direct));
  // Both printers work from the same report, so each value set in the loop reaches the PDF file
  // and the queue alike.
  report::Printer queue(r);
  report::PrintOptions options;
  options.format = report::OutputFormat::kPrinter;
  options.printer = kQueue;
  options.title = "picking";
  options.firstPage = 2;
  options.lastPage = 3;
  ASSERT_TRUE(queue.Begin(options));
  for (int page = 1; page <= 4; ++page) {
    r.SetValue("ITEM", "Shelf" + std::to_string(page) + " pallet");
    ASSERT_TRUE(file.PrintDetail(11));
    ASSERT_TRUE(queue.PrintDetail(11));
  }
  ASSERT_TRUE(file.End());
  ASSERT_TRUE(queue.End()) << "queue";
  // All four pages are laid out and counted, but only pages 2 and 3 of the range are printed.
  EXPECT_EQ(queue.pageCount(), 4);
  EXPECT_EQ(queue.printedPages(), 2);
  EXPECT_TRUE(queue.warnings().empty());

  std::vector<fs::path> out = QueueOutput(1);
  ASSERT_EQ(out.size(), 1u);
  std::string info = Info(out[0]);
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  // The A5 sheet, with the landscape page turned onto it.
  EXPECT_NE(info.find("x 595 pts (A5)"), std::string::npos) << info;
  EXPECT_TRUE(WordIsTurned(out[0], 1, "Picking"));
  std::string text = Text(out[0]);
  // Each page carries its own number in the text, so this shows which pages arrived and not just
  // how many.
  EXPECT_EQ(text.find("Shelf1"), std::string::npos) << text;
  EXPECT_NE(text.find("Shelf2"), std::string::npos) << text;
  EXPECT_NE(text.find("Shelf3"), std::string::npos) << text;
  EXPECT_EQ(text.find("Shelf4"), std::string::npos) << text;
  // The range starts at page 2, so page 2 of the direct file is page 1 of the queue's.
  double directLength = WordLength(dir_ / "direct.pdf", 2, "Picking");
  double printed = WordLength(out[0], 1, "Picking");
  ASSERT_GT(directLength, 0);
  // A word 100 points long may come back between 98 and 102; shrinking the page to fit printer
  // margins by more than that fails.
  EXPECT_NEAR(printed / directLength, 1.0, 0.02) << "scaled on its way through the queue";
}

TEST_F(PrinterQueue, CopiesOnTheDefaultQueueAndDuplexOnlyWhereOffered) {
  report::Report r;
  BuildLandscapeReport(&r);
  report::Printer queue(r);
  report::PrintOptions options;
  options.format = report::OutputFormat::kPrinter;  // no name: the default queue
  options.copies = 3;
  // The queue does not offer duplex. The job must still be printed, with this one warning.
  options.duplex = report::Duplex::kLongEdge;
  ASSERT_TRUE(queue.Begin(options));
  r.SetValue("ITEM", std::string("Copied"));
  ASSERT_TRUE(queue.PrintDetail(11));
  ASSERT_TRUE(queue.End());
  ASSERT_EQ(queue.warnings().size(), 1u);
  EXPECT_NE(queue.warnings()[0].find("does not print on both sides"), std::string::npos);
  // No printer was named, so the queue name here shows that the default queue was looked up.
  EXPECT_EQ(queue.outputFiles(), std::vector<std::string>{kQueue});
  std::vector<fs::path> out = QueueOutput(1);
  ASSERT_EQ(out.size(), 1u);
  // One page in three copies comes back as a single PDF of three pages.
  EXPECT_NE(Info(out[0]).find("Pages:           3"), std::string::npos) << Info(out[0]);
}

TEST_F(PrinterQueue, UnknownQueueFailsAtBeginAndSendsNothing) {
  report::Report r;
  BuildLandscapeReport(&r);
  report::Printer queue(r);
  report::PrintOptions options;
  options.format = report::OutputFormat::kPrinter;
  options.printer = "no-such-queue";
  report::Status status = queue.Begin(options);
  EXPECT_FALSE(status);
  EXPECT_EQ(status.message, "there is no printer no-such-queue");
  // Only the private queue may be listed, which also shows that CUPS_SERVER keeps the tests away
  // from the machine's own printers.
  std::vector<report::PrinterInfo> printers = report::ListPrinters();
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0].name, kQueue);
  EXPECT_TRUE(printers[0].isDefault);
  EXPECT_FALSE(printers[0].duplex);
}

// velmor-print on the sample store: the customer list is an A4 landscape
// design, and --list-printers names the queue.
TEST_F(PrinterQueue, PrintToolSendsTheSampleCustomerListToTheQueue) {
  const std::string tools = kBinary + "/tools/";
  ASSERT_TRUE(velmor::test_support::MakeSampleStore(dir_ / "store"));
  int code = 0;
  // Ends before the choice of output, so the same command serves for the direct PDF and for the
  // queue.
  const std::string print = "cd '" + dir_.string() + "' && '" + tools +
                            "velmor-print/velmor-print' --store store --type 'Customer list'"
                            " --data '" + kSource + "/samples/data/customer-list.json'";
  std::string listed = Shell("'" + tools + "velmor-print/velmor-print' --list-printers", &code);
  EXPECT_EQ(code, 0);
  // The queue was created without a description, so CUPS gives its name again after the colon.
  EXPECT_EQ(listed, std::string(kQueue) + " (default): " + kQueue + "\n");
  Shell(print + " --output direct.pdf 2>/dev/null", &code);
  ASSERT_EQ(code, 0);
  // "2-" has no end and runs to the last page: three pages printed means that the list has four.
  // 2>&1 brings the tool's message into the text checked below.
  std::string err = Shell(print + " --printer " + kQueue + " --pages 2- 2>&1", &code);
  ASSERT_EQ(code, 0) << err;
  EXPECT_NE(err.find("3 page(s) to velmor-pdf"), std::string::npos) << err;
  std::vector<fs::path> out = QueueOutput(1);
  ASSERT_EQ(out.size(), 1u);
  std::string info = Info(out[0]);
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  EXPECT_NE(Text(out[0]).find("Customer list"), std::string::npos);
  // Page 2 of the direct file is again the first page sent to the queue.
  double direct = WordLength(dir_ / "direct.pdf", 2, "region");
  double printed = WordLength(out[0], 1, "region");
  ASSERT_GT(direct, 0);
  EXPECT_NEAR(printed / direct, 1.0, 0.02);
  EXPECT_TRUE(WordIsTurned(out[0], 1, "region"));
}

// With the print server down Qt lists no printers and knows no queue: the
// program says the server cannot be reached instead of listing nothing or
// calling the queue unknown. A local socket nobody listens on and a closed
// port.
TEST(PrintServerDown, ListingAndPrintingSaySo) {
  std::string pattern = (fs::temp_directory_path() / "velmor-nocups-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  ASSERT_TRUE(velmor::test_support::MakeSampleStore(dir / "store"));
  const std::string print = "'" + kBinary + "/tools/velmor-print/velmor-print'";
  for (const std::string& server : {(dir / "cups.sock").string(), std::string("127.0.0.1:1")}) {
    const std::string env = "CUPS_SERVER='" + server + "' ";
    int code = 0;
    std::string out = Shell(env + print + " --list-printers 2>&1", &code);
    EXPECT_EQ(code, 4) << server << ": " << out;
    EXPECT_NE(out.find("the print server " + server + " cannot be reached"), std::string::npos) << out;
    out = Shell("cd '" + dir.string() + "' && " + env + print + " --store store --type 1 --printer " +
                    kQueue + " 2>&1",
                &code);
    EXPECT_EQ(code, 4) << server << ": " << out;
    EXPECT_NE(out.find("the print server " + server + " cannot be reached"), std::string::npos) << out;
    EXPECT_EQ(out.find("there is no printer"), std::string::npos) << out;
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
