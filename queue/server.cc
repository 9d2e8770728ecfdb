// SPDX-License-Identifier: Apache-2.0
#include "queue/server.h"

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

namespace velmor::queue {

namespace {

using table::postgres::Parameter;
using table::postgres::Result;

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS velmor_queue_batches(id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
    "created timestamptz NOT NULL DEFAULT now(), jobs integer NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS velmor_queue_jobs(id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
    "batch bigint NOT NULL REFERENCES velmor_queue_batches ON DELETE CASCADE, line integer NOT NULL, "
    "job text NOT NULL, state text NOT NULL DEFAULT 'waiting', worker text, lease_until timestamptz, "
    "claims integer NOT NULL DEFAULT 0, failures integer NOT NULL DEFAULT 0, error text, pages integer, "
    "seconds double precision, started timestamptz, finished timestamptz, UNIQUE(batch, line))",
    "CREATE INDEX IF NOT EXISTS velmor_queue_waiting ON velmor_queue_jobs(id) WHERE state = 'waiting'",
    "CREATE INDEX IF NOT EXISTS velmor_queue_running ON velmor_queue_jobs(worker) WHERE state = 'running'",
    "CREATE TABLE IF NOT EXISTS velmor_queue_outputs(job bigint NOT NULL REFERENCES velmor_queue_jobs "
    "ON DELETE CASCADE, name text NOT NULL, bytes bytea NOT NULL, PRIMARY KEY(job, name))",
};

// Jobs to claim: those whose lease ran out first, then the oldest waiting.
// Both kinds are locked (skipping what another worker is claiming), and
// only the claimed ones change.
constexpr const char* kClaim =
    "WITH expired AS (SELECT id FROM velmor_queue_jobs WHERE state = 'running' AND "
    "lease_until < clock_timestamp() ORDER BY id LIMIT $3::integer FOR UPDATE SKIP LOCKED), "
    "waiting AS (SELECT id FROM velmor_queue_jobs WHERE state = 'waiting' ORDER BY id "
    "LIMIT $3::integer FOR UPDATE SKIP LOCKED), "
    "chosen AS (SELECT id FROM (SELECT id, 0 AS first FROM expired UNION ALL SELECT id, 1 FROM waiting) AS c "
    "ORDER BY first, id LIMIT $3::integer) "
    "UPDATE velmor_queue_jobs SET state = 'running', worker = $1, claims = claims + 1, "
    "lease_until = clock_timestamp() + make_interval(secs => $2::integer), started = clock_timestamp() "
    "WHERE id IN (SELECT id FROM chosen) RETURNING id, batch, line, job, claims";

// Only the claim that still holds the job ends it.
constexpr const char* kHeld = " WHERE id = $1::bigint AND claims = $2::integer AND state = 'running'";

int64_t Number(const Result& result, int row, int column) {
  return std::strtoll(result.Text(row, column).c_str(), nullptr, 10);
}

Parameter Text(std::string value) { return {std::move(value), false}; }
Parameter Count(int64_t value) { return {std::to_string(value), false}; }

}  // namespace

std::string QueueServer::Run(const std::string& sql, const std::vector<Parameter>& parameters, Result* result) {
  table::Error error = session_->Run(sql, parameters, result, "print queue", false);
  return error.code == 0 ? std::string() : error.text;
}

std::string QueueServer::InTransaction(const std::function<std::string()>& work) {
  if (table::Error error = session_->Begin(); error.code != 0) return error.text;
  std::string problem = work();
  if (!problem.empty()) {
    session_->Rollback();
    return problem;
  }
  table::Error error = session_->Commit();
  return error.code == 0 ? std::string() : error.text;
}

std::string QueueServer::Open(const std::string& connection) {
  table::Error error;
  session_ = table::postgres::Session::OpenPrivate(connection, &error);
  if (!session_) return error.text;
  Result present;
  if (std::string problem = Run("SELECT to_regclass('velmor_queue_outputs') IS NOT NULL", {}, &present);
      !problem.empty()) {
    return problem;
  }
  if (present.Text(0, 0) == "t") return {};
  // Workers started together take turns making the tables.
  return InTransaction([&]() -> std::string {
    if (std::string problem = Run("SELECT pg_advisory_xact_lock(hashtext('velmor_queue'))", {}); !problem.empty()) {
      return problem;
    }
    for (const char* sql : kSchema) {
      if (table::Error made = session_->Exec(sql, "print queue"); made.code != 0) return made.text;
    }
    return {};
  });
}

std::string QueueServer::Enqueue(const std::vector<std::string>& jobs, int64_t* batch) {
  return InTransaction([&]() -> std::string {
    Result made;
    if (std::string problem =
            Run("INSERT INTO velmor_queue_batches(jobs) VALUES($1::integer) RETURNING id",
                {Count(static_cast<int64_t>(jobs.size()))}, &made);
        !problem.empty()) {
      return problem;
    }
    *batch = Number(made, 0, 0);
    // A few hundred jobs a round trip, as one parameter: a JSON array of
    // [line, job] pairs.
    constexpr size_t kChunk = 500;
    for (size_t first = 0; first < jobs.size(); first += kChunk) {
      nlohmann::json chunk = nlohmann::json::array();
      for (size_t i = first; i < jobs.size() && i < first + kChunk; ++i) {
        chunk.push_back({i + 1, jobs[i]});
      }
      if (std::string problem =
              Run("INSERT INTO velmor_queue_jobs(batch, line, job) SELECT $1::bigint, (e->>0)::integer, e->>1 "
                  "FROM jsonb_array_elements($2::jsonb) AS e",
                  {Count(*batch), Text(chunk.dump())});
          !problem.empty()) {
        return problem;
      }
    }
    return {};
  });
}

std::string QueueServer::ClaimJobs(const std::string& worker, int leaseSeconds, int count,
                                   std::vector<Claim>* claims) {
  Result claimed;
  if (std::string problem = Run(kClaim, {Text(worker), Count(leaseSeconds), Count(count)}, &claimed);
      !problem.empty()) {
    return problem;
  }
  for (int row = 0; row < claimed.Rows(); ++row) {
    Claim claim;
    claim.job.id = Number(claimed, row, 0);
    claim.job.batch = Number(claimed, row, 1);
    claim.job.line = static_cast<int>(Number(claimed, row, 2));
    claim.job.text = claimed.Text(row, 3);
    claim.claims = static_cast<int>(Number(claimed, row, 4));
    claims->push_back(std::move(claim));
  }
  return {};
}

std::string QueueServer::Renew(const std::string& worker, int leaseSeconds) {
  return Run("UPDATE velmor_queue_jobs SET lease_until = clock_timestamp() + make_interval(secs => $2::integer) "
             "WHERE worker = $1 AND state = 'running'",
             {Text(worker), Count(leaseSeconds)});
}

std::string QueueServer::MarkDone(const Claim& claim, const std::string& worker, int pages, double seconds,
                                  const std::vector<std::pair<std::string, std::string>>& outputs, bool* ended) {
  *ended = false;
  bool held = false;
  auto markDone = [&]() -> std::string {
    Result changed;
    if (std::string failed = Run(std::string("UPDATE velmor_queue_jobs SET state = 'done', worker = $3, "
                                             "pages = $4::integer, seconds = $5::double precision, error = NULL, "
                                             "lease_until = NULL, finished = clock_timestamp()") +
                                     kHeld,
                                 {Count(claim.job.id), Count(claim.claims), Text(worker), Count(pages),
                                  Text(std::to_string(seconds))},
                                 &changed);
        !failed.empty()) {
      return failed;
    }
    held = changed.Changed() == 1;
    return {};
  };
  // An output on a file needs one statement; one kept in the queue goes in
  // the same transaction as the mark.
  if (outputs.empty()) {
    std::string problem = markDone();
    *ended = problem.empty() && held;
    return problem;
  }
  std::string problem = InTransaction([&]() -> std::string {
    if (std::string failed = markDone(); !failed.empty()) return failed;
    if (!held) return {};
    if (std::string failed = Run("DELETE FROM velmor_queue_outputs WHERE job = $1::bigint", {Count(claim.job.id)});
        !failed.empty()) {
      return failed;
    }
    for (const auto& [name, bytes] : outputs) {
      if (std::string failed = Run("INSERT INTO velmor_queue_outputs(job, name, bytes) VALUES($1::bigint, $2, $3)",
                                   {Count(claim.job.id), Text(name), Parameter{bytes, true}});
          !failed.empty()) {
        return failed;
      }
    }
    return {};
  });
  *ended = problem.empty() && held;
  return problem;
}

std::string QueueServer::MarkFailed(const Claim& claim, const std::string& worker, const std::string& error,
                                    bool now, bool* ended, bool* final) {
  Result changed;
  std::string problem =
      Run(std::string("UPDATE velmor_queue_jobs SET failures = failures + 1, error = $3, worker = $4, "
                      "lease_until = NULL, finished = clock_timestamp(), "
                      "state = CASE WHEN failures + 1 >= $5::integer OR $6::boolean THEN 'failed' ELSE 'waiting' END") +
              kHeld + " RETURNING state",
          {Count(claim.job.id), Count(claim.claims), Text(error), Text(worker), Count(kFailuresAllowed),
           Text(now ? "true" : "false")},
          &changed);
  *ended = problem.empty() && changed.Rows() == 1;
  *final = *ended && changed.Text(0, 0) == "failed";
  return problem;
}

std::string QueueServer::Release(const Claim& claim) {
  return Run(std::string("UPDATE velmor_queue_jobs SET state = 'waiting', lease_until = NULL, claims = claims - 1") +
                 kHeld,
             {Count(claim.job.id), Count(claim.claims)});
}

std::string QueueServer::Status(int64_t batch, QueueStatus* status) {
  const std::string which = " ($1::bigint = 0 OR batch = $1::bigint)";
  Result known;
  if (batch != 0) {
    if (std::string problem = Run("SELECT count(*) FROM velmor_queue_batches WHERE id = $1::bigint", {Count(batch)},
                                  &known);
        !problem.empty()) {
      return problem;
    }
    if (Number(known, 0, 0) == 0) return "the queue holds no batch " + std::to_string(batch);
  }
  Result counts;
  if (std::string problem =
          Run("SELECT count(*) FILTER (WHERE state = 'waiting'), count(*) FILTER (WHERE state = 'running'), "
              "count(*) FILTER (WHERE state = 'done'), count(*) FILTER (WHERE state = 'failed'), "
              "coalesce(sum(pages) FILTER (WHERE state = 'done'), 0) FROM velmor_queue_jobs WHERE" + which,
              {Count(batch)}, &counts);
      !problem.empty()) {
    return problem;
  }
  status->waiting = static_cast<size_t>(Number(counts, 0, 0));
  status->running = static_cast<size_t>(Number(counts, 0, 1));
  status->done = static_cast<size_t>(Number(counts, 0, 2));
  status->failed = static_cast<size_t>(Number(counts, 0, 3));
  status->pages = static_cast<long>(Number(counts, 0, 4));
  Result workers;
  if (std::string problem =
          Run("SELECT worker, count(*), coalesce(sum(pages), 0), "
              "coalesce(extract(epoch FROM max(finished) - min(started)), 0) FROM velmor_queue_jobs "
              "WHERE state = 'done' AND" + which + " GROUP BY worker ORDER BY worker",
              {Count(batch)}, &workers);
      !problem.empty()) {
    return problem;
  }
  status->workers.clear();
  for (int row = 0; row < workers.Rows(); ++row) {
    status->workers.push_back({workers.Text(row, 0), static_cast<size_t>(Number(workers, row, 1)),
                               static_cast<long>(Number(workers, row, 2)),
                               std::strtod(workers.Text(row, 3).c_str(), nullptr)});
  }
  Result failed;
  if (std::string problem = Run("SELECT batch, line, failures, coalesce(error, '') FROM velmor_queue_jobs "
                                "WHERE state = 'failed' AND" + which + " ORDER BY batch, line LIMIT 100",
                                {Count(batch)}, &failed);
      !problem.empty()) {
    return problem;
  }
  status->failures.clear();
  for (int row = 0; row < failed.Rows(); ++row) {
    status->failures.push_back({Number(failed, row, 0), static_cast<int>(Number(failed, row, 1)),
                                static_cast<int>(Number(failed, row, 2)), failed.Text(row, 3)});
  }
  return {};
}

std::string QueueServer::Outputs(int64_t batch, int line, std::vector<std::pair<std::string, std::string>>* outputs) {
  Result found;
  // Binary rows: a text and a bytea both come as their bytes.
  table::Error error = session_->Run("SELECT o.name, o.bytes FROM velmor_queue_outputs o JOIN velmor_queue_jobs j "
                                     "ON j.id = o.job WHERE j.batch = $1::bigint AND j.line = $2::integer "
                                     "AND j.state = 'done' ORDER BY o.name",
                                     {Count(batch), Count(line)}, &found, "print queue", true);
  if (error.code != 0) return error.text;
  for (int row = 0; row < found.Rows(); ++row) {
    outputs->emplace_back(std::string(found.Bytes(row, 0)), std::string(found.Bytes(row, 1)));
  }
  return {};
}

}  // namespace velmor::queue
