// SPDX-License-Identifier: Apache-2.0
// velmor-store against a server store: where the store lives, every command
// on it, copying a whole store between a file and a server both ways, and
// what a client is told when the server cannot be reached.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace velmor::store {
namespace {

// Runs the tool as a child process and judges it by its exit code and by stdout and stderr
// together. The environment and the working directory are the state that matters, since each child
// inherits both: without VELMOR_STORE or a velmors.ini it works on the store file in the current
// directory, and after UseServer() on the server. The order of setenv, current_path and
// VelmorStore calls therefore decides which store a command meets. Dumps() takes a text image of
// all tables, which the tests compare between stores.
struct ToolRun {
  int exitCode = -1;
  std::string out;
};

// Output is read to its end before pclose waits, so a child with much to say cannot block on a
// full pipe. The exit code stays -1 when the pipe cannot be opened or a signal ended the command.
ToolRun VelmorStore(const std::string& arguments) {
  std::string command = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-store/velmor-store " + arguments + " 2>&1";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// For the shell: our connection strings hold single quotes, never double ones.
std::string Quoted(const std::string& text) { return '"' + text + '"'; }

// The order is relied on: Dumps() keeps it, and dumps[2] is used below as the dump of Contents.
const char* const kTables[] = {"PaperFor", "LTypes", "Contents", "FonTypes", "AllFields", "Layouts", "BonTypes"};

class ServerTool : public testing::TempStoreTest {
 protected:
  void SetUp() override {
    TempStoreTest::SetUp();
    if (!server_.Available()) GTEST_SKIP() << "no test server: run the tests through ctest";
    ASSERT_EQ(server_.Use(), "");
    // The children find the store through the setting alone.
    unsetenv("VELMOR_STORE");
  }
  // Clearing the variable here also covers a test that a failed ASSERT ended early, so the next
  // one does not inherit its store.
  void TearDown() override {
    unsetenv("VELMOR_STORE");
    TempStoreTest::TearDown();
  }
  void UseServer() { setenv("VELMOR_STORE", server_.connection().c_str(), 1); }

  // Every table's dump, in the order of kTables.
  std::vector<std::string> Dumps() {
    std::vector<std::string> dumps;
    for (const char* table : kTables) {
      ToolRun dump = VelmorStore(std::string("dump ") + table);
      // EXPECT and not ASSERT, because a fatal assertion returns without a value and is not
      // allowed in a function that returns one.
      EXPECT_EQ(dump.exitCode, 0) << table << ": " << dump.out;
      dumps.push_back(dump.out);
    }
    return dumps;
  }

  // Built from the source directory, because the tests change the working directory between
  // commands.
  const std::string sample_ = std::string(VELMOR_SOURCE_DIR) + "/samples/store.json";
};

TEST_F(ServerTool, EveryCommandWorksOnAServerStoreAsOnAFile) {
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  ASSERT_EQ(VelmorStore("load " + sample_).exitCode, 0);
  // The file store is filled first and its list and dumps serve as the expected result for the
  // server.
  const std::string fileList = VelmorStore("list").out;
  const std::vector<std::string> fileDumps = Dumps();

  // The new directory holds no store file, so finding VELMOR1.TPS there later would mean that a
  // server command had made one.
  std::filesystem::create_directory("desk");
  std::filesystem::current_path("desk");
  UseServer();
  ToolRun created = VelmorStore("create");
  ASSERT_EQ(created.exitCode, 0) << created.out;
  EXPECT_NE(created.out.find("Contents: created"), std::string::npos) << created.out;
  ToolRun load = VelmorStore("load " + sample_);
  ASSERT_EQ(load.exitCode, 0) << load.out;
  EXPECT_EQ(VelmorStore("list").out, fileList);
  ToolRun check = VelmorStore("check");
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_EQ(Dumps(), fileDumps);
  EXPECT_FALSE(std::filesystem::exists("VELMOR1.TPS")) << "a server store leaves no file behind";

  // A failed load adds nothing to the server either.
  std::ofstream("bad.json") << R"({"Layouts": [{"DESIGNNUMBER": 900, "TYPENUMBER": 1, "DESIGNNAME": "New"},
                                               {"DESIGNNUMBER": 900, "TYPENUMBER": 1, "DESIGNNAME": "Twice"}]})";
  // Both rows use number 900, which is a unique key, so the second is refused. The first was
  // acceptable by itself and has to be taken back with it, as the unchanged dumps show.
  EXPECT_EQ(VelmorStore("load bad.json").exitCode, 1);
  EXPECT_EQ(Dumps(), fileDumps);
}

