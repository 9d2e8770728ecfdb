// SPDX-License-Identifier: Apache-2.0
#include "support/checked_open.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "store/tables.h"
#include "support/warnings.h"
#include "tests/support/fixture.h"

namespace velmor::support {
namespace {

using platform::HaltRequested;
using store::Store;

class CheckedOpenTest : public testing::TempStoreTest {
 protected:
  // Runs the checked open; returns the halt text, or "" when it returned.
  std::string OpenOrHalt(table::Table& table) {
    try {
      CheckedOpen(table);
    } catch (const HaltRequested& halt) {
      EXPECT_EQ(halt.code, platform::kHaltStatus);
      return halt.text;
    }
    EXPECT_TRUE(table.IsOpen());
    return {};
  }

  // Creates the store's Contents table and drops one of its key indexes.
  void DamageContentsKeys() {
    CheckedOpen(Store().contents);
    // Closed before the file is changed behind its back, so that the next open has to look at the
    // keys afresh.
    Store().contents.Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("VELMOR1.TPS", &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY constraints have a NULL sql
    // column and cannot be dropped, so only those made by CREATE INDEX are candidates.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                 "tbl_name = 'Contents' AND sql IS NOT NULL",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW) << "the table has no index to damage";
    // The name is copied into a string here because the column's text is gone once the statement
    // is finalized.
    std::string drop = "DROP INDEX \"" +
                       std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) + "\"";
    // The SELECT has only been stepped to its first row; left unfinished, it would make SQLite
    // refuse the DROP INDEX on the same connection.
    sqlite3_finalize(statement);
    ASSERT_EQ(sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
};

TEST_F(CheckedOpenTest, MissingStoreIsCreatedWithoutAMessage) {
  ASSERT_FALSE(std::filesystem::exists("VELMOR1.TPS"));
  EXPECT_EQ(OpenOrHalt(Store().contents), "");
  EXPECT_TRUE(std::filesystem::exists("VELMOR1.TPS"));
  // The file now exists but holds no Layouts table, so creation has to be decided per table and
  // not by whether the file is there.
  EXPECT_EQ(OpenOrHalt(Store().layouts), "");  // a second table in the same file
  EXPECT_TRUE(shown_.empty());
}

// With the server away, every failed save named the internal table
// "Velmor1\!LTypes"; the user is told the server cannot be reached.
TEST_F(CheckedOpenTest, AServerThatCannotBeReachedIsSaidSo) {
  setenv("VELMOR_STORE", "host=/nonexistent-velmor-socket-dir dbname=velmor connect_timeout=2", 1);
  EXPECT_EQ(OpenOrHalt(Store().lTypes), "Disk Error");
  support::StandardWarning(support::kWarningRecordRetrieval, Store().lTypes.Name());
  unsetenv("VELMOR_STORE");
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].text.rfind("The store's server cannot be reached.  Error: ", 0), 0u) << shown_[0].text;
  EXPECT_EQ(shown_[0].caption, "File Access Error");
  EXPECT_EQ(shown_[1].text.rfind("The store's server cannot be reached.  Error: ", 0), 0u) << shown_[1].text;
  EXPECT_NE(shown_[1].text.find(".  Returning to previous window."), std::string::npos) << shown_[1].text;
  for (const auto& message : shown_) EXPECT_EQ(message.text.find("Velmor1"), std::string::npos) << message.text;
}

TEST_F(CheckedOpenTest, TableAlreadyOpenIsNotAnError) {
  CheckedOpen(Store().lTypes);
  EXPECT_EQ(OpenOrHalt(Store().lTypes), "");
  EXPECT_TRUE(shown_.empty());
}

TEST_F(CheckedOpenTest, DamagedKeysAskAndNoEndsTheApplication) {
  DamageContentsKeys();
  // With an empty queue the fixture would press the default button, which is Yes for this
  // question, so No has to be queued.
  answers_ = {ui::kButtonNo};
  EXPECT_EQ(OpenOrHalt(Store().contents), "Invalid Key!");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, "Velmor1\\!Contents key file is invalid.  Do you want to rebuild the key?");
  EXPECT_EQ(shown_[0].caption, "Invalid Key");
  EXPECT_EQ(shown_[0].icon, ui::Icon::kQuestion);
  EXPECT_EQ(shown_[0].buttons, ui::Buttons::kYesNo);
  EXPECT_EQ(shown_[0].defaultButton, ui::kButtonYes);
}

TEST_F(CheckedOpenTest, DamagedKeysAreRebuiltOnYes) {
  DamageContentsKeys();
  answers_ = {ui::kButtonYes};
  EXPECT_EQ(OpenOrHalt(Store().contents), "");
  EXPECT_EQ(shown_.size(), 1u);
  // Reopened with the plain Open, which gets no help from CheckedOpen: code 0 shows that the
  // repair is in the file and not just in the open table.
  Store().contents.Close();
  EXPECT_EQ(Store().contents.Open(), 0) << "keys still damaged after the rebuild";
}

TEST_F(CheckedOpenTest, LayoutMismatchShowsWarningOneAndEnds) {
  // A Contents table of another layout under the store's name.
  table::Table other(table::MakeTableDef("Velmor1\\!Contents", "R_C",
                                         {table::Long("R_C:DESIGNNUMBER"), table::String("R_C:NOTE", 10)},
                                         {table::KeySpec{"R_C:KEY", {"R_C:DESIGNNUMBER"}}}));
  // The file now has a Contents table with two fields that the store's own definition does not
  // match.
  ASSERT_EQ(other.Create(), 0) << other.ErrorText();
  EXPECT_EQ(OpenOrHalt(Store().contents), "Invalid File!");
  ASSERT_EQ(shown_.size(), 1u);
  const std::string& text = shown_[0].text;
  // rfind with position 0 can match only at the start, so this is a "begins with" check. The
  // error's wording between prefix and code is left open; only the code 47 is pinned.
  EXPECT_EQ(text.rfind("Error: (", 0), 0u) << text;
  EXPECT_NE(text.find(" (47)) accessing Velmor1\\!Contents.  Press OK to end this application."),
            std::string::npos)
      << text;
  EXPECT_EQ(shown_[0].caption, "Invalid File");
  EXPECT_EQ(shown_[0].icon, ui::Icon::kExclamation);
}

TEST_F(CheckedOpenTest, FileSystemErrorShowsWarningThirtyWithTheSystemsMessage) {
  std::filesystem::create_directory("VELMOR1.TPS");  // cannot be opened as a file
  // Warning 30 returns after its box, as the table of cases further down shows, so this halt text
  // comes from CheckedOpen itself.
  EXPECT_EQ(OpenOrHalt(Store().paperFor), "Disk Error");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, "File (Velmor1\\!PaperFor) could not be opened.  Error: " +
                                std::string(strerror(EISDIR)) + " (" + std::to_string(EISDIR) + ").");
  EXPECT_EQ(shown_[0].caption, "File Access Error");
}

