// SPDX-License-Identifier: Apache-2.0
// Base fixture for tests that run the library as a designer would: a fresh
// library context in its own empty working directory, the headless toolkit
// current, and halts thrown as platform::HaltRequested instead of ending the
// test process. Everything is put back in TearDown; a subclass that overrides
// SetUp or TearDown calls the base first (SetUp) or last (TearDown).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/context.h"
#include "platform/halt.h"
#include "platform/ui/headless.h"
#include "tests/common/server_store.h"

namespace velmor::test_support {

class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmor-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // A store named in the developer's environment is never a test's;
    // VELMOR_TEST_STORE=server runs the test on a server store of its own.
    unsetenv("VELMOR_STORE");
    if (const char* store = std::getenv("VELMOR_TEST_STORE"); store != nullptr && std::string(store) == "server") {
      ASSERT_TRUE(server_.Available()) << "VELMOR_TEST_STORE=server without a test server";
      ASSERT_EQ(server_.Use(), "");
    }
    Context::Reset();
    previousHalt_ = platform::SetHaltHandler([](int code, const std::string& text) {
      throw platform::HaltRequested{code, text};
    });
    toolkit_ = &ui::UseHeadless();
  }

  void TearDown() override {
    Context::Reset();
    server_.Drop();
    platform::SetHaltHandler(previousHalt_);
    std::filesystem::current_path(previousDir_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path dir_;  // the working directory of the test
  ui::HeadlessToolkit* toolkit_ = nullptr;
  ServerStore server_;  // the test's server store, when it has one

 private:
  std::filesystem::path previousDir_;
  platform::HaltHandler previousHalt_;
};

}  // namespace velmor::test_support
