// SPDX-License-Identifier: Apache-2.0
/// @file
/// Printing many reports in one run on a pool of worker threads.
///
/// A job prints its own copy of a prepared report (one the host built and let
/// RDREADTOREPORT arrange, once per design, on its own thread) with the
/// records its feed function gives, to the job's output. Each output is
/// written whole or not at all, as with Printer; a job that fails does not
/// stop the others.
///
/// REQUIRES: called on the thread of the process's Qt GUI application (one
/// is created when there is none); the prepared reports stay unchanged until
/// PrintBatch returns. Feed functions run on the worker threads, several at
/// once: they may read files and set values on the report they are given,
/// but must not call the library's procedures or tables.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "velmor/export.h"
#include "velmor/report/printer.h"
#include "velmor/report/report.h"

namespace velmor::report {

/// One report of a batch: what to print and where.
struct BatchJob {
  const Report* report = nullptr;  ///< the prepared report; the job prints a copy
  PrintOptions options;            ///< where; onPage is called on the worker thread
  /// Sets the values and prints the job's details (printer.PrintDetail) on
  /// `report`, the job's copy. A failed Status fails the job.
  std::function<Status(Report& report, Printer& printer)> feed;
};

/// How one job of a batch ended.
struct BatchResult {
  size_t job = 0;  ///< index in the batch
  Status status;   ///< why the job failed, naming nothing of the batch
  int pages = 0;   ///< pages printed
  std::vector<std::string> warnings;  ///< the job's Printer::warnings()
  std::vector<std::string> files;  ///< outputs written
};

/// How a whole batch went.
struct BatchSummary {
  size_t done = 0;    ///< jobs that succeeded
  size_t failed = 0;  ///< jobs that failed
  long pages = 0;     ///< pages the jobs that succeeded printed
  double seconds = 0;  ///< wall-clock time of the batch
};

/// Runs jobs on `workers` threads (0: one per core). The jobs come from
/// `next`, called on the calling thread until it returns false; only the few
/// jobs waiting for a worker are held at a time, so memory does not grow with
/// the length of the batch. `onResult` is called for each job as it ends, in
/// the order they end, one call at a time on the calling thread; BatchResult
/// job counts the jobs in the order `next` gave them, from 0.
VELMOR_EXPORT BatchSummary PrintBatch(const std::function<bool(BatchJob* job)>& next,
                                      int workers,
                                      const std::function<void(const BatchResult&)>& onResult);

/// The same for a list of jobs (never more workers than jobs).
VELMOR_EXPORT BatchSummary PrintBatch(const std::vector<BatchJob>& jobs, int workers,
                                      const std::function<void(const BatchResult&)>& onResult);

}  // namespace velmor::report