TEST_F(CheckedOpenTest, TableThatCannotBeCreatedShowsWarningFour) {
  // The directory does not exist, so the file can be neither found nor created.
  store::StoreTable<store::Layouts> design("no-such-dir/x.tpe\\!E_Design", "E_D");
  EXPECT_EQ(OpenOrHalt(design), "File Creation Error!");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text.rfind("Error: (", 0), 0u);
  EXPECT_NE(shown_[0].text.find(") creating no-such-dir/x.tpe\\!E_Design.  Press OK to end this application."),
            std::string::npos)
      << shown_[0].text;
  EXPECT_EQ(shown_[0].caption, "File Creation Error");
}

// A lock held by another process is waited for and the open succeeds
// silently once the lock is gone.
TEST_F(CheckedOpenTest, LockedFileIsRecoveredWithoutAMessage) {
  CheckedOpen(Store().contents);
  // Closed before the fork, because an SQLite connection must not be carried into a child process.
  Store().contents.Close();
  // An open gives up after about 100 ms while the child keeps its lock for 400 ms after the go, so
  // success needs more than one ordinary wait.
  table::SetBusyTimeout(100);
  // One pipe for each direction: the child reports its lock through ready, and the parent lets it
  // carry on through go.
  int ready[2];
  int go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    // The child cannot report through the test framework, so each step has its own exit code,
    // which the parent checks at the end. _exit also skips destructors and exit handlers that
    // belong to the parent.
    if (sqlite3_open("VELMOR1.TPS", &db) != SQLITE_OK) _exit(3);
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(4);
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(5);
    // Held until the parent has seen it, however slow the machine, and then
    // long enough that the open has to wait for it.
    if (read(go[0], &byte, 1) != 1) _exit(6);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    _exit(0);  // the lock dies with the process
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  // Without this check the test could pass with no lock at all. The child is still waiting for its
  // go, so the lock cannot have run out yet.
  EXPECT_EQ(Store().contents.Open(), table::kFileLocked) << "the lock was not in force";
  ASSERT_EQ(write(go[1], &byte, 1), 1);
  EXPECT_EQ(OpenOrHalt(Store().contents), "");
  EXPECT_TRUE(shown_.empty());
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int end : {ready[0], ready[1], go[0], go[1]}) close(end);
  // The timeout is not tied to a table and this fixture does not reset it, so it would otherwise
  // carry over into later tests.
  table::SetBusyTimeout(1000);
}

