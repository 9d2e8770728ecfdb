// SPDX-License-Identifier: Apache-2.0
#include "velmor/queue.h"

#include "queue/server.h"

namespace velmor::queue {

namespace {

report::Status StatusOf(const std::string& problem) {
  return problem.empty() ? report::Status::Ok() : report::Status::Error(problem);
}

}  // namespace

report::Status Enqueue(const std::string& connection, const std::vector<std::string>& jobs, int64_t* batch) {
  if (jobs.empty()) return report::Status::Error("the batch holds no job");
  QueueServer server;
  if (std::string problem = server.Open(connection); !problem.empty()) return StatusOf(problem);
  return StatusOf(server.Enqueue(jobs, batch));
}

report::Status GetStatus(const std::string& connection, int64_t batch, QueueStatus* status) {
  QueueServer server;
  if (std::string problem = server.Open(connection); !problem.empty()) return StatusOf(problem);
  return StatusOf(server.Status(batch, status));
}

report::Status FetchOutputs(const std::string& connection, int64_t batch, int line,
                            std::vector<std::pair<std::string, std::string>>* outputs) {
  QueueServer server;
  if (std::string problem = server.Open(connection); !problem.empty()) return StatusOf(problem);
  return StatusOf(server.Outputs(batch, line, outputs));
}

}  // namespace velmor::queue
