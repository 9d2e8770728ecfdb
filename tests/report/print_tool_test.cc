// SPDX-License-Identifier: Apache-2.0
// velmor-print end to end: the sample store, the sample data files, and the
// failures that must end with a message, a non-zero exit and no output.
#ifdef VELMOR_HAVE_PRINT_TOOL

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the built velmor-print as a separate process and judges it by exit code, captured output
// and the files it leaves. The suite setup builds one temporary directory with a loaded sample
// store, a design that cannot be printed and a truncated store, and the tests of the suite share
// it. A test may write a data file, then calls Print, which leaves the program's output in out_
// and err_, and reads finished PDFs back through the poppler tools. The table at the end runs the
// failures through one test body, which wants a given code, a given message and no output file.
const std::string kSource = VELMOR_SOURCE_DIR;
const std::string kPrint = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-print/velmor-print";
const std::string kStore = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-store/velmor-store";

// A file that cannot be opened gives an empty string, not an error, so a test that expects some
// text to be absent should also look for text that must be there.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The directory is static and made once per suite, so files written by one test are still there
// for the next. out_ and err_ belong to a single test and hold only its latest Print.
class PrintTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process number keeps test programs that run at the same time apart. A directory left by
    // an earlier process with the same number is removed first.
    dir_ = fs::temp_directory_path() / ("velmor-print-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "store" / "samples");
    fs::copy(kSource + "/samples/images", dir_ / "store" / "samples" / "images",
             fs::copy_options::recursive);
    // The store tool runs inside the store directory, because it works on the current directory:
    // VELMOR1.TPS is picked up from there further down. The && chain makes a failed create show in
    // the exit status.
    std::string load = "cd '" + (dir_ / "store").string() + "' && '" + kStore +
                       "' create >/dev/null && '" + kStore + "' load '" + kSource +
                       "/samples/store.json' >/dev/null";
    ASSERT_EQ(std::system(load.c_str()), 0);
    // A design of the delivery note that asks for a field the type lacks.
    std::ofstream(dir_ / "broken.json") << R"({
      "Layouts": [{"DESIGNNUMBER": 90, "TYPENUMBER": 3, "DESIGNNAME": "Broken"}],
      "Contents": [
        {"DESIGNNUMBER": 90, "SEQUENCENUMBER": 1, "RECORDTYPE": "A", "BCTYPE": 0,
         "data": {"unitCode": "M", "paperWidth": 148, "paperHeight": 210, "detailLeft": 10,
                  "detailTop": 20, "detailWidth": 128, "detailHeight": 170}},
        {"DESIGNNUMBER": 90, "SEQUENCENUMBER": 2, "RECORDTYPE": "C", "BCTYPE": 6,
         "data": {"bandIndex": 4, "left": 0, "top": 0, "width": 40, "height": 5,
                  "userFieldName": "Colour", "fieldName": "Colour", "text": "@s10"}}]})";
    std::string broken =
        "cd '" + (dir_ / "store").string() + "' && '" + kStore + "' load ../broken.json >/dev/null";
    ASSERT_EQ(std::system(broken.c_str()), 0);
    // A store cut short, as a full disk or a copy that broke off leaves it.
    fs::create_directories(dir_ / "damaged");
    fs::copy_file(dir_ / "store" / "VELMOR1.TPS", dir_ / "damaged" / "VELMOR1.TPS");
    // resize_file sets the length whatever it was, so this cuts the store only while the loaded
    // file is longer than 9000 bytes.
    fs::resize_file(dir_ / "damaged" / "VELMOR1.TPS", 9000);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Runs velmor-print in the test directory; returns the exit code.
  // `prefix` goes before the program, for example to change its environment.
  int Print(const std::string& arguments, const std::string& prefix = "") {
    // The working directory is the test directory, so relative names in the arguments and the
    // redirected files land there. The prefix stands before env, which lets it be another env call
    // or the left side of a pipe. "--store store" comes first, and a case that passes its own
    // --store later relies on the later one winning.
    std::string command = "cd '" + dir_.string() + "' && " + prefix + "env QT_QPA_PLATFORM=offscreen '" + kPrint +
                          "' --store store " + arguments + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    out_ = ReadAll(dir_ / "out.txt");
    err_ = ReadAll(dir_ / "err.txt");
    // -1 means the shell did not end normally. No test expects it, so such a run fails the
    // comparison of codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs a poppler tool on a file of the test directory; its output.
  std::string Poppler(const std::string& tool, const std::string& name,
                      const std::string& more = "") {
    std::string command = "cd '" + dir_.string() + "' && " + tool + " '" + name + "' " + more +
                          " >tool.txt 2>/dev/null";
    // An ASSERT would not compile in a function that returns a value, so a failing tool is
    // recorded here and the caller goes on with whatever text there is.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadAll(dir_ / "tool.txt");
  }
  std::string Data(const std::string& name) {
    return "'" + kSource + "/samples/data/" + name + "'";
  }
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // Print starts the program. Earlier data is overwritten.
  void WriteData(const std::string& json) { std::ofstream(dir_ / "data.json") << json; }

  static fs::path dir_;
  std::string out_, err_;
};