TEST_F(CheckedOpenTest, CountersOpenOnFirstAcquireAndCloseOnLastRelease) {
  auto& layouts = Store().layouts;
  Acquire(layouts);
  Acquire(layouts);
  EXPECT_EQ(layouts.Used, 2);
  // Used goes from 2 to 1 and the table stays open; only the step to 0 closes it.
  Release(layouts);
  EXPECT_TRUE(layouts.IsOpen());
  Release(layouts);
  EXPECT_EQ(layouts.Used, 0);
  EXPECT_FALSE(layouts.IsOpen());
  Release(layouts);  // not provided for; must not go negative
  EXPECT_EQ(layouts.Used, 0);
  EXPECT_EQ(&store::R_Design(), &layouts);
  EXPECT_EQ(&store::R_Types(), &Store().lTypes);
}

// The texts of every warning, built from the same last error.
TEST_F(CheckedOpenTest, StandardWarningTextsAndWhatFollows) {
  table::Table closed(store::Layouts::Def());
  closed.Next();  // 37, table not open
  // A copy, taken before the warnings run. StandardWarning gets only a number and a name, so a
  // further table call before or inside the loop could replace the error that the expected texts
  // are built from.
  const table::Error last = table::LastError();
  ASSERT_EQ(last.code, table::kFileNotOpen);
  const std::string desc = ErrorDescription(last);
  EXPECT_EQ(desc, std::string(table::ClipRight(last.text)) + " (37)");

  struct Case {
    int number;
    std::string text;
    std::string caption;
    std::string halt;  // "" = returns
  };
  const std::string name = "Velmor1\\!Layouts";
  const Case cases[] = {
      {1, "Error: (" + desc + ") accessing " + name + ".  Press OK to end this application.", "Invalid File",
       "Invalid File!"},
      {3, "Error: (" + desc + ") repairing key for " + name + ".  Press OK to end this application.",
       "Key Rebuild Error", "Error Rebuilding Key!"},
      {4, "Error: (" + desc + ") creating " + name + ".  Press OK to end this application.",
       "File Creation Error", "File Creation Error!"},
      {5, "Error: (" + desc + ") opening created file:" + name + ".  Press OK to end this application.",
       "File Creation Error", "File Creation Error!"},
      {30, "File (" + name + ") could not be opened.  Error: " + desc + ".", "File Access Error", ""},
      {35, "Error: (" + desc + ") attempting to access a record from the " + name +
               " file.  Returning to previous window.",
       "Record Retrieval Error", ""},
      {36, "Error: (" + desc + ") attempting to open the current VIEW. Filter and Range Limits ignored.",
       "View Open Error", ""},
  };
  for (const Case& c : cases) {
    // Each case must find only its own box, since the size is checked against 1.
    shown_.clear();
    std::string halted;
    int32_t result = -1;
    try {
      // The name is passed with trailing blanks that the expected texts lack, so the warning has
      // to clip it. Number 36 names no file and gets an empty string.
      result = StandardWarning(c.number, c.number == 36 ? std::string() : name + "   ");
    } catch (const HaltRequested& halt) {
      halted = halt.text;
    }
    ASSERT_EQ(shown_.size(), 1u) << c.number;
    EXPECT_EQ(shown_[0].text, c.text) << c.number;
    EXPECT_EQ(shown_[0].caption, c.caption) << c.number;
    EXPECT_EQ(shown_[0].icon, ui::Icon::kExclamation) << c.number;
    EXPECT_EQ(shown_[0].buttons, ui::Buttons::kOk) << c.number;
    EXPECT_EQ(halted, c.halt) << c.number;
    // When a warning halts, result keeps its -1. The queue is empty in the loop, so the button
    // returned here is the box's default.
    if (c.number == 30) {
      EXPECT_EQ(result, ui::kButtonOk);
    }
  }
  answers_ = {ui::kButtonYes};
  EXPECT_EQ(StandardWarning(2, name), 2);
}

TEST(ErrorDescription, IsClippedAndUsesTheFileSystemsErrorForNinety) {
  table::Error error;
  error.code = table::kRecordNotFound;
  // Of the 150 characters expected below, the suffix " (35)" takes 5, which leaves 145 for the
  // text: the long text is cut, never the code.
  error.text = std::string(200, 'x') + "   ";
  std::string desc = ErrorDescription(error);
  EXPECT_EQ(desc.size(), 150u);
  EXPECT_EQ(desc.substr(desc.size() - 5), " (35)");

  // For this code the description comes from the two fileError fields, and neither error.text nor
  // the code 90 appears in it.
  error.code = table::kFileSystemError;
  error.text = "File System Error: disk full";
  error.fileErrorCode = 28;
  error.fileErrorText = "No space left on device";
  EXPECT_EQ(ErrorDescription(error), "No space left on device (28)");
}

}  // namespace
}  // namespace velmor::support