TEST_F(ServerTool, TheSettingOfTheWorkingDirectoryNamesTheStoreAndTheVariableWins) {
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the next command starts.
  std::ofstream("velmors.ini") << "[Store]\nConnection=" << server_.connection() << "\n";
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  ASSERT_EQ(VelmorStore("load " + sample_).exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists("VELMOR1.TPS"));
  EXPECT_NE(VelmorStore("list").out.find("Report type 1: Invoice"), std::string::npos);

  // The settings file still names the working server, so exit code 2 can come only from the
  // variable being used first.
  setenv("VELMOR_STORE", "host=/nonexistent/socket/dir port=1", 1);
  ToolRun unreachable = VelmorStore("check");
  EXPECT_EQ(unreachable.exitCode, 2) << unreachable.out;
  unsetenv("VELMOR_STORE");

  // Now the other way round: the settings file names the unreachable server and the variable the
  // working one.
  std::ofstream("velmors.ini") << "[Store]\nConnection=host=/nonexistent/socket/dir port=1\n";
  UseServer();
  EXPECT_EQ(VelmorStore("check").exitCode, 0) << "VELMOR_STORE wins over velmors.ini";
}

TEST_F(ServerTool, AnUnreachableServerIsAClearErrorWithoutThePassword) {
  setenv("VELMOR_STORE", "host=/nonexistent/socket/dir port=1 user=velmor password=Hunter2secret", 1);
  for (const char* command : {"check", "list", "dump Layouts"}) {
    ToolRun run = VelmorStore(command);
    EXPECT_EQ(run.exitCode, 2) << command << ": " << run.out;
    EXPECT_NE(run.out.find("/nonexistent/socket/dir"), std::string::npos) << "the server's reason: " << run.out;
    EXPECT_EQ(run.out.find("Hunter2secret"), std::string::npos) << run.out;
  }
  // The connection string contains spaces, and the quotes keep it one argument for the shell.
  ToolRun copy = VelmorStore("copy --from . --to " + Quoted(getenv("VELMOR_STORE")));
  EXPECT_EQ(copy.out.find("Hunter2secret"), std::string::npos) << copy.out;
  EXPECT_NE(copy.exitCode, 0);
}

