// SPDX-License-Identifier: Apache-2.0
// velmor-print's commands of the print queue on a PostgreSQL server:
//   --enqueue JOBS.jsonl --queue CONNECTION       a batch into the queue
//   --worker --queue CONNECTION [--jobs N] [--lease S] [--until-idle]
//   --queue-status [BATCH] --queue CONNECTION [--wait]
// The jobs file is the --batch format (batch.h); a job's "output" may also
// be "db:" or "db:NAME", kept in the queue as bytes.
#pragma once

#include <cstdint>
#include <string>

#include "tools/velmor-print/batch.h"
#include "tools/velmor-print/host.h"

namespace velmor::print {

// Prints the new batch's id. 0 done; 2 the queue cannot be reached; 3 the
// jobs file cannot be read or holds a line that is no job (then nothing is
// enqueued).
int EnqueueBatch(const std::string& connection, const std::string& jobsPath, const std::string& callerDir);

struct WorkerRequest {
  std::string connection;
  BatchRequest batch;  // jobs names absolute paths; callerDir unused
  int leaseSeconds = 60;
  bool untilIdle = false;
};

// Prints jobs of the queue until SIGINT, SIGTERM or SIGHUP (the jobs in
// print are finished first; a second signal ends at once) or, with
// untilIdle, until no job waits or runs. 0, or 2 when the queue cannot be
// reached at the start.
// REQUIRES: as RunBatch.
int RunQueueWorker(Host& host, const WorkerRequest& request);

// The status of a batch (0: every batch). wait: until no job of it waits
// or runs, with a progress line on a terminal; then 0 when every job is
// done, 4 when some failed. 2 when the queue cannot be reached or holds no
// such batch.
int ShowQueueStatus(const std::string& connection, int64_t batch, bool wait);

}  // namespace velmor::print