fs::path PrintTool::dir_;

TEST_F(PrintTool, PrintsTheSampleInvoiceOverTwoPages) {
  ASSERT_EQ(Print("--type Invoice --data " + Data("invoice.json") + " --output invoice.pdf"), 0)
      << err_;
  std::string info = Poppler("pdfinfo", "invoice.pdf");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  std::string text = Poppler("pdftotext -layout", "invoice.pdf", "-");
  size_t first = text.find("INV-24117");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(text.find("INV-24117", first + 1), std::string::npos);     // header on page 2 too
  EXPECT_NE(text.find("18.12.2026"), std::string::npos);               // date through @d6.
  // @n~EUR ~-14.2; pdftotext's spacing follows the other columns of the page.
  EXPECT_TRUE(std::regex_search(text, std::regex("EUR +2,307\\.18"))) << text;
  EXPECT_EQ(err_.find("warning"), std::string::npos) << err_;
}

// An output named like the store or the data file printed once replaced it
// with the PDF.
TEST_F(PrintTool, NeverPrintsOverTheStoreOrTheData) {
  WriteData(R"({"records": [{"detail": 1}]})");
  const std::string store = ReadAll(dir_ / "store" / "VELMOR1.TPS");
  const std::string data = ReadAll(dir_ / "data.json");
  EXPECT_EQ(Print("--type 1 --data data.json --output store/VELMOR1.TPS"), 4);
  EXPECT_NE(err_.find("store/VELMOR1.TPS is not a PDF file; it is left as it is"), std::string::npos)
      << err_;
  EXPECT_EQ(Print("--type 1 --data data.json --output data.json"), 4);
  EXPECT_NE(err_.find("data.json is not a PDF file"), std::string::npos) << err_;
  EXPECT_EQ(ReadAll(dir_ / "store" / "VELMOR1.TPS"), store);
  EXPECT_EQ(ReadAll(dir_ / "data.json"), data);
}

// A total that filled every digit slot printed as "1234,567.89", and a blank
// number as "#" marks.
TEST_F(PrintTool, PrintsFullTotalsGroupedAndBlankNumbersBlank) {
  // VatAmount is an empty text and Quantity a single space: both are blank numbers and must print
  // as nothing. Details can be addressed by number, as 2 is, or by name, as InvoiceTotals is.
  WriteData(R"({"report": {"InvoiceNo": "INV-1", "NetTotal": 1234567.89, "VatAmount": "",
                           "TotalDue": -9999999.99},
                "records": [{"detail": 2, "values": {"LinePos": 1, "Quantity": " ",
                                                     "LineAmount": 999999.99}},
                            {"detail": "InvoiceTotals"}]})");
  ASSERT_EQ(Print("--type Invoice --data data.json --output totals.pdf"), 0) << err_;
  std::string text = Poppler("pdftotext -layout", "totals.pdf", "-");
  EXPECT_NE(text.find("1,234,567.89"), std::string::npos) << text;
  EXPECT_NE(text.find("999,999.99"), std::string::npos) << text;
  EXPECT_EQ(text.find("1234,567"), std::string::npos) << text;
  // The total due does not fit @n~EUR ~-14.2 with its marks; nothing else
  // prints "#".
  EXPECT_NE(text.find("##############"), std::string::npos) << text;
  // The check above found a run of 14 marks. A count of exactly 14 in the whole text shows that no
  // other field printed any.
  EXPECT_EQ(std::count(text.begin(), text.end(), '#'), 14) << text;
}

