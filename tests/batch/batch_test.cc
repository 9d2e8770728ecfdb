// SPDX-License-Identifier: Apache-2.0
// Batch printing on a pool of workers: every output whole or absent, each
// failure reported for its own job, the same pages as one job at a time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/common/sample_store.h"
#include "velmor/report.h"

namespace {

namespace fs = std::filesystem;
namespace report = velmor::report;

const std::string kSource = VELMOR_SOURCE_DIR;
const std::string kTools = std::string(VELMOR_BINARY_DIR) + "/tools/";

// Runs a command through the shell and returns what it wrote to standard output; error output is
// included only when the command redirects it. `code` receives the exit code, or -1 when the pipe
// could not be opened or the command did not exit normally.
std::string Shell(const std::string& command, int* code = nullptr) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  size_t n;
  while (pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, n);
  }
  int status = pipe != nullptr ? ::pclose(pipe) : -1;
  if (code != nullptr) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// Gives each test a fresh temporary directory, removed with everything in it afterwards, and one
// Qt application for the whole process.
class Batch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives,
    // which is past the end of this function.
    static int argc = 1;
    static char name[] = "test_batch";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  }
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmor-batch-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the writable buffer, and `pattern`
    // holds the real name only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every file below the test directory whose name holds `part`.
  std::vector<std::string> Leftovers(const std::string& part = ".part-") {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      // Only the last path component is compared, so a match in a parent directory's name does not
      // count.
      if (entry.path().filename().string().find(part) != std::string::npos) {
        found.push_back(entry.path().string());
      }
    }
    return found;
  }

  fs::path dir_;
};

// A one-page report: a header with a field, one detail per record.
void BuildReport(report::Report* r) {
  // The numbers tie the parts together: controls 101 and 102 name their bands 2 and 11, and
  // BindControl links each control to the value name that a job's feed sets. PrintDetail(11) in
  // the feed prints the band added here as 11, so these numbers must change together.
  r->SetUnit(report::Unit::kMillimetres);
  r->AddBand(report::BandKind::kPageHeader, 2);
  report::Control* number = r->CreateControl(report::ControlKind::kField, 101, 2);
  number->SetText("@s20");
  number->SetWidth(60);
  number->SetHidden(false);
  r->BindControl(101, "NUMBER");
  r->AddBand(report::BandKind::kDetail, 11, 1);
  report::Control* line = r->CreateControl(report::ControlKind::kField, 102, 11);
  line->SetText("@s40");
  line->SetWidth(100);
  line->SetHidden(false);
  r->BindControl(102, "LINE");
}

