#include "velmor/report/batch.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/report/output.h"

namespace velmor::report {

namespace {

BatchResult RunJob(const BatchJob& job, size_t index) {
  BatchResult result;
  result.job = index;
  if (job.report == nullptr) {
    result.status = Status::Error("the job has no report");
    return result;
  }
  std::unique_ptr<Report> report = job.report->Copy();
  Printer printer(*report);
  result.status = printer.Begin(job.options);
  if (result.status && job.feed) {
    try {
      result.status = job.feed(*report, printer);
    } catch (const std::exception& fault) {
      result.status = Status::Error(fault.what());
    }
  }
  // A job that failed is not ended: the printer removes its output unfinished.
  if (result.status) result.status = printer.End();
  result.pages = result.status ? printer.printedPages() : 0;
  result.warnings = printer.warnings();
  if (result.status) result.files = printer.outputFiles();
  return result;
}

}  // namespace

BatchSummary PrintBatch(const std::vector<BatchJob>& jobs, int workers,
                        const std::function<void(const BatchResult&)>& onResult) {
  const auto start = std::chrono::steady_clock::now();
  BatchSummary summary;
  auto count = [&](const BatchResult& result) {
    if (result.status) {
      ++summary.done;
      summary.pages += result.pages;
    } else {
      ++summary.failed;
    }
    if (onResult) onResult(result);
  };
  std::string error;
  if (!internal::EnsureGuiApplication(&error)) {
    for (size_t i = 0; i < jobs.size(); ++i) {
      BatchResult result;
      result.job = i;
      result.status = Status::Error(error);
      count(result);
    }
    return summary;
  }
  if (workers <= 0) workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  workers = static_cast<int>(std::min<size_t>(static_cast<size_t>(workers), jobs.size()));

  std::mutex lock;
  std::condition_variable ended;
  std::deque<BatchResult> finished;
  size_t next = 0;
  // Signals go to the calling thread, whose handlers may then clean up.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (;;) {
        size_t index;
        {
          std::lock_guard<std::mutex> hold(lock);
          if (next >= jobs.size()) return;
          index = next++;
        }
        BatchResult result = RunJob(jobs[index], index);
        {
          std::lock_guard<std::mutex> hold(lock);
          finished.push_back(std::move(result));
        }
        ended.notify_one();
      }
    });
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  for (size_t reported = 0; reported < jobs.size();) {
    std::deque<BatchResult> ready;
    {
      std::unique_lock<std::mutex> hold(lock);
      ended.wait(hold, [&] { return !finished.empty(); });
      ready.swap(finished);
    }
    for (const BatchResult& result : ready) count(result);
    reported += ready.size();
  }
  for (std::thread& thread : pool) thread.join();
  summary.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return summary;
}

}  // namespace velmor::report
