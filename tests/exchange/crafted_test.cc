// SPDX-License-Identifier: Apache-2.0
// Export files made by someone else: built from a sound export file with
// SQLite itself, then given to import and export. None may run its own SQL,
// hang, end the application, be written to, or bring in a half design.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "exchange/common.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "tests/exchange/designs.h"

namespace velmor::exchange {
namespace {

// Reads the whole file unchanged, for comparing it before and after a run. A symbolic link is
// followed, so for a link to the store these are the store's bytes.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One way to spoil a file. Where sql is null, file must be set, because Make builds a string from
// it; Make takes "utf16" as a kind too.
struct Craft {
  const char* name;
  const char* sql;             // run on a sound export file; nullptr: see file
  const char* file = nullptr;  // "empty", "store", "link", "random"
};

// Triggers write into "ran"; a file that runs them has run our enemy's SQL.
const std::vector<Craft> kCrafts{
    {"a trigger on adding a design",
     "CREATE TABLE ran(x); CREATE TRIGGER t AFTER INSERT ON \"E_Design\" BEGIN INSERT INTO ran "
     "VALUES(1); END"},
    {"a trigger on adding contents",
     "CREATE TEMP TABLE k(x); CREATE TRIGGER t2 BEFORE INSERT ON \"E_Content\" BEGIN SELECT 1; "
     "END"},
    {"an endless recursive view",
     "CREATE VIEW endless AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
     "SELECT x FROM c"},
    {"a view in place of the design table",
     "DROP TABLE \"E_Design\"; CREATE VIEW \"E_Design\" AS WITH RECURSIVE c(x) AS (SELECT 1 UNION "
     "ALL SELECT x + 1 "
     "FROM c) SELECT x AS DESIGNNUMBER, 1 AS TYPENUMBER, 'v' AS DESIGNNAME FROM c"},
    {"a generated column",
     "ALTER TABLE \"E_Content\" ADD COLUMN g INTEGER GENERATED ALWAYS AS (1) VIRTUAL"},
    {"a unique key missing", "DROP INDEX \"E_Design:DesignNumberKey\""},
    {"a key of its own", "CREATE INDEX mine ON \"E_Content\"(\"BCTYPE\")"},
    {"another table", "CREATE TABLE other(x)"},
    {"layout rows of another table",
     "INSERT INTO velmor_layout VALUES('Other', 0, 'X', 'LONG', 4)"},
    {"a design number that is text",
     "UPDATE \"E_Design\" SET \"DESIGNNUMBER\" = 'three' WHERE \"DESIGNNUMBER\" = 3"},
    {"a design name longer than its field",
     "UPDATE \"E_Design\" SET \"DESIGNNAME\" = 'a name much longer than thirty-two bytes'"},
    {"a kind outside a byte", "UPDATE \"E_Content\" SET \"BCTYPE\" = 300"},
    {"no contents table",
     "DROP TABLE \"E_Content\"; DELETE FROM velmor_layout WHERE tbl = 'E_Content'"},
    {"text in UTF-16", nullptr, "utf16"},
    {"no tables at all", nullptr, "empty"},
    {"random bytes", nullptr, "random"},
    {"the store", nullptr, "store"},
    {"a link to the store", nullptr, "link"},
};

class CraftedTest : public DesignsTest {
 protected:
  void SetUp() override {
    DesignsTest::SetUp();
    MakeStore();
    sound_ = FilePath("sound.tps");
    // The number 3 is tied to kCrafts: the craft that turns a design number into text looks for 3,
    // and with another number here it would change no row and leave the file sound.
    AddDesign(DesignTable(sound_), "E_D", {3, kInvoices, "Crafted"});
    // Two contents records, the count that the test with the killed writer expects to find again
    // after its import.
    for (int32_t sequence : {1, 2}) AddContent(ContentTable(sound_), "E_C", 3, sequence);
  }

