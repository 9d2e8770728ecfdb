// SPDX-License-Identifier: Apache-2.0
// A worker of the print queue: claims a few jobs at a time, prints them on
// the engine's batch, ends each claim as its job ends, and renews its
// leases on a thread of its own while it prints.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/report/output.h"
#include "queue/server.h"
#include "velmor/queue.h"

namespace velmor::queue {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A job claimed this often without ever ending stops every worker that
// takes it (it crashes them, or outlives every lease): it is left failed.
constexpr int kClaimsAllowed = 10;
constexpr auto kRetry = std::chrono::seconds(1);

std::string DefaultName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return std::string(host[0] != '\0' ? host : "localhost") + ":" + std::to_string(::getpid());
}

// The job's "output"; for "db:NAME" the name of the file it is kept as, or
// "" when it goes to a file of its own.
std::string QueueOutputName(const std::string& text, std::string* output, std::string* problem) {
  nlohmann::json job = nlohmann::json::parse(text, nullptr, false);
  auto found = job.is_object() ? job.find("output") : job.end();
  if (found == job.end() || !found->is_string()) {
    *problem = "the job names no \"output\"";
    return {};
  }
  *output = found->get<std::string>();
  if (!output->starts_with("db:")) return {};
  std::string name = output->substr(3);
  if (name.empty()) name = "output";
  if (name.find('/') != std::string::npos || name == "." || name == "..") {
    *problem = "\"db:\" takes a file name without a directory";
    return {};
  }
  return name;
}

// Renews the worker's leases every third of a lease until stopped.
class Heartbeat {
 public:
  Heartbeat(std::string connection, std::string worker, int leaseSeconds)
      : thread_([this, connection = std::move(connection), worker = std::move(worker), leaseSeconds] {
          QueueServer server;
          bool open = false;
          const auto period = std::chrono::milliseconds(leaseSeconds * 1000 / 3);
          std::unique_lock<std::mutex> hold(lock_);
          while (!stop_) {
            if (wake_.wait_for(hold, period, [this] { return stop_; })) break;
            hold.unlock();
            // An outage is waited out: the next beat tries again.
            if (!open) open = server.Open(connection).empty();
            if (open && !server.Renew(worker, leaseSeconds).empty()) open = false;
            hold.lock();
          }
        }) {}
  ~Heartbeat() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: it uses the members above
};

struct InPrint {
  Claim claim;
  std::string outputName;  // kept in the queue as; "" for a file output
  fs::path directory;      // of a queue output's temporary file
  Clock::time_point start;
};

// A job's end that could not reach the server yet.
struct Unreported {
  Claim claim;
  bool ok = false;
  int pages = 0;
  double seconds = 0;
  std::string error;
  std::vector<std::pair<std::string, std::string>> outputs;
};

// Ends the claims of printed jobs on a thread and a session of its own, so
// that the thread that hands out jobs never waits for the server. An end that
// cannot reach the server is tried again every second.
class Reporter {
 public:
  Reporter(const std::string& connection, const std::string& worker, int leaseSeconds,
           std::function<void(const std::string&)> log)
      : worker_(worker), leaseSeconds_(leaseSeconds), log_(std::move(log)),
        thread_([this, connection] { Work(connection); }) {}
  ~Reporter() { Finish(); }

