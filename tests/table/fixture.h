// SPDX-License-Identifier: Apache-2.0
// Shared fixture of the table tests: each test runs in a fresh temporary
// directory (the working directory, so that runtime names resolve there) with
// two small definitions shaped like the store's tables. A StoreTest runs once
// on a data file and once on a server store (a schema of its own on the
// test run's server), where "Velmor1\!..." names then lead.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "defs.h"
#include "tests/common/server_store.h"
#include "platform/table/fault.h"
#include "platform/table/table.h"

namespace velmor::table::testing {

enum class Store { kFile, kServer };
inline void PrintTo(Store store, std::ostream* out) { *out << (store == Store::kFile ? "data file" : "server store"); }

class TableTest : public ::testing::Test {
 protected:
  virtual Store Kind() const { return Store::kFile; }
  bool OnServer() const { return Kind() == Store::kServer; }

  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "velmor-table-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    SetBusyTimeout(100);
    fault::Clear();
    // A store named in the developer's environment is never a test's.
    unsetenv("VELMOR_STORE");
    if (OnServer()) {
      if (!server_.Available()) GTEST_SKIP() << "no test server: run the tests through ctest";
      ASSERT_EQ(server_.Use(), "");
    }
  }
  void TearDown() override {
    fault::Clear();
    SetBusyTimeout(1000);
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // A created and opened designs table.
  void OpenNew(Table& table) {
    ASSERT_EQ(table.Create(), 0) << table.ErrorText();
    ASSERT_EQ(table.Open(), 0) << table.ErrorText();
  }
  static int AddDesign(Table& table, int32_t number, int32_t type, std::string_view name) {
    table.Clear();
    table.SetLong(kNumber, number);
    table.SetLong(kType, type);
    table.SetString(kName, name);
    return table.Add();
  }

  std::filesystem::path dir_;
  std::filesystem::path previous_;
  // Dropped when the fixture ends, after the tables of the test closed.
  test_support::ServerStore server_;
};

class StoreTest : public TableTest, public ::testing::WithParamInterface<Store> {
 protected:
  Store Kind() const override { return GetParam(); }
};

inline std::string StoreName(const ::testing::TestParamInfo<Store>& info) {
  return info.param == Store::kFile ? "File" : "Server";
}
#define VELMOR_ON_BOTH_STORES(suite) \
  INSTANTIATE_TEST_SUITE_P(Stores, suite, ::testing::Values(Store::kFile, Store::kServer), StoreName)

// Runs body in a child process and returns its exit status (0..255), or -1
// when it did not exit normally. The child never returns into the test.
inline int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velmor::table::testing