TEST_F(Batch, FailedJobsLeaveNothingAndTheOthersPrintAsOneAtATime) {
  report::Report prepared;
  BuildReport(&prepared);
  std::vector<report::BatchJob> jobs;
  std::set<size_t> failing = {3, 17, 29};
  // Three of the 40 jobs fail in different ways: job 3 returns an error after two printed lines,
  // job 17 throws after all three, and job 29 writes into a directory that does not exist.
  for (size_t i = 0; i < 40; ++i) {
    report::BatchJob job;
    job.report = &prepared;
    job.options.path = (dir_ / ("job-" + std::to_string(i) + ".pdf")).string();
    if (i == 29) job.options.path = (dir_ / "missing" / "job.pdf").string();
    // `i` is captured by value because the feed runs in PrintBatch, long after this loop variable
    // is gone.
    job.feed = [i](report::Report& r, report::Printer& printer) {
      r.SetValue("NUMBER", "No-" + std::to_string(i));
      for (int line = 1; line <= 3; ++line) {
        r.SetValue("LINE", "Line " + std::to_string(line) + " of job " + std::to_string(i));
        if (report::Status status = printer.PrintDetail(11); !status) return status;
        // A data error after part of the job has printed.
        if (i == 3 && line == 2) return report::Status::Error("record 2 is wrong");
      }
      if (i == 17) throw std::runtime_error("the data reader broke");
      return report::Status::Ok();
    };
    jobs.push_back(std::move(job));
  }
  std::map<size_t, std::string> failures;
  size_t calls = 0;
  // `calls` and `failures` are changed without a lock, so the test depends on the callback never
  // running on two workers at once.
  report::BatchSummary summary = report::PrintBatch(jobs, 4, [&](const report::BatchResult& r) {
    ++calls;
    if (!r.status) failures[r.job] = r.status.message;
  });
  // One call per job, failed or not. 40 jobs less 3 failures leave 37, and at one page each the
  // page total is 37 too, so pages of failed jobs must not be counted.
  EXPECT_EQ(calls, 40u);
  EXPECT_EQ(summary.done, 37u);
  EXPECT_EQ(summary.failed, 3u);
  EXPECT_EQ(summary.pages, 37);
  EXPECT_EQ(failures[3], "record 2 is wrong");
  // The text of the exception thrown inside the feed must arrive as the job's status message.
  EXPECT_EQ(failures[17], "the data reader broke");
  EXPECT_NE(failures[29].find("cannot write"), std::string::npos) << failures[29];
  EXPECT_TRUE(Leftovers().empty());
  // Both jobs had printed lines before they failed, so a missing file shows that partial output is
  // dropped.
  EXPECT_FALSE(fs::exists(dir_ / "job-3.pdf"));
  EXPECT_FALSE(fs::exists(dir_ / "job-17.pdf"));
  // The prepared report is untouched, and every job printed its own values.
  EXPECT_EQ(prepared.FindValue("NUMBER"), nullptr);
  for (size_t i : {0u, 16u, 39u}) {
    const std::string path = (dir_ / ("job-" + std::to_string(i) + ".pdf")).string();
    std::string text = Shell("pdftotext '" + path + "' - 2>/dev/null");
    // The line break closes the match: without it "No-1" would also be found in "No-16".
    EXPECT_NE(text.find("No-" + std::to_string(i) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Line 3 of job " + std::to_string(i) + "\n"), std::string::npos) << text;
  }

  // One worker prints the same texts.
  fs::create_directories(dir_ / "serial");
  // Jobs 0 to 2 come before the first failing one. The copies keep the same report and feed, and
  // only the output path is changed below.
  std::vector<report::BatchJob> serial(jobs.begin(), jobs.begin() + 3);
  for (report::BatchJob& job : serial) {
    job.options.path = (dir_ / "serial" / fs::path(job.options.path).filename()).string();
  }
  EXPECT_EQ(report::PrintBatch(serial, 1, nullptr).done, 3u);
  for (int i = 0; i < 3; ++i) {
    const std::string name = "job-" + std::to_string(i) + ".pdf";
    // The extracted text is compared, not the bytes of the two files.
    EXPECT_EQ(Shell("pdftotext '" + (dir_ / name).string() + "' -"),
              Shell("pdftotext '" + (dir_ / "serial" / name).string() + "' -"));
  }
}

// A directory given as the jobs file read as no jobs and ended with exit code
// 0; one given as a job's data ended the job with the C++ library's words.
TEST_F(Batch, PrintToolRefusesADirectoryForJobsOrData) {
  ASSERT_TRUE(velmor::test_support::MakeSampleStore(dir_ / "store"));
  fs::create_directories(dir_ / "jobs");
  std::ofstream(dir_ / "jobs.jsonl") << R"({"type": 1, "data": "jobs", "output": "x.pdf"})" "\n";
  const std::string tool = "cd '" + dir_.string() + "' && QT_QPA_PLATFORM=offscreen '" + kTools +
                           "velmor-print/velmor-print' --store store --batch ";
  int code = 0;
  std::string err = Shell(tool + "jobs 2>&1", &code);
  EXPECT_EQ(code, 3) << err;
  EXPECT_NE(err.find("/jobs: Is a directory\n"), std::string::npos) << err;
  err = Shell(tool + "jobs.jsonl 2>&1", &code);
  EXPECT_EQ(code, 4) << err;
  EXPECT_NE(err.find("line 1: cannot read the data file "), std::string::npos) << err;
  EXPECT_NE(err.find("jobs: Is a directory\n"), std::string::npos) << err;
}

// velmor-print --batch on the sample store with the failures a month's run
// meets: a missing design, a data error, an unwritable output, a broken line
// and an output two lines name.
TEST_F(Batch, PrintToolReportsEachFailedLineAndPrintsTheRest) {
  ASSERT_TRUE(velmor::test_support::MakeSampleStore(dir_ / "store"));
  int code = 0;
  fs::create_directories(dir_ / "out");
  std::ofstream jobs(dir_ / "jobs.jsonl");
  auto invoice = [](int n) {
    return R"({"report": {"InvoiceNo": "B-)" + std::to_string(n) +
           R"("}, "records": [{"detail": "InvoiceHeading"}, {"detail": "InvoiceLine", "values":)"
           R"( {"LinePos": 1, "Description": "Item )" + std::to_string(n) +
           R"(", "Quantity": 1, "UnitPrice": 2, "LineAmount": 2}}, {"detail": "InvoiceTotals"}]})";
  };
  for (int n = 1; n <= 12; ++n) {
    jobs << R"({"type": "Invoice", "data": )" << invoice(n) << R"(, "output": "out/inv-)" << n
         << ".pdf\"}\n";
    if (n == 2) jobs << R"({"type": "Invoice", "design": "Nope", "output": "out/nope.pdf"})" "\n";
    if (n == 4) {
      jobs << R"({"type": "Invoice", "data": {"records": [{"detail": 2, "values": {"Quantity": )"
              R"("many"}}]}, "output": "out/bad-data.pdf"})" "\n";
    }
    if (n == 6) jobs << R"({"type": "Invoice", "output": "missing/dir.pdf"})" "\n";
    if (n == 8) jobs << "{\"type\": \"Invoice\", \"out\n";
    if (n == 10) jobs << R"({"type": "Invoice", "output": "out/inv-3.pdf"})" "\n";
    if (n == 11) jobs << "\n";  // blank lines are no jobs
  }
  jobs << R"({"type": "Delivery note", "data": ")" << kSource
       << R"(/samples/data/delivery-note.json", "output": "out/note.png"})" "\n";
  // Closed here so that the whole file is on disk before the tool reads it.
  jobs.close();
  // The order of the redirections matters: error output goes to the pipe first, then standard
  // output alone is discarded, so `err` holds just the messages.
  std::string err = Shell("cd '" + dir_.string() + "' && QT_QPA_PLATFORM=offscreen '" + kTools +
                              "velmor-print/velmor-print' --store store --batch jobs.jsonl"
                              " --jobs 3 2>&1 >/dev/null",
                          &code);
  // Failed lines show in the exit code although the other 13 jobs printed; a batch without
  // failures ends with 0, as the next test checks.
  EXPECT_EQ(code, 4) << err;
  EXPECT_NE(err.find("line 3: report type Invoice has no design Nope\n"), std::string::npos) << err;
  EXPECT_NE(err.find("line 6: record 1: field Quantity is a number field"), std::string::npos);
  EXPECT_NE(err.find("line 9: cannot write"), std::string::npos) << err;
  EXPECT_NE(err.find("line 12: not a JSON object\n"), std::string::npos) << err;
  EXPECT_NE(err.find("line 15: line 4 writes out/inv-3.pdf already\n"), std::string::npos) << err;
  // 12 invoices and the delivery note make 13 jobs; 12 single pages and the note's two make 14.
  EXPECT_NE(err.find("velmor-print: 13 jobs done, 5 failed, 14 pages, "), std::string::npos) << err;
  for (int n = 1; n <= 12; ++n) {
    fs::path pdf = dir_ / "out" / ("inv-" + std::to_string(n) + ".pdf");
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    std::string text = Shell("pdftotext '" + pdf.string() + "' - 2>/dev/null");
    EXPECT_NE(text.find("Item " + std::to_string(n) + "\n"), std::string::npos) << n;
  }
  EXPECT_TRUE(fs::exists(dir_ / "out" / "note-1.png"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "note-2.png"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "bad-data.pdf"));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "nope.pdf"));
  EXPECT_TRUE(Leftovers().empty());
}