  // Ends what is still to be ended; waits at most a lease for the server.
  void Finish() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      closing_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // now: the job stays failed whatever its count of failures.
  void Push(Unreported end, bool now) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      waiting_.emplace_back(std::move(end), now);
    }
    wake_.notify_all();
  }

  // What was ended; read after Finish.
  size_t done = 0, failed = 0;
  long pages = 0;

 private:
  void Work(const std::string& connection) {
    QueueServer server;
    bool open = false, troubled = false;
    Clock::time_point closedAt{};
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return !waiting_.empty() || closing_; });
      if (waiting_.empty()) return;
      auto [end, now] = std::move(waiting_.front());
      waiting_.pop_front();
      hold.unlock();
      std::string problem = open ? std::string() : server.Open(connection);
      open = problem.empty();
      bool ended = false, final = false;
      if (open) {
        problem = end.ok ? server.MarkDone(end.claim, worker_, end.pages, end.seconds, end.outputs, &ended)
                         : server.MarkFailed(end.claim, worker_, end.error, now, &ended, &final);
      }
      hold.lock();
      if (!problem.empty()) {
        if (!troubled) log_("the queue's server: " + problem + "; trying again every second");
        troubled = true;
        waiting_.emplace_front(std::move(end), now);
        if (closing_ && closedAt == Clock::time_point{}) closedAt = Clock::now();
        // Past a lease the jobs are another worker's anyway.
        if (closing_ && Clock::now() - closedAt > std::chrono::seconds(leaseSeconds_)) return;
        wake_.wait_for(hold, kRetry);
        continue;
      }
      if (troubled) log_("the queue's server is back");
      troubled = false;
      if (!ended) continue;  // claimed again meanwhile; that claim counts
      if (end.ok) {
        ++done;
        pages += end.pages;
      } else {
        ++failed;
        log_("batch " + std::to_string(end.claim.job.batch) + " line " + std::to_string(end.claim.job.line) + ": " +
             end.error + (final ? "" : " (it will be tried again)"));
      }
    }
  }

  const std::string worker_;
  const int leaseSeconds_;
  const std::function<void(const std::string&)> log_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::pair<Unreported, bool>> waiting_;
  bool closing_ = false;
  std::thread thread_;  // last: it uses the members above
};

class Worker {
 public:
  Worker(const std::string& connection, const WorkerOptions& options, const PrepareJob& prepare)
      : connection_(connection), options_(options), prepare_(prepare),
        name_(options.name.empty() ? DefaultName() : options.name) {}