// A server that will not serve the desk is told in the server's words, not
// as a disk error: down, no such database, an unknown role, a wrong
// password. velmor-store and velmor-print end with the same code, and the
// password never shows.
TEST_F(ServerTool, ARefusingServerIsToldInItsOwnWordsWithOneExitCode) {
  // The test server asks this role alone for its password.
  ASSERT_EQ(server_.Run("DO $$BEGIN CREATE ROLE velmor_password_check LOGIN PASSWORD 'Right-0ne'; "
                        "EXCEPTION WHEN duplicate_object THEN NULL; END$$"),
            "");
  struct Case {
    const char* what;
    std::string connection;
    const char* said;    // ours
    const char* server;  // libpq's or the server's
  };
  const std::string base = server_.base();
  const Case cases[] = {
      {"down", "host=/nonexistent/socket/dir port=1 user=velmor", "cannot be reached", "/nonexistent/socket/dir"},
      {"no database", base + " dbname=velmor_no_such_db", "no such database",
       "database \"velmor_no_such_db\" does not exist"},
      {"unknown role", base + " user=velmor_no_such_role", "does not let this user in",
       "role \"velmor_no_such_role\" does not exist"},
      {"wrong password", base + " user=velmor_password_check password=Wr0ng-guess", "refused the password",
       "password authentication failed"},
  };
  const std::string print = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-print/velmor-print --type 1 --explain";
  for (const Case& c : cases) {
    setenv("VELMOR_STORE", c.connection.c_str(), 1);
    ToolRun list = VelmorStore("list");
    ToolRun printed;
    {
      FILE* pipe = popen((print + " 2>&1").c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) printed.out.append(buffer, n);
      int status = pclose(pipe);
      printed.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    for (const ToolRun* run : {&list, &printed}) {
      EXPECT_EQ(run->exitCode, 2) << c.what << ": " << run->out;
      EXPECT_NE(run->out.find(c.said), std::string::npos) << c.what << ": " << run->out;
      EXPECT_NE(run->out.find(c.server), std::string::npos) << c.what << ": " << run->out;
      EXPECT_EQ(run->out.find("Disk Error"), std::string::npos) << c.what << ": " << run->out;
      EXPECT_EQ(run->out.find("Wr0ng-guess"), std::string::npos) << c.what << ": " << run->out;
    }
  }
  unsetenv("VELMOR_STORE");
}

TEST_F(ServerTool, CopyMovesAWholeStoreEitherWayAndRefusesAFullTarget) {
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  ASSERT_EQ(VelmorStore("load " + sample_).exitCode, 0);
  const std::vector<std::string> dumps = Dumps();
  // A password in the connection string (the test server takes any) is never shown.
  const std::string target = server_.connection() + " password=Hunter2secret";

  ToolRun up = VelmorStore("copy --from . --to " + Quoted(target));
  ASSERT_EQ(up.exitCode, 0) << up.out;
  EXPECT_NE(up.out.find("Contents: "), std::string::npos) << up.out;
  EXPECT_EQ(up.out.find("Hunter2secret"), std::string::npos) << up.out;

  // The first copy filled the target, so the same command must now refuse with exit code 1 and not
  // mix two stores.
  ToolRun again = VelmorStore("copy --from . --to " + Quoted(target));
  EXPECT_EQ(again.exitCode, 1) << again.out;
  EXPECT_NE(again.out.find("already holds records"), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("Hunter2secret"), std::string::npos) << again.out;

  std::filesystem::create_directory("back");
  ToolRun down = VelmorStore("copy --from " + Quoted(target) + " --to back");
  ASSERT_EQ(down.exitCode, 0) << down.out;
  // A file store is looked for in the working directory and the variable is unset at this point,
  // so these dumps come from the copied file.
  std::filesystem::current_path("back");
  EXPECT_EQ(Dumps(), dumps) << "file -> server -> file keeps every record";
  // Back to the source store, because --from . below must mean the original.
  std::filesystem::current_path("..");
  UseServer();
  EXPECT_EQ(Dumps(), dumps);
  unsetenv("VELMOR_STORE");

  // With --replace the target becomes the source whole, in one transaction.
  std::ofstream("extra.json") << R"({"Layouts": [{"DESIGNNUMBER": 901, "TYPENUMBER": 1, "DESIGNNAME": "Extra"}]})";
  // The extra row goes to the file alone, as the variable was unset before. Finding it on the
  // server later proves that the replacement took place.
  ASSERT_EQ(VelmorStore("load extra.json").exitCode, 0);
  ToolRun replace = VelmorStore("copy --from . --to " + Quoted(target) + " --replace");
  ASSERT_EQ(replace.exitCode, 0) << replace.out;
  UseServer();
  EXPECT_NE(VelmorStore("dump Layouts").out.find("Extra"), std::string::npos);
  // The extra row belongs to Layouts, so Contents has to be the same text as before.
  EXPECT_EQ(VelmorStore("dump Contents").out, dumps[2]);
}

}  // namespace
}  // namespace velmor::store
