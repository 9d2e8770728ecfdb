// SPDX-License-Identifier: Apache-2.0
// The print queue on a real server: worker processes of velmor-print share
// a batch with no job lost or printed twice into two outputs, survive kill -9
// and a restart of the server, leave a poison job failed after three tries;
// a bad jobs file enqueues nothing; "db:" outputs are fetched from the queue.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "tests/common/programs.h"
#include "tests/common/sample_store.h"
#include "tests/common/server_store.h"
#include "velmor/queue.h"

namespace {

namespace fs = std::filesystem;
namespace ts = velmor::test_support;
namespace queue = velmor::queue;

const std::string kPrint = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-print/velmor-print";
const std::string kServerScript = std::string(VELMOR_SOURCE_DIR) + "/scripts/test-server.sh";

std::string Invoice(int n) {
  return R"({"type": "Invoice", "data": {"report": {"InvoiceNo": "Q-)" + std::to_string(n) +
         R"("}, "records": [{"detail": "InvoiceHeading"}, {"detail": "InvoiceLine", "values": )"
         R"({"LinePos": 1, "Description": "Item )" + std::to_string(n) +
         R"(", "Quantity": 1, "UnitPrice": 2, "LineAmount": 2}}, {"detail": "InvoiceTotals"}]}, )";
}

// A word for the shell, quotes and all (connection strings hold some).
std::string Shell(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A whole PDF: its header, and its end marker after the last object.
bool WholePdf(const fs::path& path) {
  std::string bytes = ts::ReadFile(path.string());
  return bytes.starts_with("%PDF-") && bytes.find("%%EOF", bytes.size() > 64 ? bytes.size() - 64 : 0) !=
                                           std::string::npos;
}

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmor-queue-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(ts::MakeSampleStore(dir_ / "store"));
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override {
    for (pid_t worker : workers_) {
      ::kill(worker, SIGKILL);
      ::waitpid(worker, nullptr, 0);
    }
    if (!schema_.empty()) ts::RunOnTestServer(base_, "DROP SCHEMA " + schema_ + " CASCADE");
    fs::remove_all(dir_);
  }

  // A schema of its own on the server `base` for the queue; false when there is no server.
  bool UseQueue(const std::string& base) {
    if (base.empty()) return false;
    base_ = base;
    schema_ = "queue_" + std::to_string(::getpid()) + "_" + std::to_string(++schemas_);
    EXPECT_EQ(ts::RunOnTestServer(base_, "CREATE SCHEMA " + schema_), "");
    queue_ = base_ + " options='-c search_path=" + schema_ + "'";
    return true;
  }

  void WriteJobs(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream jobs(dir_ / name);
    for (const std::string& line : lines) jobs << line << "\n";
  }

  // velmor-print with its arguments in the test directory; exit code, and standard error in *err.
  int Print(const std::string& arguments, std::string* err = nullptr, std::string* out = nullptr) {
    const std::string command = "(cd " + ts::Quoted(dir_.string()) + " && QT_QPA_PLATFORM=offscreen " +
                                ts::Quoted(kPrint) + " " + arguments + " --queue " + Shell(queue_) +
                                " 2>" + ts::Quoted((dir_ / "err.txt").string()) + ")";
    auto [code, output] = ts::RunCommand(command);
    if (err != nullptr) *err = ts::ReadFile((dir_ / "err.txt").string());
    if (out != nullptr) *out = output;
    return code;
  }

  int64_t Enqueue(const std::string& jobsFile) {
    std::string err, out;
    EXPECT_EQ(Print("--enqueue " + jobsFile, &err, &out), 0) << err;
    return std::strtoll(out.c_str(), nullptr, 10);
  }

  // A worker process; its standard error goes to worker-N.txt.
  pid_t StartWorker(const std::string& arguments) {
    const std::string log = (dir_ / ("worker-" + std::to_string(++started_) + ".txt")).string();
    const std::string command = "cd " + ts::Quoted(dir_.string()) + " && QT_QPA_PLATFORM=offscreen exec " +
                                ts::Quoted(kPrint) + " --worker --store store --queue " + Shell(queue_) +
                                " " + arguments + " >/dev/null 2>" + ts::Quoted(log);
    pid_t child = ::fork();
    if (child == 0) {
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    workers_.push_back(child);
    return child;
  }

  // Waits for every worker; the exit codes.
  std::vector<int> WaitForWorkers() {
    std::vector<int> codes;
    for (pid_t worker : workers_) {
      int status = 0;
      ::waitpid(worker, &status, 0);
      codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    workers_.clear();
    return codes;
  }

  queue::QueueStatus Status(int64_t batch) {
    queue::QueueStatus status;
    report_status_ = queue::GetStatus(queue_, batch, &status);
    EXPECT_TRUE(report_status_.ok) << report_status_.message;
    return status;
  }

  std::vector<std::string> Leftovers() {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "out")) {
      if (entry.path().filename().string().find(".part-") != std::string::npos) found.push_back(entry.path());
    }
    return found;
  }

  fs::path dir_;
  std::string base_, schema_, queue_;
  std::vector<pid_t> workers_;
  int started_ = 0;
  static inline int schemas_ = 0;
  velmor::report::Status report_status_;
};