  WorkerSummary Run() {
    if (std::string problem = server_.Open(connection_); !problem.empty()) {
      summary_.status = report::Status::Error(problem);
      return summary_;
    }
    std::string pattern = (fs::temp_directory_path() / "velmor-queue-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      summary_.status = report::Status::Error("cannot make a temporary directory in " +
                                              fs::temp_directory_path().string());
      return summary_;
    }
    scratch_ = pattern;
    {
      Heartbeat heartbeat(connection_, name_, options_.leaseSeconds);
      Reporter reporter(connection_, name_, options_.leaseSeconds, [this](const std::string& line) { Log(line); });
      reporter_ = &reporter;
      Loop();
      reporter.Finish();
      reporter_ = nullptr;
      summary_.done = reporter.done;
      summary_.failed = reporter.failed;
      summary_.pages = reporter.pages;
    }
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
    return summary_;
  }

 private:
  bool Stopping() const { return options_.stop && options_.stop(); }

  void Log(const std::string& line) {
    std::lock_guard<std::mutex> hold(logLock_);
    if (options_.log) options_.log(line);
  }

  // Notes a server problem once per outage.
  void Trouble(const std::string& problem) {
    if (!troubled_) Log("the queue's server: " + problem + "; trying again every second");
    troubled_ = true;
  }
  void Recovered() {
    if (troubled_) Log("the queue's server is back");
    troubled_ = false;
  }

  void Pause(Clock::duration length) {
    const auto until = Clock::now() + length;
    while (Clock::now() < until && !Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  bool Claim(int count) {
    std::vector<queue::Claim> claims;
    if (std::string problem = server_.ClaimJobs(name_, options_.leaseSeconds, count, &claims); !problem.empty()) {
      Trouble(problem);
      return false;
    }
    Recovered();
    for (queue::Claim& claim : claims) claimed_.push_back(std::move(claim));
    return true;
  }

  // True when no job waits or runs anywhere.
  bool QueueIdle() {
    QueueStatus status;
    if (std::string problem = server_.Status(0, &status); !problem.empty()) {
      Trouble(problem);
      return false;
    }
    return status.waiting == 0 && status.running == 0;
  }

  void Loop() {
    while (!Stopping()) {
      if (claimed_.empty() && !Claim(ClaimSize())) {
        Pause(kRetry);
        continue;
      }
      if (claimed_.empty()) {
        if (options_.untilIdle && QueueIdle()) break;
        Pause(std::chrono::milliseconds(250));
        continue;
      }
      PrintClaimed();
      if (options_.idle) options_.idle();
    }
    for (const queue::Claim& claim : claimed_) server_.Release(claim);
    claimed_.clear();
  }

  // As many as the engine's batch holds waiting for a thread.
  int ClaimSize() const { return 2 * std::max(1, options_.threads); }

  void PrintClaimed() {
    std::map<size_t, InPrint> inPrint;
    size_t handedOut = 0;
    auto next = [&](report::BatchJob* batchJob) {
      for (;;) {
        if (Stopping()) return false;
        if (claimed_.empty() && (!Claim(ClaimSize()) || claimed_.empty())) return false;
        queue::Claim claim = std::move(claimed_.front());
        claimed_.pop_front();
        if (claim.claims > kClaimsAllowed) {
          End({claim, false, 0, 0, "its workers stopped " + std::to_string(claim.claims - 1) +
                                       " times while printing it", {}},
              true);
          continue;
        }
        InPrint job{claim, {}, {}, Clock::now()};
        std::string problem;
        job.outputName = QueueOutputName(claim.job.text, &job.claim.job.output, &problem);
        if (problem.empty() && !job.outputName.empty()) {
          job.directory = scratch_ / std::to_string(claim.job.id);
          std::error_code error;
          fs::create_directories(job.directory, error);
          job.claim.job.output = (job.directory / job.outputName).string();
        }
        // A job taken over from a worker that died may have left its
        // temporary output beside the target.
        if (problem.empty() && job.outputName.empty() && claim.claims > 1) {
          report::internal::RemoveStaleTemporaries(fs::path(job.claim.job.output).parent_path().string());
        }
        *batchJob = report::BatchJob();
        report::Status prepared = problem.empty() ? report::Status::Ok() : report::Status::Error(problem);
        if (prepared) {
          try {
            prepared = prepare_(job.claim.job, batchJob);
          } catch (const std::exception& fault) {
            prepared = report::Status::Error(fault.what());
          }
        }
        if (!prepared) {
          RemoveScratch(job);
          End({job.claim, false, 0, 0, prepared.message, {}}, false);
          continue;
        }
        inPrint.emplace(handedOut++, std::move(job));
        return true;
      }
    };
    report::PrintBatch(next, options_.threads, [&](const report::BatchResult& result) {
      auto found = inPrint.find(result.job);
      if (found == inPrint.end()) return;
      InPrint& job = found->second;
      Unreported end{job.claim, static_cast<bool>(result.status), result.pages,
                     std::chrono::duration<double>(Clock::now() - job.start).count(), result.status.message, {}};
      if (end.ok && !job.outputName.empty()) {
        for (const std::string& file : result.files) {
          std::ifstream in(file, std::ios::binary);
          std::ostringstream bytes;
          bytes << in.rdbuf();
          if (!in) {
            end.ok = false;
            end.error = "cannot read the output " + file + " back";
            break;
          }
          end.outputs.emplace_back(fs::path(file).filename().string(), bytes.str());
        }
      }
      RemoveScratch(job);
      inPrint.erase(found);
      End(std::move(end), false);
    });
  }

  static void RemoveScratch(const InPrint& job) {
    std::error_code ignored;
    if (!job.directory.empty()) fs::remove_all(job.directory, ignored);
  }

  void End(Unreported end, bool now) { reporter_->Push(std::move(end), now); }

  const std::string& connection_;
  const WorkerOptions& options_;
  const PrepareJob& prepare_;
  const std::string name_;
  QueueServer server_;
  fs::path scratch_;
  std::deque<queue::Claim> claimed_;
  Reporter* reporter_ = nullptr;  // while the loop runs
  std::mutex logLock_;
  bool troubled_ = false;
  WorkerSummary summary_;
};

}  // namespace

WorkerSummary RunWorker(const std::string& connection, const WorkerOptions& options, const PrepareJob& prepare) {
  return Worker(connection, options, prepare).Run();
}

}  // namespace velmor::queue
