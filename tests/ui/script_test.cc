// SPDX-License-Identifier: Apache-2.0
// The script language end to end: the sample script and its checked-in trace,
// through the library and through the velmor-headless program.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "platform/ui/procedures.h"
#include "platform/ui/sample.h"
#include "tests/ui/ui_fixture.h"

namespace velmor::ui {
namespace {

const std::string kSamples = std::string(VELMOR_SOURCE_DIR) + "/samples/scripts/";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class ScriptTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // Using the sample links its registrar into the test program.
    ASSERT_EQ(SampleWindowDef().name, "SAMPLE");
  }
};

TEST_F(ScriptTest, SampleScriptGivesTheCheckedInTrace) {
  ASSERT_NE(FindProcedure("SAMPLE"), nullptr);
  std::string error;
  ASSERT_TRUE(tk_->Queue(ReadFile(kSamples + "sample.vhs"), &error)) << error;
  EXPECT_TRUE(tk_->RunQueued()) << tk_->TraceText();
  EXPECT_EQ(tk_->TraceText(), ReadFile(kSamples + "sample.trace"));
}

// Runs velmor-headless with the arguments; returns its exit status and output.
std::pair<int, std::string> RunProgram(const std::string& arguments) {
  std::string command = std::string(VELMOR_HEADLESS_TOOL) + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string output;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(ScriptTest, ProgramPrintsTheSameTraceAndReportsFailures) {
  if (!std::filesystem::exists(VELMOR_HEADLESS_TOOL)) GTEST_SKIP() << "velmor-headless not built";
  auto [status, output] = RunProgram(kSamples + "sample.vhs");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, ReadFile(kSamples + "sample.trace"));

  // Per process, so two runs of the suite at once do not share the file.
  auto script = std::filesystem::temp_directory_path() /
                ("velmor-headless-failing-" + std::to_string(getpid()) + ".vhs");
  std::ofstream(script) << "run sample\npress ?Nothing\n";
  std::tie(status, output) = RunProgram(script.string());
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("error: line 2: no control ?Nothing in SAMPLE"), std::string::npos);
  std::filesystem::remove(script);

  EXPECT_EQ(RunProgram("/nonexistent/script.vhs").first, 2);
  EXPECT_EQ(RunProgram("--bogus").first, 64);  // a command line not understood
}

TEST_F(ScriptTest, FailedExpectationFailsTheRun) {
  ASSERT_TRUE(tk_->Queue("run sample\nexpect status 1 \"Busy\"\npress ?Ok\n"));
  EXPECT_FALSE(tk_->RunQueued());
  EXPECT_NE(tk_->TraceText().find("error: line 2: expected status 1 \"Busy\", found \"Ready\""),
            std::string::npos)
      << tk_->TraceText();
  // The window was closed for lack of input rather than by the dropped OK.
  EXPECT_NE(tk_->TraceText().find("[SAMPLE] no more input"), std::string::npos);
}

TEST_F(ScriptTest, ParserReportsUnterminatedQuotesAndUnknownProcedures) {
  std::string error;
  EXPECT_FALSE(tk_->Queue("echo ok\ntype ?Name \"open\n", &error));
  EXPECT_EQ(error, "line 2: unterminated quote");
  EXPECT_EQ(tk_->PendingSteps(), 0u);  // nothing of a bad script is queued

  ASSERT_TRUE(tk_->Queue("run NOSUCH\necho never\n"));
  EXPECT_FALSE(tk_->RunQueued());
  EXPECT_EQ(tk_->TraceText(), "error: line 1: no procedure NOSUCH\nerror: 1 steps dropped\n");
}

// Every malformed statement is reported and ends the run; none may crash or
// hang the sample window's loop.
TEST_F(ScriptTest, MalformedStatementsFailCleanly) {
  const char* statements[] = {
      "press",
      "press 9999",
      "choose ?List",
      "choose ?List 99",
      "choose ?Ok 1",
      "type",
      "click 1",
      "click a b",
      "drag 1 2 3",
      "scroll ?List sideways",
      "thumb ?List x",
      "post Bogus",
      "expect ?Ok",
      "expect ?Ok Bogus 1",
      "expect status x \"\"",
      "key",
      "key Bogus",
      "sized 1",
      "dump NOWINDOW",
      "frobnicate",
      "run sample",
      "popup 1",
      "answer yes",
      "font \"Arial\"",
      "window OTHER",
      "press ?TabShapes\npress ?Name",  // on a page not shown
  };
  for (const char* statement : statements) {
    SCOPED_TRACE(statement);
    Fresh();
    ASSERT_TRUE(tk_->Queue(std::string("run sample\n") + statement + "\npress ?Ok\n"));
    EXPECT_FALSE(tk_->RunQueued());
    EXPECT_NE(tk_->TraceText().find("error: line "), std::string::npos) << tk_->TraceText();
    EXPECT_EQ(tk_->TraceText().find("Accepted 80"), std::string::npos);  // the rest was dropped
    EXPECT_EQ(tk_->ActiveWindow(), nullptr);
  }
}

}  // namespace
}  // namespace velmor::ui