// A line that is no job, or two jobs writing one output, enqueue nothing.
TEST_F(Queue, ABadJobsFileEnqueuesNothing) {
  if (!UseQueue(ts::TestServerConnection())) GTEST_SKIP() << "no test server";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* message;
  } cases[] = {
      {"not JSON", {Invoice(1) + R"("output": "out/1.pdf"})", "{\"type\": \"Invoice\", \"out"},
       "line 2: not a JSON object"},
      {"no output", {Invoice(1) + R"("output": "out/1.pdf"})", R"({"type": "Invoice"})"},
       "line 2: \"output\" is required"},
      {"one output twice",
       {Invoice(1) + R"("output": "out/1.pdf"})", Invoice(2) + R"("output": "out/../out/1.pdf"})"},
       "line 2: line 1 writes "},
      {"bad format", {Invoice(1) + R"("output": "out/1.pdf", "format": "tiff"})"}, "line 1: \"format\" must be"},
      {"empty", {"", "  "}, "holds no job"},
  };
  for (const Case& c : cases) {
    WriteJobs("bad.jsonl", c.lines);
    std::string err;
    EXPECT_EQ(Print("--enqueue bad.jsonl", &err), 3) << c.what << ": " << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
  // Nothing reached the queue: no batch, no job.
  queue::QueueStatus status = Status(0);
  EXPECT_EQ(status.waiting + status.running + status.done + status.failed, 0u);
  std::string err;
  EXPECT_EQ(Print("--queue-status 1", &err), 2);
  EXPECT_NE(err.find("the queue holds no batch 1"), std::string::npos) << err;
  EXPECT_EQ(Print("--queue-status 1 --wait", &err), 2);
  EXPECT_EQ(Print("--enqueue missing.jsonl", &err), 3);
}

// Three worker processes share two thousand jobs: each output once, whole
// and its own; a poison job fails three times and the rest finish; a "db:"
// output is kept in the queue; --wait ends with 4 for the failed job.
TEST_F(Queue, WorkersShareABatchAndAPoisonJobFailsThreeTimes) {
  if (!UseQueue(ts::TestServerConnection())) GTEST_SKIP() << "no test server";
  constexpr int kJobs = 2000;
  std::vector<std::string> lines;
  for (int n = 1; n <= kJobs; ++n) {
    if (n == 700) {
      lines.push_back(R"({"type": "Invoice", "data": {"records": [{"detail": 2, "values": {"Quantity": "many"}}]},)"
                      R"( "output": "out/poison.pdf"})");
    } else if (n == 900) {
      lines.push_back(Invoice(n) + R"("output": "db:invoice.pdf"})");
    } else {
      lines.push_back(Invoice(n) + R"("output": "out/inv-)" + std::to_string(n) + ".pdf\"}");
    }
  }
  WriteJobs("jobs.jsonl", lines);
  const int64_t batch = Enqueue("jobs.jsonl");
  ASSERT_GT(batch, 0);
  EXPECT_EQ(Status(batch).waiting, static_cast<size_t>(kJobs));
  for (int w = 0; w < 3; ++w) StartWorker("--jobs 2 --until-idle");
  std::string err, out;
  EXPECT_EQ(Print("--queue-status " + std::to_string(batch) + " --wait", &err, &out), 4) << err;
  EXPECT_NE(out.find("batch " + std::to_string(batch) + ": 2000 jobs: 0 waiting, 0 running, 1999 done, 1 failed; "
                     "1999 pages\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("failed: batch " + std::to_string(batch) + " line 700 (3 times): record 1: field Quantity"),
            std::string::npos)
      << out;
  for (int code : WaitForWorkers()) EXPECT_EQ(code, 0);

  queue::QueueStatus status = Status(batch);
  EXPECT_EQ(status.done, static_cast<size_t>(kJobs - 1));
  // Every worker took its share, and the shares add up to the batch.
  size_t shared = 0;
  for (const queue::WorkerStatus& worker : status.workers) {
    EXPECT_GT(worker.jobs, 100u) << worker.name;
    shared += worker.jobs;
  }
  EXPECT_EQ(status.workers.size(), 3u);
  EXPECT_EQ(shared, static_cast<size_t>(kJobs - 1));
  ASSERT_EQ(status.failures.size(), 1u);
  EXPECT_EQ(status.failures[0].failures, queue::kFailuresAllowed);

  size_t outputs = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "out")) outputs += entry.path().extension() == ".pdf";
  EXPECT_EQ(outputs, static_cast<size_t>(kJobs - 2));
  EXPECT_FALSE(fs::exists(dir_ / "out" / "poison.pdf"));
  EXPECT_TRUE(Leftovers().empty());
  for (int n : {1, 699, 1333, kJobs}) {
    const fs::path pdf = dir_ / "out" / ("inv-" + std::to_string(n) + ".pdf");
    EXPECT_TRUE(WholePdf(pdf)) << pdf;
    auto [code, text] = ts::RunCommand("pdftotext " + ts::Quoted(pdf.string()) + " -");
    EXPECT_NE(text.find("Item " + std::to_string(n) + "\n"), std::string::npos) << n << text;
  }
  std::vector<std::pair<std::string, std::string>> kept;
  ASSERT_TRUE(queue::FetchOutputs(queue_, batch, 900, &kept).ok);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].first, "invoice.pdf");
  std::ofstream(dir_ / "kept.pdf", std::ios::binary) << kept[0].second;
  auto [code, text] = ts::RunCommand("pdftotext " + ts::Quoted((dir_ / "kept.pdf").string()) + " -");
  EXPECT_NE(text.find("Item 900\n"), std::string::npos) << text;
}

