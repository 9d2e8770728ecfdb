// SPDX-License-Identifier: Apache-2.0
/// @file
/// A print queue on a PostgreSQL server, for as many printing machines as
/// there are: a batch of jobs is put into the queue in one transaction; any
/// number of workers, on any machine that reaches the server, claim jobs a
/// few at a time and print them on the report engine's batch; anyone asks how
/// far a batch has come.
///
/// A job is a JSON object, one line of a jobs file; the queue reads only its
/// "output": a path (on storage the workers share) or "db:" / "db:NAME" to
/// keep the output as bytes in the queue, for hosts that fetch results from
/// the server. What else the job says is the host's to read (PrepareJob).
///
/// A claimed job has a lease that the worker renews while it prints. A job
/// whose worker died (killed, machine gone, server connection lost) is
/// claimed again once the lease has run out; only the claim that still holds
/// the job marks it done, so a job printed twice is counted once, and since
/// every output is written under a temporary name and renamed when whole, it
/// leaves one whole output. A job that fails three times stays failed with
/// its last error.
///
/// The queue lives in the connection's first schema of its search_path
/// (tables velmor_queue_batches, velmor_queue_jobs, velmor_queue_outputs),
/// made on first use. Errors are the server's message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "velmor/export.h"
#include "velmor/report/batch.h"

namespace velmor::queue {

inline constexpr int kFailuresAllowed = 3;  ///< a job failed this often stays failed

/// Puts the jobs into a new batch, in one transaction: all of them or, on an
/// error, none. *batch is the new batch's id.
VELMOR_EXPORT report::Status Enqueue(const std::string& connection, const std::vector<std::string>& jobs,
                                     int64_t* batch);

/// A job a worker claimed.
struct Job {
  int64_t id = 0;     ///< the job's id in the queue
  int64_t batch = 0;  ///< the id of its batch
  int line = 0;        ///< the job's place in its batch, from 1
  std::string text;    ///< the job as it was enqueued
  std::string output;  ///< where to print: the job's "output", or a private temporary file for "db:"
};

/// Makes the job printable: fills batchJob with a report that stays valid
/// until the worker's next `idle` call, and with the options to print with
/// (their path is job.output). A failed Status fails the job.
using PrepareJob = std::function<report::Status(const Job& job, report::BatchJob* batchJob)>;

/// How RunWorker works.
struct WorkerOptions {
  int threads = 4;             ///< print threads
  int leaseSeconds = 60;       ///< renewed every third of it while printing
  std::string name;            ///< shown in the status; "" = host:pid
  bool untilIdle = false;      ///< end once no job waits or runs; else run until stopped
  std::function<bool()> stop;  ///< polled; true ends the worker after the jobs it prints
  std::function<void()> idle;  ///< called when nothing is in print: prepared reports may go
  std::function<void(const std::string&)> log;  ///< a line about a failed job or the server
};

/// What a worker did.
struct WorkerSummary {
  size_t done = 0;    ///< jobs this worker printed and marked done
  size_t failed = 0;  ///< failures it reported
  long pages = 0;     ///< pages of the jobs it printed
  report::Status status;  ///< why the worker could not start
};

/// Claims and prints jobs until stopped (or idle, with untilIdle). Server
/// outages are waited out: the worker tries again every second and goes on.
/// REQUIRES: as report::PrintBatch.
VELMOR_EXPORT WorkerSummary RunWorker(const std::string& connection, const WorkerOptions& options,
                                      const PrepareJob& prepare);

/// A worker as the queue saw it.
struct WorkerStatus {
  std::string name;  ///< WorkerOptions::name, or host:pid
  size_t jobs = 0;  ///< done
  long pages = 0;   ///< pages of the jobs it printed
  double seconds = 0;  ///< from its first claim to its last job done
};

/// A job that failed at least once.
struct FailedJob {
  int64_t batch = 0;   ///< the id of its batch
  int line = 0;        ///< its place in the batch, from 1
  int failures = 0;    ///< how often it failed
  std::string error;   ///< the last failure's error
};

/// How far a batch (or the whole queue) has come.
struct QueueStatus {
  size_t waiting = 0;  ///< jobs nobody has claimed
  size_t running = 0;  ///< jobs claimed and in print
  size_t done = 0;     ///< jobs printed
  size_t failed = 0;   ///< jobs that stay failed
  long pages = 0;      ///< pages of the jobs printed
  std::vector<WorkerStatus> workers;  ///< every worker that printed a job of it
  std::vector<FailedJob> failures;  ///< the first hundred, by batch and line
};

/// The jobs of a batch (0: of every batch). Fails for a batch the queue does not hold.
VELMOR_EXPORT report::Status GetStatus(const std::string& connection, int64_t batch, QueueStatus* status);

/// The outputs kept in the queue for the job at `line` of `batch`: name and bytes.
VELMOR_EXPORT report::Status FetchOutputs(const std::string& connection, int64_t batch, int line,
                                          std::vector<std::pair<std::string, std::string>>* outputs);

}  // namespace velmor::queue
