// Shared fixture of the table tests: each test runs in a fresh temporary
// directory (the working directory, so that runtime names resolve there) with
// two small definitions shaped like the store's tables.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "defs.h"
#include "platform/table/fault.h"
#include "platform/table/table.h"

namespace velmor::table::testing {

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "velmor-table-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    SetBusyTimeout(100);
    fault::Clear();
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
};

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