// On Letter the sample invoice's page footer (10950 + 500 on 11000) once
// printed as a stray rule without a word.
TEST_F(PrintTool, SaysWhatLiesOffThePaper) {
  ASSERT_EQ(Print("--type Invoice --paper Letter --output letter.pdf"), 0) << err_;
  EXPECT_NE(err_.find("warning: page footer 3 lies partly outside the 215.9 x 279.4 mm paper"),
            std::string::npos)
      << err_;
  EXPECT_NE(err_.find("(string) of page footer 3 lies wholly outside"), std::string::npos) << err_;
  ASSERT_EQ(Print("--type Invoice --paper Letter --explain"), 0) << err_;
  // A print sends its warnings to standard error, while --explain lists them on standard output,
  // hence out_ here and err_ above.
  EXPECT_NE(out_.find("warning: page footer 3 lies partly outside"), std::string::npos) << out_;
  // On the design's own paper there must be no warning, which ties the ones above to the Letter
  // option.
  ASSERT_EQ(Print("--type Invoice --explain"), 0) << err_;
  EXPECT_EQ(out_.find("warning:"), std::string::npos) << out_;
}

// Qt's "XDG_RUNTIME_DIR not set" notice once opened every run.
TEST_F(PrintTool, SaysNothingAboutTheRuntimeDirectory) {
  ASSERT_EQ(Print("--type 3 --output note.pdf", "env -u XDG_RUNTIME_DIR "), 0) << err_;
  EXPECT_EQ(err_.find("XDG_RUNTIME_DIR"), std::string::npos) << err_;
  // This text proves that standard error was captured, so the missing notice is not just an empty
  // file.
  EXPECT_NE(err_.find("page(s) to"), std::string::npos) << err_;
  // A batch file holds one JSON object per line, with the type and the output that the command
  // line would otherwise give.
  std::ofstream(dir_ / "jobs.jsonl") << R"({"type": "3", "output": "batch.pdf"})" << "\n";
  for (const char* other : {"--list-printers", "--batch jobs.jsonl"}) {
    EXPECT_EQ(Print(other, "env -u XDG_RUNTIME_DIR "), 0) << other << ": " << err_;
    EXPECT_EQ(err_.find("XDG_RUNTIME_DIR"), std::string::npos) << other << ": " << err_;
  }
}

TEST_F(PrintTool, PaperOptionOverridesTheDesignsPaperButNotItsOrientation) {
  // The customer list is an A4 landscape design.
  ASSERT_EQ(Print("--type 2 --output list.pdf"), 0) << err_;
  // pdfinfo counts in points, 72 to the inch: 297 mm / 25.4 x 72 is about 842 and 210 mm about
  // 595, so the wide side comes first.
  EXPECT_NE(Poppler("pdfinfo", "list.pdf").find("842 x 595"), std::string::npos);
  ASSERT_EQ(Print("--type 2 --paper Legal --output legal.pdf"), 0) << err_;
  // Legal is 8.5 x 14 inches, 612 x 1008 points. The swapped order shows that the design's
  // landscape setting survived the option.
  EXPECT_NE(Poppler("pdfinfo", "legal.pdf").find("1008 x 612"), std::string::npos);
}

TEST_F(PrintTool, WritesPngPagesOfTheCustomerList) {
  ASSERT_EQ(Print("--type 'customer list' --data " + Data("customer-list.json") +
                  " --output list.png --dpi 50"),
            0)
      << err_;
  for (int page = 1; page <= 4; ++page) {
    EXPECT_TRUE(fs::exists(dir_ / ("list-" + std::to_string(page) + ".png"))) << page;
  }
  // Page numbers go before the extension and start at 1. The missing fifth file fixes the page
  // count at four.
  EXPECT_FALSE(fs::exists(dir_ / "list-5.png"));
}

