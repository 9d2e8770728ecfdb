// SPDX-License-Identifier: Apache-2.0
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
  // Feeding a copy lets several jobs name the same report. The copy is declared before the printer
  // that is built on it and so outlives it.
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

BatchSummary PrintBatch(const std::function<bool(BatchJob* job)>& next, int workers,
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
  // Without the application object no job is run, but next is still drained so that each job gets
  // a failed result.
  if (!internal::EnsureGuiApplication(&error)) {
    BatchJob job;
    for (size_t index = 0; next(&job); ++index) {
      BatchResult result;
      result.job = index;
      result.status = Status::Error(error);
      count(result);
      job = BatchJob();
    }
    return summary;
  }
  if (workers <= 0) workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Two waiting jobs per worker keep the pool supplied without reading a long source far ahead: 4
  // workers allow 8.
  const size_t capacity = 2 * static_cast<size_t>(workers);

  std::mutex lock;
  std::condition_variable taken;  // a worker took a job, or ended one
  std::condition_variable given;  // a job waits, or there are no more
  std::deque<std::pair<size_t, BatchJob>> waiting;
  std::deque<BatchResult> finished;
  bool noMore = false;
  // Signals go to the calling thread, whose handlers may then clean up.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      for (;;) {
        std::pair<size_t, BatchJob> job;
        {
          std::unique_lock<std::mutex> hold(lock);
          given.wait(hold, [&] { return !waiting.empty() || noMore; });
          // An empty queue here means noMore is set, so workers leave only after the last waiting
          // job is taken.
          if (waiting.empty()) return;
          job = std::move(waiting.front());
          waiting.pop_front();
        }
        taken.notify_one();
        BatchResult result = RunJob(job.second, job.first);
        {
          std::lock_guard<std::mutex> hold(lock);
          finished.push_back(std::move(result));
        }
        taken.notify_one();
      }
    });
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);

  size_t handedOut = 0, reported = 0;
  bool more = true;
  while (more || reported < handedOut) {
    std::deque<BatchResult> ready;
    bool room = false;
    {
      std::unique_lock<std::mutex> hold(lock);
      // Once more is false only a finished job can end this wait, and the loop condition ensures
      // that one is still due.
      taken.wait(hold, [&] { return !finished.empty() || (more && waiting.size() < capacity); });
      ready.swap(finished);
      room = more && waiting.size() < capacity;
    }
    for (const BatchResult& result : ready) count(result);
    reported += ready.size();
    if (room) {
      BatchJob job;
      // Only this thread adds to waiting, so the room seen above still exists although the lock
      // was released.
      more = next(&job);
      std::lock_guard<std::mutex> hold(lock);
      if (more) {
        waiting.emplace_back(handedOut++, std::move(job));
      } else {
        noMore = true;
      }
    }
    // After noMore is set every idle worker must wake to leave, or the join below would never
    // return.
    given.notify_all();
  }
  for (std::thread& thread : pool) thread.join();
  summary.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return summary;
}

BatchSummary PrintBatch(const std::vector<BatchJob>& jobs, int workers,
                        const std::function<void(const BatchResult&)>& onResult) {
  if (workers <= 0) workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Eight workers for three jobs become three; an empty list still gets one.
  workers = static_cast<int>(std::max<size_t>(1, std::min<size_t>(workers, jobs.size())));
  size_t at = 0;
  return PrintBatch(
      [&](BatchJob* job) {
        if (at >= jobs.size()) return false;
        *job = jobs[at++];
        return true;
      },
      workers, onResult);
}

}  // namespace velmor::report