  // The crafted file; its path.
  std::string Make(const Craft& craft) {
    const std::string path =
        FilePath((std::string("crafted-") + std::to_string(made_++) + ".tps").c_str());
    if (craft.sql) {
      std::filesystem::copy_file(sound_, path);
      sqlite3* db = nullptr;
      EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      char* error = nullptr;
      EXPECT_EQ(sqlite3_exec(db, craft.sql, nullptr, nullptr, &error), SQLITE_OK)
          << (error ? error : "");
      sqlite3_free(error);
      sqlite3_close(db);
      return path;
    }
    const std::string kind = craft.file;
    if (kind == "empty") std::ofstream(path, std::ios::binary);
    if (kind == "random") {
      std::string bytes(4096, '\0');
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
      std::ofstream(path, std::ios::binary) << bytes;
    }
    if (kind == "utf16") CopyAs(sound_, path, "PRAGMA encoding = 'UTF-16le'", {"velmor_layout", "E_Design", "E_Content"});
    if (kind == "store") return (dir_ / "VELMOR1.TPS").string();
    if (kind == "link") std::filesystem::create_symlink(dir_ / "VELMOR1.TPS", path);
    return path;
  }


  // The import file chosen; when the window is expected, Import pressed on
  // the only design, then Close (a window that opens unexpectedly closes for
  // want of input).
  void Import(const std::string& path, bool window = false) {
    // Queues the answer to the file question before the import asks for it. The path is quoted so
    // that it stays one argument.
    Script("file \"" + path + "\"" +
           (window
                ? "\nwindow IMPORTDESIGNS\nchoose ?Types \"Invoices\"\npress ?Import\npress ?Close"
                : ""));
    ImportDesigns();  // a halt would throw
  }

  std::string sound_;
  int made_ = 0;
};

TEST_F(CraftedTest, ImportRefusesEveryFileThatIsNotExactlyAnExportFile) {
  for (const Craft& craft : kCrafts) {
    SCOPED_TRACE(craft.name);
    const std::string path = Make(craft);
    // Taken after Make has closed the file and before the import, so a difference later on can
    // only come from the import.
    const std::string bytes = Bytes(path);
    const auto designs = Designs(store::Layouts::kName);
    // The toolkit's lists grow over the whole loop, so each round compares with the sizes at its
    // start.
    const size_t shown = toolkit_->Messages().size();
    const size_t windows = toolkit_->WindowsOpened().size();
    const auto begin = std::chrono::steady_clock::now();

    Import(path);

    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20)) << "no hang";
    EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCancelled);
    EXPECT_EQ(toolkit_->WindowsOpened().size(), windows) << "no import window";
    // An ASSERT, because the next line indexes the new message.
    ASSERT_EQ(toolkit_->Messages().size(), shown + 1);
    const auto& box = toolkit_->Messages()[shown].request;
    EXPECT_EQ(box.caption, "File Access Error");
    // rfind from position 0 tests for a prefix. The reason after "Error: " differs from craft to
    // craft and is left open.
    EXPECT_EQ(box.text.rfind("File (" + path + "\\!E_Design) could not be opened.  Error: ", 0), 0u)
        << box.text;
    EXPECT_EQ(Designs(store::Layouts::kName), designs);
    // Compared inside EXPECT_TRUE, so that a failure does not print two whole binary files.
    EXPECT_TRUE(Bytes(path) == bytes) << "the file is only read";
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  }
}

TEST_F(CraftedTest, ExportWritesNothingIntoAFileThatIsNotOurs) {
  for (const char* button : {"?Append", "?NewFile"}) {
    for (const Craft& craft : kCrafts) {
      const std::string kind = craft.file ? craft.file : "";
      if (kind == "empty") continue;  // an empty file is a new export file
      SCOPED_TRACE(std::string(button) + ": " + craft.name);
      const std::string path = Make(craft);
      const std::string bytes = Bytes(path);
      const size_t shown = toolkit_->Messages().size();
      // Tags one design that could be exported, so the refusal has to come from the target file
      // and not from an empty choice.
      Script("window EXPORTDESIGNS\ntype ?FileName \"" + path +
             "\"\nchoose ?Types \"Invoices\"\nchoose ?Designs \"Alpha\"\npress ?Tag\npress " +
             button + "\npress ?Close");
      ExportDesigns();
      EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
      ASSERT_EQ(toolkit_->Messages().size(), shown + 1);
      const auto& box = toolkit_->Messages()[shown].request;
      EXPECT_EQ(box.caption, "File Access Error") << box.text;
      EXPECT_TRUE(Bytes(path) == bytes) << "nothing written";
      // Only the crafts made with SQL are opened again here; the bytes were compared first, before
      // SQLite touches the file.
      if (kind == "") {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* ran = nullptr;
        // Just one craft creates the table "ran". For the others this prepare fails and leaves the
        // statement null, which sqlite3_finalize accepts.
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM ran", -1, &ran, nullptr) == SQLITE_OK) {
          ASSERT_EQ(sqlite3_step(ran), SQLITE_ROW);
          EXPECT_EQ(sqlite3_column_int(ran, 0), 0) << "a trigger ran";
        }
        sqlite3_finalize(ran);
        sqlite3_close(db);
      }
    }
  }
}