TEST_F(PrintTool, ExplainListsTheCallsAndTheReport) {
  ASSERT_EQ(Print("--type 3 --explain"), 0) << err_;
  EXPECT_NE(out_.find("RDREADTOREPORT(action 1, detail 0, band 0, counter 0"), std::string::npos);
  EXPECT_NE(out_.find("= 1; counter "), std::string::npos);  // a field handed to the host
  EXPECT_NE(out_.find("unit: millimetres"), std::string::npos) << out_;
  EXPECT_NE(out_.find("band 11 detail 1"), std::string::npos) << out_;
  EXPECT_NE(out_.find("control 101 "), std::string::npos) << out_;
}

// Run as root, --output /dev/null once renamed the PDF over the device (it
// read as an empty file), and a FIFO as output hung for ever. Only a regular
// file is replaced.
TEST_F(PrintTool, NeverReplacesADeviceFifoOrDirectory) {
  const fs::path nodes = dir_ / "nodes";
  fs::create_directories(nodes / "folder");
  ASSERT_EQ(::mkfifo((nodes / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((nodes / "fifo-1.png").c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mknod((nodes / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod((nodes / "null-1.png").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  struct Case {
    const char* output;  // in nodes/
    const char* node;    // what the output would replace
    const char* says;
    mode_t kind;
  };
  const Case cases[] = {{"fifo", "fifo", "is a FIFO", S_IFIFO},
                        {"folder", "folder", "is a directory", S_IFDIR},
                        {"fifo.png", "fifo-1.png", "is a FIFO", S_IFIFO},
                        {"null", "null", "is a device", S_IFCHR},
                        {"null.png", "null-1.png", "is a device", S_IFCHR}};
  for (const Case& c : cases) {
    if (c.kind == S_IFCHR && !root) continue;  // mknod needs root
    SCOPED_TRACE(c.output);
    const std::string format = std::string(c.output).ends_with(".png") ? "png --pages 1 --dpi 30" : "pdf";
    EXPECT_EQ(Print("--type Invoice --data " + Data("invoice.json") + " --format " + format +
                        " --output nodes/" + c.output,
                    "timeout 60 "),
              4);
    EXPECT_NE(err_.find(std::string(c.says) + ", not a "), std::string::npos) << err_;
    struct stat info {};
    ASSERT_EQ(::lstat((nodes / c.node).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.kind);
  }
  for (const auto& entry : fs::directory_iterator(nodes)) {
    EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
  }
  if (!root) GTEST_SKIP() << "the device node case needs root";
}

// "--output -" writes the PDF, or a PNG of one page, to standard output and
// leaves no file.
TEST_F(PrintTool, WritesToStandardOutput) {
  ASSERT_EQ(Print("--type Invoice --data " + Data("invoice.json") + " --output -"), 0) << err_;
  EXPECT_EQ(out_.rfind("%PDF-", 0), 0u);
  EXPECT_NE(err_.find("2 page(s) to standard output"), std::string::npos) << err_;
  std::ofstream(dir_ / "piped.pdf", std::ios::binary) << out_;
  EXPECT_NE(Poppler("pdfinfo", "piped.pdf").find("Pages:           2"), std::string::npos);

  ASSERT_EQ(Print("--type Invoice --data " + Data("invoice.json") + " --format png --pages 2 --dpi 30 --output -"), 0)
      << err_;
  EXPECT_EQ(out_.rfind("\x89PNG", 0), 0u);
  EXPECT_EQ(Print("--type Invoice --data " + Data("invoice.json") + " --format png --dpi 30 --output -"), 4);
  EXPECT_NE(err_.find("standard output takes one file; the report makes 2"), std::string::npos) << err_;
  EXPECT_TRUE(out_.empty());
  EXPECT_FALSE(fs::exists(dir_ / "-"));
  EXPECT_EQ(Print("--type Invoice --explain --output -"), 1);
}

// A 100,000 deep list once overflowed the stack of velmor-print.
TEST_F(PrintTool, RefusesDeeplyNestedDataWithAShortMessage) {
  // Builds 100,000 opening and as many closing brackets as the value of "detail", so the text is
  // well formed and only its depth can be refused.
  WriteData(R"({"records": [{"detail": )" + std::string(100000, '[') + std::string(100000, ']') + "}]}");
  EXPECT_EQ(Print("--type 1 --data data.json --output deep.pdf"), 3);
  EXPECT_NE(err_.find("deeper than 64 levels"), std::string::npos) << err_;
  // A short message also shows that the huge value is not echoed back.
  EXPECT_LT(err_.size(), 200u);
  EXPECT_FALSE(fs::exists(dir_ / "deep.pdf"));
}

// Data from a pipe is read once, record by record, as it comes.
TEST_F(PrintTool, PrintsDataFromAPipe) {
  WriteData(R"({"report": {"InvoiceNo": "INV-PIPE"}, "records": [{"detail": 2, "values": {"LinePos": 1}}]})");
  // The prefix puts cat to the left of the pipe, so /dev/stdin is a stream that cannot be rewound.
  ASSERT_EQ(Print("--type 1 --data /dev/stdin --output pipe.pdf", "cat data.json | "), 0) << err_;
  EXPECT_NE(Poppler("pdftotext -layout", "pipe.pdf", "-").find("INV-PIPE"), std::string::npos);
}

// A killed velmor-print once left its temporary output behind. Stopped by
// SIGTERM it removes it at once; after kill -9 the next print of the same
// output does.
TEST_F(PrintTool, LeavesNoTemporaryOutputWhenStoppedOrKilled) {
  const fs::path feed = dir_ / "feed";
  // mkfifo fails if the name exists already.
  fs::remove(feed);
  ASSERT_EQ(::mkfifo(feed.c_str(), 0600), 0);
  auto partFiles = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      // The prefix matches the finished killed.pdf as well as the temporary killed.pdf.part-
      // names, so one list shows both.
      if (name.rfind("killed.pdf", 0) == 0) found.push_back(name);
    }
    return found;
  };
  // The order matters: the SIGKILL round comes last and leaves its part file for the final Print
  // to clear away.
  for (int signal : {SIGTERM, SIGKILL}) {
    // Started by fork and exec instead of Print, so that no shell stands between: the signal
    // reaches velmor-print itself, and child is the process number its temporary file carries. If
    // a step before the exec fails, the child leaves through _exit, which skips the exit handlers
    // it inherited from the test program.
    pid_t child = ::fork();
    if (child == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(126);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::execl(kPrint.c_str(), kPrint.c_str(), "--store", "store", "--type", "1", "--data", "feed",
              "--output", "killed.pdf", nullptr);
      ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // It waits for data from the FIFO with its output begun.
    const std::string part = "killed.pdf.part-" + std::to_string(child);
    // Polls for up to 200 x 50 ms = 10 seconds. A signal sent before the part file exists would
    // test nothing.
    for (int i = 0; i < 200 && !fs::exists(dir_ / part); ++i) ::usleep(50000);
    ASSERT_TRUE(fs::exists(dir_ / part)) << signal;
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Even after cleaning up on SIGTERM the program must be seen to die by that signal, not to
    // exit with a code.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    if (signal == SIGTERM) {
      EXPECT_TRUE(partFiles().empty()) << partFiles().front();
    } else {
      // SIGKILL cannot be caught, so the part file must still be here, and it must be the only
      // match.
      EXPECT_EQ(partFiles(), std::vector<std::string>{part});
    }
  }
  ASSERT_EQ(Print("--type 1 --output killed.pdf"), 0) << err_;
  // Only the finished output is left, so the dead process's part file is gone.
  EXPECT_EQ(partFiles(), std::vector<std::string>{"killed.pdf"});
  fs::remove(feed);
}

struct Failure {
  const char* name;
  const char* arguments;
  const char* data;  // written to data.json when not null
  // In the table, 1 stands for wrong options, 2 for a store, type or design that cannot be used, 3
  // for bad data, and 4 for a print that cannot be carried out.
  int code;
  const char* message;
};
// By name: gtest would otherwise dump the bytes, padding included.
void PrintTo(const Failure& f, std::ostream* out) { *out << f.name; }

// gtest runs the inherited suite setup again for this suite, so the cases get a freshly built
// directory.
class PrintToolFailure : public PrintTool, public ::testing::WithParamInterface<Failure> {};

TEST_P(PrintToolFailure, EndsWithAMessageAndNoOutput) {
  const Failure& f = GetParam();
  if (f.data != nullptr) WriteData(f.data);
  // An output left by an earlier case would otherwise be blamed on this one.
  fs::remove(dir_ / "failed.pdf");
  std::string arguments = f.arguments;
  // Cases without an output get one, so that a file could appear. The unwritable case brings its
  // own.
  if (arguments.find("--output") == std::string::npos) arguments += " --output failed.pdf";
  EXPECT_EQ(Print(arguments), f.code) << f.name << ": " << err_;
  EXPECT_NE(err_.find(f.message), std::string::npos) << f.name << ": " << err_;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    // Looks for the name anywhere in the entry, so a leftover part file counts as output too.
    EXPECT_EQ(entry.path().filename().string().find("failed.pdf"), std::string::npos) << f.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintToolFailure,
    ::testing::Values(
        Failure{"no type", "", nullptr, 1, "--type is required"},
        Failure{"copies without a printer", "--type 1 --copies 2", nullptr, 1, "need --printer"},
        Failure{"page range beyond the report", "--type 1 --data " VELMOR_SOURCE_DIR
                "/samples/data/invoice.json --pages 3-", nullptr, 4,
                "the report has 2 page(s); none lies in the page range 3-"},
        // 2^32 + 150 once passed as 150.
        Failure{"dpi beyond int", "--type 1 --dpi 4294967446", nullptr, 1, "--dpi must be"},
        Failure{"no store", "--store nowhere --type 1", nullptr, 2, "does not exist"},
        // A damaged store once ended the program with exit code 0.
        Failure{"damaged store", "--store damaged --type 1", nullptr, 2, "Invalid File!"},
        Failure{"unknown type", "--type Payslip", nullptr, 2, "no report type Payslip"},
        Failure{"unknown design", "--type 1 --design 99", nullptr, 2, "has no design 99"},
        Failure{"design field the type lacks", "--type 3 --design broken", nullptr, 2,
                "asks for field COLOUR, which report type Delivery note does not offer"},
        Failure{"missing data file", "--type 1 --data none.json", nullptr, 3,
                "none.json: No such file or directory"},
        // A directory ended the program with an uncaught exception.
        Failure{"data file is a directory", "--type 1 --data store", nullptr, 3,
                "store: Is a directory"},
        Failure{"bad JSON", "--type 1 --data data.json", "{\"records\": [", 3, "not valid JSON"},
        Failure{"unknown field", "--type 1 --data data.json",
                R"({"records": [{"detail": 2, "values": {"Colour": "red"}}]})", 3,
                "no field Colour"},
        Failure{"text in a number field", "--type 1 --data data.json",
                R"({"records": [{"detail": 2, "values": {"Quantity": "many"}}]})", 3,
                "record 1: field Quantity is a number field"},
        Failure{"impossible date", "--type 1 --data data.json",
                R"({"report": {"InvoiceDate": {"date": "2026-02-30"}}})", 3, "is not a date"},
        Failure{"unknown detail", "--type 1 --data data.json", R"({"records": [{"detail": 9}]})", 3,
                "has no detail 9"},
        // 2^32 + 2 once wrapped onto detail 2.
        Failure{"detail number beyond int", "--type 1 --data data.json",
                R"({"records": [{"detail": 4294967298}]})", 3, "has no detail 4294967298"},
        Failure{"print area off the paper", "--type 2 --paper Letter", nullptr, 4,
                "does not lie on the 279.4 x 215.9 mm page"},
        Failure{"unwritable output", "--type 1 --output missing/failed.pdf", nullptr, 4,
                "cannot write"}),
    [](const ::testing::TestParamInfo<Failure>& param) {
      std::string name = param.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// What a sample prints, as real readers see it: every word poppler finds
// with its box, the fonts of the PDF, its pages as poppler draws them and the
// PNG pages as pixels. Positions are compared to the last digit poppler
// prints, so a change in layout or drawing of any sample shows here.
struct Sample {
  const char* name;
  const char* type;
  const char* data;
};
void PrintTo(const Sample& sample, std::ostream* out) { *out << sample.name; }

class PrintedSample : public PrintTool, public ::testing::WithParamInterface<Sample> {
 protected:
  static std::string Hash(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
  }
  // The words, fonts and drawn pages of a PDF of the test directory.
  std::string PdfPrint(const std::string& name) {
    std::string print;
    std::istringstream words(Poppler("pdftotext -bbox", name, "-"));
    for (std::string line; std::getline(words, line);) {
      if (line.find("<page ") != std::string::npos || line.find("<word ") != std::string::npos) {
        print += line.substr(line.find_first_not_of(' ')) + "\n";
      }
    }
    // Name, type, encoding, embedded, subset, unicode: all but the object number.
    std::istringstream fonts(Poppler("pdffonts", name));
    std::regex object(R"(\s+\d+\s+\d+\s*$)");
    for (std::string line; std::getline(fonts, line);) {
      print += "font " + std::regex_replace(line, object, "") + "\n";
    }
    fs::remove_all(dir_ / "drawn");
    fs::create_directories(dir_ / "drawn");
    Poppler("pdftoppm -r 30", name, "drawn/page");
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(dir_ / "drawn")) pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    for (const fs::path& page : pages) {
      print += "drawn " + page.filename().string() + " " +
               Hash(QByteArray::fromStdString(ReadAll(page))) + "\n";
    }
    return print;
  }
  // Size and pixels of each PNG page `stem`-N.png.
  std::string PngPrint(const std::string& stem) {
    std::string print;
    for (int page = 1;; ++page) {
      fs::path file = dir_ / (stem + "-" + std::to_string(page) + ".png");
      if (!fs::exists(file)) break;
      QImage image(QString::fromStdString(file.string()));
      image = image.convertToFormat(QImage::Format_RGB32);
      print += "png " + std::to_string(page) + " " + std::to_string(image.width()) + "x" +
               std::to_string(image.height()) + " " +
               Hash(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                               static_cast<qsizetype>(image.sizeInBytes()))) +
               "\n";
    }
    return print;
  }
  // Compares with tests/report/printed/NAME.txt; what this run printed is
  // left in the temporary directory as velmor-printed-NAME.txt.
  static void ExpectAsRecorded(const std::string& name, const std::string& print) {
    const fs::path printed = fs::temp_directory_path() / ("velmor-printed-" + name + ".txt");
    std::ofstream(printed) << print;
    const fs::path recorded = kSource + "/tests/report/printed/" + name + ".txt";
    ASSERT_TRUE(fs::exists(recorded)) << recorded << " is missing; this run printed " << printed;
    EXPECT_EQ(print, ReadAll(recorded)) << "this run printed " << printed;
  }
};

TEST_P(PrintedSample, PrintsAsRecordedAloneAndInABatch) {
  const Sample& sample = GetParam();
  const std::string name = sample.name;
  ASSERT_EQ(Print(std::string("--type '") + sample.type + "' --data " + Data(sample.data) +
                  " --output " + name + ".pdf"),
            0)
      << err_;
  ASSERT_EQ(Print(std::string("--type '") + sample.type + "' --data " + Data(sample.data) +
                  " --output " + name + ".png --dpi 40"),
            0)
      << err_;
  const std::string pdf = PdfPrint(name + ".pdf");
  ExpectAsRecorded(name, pdf + PngPrint(name));

  // The jobs of a batch share what they only read (images, fonts): each
  // prints what the sample prints alone.
  std::ofstream jobs(dir_ / "jobs.jsonl");
  for (int job = 1; job <= 4; ++job) {
    jobs << R"({"type": ")" << sample.type << R"(", "output": ")" << name << "-job" << job
         << (job % 2 ? ".pdf" : ".png") << R"(", "data": ")" << kSource << "/samples/data/"
         << sample.data << "\"}\n";
  }
  jobs.close();
  ASSERT_EQ(Print("--batch jobs.jsonl --jobs 4 --dpi 40"), 0) << err_;
  for (int job = 1; job <= 4; job += 2) {
    EXPECT_EQ(PdfPrint(name + "-job" + std::to_string(job) + ".pdf"), pdf) << job;
  }
  for (int job = 2; job <= 4; job += 2) {
    EXPECT_EQ(PngPrint(name + "-job" + std::to_string(job)), PngPrint(name)) << job;
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, PrintedSample,
                         ::testing::Values(Sample{"invoice", "Invoice", "invoice.json"},
                                           Sample{"customer-list", "Customer list",
                                                  "customer-list.json"},
                                           Sample{"delivery-note", "3", "delivery-note.json"}),
                         [](const ::testing::TestParamInfo<Sample>& param) {
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace

#endif  // VELMOR_HAVE_PRINT_TOOL