// kill -9 of workers at random moments and a restart of the server in the
// middle of the batch: every job done exactly once, every output whole.
TEST_F(Queue, KilledWorkersAndAServerRestartLeaveEveryJobDoneOnce) {
  if (ts::TestServerConnection().empty()) GTEST_SKIP() << "no test server";
  // A server of this test's own: the run's server is shared by every test.
  const std::string serverFile = (dir_ / "server.conn").string();
  ASSERT_EQ(std::system((ts::Quoted(kServerScript) + " start " + ts::Quoted(serverFile) + " " +
                         std::to_string(::getpid()) + " >/dev/null")
                            .c_str()),
            0);
  struct StopServer {
    std::string file;
    ~StopServer() {
      const int status = std::system((ts::Quoted(kServerScript) + " stop " + ts::Quoted(file)).c_str());
      (void)status;  // a destructor has nobody to tell
    }
  } stopServer{serverFile};
  ASSERT_TRUE(UseQueue(ts::TestServerConnectionIn(serverFile)));
  constexpr int kJobs = 600;
  std::vector<std::string> lines;
  for (int n = 1; n <= kJobs; ++n) lines.push_back(Invoice(n) + R"("output": "out/inv-)" + std::to_string(n) + ".pdf\"}");
  WriteJobs("jobs.jsonl", lines);
  const int64_t batch = Enqueue("jobs.jsonl");
  ASSERT_GT(batch, 0);

  const std::string worker = "--jobs 2 --lease 3 --until-idle";
  for (int w = 0; w < 3; ++w) StartWorker(worker);
  std::mt19937 random(static_cast<unsigned>(::getpid()));
  auto doneNow = [&] {
    queue::QueueStatus status;
    return queue::GetStatus(queue_, batch, &status).ok ? status.done : 0;
  };
  auto waitUntilDone = [&](size_t count) {
    for (int i = 0; i < 600 && doneNow() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  // Two rounds of kill -9 of a worker at a random moment, each replaced.
  for (size_t round = 1; round <= 2; ++round) {
    waitUntilDone(round * 100 + random() % 60);
    size_t victim = random() % workers_.size();
    ::kill(workers_[victim], SIGKILL);
    ::waitpid(workers_[victim], nullptr, 0);
    workers_.erase(workers_.begin() + static_cast<long>(victim));
    StartWorker(worker);
  }
  // The server goes away for two seconds while the workers print.
  waitUntilDone(300);
  ASSERT_EQ(std::system((ts::Quoted(kServerScript) + " pause " + ts::Quoted(serverFile)).c_str()), 0);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_EQ(std::system((ts::Quoted(kServerScript) + " resume " + ts::Quoted(serverFile)).c_str()), 0);
  ::kill(workers_.front(), SIGKILL);  // and one more dies after the restart
  ::waitpid(workers_.front(), nullptr, 0);
  workers_.erase(workers_.begin());

  std::string err, out;
  EXPECT_EQ(Print("--queue-status " + std::to_string(batch) + " --wait", &err, &out), 0) << err << out;
  for (int code : WaitForWorkers()) EXPECT_EQ(code, 0);
  queue::QueueStatus status = Status(batch);
  EXPECT_EQ(status.done, static_cast<size_t>(kJobs)) << out;
  EXPECT_EQ(status.failed, 0u) << out;
  EXPECT_EQ(status.pages, kJobs);
  std::set<std::string> outputs;
  for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
    outputs.insert(entry.path().filename());
    EXPECT_TRUE(WholePdf(entry.path())) << entry.path();
  }
  EXPECT_EQ(outputs.size(), static_cast<size_t>(kJobs));
  EXPECT_TRUE(Leftovers().empty());
  bool restartSeen = false;
  for (int w = 1; w <= started_; ++w) {
    std::string log = ts::ReadFile((dir_ / ("worker-" + std::to_string(w) + ".txt")).string());
    restartSeen = restartSeen || log.find("the queue's server is back") != std::string::npos;
  }
  EXPECT_TRUE(restartSeen) << "no worker saw the server go away";
}

