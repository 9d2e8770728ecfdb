// SPDX-License-Identifier: Apache-2.0
// The queue's tables on the server and the statements on them, over a
// session of the queue's own (never the store's, whose transactions must
// not mix with the queue's). Every value is a parameter.
//
// A claim is named by the job and its claim count: only the claim that
// still holds a job may end it, so a worker that lost its lease changes
// nothing. Not thread-safe: one QueueServer per thread.
//
// Internal to queue/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/table/postgres/session.h"
#include "velmor/queue.h"

namespace velmor::queue {

struct Claim {
  Job job;
  int claims = 0;  // how often the job has been claimed, this claim included
};

class QueueServer {
 public:
  // Connects and makes the queue's tables when missing; "" or the reason.
  std::string Open(const std::string& connection);

  std::string Enqueue(const std::vector<std::string>& jobs, int64_t* batch);
  std::string ClaimJobs(const std::string& worker, int leaseSeconds, int count, std::vector<Claim>* claims);
  std::string Renew(const std::string& worker, int leaseSeconds);
  // *ended: the claim still held the job and ended it.
  std::string MarkDone(const Claim& claim, const std::string& worker, int pages, double seconds,
                       const std::vector<std::pair<std::string, std::string>>& outputs, bool* ended);
  // now: the job stays failed whatever its count of failures.
  std::string MarkFailed(const Claim& claim, const std::string& worker, const std::string& error, bool now,
                         bool* ended, bool* final);
  // Gives a claimed job back unprinted.
  std::string Release(const Claim& claim);
  std::string Status(int64_t batch, QueueStatus* status);
  std::string Outputs(int64_t batch, int line, std::vector<std::pair<std::string, std::string>>* outputs);

 private:
  std::string Run(const std::string& sql, const std::vector<table::postgres::Parameter>& parameters,
                  table::postgres::Result* result = nullptr);
  std::string InTransaction(const std::function<std::string()>& work);

  std::shared_ptr<table::postgres::Session> session_;
};

}  // namespace velmor::queue