TEST_F(CraftedTest, ADesignWithoutContentsIsAnErrorAndNothingIsAdded) {
  const std::string path = FilePath("no-contents.tps");
  AddDesign(DesignTable(path), "E_D", {8, kInvoices, "Empty"});
  // The contents table therefore exists and has a row, so the file passes as an export file and
  // the lack shows only when design 8 is imported.
  AddContent(ContentTable(path), "E_C", 9, 1);  // another design's
  const auto designs = Designs(store::Layouts::kName);
  Import(path, /*window=*/true);
  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_EQ(toolkit_->Messages()[0].request.text,
            "Could not import the design, error: 35, Record not found: the design has no contents "
            "records");
  EXPECT_EQ(Designs(store::Layouts::kName), designs);
}

// An export killed in the middle of writing leaves its journal beside the
// file; the import's read-only open lets SQLite put the file back first.
TEST_F(CraftedTest, AnExportFileLeftByAKilledWriterImportsWhatWasCommitted) {
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    sqlite3* db = nullptr;
    // The child opens its own connection after the fork, since an SQLite connection must not be
    // carried across one.
    sqlite3_open(sound_.c_str(), &db);
    // A tiny cache, so that the change reaches the file before the end.
    sqlite3_exec(db,
                 "PRAGMA cache_size = 1; BEGIN; DELETE FROM \"E_Content\"; "
                 "INSERT INTO \"E_Design\" VALUES(77, 1, 'Half written')",
                 nullptr, nullptr, nullptr);
    // _exit also skips the clean-up that the child inherited from the test process.
    _exit(0);  // no commit, no rollback
  }
  int status = 0;
  // Waits for the child's end, which drops its file locks. Only then does SQLite see the journal
  // as left behind and roll it back.
  waitpid(writer, &status, 0);
  // Without a journal there would be nothing to restore and the checks below would prove nothing.
  ASSERT_TRUE(std::filesystem::exists(sound_ + "-journal"));
  Import(sound_, /*window=*/true);
  // The message is indexed only when the check fails, so an empty list is not read.
  EXPECT_TRUE(toolkit_->Messages().empty()) << toolkit_->Messages()[0].request.text;
  EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCompleted);
  const auto designs = Designs(store::Layouts::kName);
  ASSERT_EQ(designs.size(), 4u);
  EXPECT_EQ(designs.back().name, "Crafted");
  // The killed transaction had deleted the contents; finding none here would mean its state was
  // imported.
  EXPECT_EQ(ContentsOf(designs.back().number).size(), 2u) << "the contents as committed";
  EXPECT_FALSE(std::filesystem::exists(sound_ + "-journal"));
}

// A file that another process holds locked: the wait of the checked open,
// then the warning, and the import ends; the designer goes on.
TEST_F(CraftedTest, AnImportFileHeldByAnotherProcessIsRefusedAfterTheWait) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(sound_.c_str(), &db);
    // An exclusive transaction takes the lock at once, without waiting for a first write.
    const bool locked = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    const char byte = locked ? '1' : '0';
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    // Holds the lock until the parent kills this process.
    pause();
    _exit(0);
  }
  char byte = 0;
  // Blocks until the child reports its lock; otherwise the import could open the file first.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, '1');
  const auto begin = std::chrono::steady_clock::now();
  Import(sound_);
  const auto waited = std::chrono::steady_clock::now() - begin;
  // The child is ended and collected before the checks, so a failed ASSERT does not leave it
  // behind holding the file.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);

  EXPECT_GE(waited, std::chrono::seconds(10)) << "waited for the lock as the checked open does";
  EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCancelled);
  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_EQ(
      toolkit_->Messages()[0].request.text,
      "File (" + sound_ +
          "\\!E_Design) could not be opened.  Error: File is locked by another process (32).");
  EXPECT_TRUE(toolkit_->WindowsOpened().empty());
}

}  // namespace
}  // namespace velmor::exchange