// Output names that slipped through: a NUL cut "a.pdf\0x" to a.pdf after the
// duplicate check, a bare number became a file "7", two spellings of one PNG
// pattern wrote the same pages, and a device was replaced like a file.
TEST_F(Batch, PrintToolRefusesOutputNamesThatAreNoPlainFile) {
  ASSERT_TRUE(velmor::test_support::MakeSampleStore(dir_ / "store"));
  fs::create_directories(dir_ / "out");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mknod((dir_ / "out" / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  const std::string data = R"("data": {"records": [{"detail": "InvoiceHeading"}]})";
  const std::vector<std::pair<std::string, std::string>> jobs{
      {R"("out/a.pdf")", ""},
      {R"("out/a.pdf\u0000x")", "line 2: \"output\" holds a control character\n"},
      {R"("out/tab\tname.pdf")", "line 3: \"output\" holds a control character\n"},
      {"7", "line 4: \"output\" must be a file name\n"},
      {R"("out/./sub/../a.pdf")", "line 5: line 1 writes out/./sub/../a.pdf already\n"},
      {R"("out/p.png")", ""},
      {R"("out/p-%d.png")", "line 7: line 6 writes out/p-%d.png already\n"},
      {R"("out/null")", root ? "line 8: " : ""},
  };
  {
    std::ofstream file(dir_ / "jobs.jsonl");
    for (const auto& job : jobs) file << R"({"type": "Invoice", )" << data << R"(, "output": )" << job.first << "}\n";
  }
  int code = 0;
  const std::string err = Shell("cd '" + dir_.string() + "' && QT_QPA_PLATFORM=offscreen '" + kTools +
                                    "velmor-print/velmor-print' --store store --batch jobs.jsonl 2>&1 >/dev/null",
                                &code);
  EXPECT_EQ(code, 4) << err;
  for (const auto& job : jobs) {
    if (!job.second.empty()) {
      EXPECT_NE(err.find(job.second), std::string::npos) << job.first << "\n" << err;
    }
  }
  if (root) {
    EXPECT_NE(err.find("out/null is a device, not a PDF file"), std::string::npos) << err;
    struct stat info {};
    ASSERT_EQ(::lstat((dir_ / "out" / "null").c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir_ / "out")) written.insert(entry.path().filename().string());
  EXPECT_EQ(written, (std::set<std::string>{"a.pdf", "null", "p-1.png"}));
  EXPECT_FALSE(fs::exists(dir_ / "7"));
}

// kill -9 in the middle of a batch: every output there is a whole PDF, and
// the next run of the same batch leaves no temporary file and all outputs.
TEST_F(Batch, KilledBatchLeavesWholeOutputsAndTheNextRunFinishesIt) {
  ASSERT_TRUE(velmor::test_support::MakeSampleStore(dir_ / "store"));
  fs::create_directories(dir_ / "out");
  {
    // The inner block closes the stream, so the job file is complete before the fork.
    std::ofstream jobs(dir_ / "jobs.jsonl");
    for (int n = 1; n <= 400; ++n) {
      jobs << R"({"type": "Invoice", "data": {"report": {"InvoiceNo": "K-)" << n
           << R"("}, "records": [{"detail": "InvoiceHeading"}, {"detail": "InvoiceTotals"}]},)"
           << R"( "output": "out/inv-)" << n << ".pdf\"}\n";
    }
  }
  // `exec` replaces the shell with the tool, so the child's process id is the tool's own and
  // SIGKILL hits it directly.
  const std::string run = "cd '" + dir_.string() + "' && QT_QPA_PLATFORM=offscreen exec '" +
                          kTools + "velmor-print/velmor-print' --store store --batch jobs.jsonl" +
                          " --jobs 4 >/dev/null 2>&1";
  pid_t child = ::fork();
  // _exit is reached only if execl fails, and it leaves without running the exit handlers copied
  // from the test process.
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", run.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  auto whole = [&](const fs::path& pdf) {
    int code = 0;
    Shell("pdfinfo '" + pdf.string() + "' >/dev/null 2>&1", &code);
    return code == 0;
  };
  auto count = [&] {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
      n += entry.path().extension() == ".pdf";
    }
    return n;
  };
  // Polls every 10 ms, at most 600 times or about 6 seconds, until 40 of the 400 outputs exist,
  // which leaves most of the batch still to do when the kill comes.
  for (int i = 0; i < 600 && count() < 40; ++i) ::usleep(10000);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Counted after waitpid, when the process is gone and can add no more files.
  const size_t before = count();
  // The two bounds prove that the kill landed inside the batch; outside them the checks below
  // would show nothing.
  ASSERT_GT(before, 0u);
  ASSERT_LT(before, 400u) << "the batch ended before it could be killed";
  for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
    if (entry.path().extension() == ".pdf") {
      EXPECT_TRUE(whole(entry.path())) << entry.path();
    }
  }
  int code = 0;
  Shell(run, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(count(), 400u);
  // The search covers the whole directory, so temporary files left by the killed run have to be
  // gone as well.
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_TRUE(whole(dir_ / "out" / "inv-400.pdf"));
}

}  // namespace
