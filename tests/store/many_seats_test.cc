// SPDX-License-Identifier: Apache-2.0
// Many seats on one server store: eight processes saving at once, a
// printing host beside a saving designer, and a server that goes away under
// its clients and comes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "store/design.h"
#include "store/tables.h"
#include "support/checked_open.h"
#include "tests/common/server_store.h"
#include "tests/support/fixture.h"

namespace velmor::store {
namespace {

namespace fs = std::filesystem;

// Version v of a design: 5 + v % 40 records whose texts all name v.
std::vector<ContentRecord> Version(int version) {
  // The count comes from the version, so leftovers or gaps from a mixed save show up. Version 0
  // has 5 records and version 100001 has 6 (100001 % 40 = 1).
  std::vector<ContentRecord> records;
  ReportSettings settings;
  settings.fontName = "v" + std::to_string(version);
  records.push_back(ContentRecord::Of(settings));
  // Counting starts at 1 because the settings record is already the first of the 5 + version % 40.
  for (int i = 1; i < 5 + version % 40; ++i) {
    ControlRecord control;
    control.bandIndex = 4;
    control.top = i;
    control.text = "v" + std::to_string(version) + " #" + std::to_string(i);
    records.push_back(ContentRecord::Of(kString, control));
  }
  return records;
}

// "" when the records are one whole version, else what is wrong.
std::string NotWhole(const std::vector<ContentRecord>& records) {
  if (records.empty()) return "no records";
  DecodedRecord first = Decode(records[0]);
  auto* settings = std::get_if<ReportSettings>(&first);
  // The length test keeps substr(1) from handing std::stoi an empty text, which would throw
  // instead of reporting a problem.
  if (settings == nullptr || settings->fontName.size() < 2) return "no settings record first";
  const int version = std::stoi(settings->fontName.substr(1));
  // The expected records are rebuilt from the version named in the first record. The comparison
  // works on a copy, so the caller's records keep their sequence numbers.
  std::vector<ContentRecord> unnumbered = records;
  for (ContentRecord& record : unnumbered) record.sequenceNumber = 0;  // the writer numbers them
  if (unnumbered != Version(version)) return "not the records of " + settings->fontName + " alone";
  return {};
}

// Returns the command's exit code, or -1 when a signal ended the shell or it could not be started,
// so a comparison with 0 covers those failures too.
int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests below can take
// a usable server for granted.
class ManySeats : public testing::TempStoreTest {
 protected:
  void SetUp() override {
    TempStoreTest::SetUp();
    if (!server_.Available()) GTEST_SKIP() << "no test server: run the tests through ctest";
    // A store already named in the environment is kept; Use() is called only when there is none.
    if (std::getenv("VELMOR_STORE") == nullptr) {
      ASSERT_EQ(server_.Use(), "");
    }
  }
};

// Each writer saves one design and then reads the next one round. Writer 2 in round 3 saves
// version 300003 to design (2 + 3) % 4 + 1 = 2 and reads design 3, which other writers may be
// saving at that moment.
TEST_F(ManySeats, EightProcessesSavingForAWhileLeaveEveryDesignWholeFromOneWriter) {
  constexpr int kWriters = 8;
  constexpr int kDesigns = 4;
  {
    // The block ends this StoreTable before the first fork, so no child starts with a copy of the
    // parent's open table.
    StoreTable<Contents> contents;
    ASSERT_EQ(contents.Create(), 0);
    ASSERT_EQ(contents.Open(), 0);
    // Version 0 gives the first readers a whole design to find, and gives the last check a name
    // that must have disappeared.
    for (int design = 1; design <= kDesigns; ++design) ASSERT_EQ(WriteDesign(contents, design, Version(0)).code, 0);
  }
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on every path, so it never returns into the test runner or
    // runs the parent's exit handlers. Its code tells the step that failed: 3 open, 4 save, 5
    // read, 6 a design that is not whole.
    if (child == 0) {
      StoreTable<Contents> contents;
      contents.Send("Recover=10");
      if (contents.Open() != 0) _exit(3);
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
      for (int i = 1; std::chrono::steady_clock::now() < end; ++i) {
        // The writer's number is in the hundred thousands and the round below it: writer 0 starts
        // at 100001, writer 7 at 800001. Two writers therefore do not produce the same version,
        // and a mixture of their records cannot pass as one.
        const int version = (w + 1) * 100000 + i;
        const table::Error error = WriteDesign(contents, (w + i) % kDesigns + 1, Version(version));
        if (error.code != 0) {
          std::fprintf(stderr, "writer %d: %s\n", w, error.text.c_str());
          _exit(4);
        }
        // Readers meet whole designs only, while the others write.
        std::vector<ContentRecord> records;
        if (ReadDesign(contents, (w + i + 1) % kDesigns + 1, records).code != 0) _exit(5);
        if (std::string problem = NotWhole(records); !problem.empty()) {
          std::fprintf(stderr, "writer %d read: %s\n", w, problem.c_str());
          _exit(6);
        }
      }
      _exit(0);
    }
    writers.push_back(child);
  }
  // All children are reaped before the store is read below, so what is read there is the final
  // state.
  for (pid_t writer : writers) {
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  StoreTable<Contents> contents;
  ASSERT_EQ(contents.Open(), 0);
  for (int design = 1; design <= kDesigns; ++design) {
    std::vector<ContentRecord> records;
    ASSERT_EQ(ReadDesign(contents, design, records).code, 0);
    EXPECT_EQ(NotWhole(records), "") << "design " << design;
    DecodedRecord first = Decode(records.at(0));
    ASSERT_TRUE(std::holds_alternative<ReportSettings>(first));
    // Four rounds in a row take a writer through all four designs, so a design still named v0
    // means that saves reported as successful were lost.
    EXPECT_NE(std::get<ReportSettings>(first).fontName, "v0") << "design " << design << " was saved by somebody";
  }
}

TEST_F(ManySeats, APrintingHostPrintsWhileTheDesignerSavesTheDesign) {
  const std::string bin = VELMOR_BINARY_DIR;
  ASSERT_EQ(Shell(bin + "/tools/velmor-store/velmor-store create >/dev/null"), 0);
  ASSERT_EQ(Shell(bin + "/tools/velmor-store/velmor-store load '" VELMOR_SOURCE_DIR "/samples/store.json' >/dev/null"), 0);
  std::vector<ContentRecord> before;
  {
    StoreTable<Contents> contents;
    ASSERT_EQ(contents.Open(), 0);
    ASSERT_EQ(ReadDesign(contents, 1, before).code, 0);
  }
  // The designer, again and again: open the invoice, move its heading one
  // step, save, close.
  std::ofstream("save.vhs") << "run designer 1\nwindow THEREPORTDESIGNER\nclick 6500 698\nkey Right\n"
                               "press \"Save layout\"\npress \"Exit Designer\"\n";
  const std::string designerRun = "QT_QPA_PLATFORM=offscreen " + bin + "/tools/velmor-headless/velmor-headless --dir " +
                                  dir_.string() + " save.vhs >/dev/null 2>>designer.err && echo saved >>designer.runs";
  pid_t designer = fork();
  ASSERT_GE(designer, 0);
  if (designer == 0) {
    setpgid(0, 0);
    for (;;) {
      const int status = std::system(designerRun.c_str());  // started again until killed
      (void)status;
    }
  }
  for (int print = 0; print < 4; ++print) {
    const std::string pdf = "invoice-" + std::to_string(print) + ".pdf";
    EXPECT_EQ(Shell(bin + "/tools/velmor-print/velmor-print --type 1 --data '" VELMOR_SOURCE_DIR
                          "/samples/data/invoice.json' --output " + pdf + " 2>>print.err"),
              0)
        << "print " << print;
    EXPECT_GT(fs::exists(pdf) ? fs::file_size(pdf) : 0, 1000u) << "print " << print;
  }
  // Let the designer finish a save, then kill it wherever it is.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists("designer.runs") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(-designer, SIGKILL);
  int status = 0;
  waitpid(designer, &status, 0);
  ASSERT_TRUE(fs::exists("designer.runs")) << "the designer never saved";
  std::vector<ContentRecord> after;
  StoreTable<Contents> contents;
  ASSERT_EQ(contents.Open(), 0);
  ASSERT_EQ(ReadDesign(contents, 1, after).code, 0);
  EXPECT_EQ(after.size(), before.size()) << "the design is whole";
  EXPECT_NE(after, before) << "and the designer's moves are in it";
  EXPECT_EQ(Shell(bin + "/tools/velmor-store/velmor-store check >/dev/null"), 0);
}

// Desks that start at once on an empty server: each opens every table the
// way the checked open does (create when missing), and every one succeeds.
TEST_F(ManySeats, DesksStartingAtOnceOnAnEmptyServerAllOpenTheStore) {
  std::vector<pid_t> desks;
  for (int d = 0; d < 6; ++d) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (const table::TableDef& def : StoreDefs()) {
        table::Table t(def);
        t.Send("Recover=10");
        int code = t.Open();
        // Between this answer and Create another desk may have created the same table. Create must
        // still return 0 then, or the desk that came second would fail to start. Other error codes
        // skip the creation and are reported below.
        if (code == table::kFileNotFound) {
          if (t.Create() != 0) {
            std::fprintf(stderr, "desk %d: create %s: %s\n", d, def.tableName.c_str(), t.ErrorText().c_str());
            _exit(3);
          }
          code = t.Open();
        }
        if (code != 0) {
          std::fprintf(stderr, "desk %d: open %s: %s\n", d, def.tableName.c_str(), t.ErrorText().c_str());
          _exit(4);
        }
      }
      _exit(0);
    }
    desks.push_back(child);
  }
  for (pid_t desk : desks) {
    int status = 0;
    waitpid(desk, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
}

// A desk whose create waits behind another desk's for longer than the busy
// timeout still creates its table.
TEST_F(ManySeats, ACreateWaitsItsTurnBehindAnotherDesksCreate) {
  std::thread other([&] {
    EXPECT_EQ(server_.Run("SELECT pg_advisory_xact_lock(hashtext(current_schema())), pg_sleep(2.5)"), "");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  StoreTable<Layouts> layouts;
  EXPECT_EQ(layouts.Create(), 0) << layouts.ErrorText();
  other.join();
  EXPECT_EQ(layouts.Open(), 0) << layouts.ErrorText();
}

// A server of its own, stopped and started while a client has the store open.
TEST_F(ManySeats, AServerThatGoesAwayIsAClearErrorAndWorksAgainWhenBack) {
  const std::string script = VELMOR_SOURCE_DIR "/scripts/test-server.sh";
  const std::string file = (dir_ / "own-server.conn").string();
  ASSERT_EQ(Shell(script + " start " + file + " " + std::to_string(getpid())), 0);
  const std::string connection = test_support::TestServerConnectionIn(file);
  // The variable is set before the table is created and opened, so the work below goes to this
  // test's own server and not to the one from SetUp.
  setenv("VELMOR_STORE", connection.c_str(), 1);
  StoreTable<Layouts> layouts;
  ASSERT_EQ(layouts.Create(), 0) << layouts.ErrorText();
  ASSERT_EQ(layouts.Open(), 0);
  // Clear drops what the previous record left in the buffer. The code of Add is handed back
  // because some callers expect success and others a failure.
  auto add = [&](int32_t number, const char* name) {
    layouts.Clear();
    layouts.RECORD().SetDESIGNNUMBER(number);
    layouts.RECORD().SetTYPENUMBER(1);
    layouts.RECORD().SetDESIGNNAME(name);
    return layouts.Add();
  };
  ASSERT_EQ(add(1, "Committed"), 0);
  ASSERT_EQ(layouts.BeginTransaction(), 0);
  // This row is added inside the open transaction and is still pending when the server pauses.
  ASSERT_EQ(add(2, "Not committed"), 0);

  ASSERT_EQ(Shell(script + " pause " + file), 0);
  EXPECT_EQ(layouts.CommitTransaction(), table::kFileSystemError);
  EXPECT_FALSE(layouts.GetError().fileErrorText.empty()) << "the server's reason is shown";
  layouts.RECORD().SetDESIGNNUMBER(1);
  EXPECT_EQ(layouts.Get(Layouts::DesignNumberKey), table::kFileSystemError);
  EXPECT_EQ(add(3, "While away"), table::kFileSystemError);
  // Records returns a count, so its failure has to be -1; 0 would look like an empty table.
  EXPECT_EQ(layouts.Records(), -1);

  ASSERT_EQ(Shell(script + " resume " + file), 0);
  // The failed add left number 3 in the buffer, so the key value is set again before the lookup.
  layouts.RECORD().SetDESIGNNUMBER(1);
  EXPECT_EQ(layouts.Get(Layouts::DesignNumberKey), 0) << layouts.ErrorText();
  EXPECT_EQ(layouts.RECORD().DESIGNNAME(), "Committed");
  // Row 2 went with its transaction and row 3 was refused, which leaves row 1.
  EXPECT_EQ(layouts.Records(), 1) << "the change nobody committed is gone, nothing else";
  // Number 3 can be used now because the refused attempt left no entry in the unique key.
  EXPECT_EQ(add(3, "After"), 0);
  ASSERT_EQ(layouts.Close(), 0);
  StoreTable<Layouts> again;
  EXPECT_EQ(again.Open(), 0) << "the table opens as it did: keys and layout whole";
  EXPECT_EQ(again.Records(), 2);
  ASSERT_EQ(again.Close(), 0);
  // Cleared before the server stops, so nothing later in this process looks for a store there.
  unsetenv("VELMOR_STORE");
  EXPECT_EQ(Shell(script + " stop " + file), 0);
}

}  // namespace
}  // namespace velmor::store
