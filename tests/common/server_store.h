// SPDX-License-Identifier: Apache-2.0
// A server store for a test: a schema of its own on the throw-away server
// that the test run started (scripts/test-server.sh, as the CTest fixture
// "server"), made the store of this process and of every child it starts
// through VELMOR_STORE. The schema is dropped again at the end.
//
// Outside CTest, with no server started, Available() is false and the test
// says so and skips.
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

namespace velmor::test_support {

// The connection string that scripts/test-server.sh wrote to path; "" when
// there is none.
inline std::string TestServerConnectionIn(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}
// The connection string of the run's server; "" when none was started.
inline std::string TestServerConnection() {
  return TestServerConnectionIn(std::string(VELMOR_BINARY_DIR) + "/test-server.conn");
}

// Runs our own SQL on the run's server; the server's message or "".
inline std::string RunOnTestServer(const std::string& connection, const std::string& sql) {
  PGconn* conn = PQconnectdb(connection.c_str());
  std::string problem;
  if (PQstatus(conn) != CONNECTION_OK) {
    problem = PQerrorMessage(conn);
  } else {
    PGresult* result = PQexec(conn, sql.c_str());
    if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK) {
      problem = PQresultErrorMessage(result);
    }
    PQclear(result);
  }
  PQfinish(conn);
  return problem;
}

class ServerStore {
 public:
  ServerStore() : base_(TestServerConnection()) {}
  ~ServerStore() { Drop(); }
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  bool Available() const { return !base_.empty(); }

  // Makes a new, empty schema the store (VELMOR_STORE); "" or the server's message.
  std::string Use() {
    static std::atomic<int> counter{0};
    schema_ = "test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    std::string problem = RunOnTestServer(base_, "CREATE SCHEMA " + schema_);
    if (!problem.empty()) return problem;
    connection_ = base_ + " options='-c search_path=" + schema_ + "'";
    setenv("VELMOR_STORE", connection_.c_str(), 1);
    return {};
  }
  // Runs SQL in the store's schema.
  std::string Run(const std::string& sql) const { return RunOnTestServer(connection_, sql); }

  void Drop() {
    if (schema_.empty()) return;
    unsetenv("VELMOR_STORE");
    RunOnTestServer(base_, "SET client_min_messages = warning; SET lock_timeout = 10000; DROP SCHEMA " + schema_ + " CASCADE");
    schema_.clear();
  }

  const std::string& connection() const { return connection_; }
  const std::string& base() const { return base_; }

 private:
  std::string base_;
  std::string schema_;
  std::string connection_;
};

}  // namespace velmor::test_support
