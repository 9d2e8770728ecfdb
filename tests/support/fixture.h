// SPDX-License-Identifier: Apache-2.0
// A fresh library in an empty temporary working directory, with halts turned
// into HaltRequested exceptions and message boxes answered from a script.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/halt.h"
#include "platform/ui/message.h"
#include "tests/common/server_store.h"

namespace velmor::testing {

class TempStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmor-store-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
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
    previousMessage_ = ui::SetMessageHandler([this](const ui::MessageRequest& request) {
      shown_.push_back(request);
      if (answers_.empty()) return request.defaultButton;
      int answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
  }

  void TearDown() override {
    Context::Reset();
    server_.Drop();
    ui::SetMessageHandler(previousMessage_);
    platform::SetHaltHandler(previousHalt_);
    std::filesystem::current_path(previousDir_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path dir_;
  std::vector<ui::MessageRequest> shown_;
  std::deque<int> answers_;

  test_support::ServerStore server_;

 private:
  std::filesystem::path previousDir_;
  platform::HaltHandler previousHalt_;
  ui::MessageHandler previousMessage_;
};

}  // namespace velmor::testing
