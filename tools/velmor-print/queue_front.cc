// SPDX-License-Identifier: Apache-2.0
#include "tools/velmor-print/queue_front.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "velmor/queue.h"

namespace velmor::print {

namespace {

constexpr int kUnreachable = 2, kBadJobs = 3, kSomeFailed = 4;

std::atomic<bool> stopRequested{false};
void (*previousHandler[NSIG])(int) = {};

// The first signal lets the jobs in print finish; the next acts as before.
void OnStopSignal(int number) {
  stopRequested = true;
  std::signal(number, previousHandler[number]);
}

int Fail(int code, const std::string& text) {
  std::cerr << "velmor-print: " << text << "\n";
  return code;
}

std::string StatusText(int64_t batch, const queue::QueueStatus& status) {
  const size_t jobs = status.waiting + status.running + status.done + status.failed;
  std::string text = (batch != 0 ? "batch " + std::to_string(batch) : std::string("every batch")) + ": " +
                     std::to_string(jobs) + " jobs: " + std::to_string(status.waiting) + " waiting, " +
                     std::to_string(status.running) + " running, " + std::to_string(status.done) + " done, " +
                     std::to_string(status.failed) + " failed; " + std::to_string(status.pages) + " pages\n";
  for (const queue::WorkerStatus& worker : status.workers) {
    char line[400];
    std::snprintf(line, sizeof line, "worker %s: %zu jobs, %ld pages, %.1f jobs/s\n", worker.name.c_str(),
                  worker.jobs, worker.pages, worker.seconds > 0 ? worker.jobs / worker.seconds : 0.0);
    text += line;
  }
  for (const queue::FailedJob& failed : status.failures) {
    text += "failed: batch " + std::to_string(failed.batch) + " line " + std::to_string(failed.line) + " (" +
            std::to_string(failed.failures) + (failed.failures == 1 ? " time): " : " times): ") + failed.error +
            "\n";
  }
  return text;
}

}  // namespace

int EnqueueBatch(const std::string& connection, const std::string& jobsPath, const std::string& callerDir) {
  std::ifstream in(jobsPath);
  if (!in || std::filesystem::is_directory(jobsPath)) return Fail(kBadJobs, "cannot read the jobs file " + jobsPath);
  std::vector<std::string> jobs;
  std::map<std::string, size_t> outputs;
  size_t lineNumber = 0, bad = 0;
  for (std::string text; std::getline(in, text);) {
    ++lineNumber;
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string problem;
    std::string job = AbsoluteJobLine(text, callerDir, &problem);
    if (problem.empty()) {
      std::string output = nlohmann::json::parse(job)["output"].get<std::string>();
      if (!output.starts_with("db:")) {
        auto [earlier, first] = outputs.emplace(output, lineNumber);
        if (!first) problem = "line " + std::to_string(earlier->second) + " writes " + output + " already";
      }
    }
    if (!problem.empty()) {
      ++bad;
      std::cerr << "velmor-print: line " << lineNumber << ": " << problem << "\n";
      continue;
    }
    jobs.push_back(std::move(job));
  }
  if (bad > 0) return Fail(kBadJobs, "nothing was enqueued: " + std::to_string(bad) + " line(s) are no job");
  if (jobs.empty()) return Fail(kBadJobs, "the jobs file " + jobsPath + " holds no job");
  int64_t batch = 0;
  if (report::Status status = queue::Enqueue(connection, jobs, &batch); !status) {
    return Fail(kUnreachable, "nothing was enqueued: " + status.message);
  }
  std::cout << batch << "\n";
  std::cerr << "velmor-print: " << jobs.size() << " jobs in batch " << batch << "\n";
  return 0;
}

int RunQueueWorker(Host& host, const WorkerRequest& request) {
  JobMaker maker(host, request.batch);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) previousHandler[number] = std::signal(number, OnStopSignal);
  queue::WorkerOptions options;
  options.threads = request.batch.workers > 0 ? request.batch.workers
                                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  options.leaseSeconds = request.leaseSeconds;
  options.untilIdle = request.untilIdle;
  options.stop = [] { return stopRequested.load(); };
  options.idle = [&] { maker.Forget(); };
  options.log = [](const std::string& line) { std::cerr << "velmor-print: " << line << "\n"; };
  queue::WorkerSummary summary =
      queue::RunWorker(request.connection, options, [&](const queue::Job& job, report::BatchJob* batchJob) {
        std::string problem = maker.Make(job.text, job.output, batchJob);
        return problem.empty() ? report::Status::Ok() : report::Status::Error(problem);
      });
  if (!summary.status) return Fail(kUnreachable, summary.status.message);
  std::cerr << "velmor-print: worker stopped: " << summary.done << " jobs done, " << summary.failed
            << " failures, " << summary.pages << " pages\n";
  return 0;
}

int ShowQueueStatus(const std::string& connection, int64_t batch, bool wait) {
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  queue::QueueStatus status;
  bool seen = false, troubled = false;
  for (;;) {
    if (report::Status got = queue::GetStatus(connection, batch, &status); !got) {
      if (terminal && wait) std::cerr << "\r\033[K";
      if (!wait || !seen) return Fail(kUnreachable, got.message);
      // Once the batch was seen, an outage of the server is waited out.
      if (!troubled) std::cerr << "velmor-print: " << got.message << "; trying again every second\n";
      troubled = true;
      std::this_thread::sleep_for(std::chrono::seconds(1));
      continue;
    }
    seen = true;
    troubled = false;
    if (!wait || status.waiting + status.running == 0) break;
    if (terminal) {
      std::cerr << "\rvelmor-print: " << status.done + status.failed << " of "
                << status.waiting + status.running + status.done + status.failed << " jobs, " << status.failed
                << " failed" << std::flush;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  if (terminal && wait) std::cerr << "\r\033[K";
  std::cout << StatusText(batch, status);
  return wait && status.failed > 0 ? kSomeFailed : 0;
}

}  // namespace velmor::print