// A host's own worker through the C++ API: a job whose worker died (its
// lease ran out) is printed again and counted once; a stop request ends the
// worker and hands the jobs it had not begun back to the queue.
TEST_F(Queue, AHostWorkerTakesOverAnExpiredLease) {
  if (!UseQueue(ts::TestServerConnection())) GTEST_SKIP() << "no test server";
  static int argc = 1;
  static char name[] = "test_queue";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  std::vector<std::string> jobs;
  for (int n = 1; n <= 6; ++n) {
    jobs.push_back(R"({"number": )" + std::to_string(n) + R"(, "output": ")" + (dir_ / "out").string() + "/job-" +
                   std::to_string(n) + ".pdf\"}");
  }
  int64_t batch = 0;
  ASSERT_TRUE(queue::Enqueue(queue_, jobs, &batch).ok);
  EXPECT_FALSE(queue::Enqueue(queue_, {}, &batch).ok);
  // Job 2 was claimed by a worker that died: its lease ran out a second ago.
  ASSERT_EQ(ts::RunOnTestServer(queue_, "UPDATE velmor_queue_jobs SET state = 'running', worker = 'gone:1', "
                                        "claims = 1, lease_until = now() - interval '1 second' WHERE line = 2"),
            "");
  velmor::report::Report prepared;
  prepared.SetUnit(velmor::report::Unit::kMillimetres);
  prepared.AddBand(velmor::report::BandKind::kPageHeader, 2);
  velmor::report::Control* number = prepared.CreateControl(velmor::report::ControlKind::kField, 101, 2);
  number->SetText("@s20");
  number->SetWidth(60);
  number->SetHidden(false);
  prepared.BindControl(101, "NUMBER");

  size_t prepares = 0;
  queue::WorkerOptions options;
  options.threads = 1;
  options.name = "host worker";
  // Stops after the third job it takes (it claims two at a time): the
  // fourth, claimed but not begun, goes back with the last two.
  options.stop = [&] { return prepares >= 3; };
  auto prepare = [&](const queue::Job& job, velmor::report::BatchJob* batchJob) {
    ++prepares;
    batchJob->report = &prepared;
    batchJob->options.path = job.output;
    const std::string text = "No-" + std::to_string(job.line);
    batchJob->feed = [text](velmor::report::Report& r, velmor::report::Printer&) {
      r.SetValue("NUMBER", text);
      return velmor::report::Status::Ok();
    };
    return velmor::report::Status::Ok();
  };
  queue::WorkerSummary summary = queue::RunWorker(queue_, options, prepare);
  ASSERT_TRUE(summary.status.ok) << summary.status.message;
  EXPECT_EQ(summary.done, 3u);
  queue::QueueStatus status = Status(batch);
  EXPECT_EQ(status.done, 3u);
  EXPECT_EQ(status.waiting, 3u) << "the job it had claimed but not begun went back";
  EXPECT_EQ(status.running, 0u);
  ASSERT_EQ(status.workers.size(), 1u);
  EXPECT_EQ(status.workers[0].name, "host worker");
  EXPECT_TRUE(WholePdf(dir_ / "out" / "job-2.pdf"));

  options.stop = nullptr;
  options.untilIdle = true;
  summary = queue::RunWorker(queue_, options, prepare);
  EXPECT_EQ(summary.done, 3u);
  status = Status(batch);
  EXPECT_EQ(status.done, 6u);
  for (int n = 1; n <= 6; ++n) {
    auto [code, text] = ts::RunCommand("pdftotext " + ts::Quoted((dir_ / "out" / ("job-" + std::to_string(n) + ".pdf")).string()) + " -");
    EXPECT_NE(text.find("No-" + std::to_string(n) + "\n"), std::string::npos) << n << text;
  }
}

}  // namespace
