// SPDX-License-Identifier: Apache-2.0
// What open, create and build keys report for missing, damaged, foreign and
// unreachable files, and that build keys repairs what it can.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <set>

#include "fixture.h"

namespace velmor::table::testing {
namespace {

// Runs SQL on the file through a connection of its own, as another program
// would.
void RawSql(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // The message is copied before sqlite3_free releases it, and the connection is closed before rc
  // is checked: a failing ASSERT_EQ returns at once and would leave the database open. It ends
  // only this helper, so the calling test still runs on.
  std::string text = message != nullptr ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

// The first column of the first row of a query, as text.
std::string RawQuery(const std::string& file, const std::string& sql) {
  // A function that returns a value cannot use ASSERT_EQ, so each failure ends in an empty string
  // instead. If the file or the SQL is bad, the statement stays null, sqlite3_step reports an
  // error rather than a row, and finalizing null does nothing. A NULL column gives an empty string
  // too.
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  std::string result;
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
    result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

class OpenErrors : public TableTest {
 protected:
  // A store file with a few hundred designs (several pages per b-tree).
  void MakeStore() {
    Table designs(DesignDef());
    OpenNew(designs);
    ASSERT_EQ(designs.BeginTransaction(), 0);
    // Numbers and names are all different, so both unique keys accept every row. Design 3 gets
    // type 3 % 7 = 3, the pair that the key tests look up later.
    for (int i = 1; i <= 300; ++i) ASSERT_EQ(AddDesign(designs, i, i % 7, "Design " + std::to_string(i)), 0);
    ASSERT_EQ(designs.CommitTransaction(), 0);
  }
};

TEST_F(OpenErrors, MissingFileOrTableIs2AndCreateMakesBoth) {
  Table designs(DesignDef());
  EXPECT_EQ(designs.Open(), kFileNotFound);
  EXPECT_EQ(designs.ErrorText(), "File not found");
  EXPECT_FALSE(std::filesystem::exists("VELMOR1.TPS")) << "a failed open creates nothing";
  ASSERT_EQ(designs.Create(), 0) << designs.ErrorText();
  EXPECT_TRUE(std::filesystem::exists("VELMOR1.TPS"));
  EXPECT_FALSE(designs.IsOpen()) << "create leaves the table closed";

  // Contents lies in the same file as Layouts, so from here on "not found" can only refer to the
  // table inside the file.
  Table contents(ContentsDef());
  EXPECT_EQ(contents.Open(), kFileNotFound) << "the file exists, the table does not";
  ASSERT_EQ(contents.Create(), 0);
  EXPECT_EQ(contents.Open(), 0);
  EXPECT_EQ(designs.Open(), 0) << "the second table did not disturb the first";
}

TEST_F(OpenErrors, CreateEmptiesAnExistingTableOnly) {
  MakeStore();
  Table contents(ContentsDef());
  ASSERT_EQ(contents.Create(), 0);
  Table designs(DesignDef());
  ASSERT_EQ(designs.Open(), 0);
  EXPECT_EQ(designs.Records(), 300);
  // Create refuses an open table with kAlreadyOpen, so the table has to be closed first.
  ASSERT_EQ(designs.Close(), 0);
  ASSERT_EQ(designs.Create(), 0);
  ASSERT_EQ(designs.Open(), 0);
  EXPECT_EQ(designs.Records(), 0);
}

TEST_F(OpenErrors, AnotherLayoutIs47) {
  MakeStore();
  struct Case {
    const char* what;
    TableDef def;
  };
  // Each case departs from the stored fields in one way: 40 bytes of name instead of 32, a SHORT
  // for a LONG, or no name at all. None of them lists keys although the store has some, so the
  // expected code also shows that a layout difference is reported ahead of a key difference.
  const Case cases[] = {
      {"wider name", MakeTableDef("Velmor1\\!Layouts", "R_D",
                                  {Long("R_D:DESIGNNUMBER"), Long("R_D:TYPENUMBER"), String("R_D:DESIGNNAME", 40)}, {})},
      {"other type", MakeTableDef("Velmor1\\!Layouts", "R_D",
                                  {Long("R_D:DESIGNNUMBER"), Short("R_D:TYPENUMBER"), String("R_D:DESIGNNAME", 32)}, {})},
      {"field less", MakeTableDef("Velmor1\\!Layouts", "R_D", {Long("R_D:DESIGNNUMBER"), Long("R_D:TYPENUMBER")}, {})},
  };
  for (const Case& c : cases) {
    Table table(c.def);
    EXPECT_EQ(table.Open(), kLayoutMismatch) << c.what;
    EXPECT_EQ(table.BuildKeys(), kLayoutMismatch) << c.what;
  }
  // A name with an extension is taken exactly as written, while "Velmor1" is put in capitals and
  // given ".TPS". Both lead to VELMOR1.TPS, so this opens the store made above.
  Table exportDesigns(DesignDef("VELMOR1.TPS\\!Layouts"));
  exportDesigns.SetName("VELMOR1.TPS\\!Layouts");
  EXPECT_EQ(exportDesigns.Open(), 0) << "same layout under a path name";
}

TEST_F(OpenErrors, MissingOrChangedKeysAre46AndBuildKeysRepairs) {
  MakeStore();
  // An index in the store is named after its table and its key, joined by a colon. Dropping it
  // from outside leaves the rows and the other indexes as they were.
  RawSql("VELMOR1.TPS", "DROP INDEX \"Layouts:TypeKey\"");
  Table designs(DesignDef());
  EXPECT_EQ(designs.Open(), kRebuildKeys);
  EXPECT_EQ(designs.BuildKeys(), 0) << designs.ErrorText();
  ASSERT_EQ(designs.Open(), 0);
  designs.SetLong(kType, 3);
  designs.SetString(kName, "Design 3");
  ASSERT_EQ(designs.Get(kByTypeName), 0) << "the rebuilt key finds records";
  // Number 999 is not in use, so the refusal can only come from the pair of type 3 and "Design 3",
  // which record 3 holds.
  EXPECT_EQ(AddDesign(designs, 999, 3, "Design 3"), kDuplicateKey) << "and is unique again";
  ASSERT_EQ(designs.Close(), 0);

  // An index that is no longer unique, and one the definition does not know.
  RawSql("VELMOR1.TPS", "DROP INDEX \"Layouts:DesignNumberKey\"; "
                        "CREATE INDEX \"Layouts:DesignNumberKey\" ON \"Layouts\"(\"DESIGNNUMBER\"); "
                        "CREATE INDEX stray ON \"Layouts\"(\"TYPENUMBER\")");
  // The plain index has the right name and column, so only its missing uniqueness gives it away.
  // One rebuild has to settle this and the stray index together for the next Open to succeed.
  EXPECT_EQ(designs.Open(), kRebuildKeys);
  EXPECT_EQ(designs.BuildKeys(), 0);
  EXPECT_EQ(designs.Open(), 0);
}

TEST_F(OpenErrors, DamagedKeyIs46AndRebuildingFixesIt) {
  MakeStore();
  int page = std::stoi(RawQuery("VELMOR1.TPS", "SELECT rootpage FROM sqlite_master WHERE name = 'Layouts:TypeKey'"));
  // Page 1 holds the file header and the schema. Overwriting it would ruin the whole database
  // instead of one key.
  ASSERT_GT(page, 1);
  {
    // Opening for both reading and writing keeps the existing content, where writing alone would
    // empty the file. The block closes the stream, so the damage is on disk before Open looks.
    std::fstream file("VELMOR1.TPS", std::ios::in | std::ios::out | std::ios::binary);
    // SQLite counts pages from 1, so page 3, for example, starts at (3 - 1) * 4096 = 8192. The
    // offset holds for a store with 4096-byte pages.
    file.seekp(static_cast<std::streamoff>(page - 1) * 4096);
    std::string garbage(4096, '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  Table designs(DesignDef());
  EXPECT_EQ(designs.Open(), kRebuildKeys) << designs.ErrorText();
  EXPECT_EQ(designs.BuildKeys(), 0) << designs.ErrorText();
  ASSERT_EQ(designs.Open(), 0) << designs.ErrorText();
  // Reading by the rebuilt key reaches records through its index, so a count of 300 shows that no
  // row is missing from it.
  ASSERT_EQ(designs.SetKey(kByTypeName), 0);
  int count = 0;
  while (designs.Next() == 0) ++count;
  EXPECT_EQ(count, 300);
  EXPECT_EQ(RawQuery("VELMOR1.TPS", "PRAGMA integrity_check"), "ok") << "no damaged page is left behind";
}

TEST_F(OpenErrors, RebuildRefusesDataThatBreaksAUniqueKey) {
  MakeStore();
  // The index has to go first, as it would refuse the update. Afterwards all 300 rows share number
  // 1, and a unique index on that column can no longer be built.
  RawSql("VELMOR1.TPS", "DROP INDEX \"Layouts:DesignNumberKey\"; UPDATE \"Layouts\" SET DESIGNNUMBER = 1");
  Table designs(DesignDef());
  EXPECT_EQ(designs.Open(), kRebuildKeys);
  EXPECT_EQ(designs.BuildKeys(), kDuplicateKey);
  EXPECT_EQ(designs.Open(), kRebuildKeys) << "a failed rebuild changes nothing";
}

TEST_F(OpenErrors, ForeignAndDamagedFilesNeverOpen) {
  {
    std::ofstream text("VELMOR1.TPS");
    text << "This is a text file, not a table file.\n" << std::string(5000, 'x');
  }
  Table designs(DesignDef());
  EXPECT_EQ(designs.Open(), kLayoutMismatch) << designs.ErrorText();
  EXPECT_EQ(designs.Create(), kLayoutMismatch) << "create does not overwrite a foreign file";
  // The text file has to go before MakeStore, because Create would refuse it just as it did above.
  std::filesystem::remove("VELMOR1.TPS");

  MakeStore();
  auto size = std::filesystem::file_size("VELMOR1.TPS");
  std::filesystem::resize_file("VELMOR1.TPS", size / 2);
  int code = designs.Open();
  // Which pages are lost depends on how the store laid them out, so the cut may show up as damaged
  // keys or as an unreadable table. Either answer is accepted, but not success.
  EXPECT_TRUE(code == kRebuildKeys || code == kLayoutMismatch) << code << " " << designs.ErrorText();
  // EXPECT_TRUE does not stop the test, so a table that did open is closed before its keys are
  // rebuilt.
  if (code == 0) designs.Close();
  int rebuilt = designs.BuildKeys();
  EXPECT_NE(rebuilt, 0) << "half the records are gone; a rebuild cannot make that whole";
}

TEST_F(OpenErrors, FileSystemTroubleIs90WithErrno) {
  // A directory under the store's name exists but cannot be opened as a file, which brings out a
  // real errno without any change of permissions.
  std::filesystem::create_directory("VELMOR1.TPS");
  Table designs(DesignDef());
  EXPECT_EQ(designs.Open(), kFileSystemError);
  EXPECT_EQ(designs.GetError().fileErrorCode, EISDIR);
  EXPECT_EQ(designs.GetError().fileErrorText, std::strerror(EISDIR));
  // The full text has to carry both the system's wording and the number in parentheses. On Linux
  // EISDIR is 21, so it must contain "(21)".
  EXPECT_NE(designs.ErrorText().find(std::strerror(EISDIR)), std::string::npos) << designs.ErrorText();
  EXPECT_NE(designs.ErrorText().find("(" + std::to_string(EISDIR) + ")"), std::string::npos);
}

TEST_F(OpenErrors, AnotherUsersFileIsAccessDenied) {
  MakeStore();
  ASSERT_EQ(chmod("VELMOR1.TPS", 0600), 0);
  int status = InChild([] {
    // Root passes file permission checks, so the code gives up root before it opens the file. A
    // process cannot take that step back, which is why it stays inside InChild. The value 99 tells
    // a failed setuid from an answer of Open.
    if (geteuid() == 0 && setuid(65534) != 0) return 99;  // a user who is not the owner
    Table designs(DesignDef());
    return designs.Open();
  });
  EXPECT_EQ(status, kAccessDenied);
}

// A new file in a directory the user may not write to: SQLite tells only that
// it found no file, which an export showed as "File not found".
TEST_F(OpenErrors, CreatingInADirectoryThatRefusesItIsAccessDenied) {
  ASSERT_EQ(chmod(".", 0755), 0);
  ASSERT_EQ(mkdir("locked", 0555), 0);
  int status = InChild([] {
    if (geteuid() == 0 && setuid(65534) != 0) return 99;  // a user the directory refuses
    Table designs(DesignDef("locked/out.tps\\!Layouts"));
    return designs.Create();
  });
  EXPECT_EQ(status, kAccessDenied);
  EXPECT_FALSE(std::filesystem::exists("locked/out.tps"));
}

// Values another program stored with another type than their field's (a
// name as a blob, a number as text): the record buffer cannot hold them as
// stored, so a read by key could not step past such a record by its values.
// A read in any order goes on or stops with an error; it never gives the
// same record twice, which made a reader loop without end.
TEST_F(OpenErrors, ValuesOfAnotherTypeNeverMakeAReadRepeatARecord) {
  MakeStore();
  RawSql("VELMOR1.TPS",
         "UPDATE \"Layouts\" SET \"DESIGNNAME\" = CAST(\"DESIGNNAME\" AS BLOB) WHERE \"DESIGNNUMBER\" IN (5, 6);"
         "UPDATE \"Layouts\" SET \"TYPENUMBER\" = 'seven' WHERE \"DESIGNNUMBER\" = 7");
  Table designs(DesignDef());
  ASSERT_EQ(designs.Open(), 0) << designs.ErrorText();
  for (int key : {kByNumber, kByTypeName, kByName}) {
    for (bool forward : {true, false}) {
      SCOPED_TRACE("key " + std::to_string(key) + (forward ? " forward" : " backward"));
      ASSERT_EQ(designs.SetKey(key), 0);
      std::set<int32_t> seen;
      int code = 0;
      for (int read = 0; read <= 300 && (code = forward ? designs.Next() : designs.Previous()) == 0; ++read) {
        ASSERT_TRUE(seen.insert(designs.GetLong(kNumber)).second) << "design " << designs.GetLong(kNumber) << " again";
      }
      EXPECT_NE(code, 0) << "the read ended";
    }
  }
}

}  // namespace
}  // namespace velmor::table::testing
