// SPDX-License-Identifier: Apache-2.0
#include "exchange/update.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "platform/table/fault.h"
#include "tests/exchange/fixture.h"

namespace velmor::exchange {
namespace {

using store::AllFields;
using store::BonTypes;
using store::FonTypes;
using store::LTypes;

// Tables are addressed as file\!table, so this prefix sends AddRow and Rows to the update file
// instead of the store.
constexpr const char* kUpdatePrefix = "RptNew1\\!";

class UpdateTest : public ExchangeTest {
 protected:
  // A store with 5 report types and rows in every other table.
  void MakeStore() {
    // Types 1 to 5 with standard designs 10 to 50. The update file brings types 1, 7 and 8, so a
    // merge instead of a replacement would leave 2 to 5 behind and show up in the comparison.
    for (int type = 1; type <= 5; ++type) {
      AddRow<LTypes>(LTypes::kName, "R_T", [&](LTypes::Record r) {
        r.SetTYPENUMBER(type);
        r.SetTYPENAME("Old type " + std::to_string(type));
        r.SetSTANDARDDESIGN(type * 10);
      });
      AddRow<FonTypes>(FonTypes::kName, "R_O", [&](FonTypes::Record r) {
        r.SetTYPENUMBER(type);
        r.SetFIELDNUMBER(100 + type);
      });
    }
    AddRow<BonTypes>(BonTypes::kName, "R_B", [](BonTypes::Record r) {
      r.SetTYPENUMBER(1);
      r.SetDETAILNUMBER(1);
      r.SetDETAILNAME("Old detail");
    });
    AddRow<AllFields>(AllFields::kName, "R_F", [](AllFields::Record r) {
      r.SetFIELDNUMBER(101);
      r.SetFIELDNAME("OLD:FIELD");
    });
    AddRow<store::Layouts>(store::Layouts::kName, "R_D", [](store::Layouts::Record r) {
      r.SetDESIGNNUMBER(10);
      r.SetTYPENUMBER(1);
      r.SetDESIGNNAME("Kept design");
    });
    AddRow<store::Contents>(store::Contents::kName, "R_C", [](store::Contents::Record r) {
      r.SetDESIGNNUMBER(10);
      r.SetSEQUENCENUMBER(1);
      r.SetRECORDTYPE("A");
    });
    AddRow<store::PaperFor>(store::PaperFor::kName, "R_P", [](store::PaperFor::Record r) {
      r.SetFORMATNAME("A4");
    });
  }

  // An update file with 3 report types; BonTypes only when asked for.
  void MakeUpdate(bool withBonTypes = true) {
    // Pairs of type number and standard design. Type 1 is also in the store, with standard design
    // 10 there and 4 here, so keeping the store's value would be noticed; 7 carries no standard
    // design at all.
    const std::vector<std::pair<int, int>> types{{1, 4}, {7, 0}, {8, 9}};
    for (const auto& entry : types) {
      // Plain locals: clang refuses structured bindings captured by a lambda.
      const int type = entry.first;
      const int standard = entry.second;
      AddRow<LTypes>(std::string(kUpdatePrefix) + "LTypes", "I_T", [&](LTypes::Record r) {
        r.SetTYPENUMBER(type);
        r.SetTYPENAME("New type " + std::to_string(type));
        r.SetSTANDARDDESIGN(standard);
        r.SetNUMBEROFDETAILS(2);
      });
    }
    AddRow<FonTypes>(std::string(kUpdatePrefix) + "FonTypes", "I_O", [](FonTypes::Record r) {
      r.SetTYPENUMBER(7);
      r.SetFIELDNUMBER(201);
    });
    // Without these rows the update file has no BonTypes table, which is what makes the update
    // fail in MissingUpdateTableAsksToRestore.
    if (withBonTypes) {
      for (uint8_t detail = 1; detail <= 2; ++detail) {
        AddRow<BonTypes>(std::string(kUpdatePrefix) + "BonTypes", "I_B", [&](BonTypes::Record r) {
          r.SetTYPENUMBER(7);
          r.SetDETAILNUMBER(detail);
          r.SetDETAILNAME("New detail " + std::to_string(detail));
          r.SetHEIGHT(250);
        });
      }
    }
    for (int field = 201; field <= 203; ++field) {
      AddRow<AllFields>(std::string(kUpdatePrefix) + "AllFields", "I_F", [&](AllFields::Record r) {
        r.SetFIELDNUMBER(field);
        r.SetFIELDNAME("NEW:F" + std::to_string(field));
        r.SetPICTURE("@n6");
      });
    }
  }

  // Call this before UpdateDatabase: a completed update removes the file these rows are read from.
  template <class L>
  static std::vector<std::string> UpdateRows(const char* table) {
    return Rows<L>(std::string(kUpdatePrefix) + table);
  }

  int Response() const { return dialogs::Shared().response; }
  // Messages pile up over several UpdateDatabase calls within one test, so the first entry belongs
  // to the first call, not to the latest.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : toolkit_->Messages()) texts.push_back(m.request.text);
    return texts;
  }
};

// Asked when the update now running fails. The text below is asked at a start that finds a backup
// left by an earlier run, so the two tell the tests which path was taken.
constexpr const char* kThisFailed =
    "The import did not complete sucessfully.  Do you want to restore the original file?";
constexpr const char* kLastFailed =
    "Last import did not complete sucessfully.  Do you want to restore the original file?";

TEST_F(UpdateTest, NothingToDoShowsNothing) {
  MakeStore();
  auto before = StoreSnapshot();
  UpdateDatabase();
  EXPECT_EQ(Response(), dialogs::kResponseCompleted);
  EXPECT_TRUE(toolkit_->WindowsOpened().empty());
  EXPECT_TRUE(toolkit_->Messages().empty());
  EXPECT_EQ(StoreSnapshot(), before);
}

TEST_F(UpdateTest, ReplacesTheFourTablesAndRemovesBothFiles) {
  MakeStore();
  MakeUpdate();
  // Everything to compare with is read first, because the update rewrites the store and deletes
  // its own source.
  auto before = StoreSnapshot();
  auto newTypes = UpdateRows<LTypes>("LTypes");
  auto newFonTypes = UpdateRows<FonTypes>("FonTypes");
  auto newBonTypes = UpdateRows<BonTypes>("BonTypes");
  auto newFields = UpdateRows<AllFields>("AllFields");
  // Guards the comparisons below: if the update file read as empty, an emptied store table would
  // match it.
  ASSERT_EQ(newTypes.size(), 3u);

  std::map<std::string, UpdateProgress> lastOfStep;
  std::vector<std::string> titles;
  UpdateDatabase([&](const UpdateProgress& p) {
    // A title is added only when it differs from the one before, so the list holds the steps in
    // order, and a step that was resumed after another would appear twice.
    if (titles.empty() || titles.back() != p.title) titles.push_back(p.title);
    lastOfStep[p.title] = p;
  });

  EXPECT_EQ(Response(), dialogs::kResponseCompleted);
  EXPECT_TRUE(toolkit_->Messages().empty());
  auto after = StoreSnapshot();
  // Snapshot entries 0 to 3 are the tables an update replaces; 4 to 6 are designs, contents and
  // paper formats, which it must leave alone.
  EXPECT_EQ(after[0], newTypes) << "exactly the update's report types, standard designs included";
  EXPECT_EQ(after[1], newFonTypes);
  EXPECT_EQ(after[2], newBonTypes);
  EXPECT_EQ(after[3], newFields);
  EXPECT_EQ(after[4], before[4]) << "designs untouched";
  EXPECT_EQ(after[5], before[5]) << "contents untouched";
  EXPECT_EQ(after[6], before[6]) << "paper formats untouched";
  EXPECT_FALSE(Exists(kUpdateFile));
  EXPECT_FALSE(Exists(kBackupFile));

  EXPECT_EQ(titles, (std::vector<std::string>{"Updating Types", "Updating Fields on Types",
                                              "Updating Bands on Types", "Updating Fields"}));
  // Each step counts its deletes and adds against both tables together.
  const std::map<std::string, int> totals{{"Updating Types", 5 + 3}, {"Updating Fields on Types", 5 + 1},
                                          {"Updating Bands on Types", 1 + 2}, {"Updating Fields", 1 + 3}};
  // The last report of a step must reach its total. For the types that is 5 deletes plus 3 adds,
  // so it ends at 8 of 8 and 100 percent.
  for (const auto& [title, total] : totals) {
    EXPECT_EQ(lastOfStep[title].total, total) << title;
    EXPECT_EQ(lastOfStep[title].count, total) << title;
    EXPECT_EQ(lastOfStep[title].percent, 100) << title;
  }
  ASSERT_EQ(toolkit_->WindowsOpened().size(), 1u);
  EXPECT_EQ(toolkit_->WindowsOpened()[0].title, "Updating new reports - please wait...");
  EXPECT_NE(toolkit_->WindowsOpened()[0].finalDump.find("100%"), std::string::npos)
      << toolkit_->WindowsOpened()[0].finalDump;
  EXPECT_EQ(toolkit_->GetCursor(), ui::kCursorNormal);
}

TEST_F(UpdateTest, MissingUpdateTableAsksToRestore) {
  struct Case {
    const char* answer;
    bool restored;
  };
  for (const Case& c : {Case{"yes", true}, Case{"no", false}}) {
    SCOPED_TRACE(c.answer);
    // Restarts the fixture by hand so that each answer gets fresh files and an empty message list;
    // the check for exactly one message relies on it.
    TearDown();
    SetUp();
    MakeStore();
    MakeUpdate(/*withBonTypes=*/false);
    auto before = StoreSnapshot();
    auto newTypes = UpdateRows<LTypes>("LTypes");
    Script(std::string("answer ") + c.answer);

    UpdateDatabase();

    // Both answers end as cancelled: a restore brings the old rows back but does not turn the
    // failed update into a completed one.
    EXPECT_EQ(Response(), dialogs::kResponseCancelled);
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{kThisFailed});
    const auto& box = toolkit_->Messages()[0].request;
    EXPECT_EQ(box.caption, "Error during import");
    EXPECT_EQ(box.icon, ui::Icon::kQuestion);
    EXPECT_EQ(box.defaultButton, ui::kButtonYes);
    auto after = StoreSnapshot();
    if (c.restored) {
      EXPECT_EQ(after, before) << "the whole store comes back from the backup";
    } else {
      EXPECT_EQ(after[0], newTypes) << "the other tables were still replaced";
      EXPECT_TRUE(after[2].empty()) << "the store's BonTypes was emptied";
      EXPECT_EQ(after[4], before[4]);
    }
    // Both files stay after either answer, so the next start finds the backup and can offer the
    // restore again.
    EXPECT_TRUE(Exists(kBackupFile));
    EXPECT_TRUE(Exists(kUpdateFile));
  }
}

// An update file written by another program with its text in UTF-16: its
// names would reach the store as other bytes ("I\0n\0..."), so it is not
// taken, and Yes brings the store back whole.
TEST_F(UpdateTest, UpdateFileHoldingTextInAnotherEncodingIsNotTaken) {
  MakeStore();
  MakeUpdate();
  CopyAs(kUpdateFile, "utf16.tps", "PRAGMA encoding = 'UTF-16le'",
         {"velmor_layout", "LTypes", "FonTypes", "BonTypes", "AllFields"});
  std::filesystem::rename("utf16.tps", kUpdateFile);
  const auto before = StoreSnapshot();
  Script("answer yes");

  UpdateDatabase();

  EXPECT_EQ(Response(), dialogs::kResponseCancelled);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kThisFailed});
  EXPECT_EQ(StoreSnapshot(), before);
  EXPECT_TRUE(Exists(kUpdateFile));
}

TEST_F(UpdateTest, BackupLeftFromAFailedUpdate) {
  MakeStore();
  auto original = StoreSnapshot();
  // The backup is taken before type 99 is added, so store and backup differ and the rows show
  // whether a restore took place.
  ASSERT_EQ(table::CopyDataFile(kStoreFile, kBackupFile).code, 0);
  // The store as a failed update left it.
  AddRow<LTypes>(LTypes::kName, "R_T", [](LTypes::Record r) { r.SetTYPENUMBER(99); });
  auto damaged = StoreSnapshot();

  // No: nothing changes and the start fails.
  Script("answer no");
  UpdateDatabase();
  EXPECT_EQ(Response(), dialogs::kResponseCancelled);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kLastFailed});
  EXPECT_EQ(toolkit_->Messages()[0].request.icon, ui::Icon::kQuestion);
  EXPECT_EQ(StoreSnapshot(), damaged);

  // Yes without an update file: restored, done, and the backup stays.
  Script("answer yes");
  UpdateDatabase();
  EXPECT_EQ(Response(), dialogs::kResponseCompleted);
  EXPECT_EQ(StoreSnapshot(), original);
  EXPECT_TRUE(Exists(kBackupFile));
  EXPECT_TRUE(toolkit_->WindowsOpened().empty());

  // Yes with an update file: restored, then updated, then both files gone.
  MakeUpdate();
  // The backup survived the previous restore, so the question comes a third time and needs its own
  // answer.
  Script("answer yes");
  UpdateDatabase();
  EXPECT_EQ(Response(), dialogs::kResponseCompleted);
  // Three types are the update's; a restore without the update after it would leave the original
  // five.
  EXPECT_EQ(StoreSnapshot()[0].size(), 3u);
  EXPECT_FALSE(Exists(kBackupFile));
  EXPECT_FALSE(Exists(kUpdateFile));
}

// A whole but older backup (here an empty store) was copied over the store
// by the restore, and every design saved since was gone.
TEST_F(UpdateTest, RestorePutsBackOnlyTheReportTypeTables) {
  MakeStore();
  const auto original = StoreSnapshot();
  // An empty whole store as the backup.
  for (table::TableDef def : store::StoreDefs()) {
    def.name = std::string(kBackupFile) + "\\!" + def.tableName;
    table::Table t(def);
    ASSERT_EQ(t.Create(), 0) << t.ErrorText();
  }
  // Designs other desks saved after the backup was made.
  for (int design = 11; design <= 13; ++design) {
    AddRow<store::Layouts>(store::Layouts::kName, "R_D", [&](store::Layouts::Record r) {
      r.SetDESIGNNUMBER(design);
      r.SetTYPENUMBER(2);
      r.SetDESIGNNAME("Saved later " + std::to_string(design));
    });
  }
  const auto saved = StoreSnapshot();

  Script("answer yes");
  UpdateDatabase();
  EXPECT_EQ(Response(), dialogs::kResponseCompleted);
  const auto after = StoreSnapshot();
  for (size_t table = 0; table < 4; ++table) EXPECT_TRUE(after[table].empty()) << table;
  EXPECT_EQ(after[4], saved[4]);
  EXPECT_EQ(after[4].size(), original[4].size() + 3);
  EXPECT_EQ(after[5], saved[5]);
  EXPECT_EQ(after[6], saved[6]);
}

// Ways a backup can be broken: each must be kept aside, never restored.
struct BrokenBackup {
  const char* name;
  // Needs the file to exist already, so it is called after the copy. RestoreReplacesADamagedStore
  // uses the same struct with functions that damage the store instead.
  std::function<void()> damage;  // applied to a whole VELMOR1.TPB
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller goes on.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The seed is fixed, so a case damages its file with the same bytes in every run.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Changes a data file behind the table layer's back, as an SQLite database. A failed ASSERT_EQ
// leaves only this helper, not the test that called it.
void Sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

TEST_F(UpdateTest, BackupThatIsNotAWholeStoreIsKeptAsideAndNeverRestored) {
  const std::vector<BrokenBackup> cases{
      {"empty", [] { WriteBytes(kBackupFile, ""); }},
      {"empty with the journal of a killed copy",
       [] {
         // The journal takes the bytes of the whole backup, so it must be written before the
         // backup is emptied.
         WriteBytes(std::string(kBackupFile) + "-journal", FileBytes(kBackupFile));
         WriteBytes(kBackupFile, "");
       }},
      {"cut to 100 bytes", [] { std::filesystem::resize_file(kBackupFile, 100); }},
      {"cut in the middle",
       [] { std::filesystem::resize_file(kBackupFile, std::filesystem::file_size(kBackupFile) / 2); }},
      {"random bytes", [] { WriteBytes(kBackupFile, RandomBytes(8192, 7)); }},
      {"a page overwritten",
       [] {
         // Overwrites the last 4096 bytes and keeps the length, so the file's size gives nothing
         // away. The file must hold at least 4096 bytes, or the start position would wrap around
         // and replace would throw.
         std::string bytes = FileBytes(kBackupFile);
         const std::string noise = RandomBytes(4096, 11);
         bytes.replace(bytes.size() - 4096, 4096, noise);
         WriteBytes(kBackupFile, bytes);
       }},
      {"a store table missing", [] { Sql(kBackupFile, "DROP TABLE \"Contents\""); }},
      {"a key missing", [] { Sql(kBackupFile, "DROP INDEX \"Layouts:TypeKey\""); }},
  };
  for (const BrokenBackup& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeStore();
    for (int i = 0; i < 200; ++i) {  // a few pages, so that a cut loses some
      AddRow<store::Contents>(store::Contents::kName, "R_C", [&](store::Contents::Record r) {
        r.SetDESIGNNUMBER(10);
        // MakeStore already wrote sequence 1 of design 10, so these rows run from 2 to 201.
        r.SetSEQUENCENUMBER(2 + i);
        r.SetRECORDTYPE("C");
      });
    }
    ASSERT_EQ(table::CopyDataFile(kStoreFile, kBackupFile).code, 0);
    // The store as a failed update left it.
    AddRow<LTypes>(LTypes::kName, "R_T", [](LTypes::Record r) { r.SetTYPENUMBER(99); });
    const auto store = StoreSnapshot();
    c.damage();
    // Read after the damage and before the update, which moves the file to another name; the kept
    // copy must match it byte for byte.
    const std::string broken = FileBytes(kBackupFile);
    // Takes the first name a kept backup would get, which forces the -2 suffix expected below.
    WriteBytes(std::string(kBackupFile) + ".damaged", "an earlier one");

    Script("answer yes");
    UpdateDatabase();

    EXPECT_EQ(StoreSnapshot(), store) << "the store stays as it is";
    ASSERT_EQ(MessageTexts().size(), 2u);
    EXPECT_EQ(MessageTexts()[0], kLastFailed);
    const auto& box = toolkit_->Messages()[1].request;
    EXPECT_EQ(box.text,
              "The backup is not a whole store and was not restored; the store was left as it is.  "
              "The backup was kept as: VELMOR1.TPB.damaged-2");
    EXPECT_EQ(box.caption, "Error during import");
    EXPECT_EQ(box.icon, ui::Icon::kExclamation);
    EXPECT_FALSE(Exists(kBackupFile)) << "the next start does not ask again";
    EXPECT_EQ(FileBytes("VELMOR1.TPB.damaged-2"), broken);
    EXPECT_EQ(FileBytes("VELMOR1.TPB.damaged"), "an earlier one") << "nothing the user has is overwritten";
    EXPECT_EQ(Response(), dialogs::kResponseCompleted) << "the designer starts on the store as it is";
  }
}

// A restore exists for a store that is no longer readable: it is replaced whole.
TEST_F(UpdateTest, RestoreReplacesADamagedStore) {
  const std::vector<BrokenBackup> cases{
      {"empty", [] { WriteBytes(kStoreFile, ""); }},
      {"cut to 100 bytes", [] { std::filesystem::resize_file(kStoreFile, 100); }},
      {"random bytes", [] { WriteBytes(kStoreFile, RandomBytes(20000, 3)); }},
      {"random bytes and a journal",
       [] {
         WriteBytes(kStoreFile, RandomBytes(20000, 5));
         WriteBytes(std::string(kStoreFile) + "-journal", RandomBytes(3000, 9));
       }},
  };
  for (const BrokenBackup& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeStore();
    // Taken while the store is still readable; after the damage the backup is the only source of
    // these rows.
    const auto original = StoreSnapshot();
    ASSERT_EQ(table::CopyDataFile(kStoreFile, kBackupFile).code, 0);
    c.damage();

    Script("answer yes");
    UpdateDatabase();

    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kLastFailed});
    EXPECT_EQ(Response(), dialogs::kResponseCompleted);
    EXPECT_EQ(StoreSnapshot(), original);
    // Equal rows alone do not show that the file's structure is whole, so that is checked
    // separately.
    EXPECT_TRUE(table::DataFileProblems(kStoreFile, store::StoreDefs(), true).empty());
    // SQLite pairs a journal with a database by name, so one left from the damaged store could be
    // applied to the restored one.
    EXPECT_FALSE(Exists((std::string(kStoreFile) + "-journal").c_str()));
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
    }
  }
}

TEST_F(UpdateTest, RestoreThatFailsIsReportedWithTheError) {
  MakeStore();
  ASSERT_EQ(table::CopyDataFile(kStoreFile, kBackupFile).code, 0);
  AddRow<LTypes>(LTypes::kName, "R_T", [](LTypes::Record r) { r.SetTYPENUMBER(99); });
  const auto store = StoreSnapshot();
  Script("answer yes");
  // Armed after the set-up, whose own writes would otherwise be hit. With persistent set the
  // failure is not limited to one write, so trying again cannot rescue the restore.
  table::fault::FailNthWrite(1, /*persistent=*/true, ENOSPC);
  UpdateDatabase();
  table::fault::Clear();
  EXPECT_EQ(Response(), dialogs::kResponseCancelled);
  ASSERT_EQ(toolkit_->Messages().size(), 2u);
  const auto& box = toolkit_->Messages()[1].request;
  // Checks only the start of the text: ENOSPC is 28 on Linux, and the system's wording after it is
  // left open.
  EXPECT_EQ(box.text.rfind("Could not restore backup.  Error reported: 28, ", 0), 0u) << box.text;
  EXPECT_EQ(box.caption, "Error during import");
  EXPECT_EQ(box.icon, ui::Icon::kNone);
  EXPECT_EQ(StoreSnapshot(), store);
  EXPECT_TRUE(Exists(kBackupFile));
}

// A write failing anywhere in the update: the user restores, and the store is
// exactly what it was, whichever write it was.
TEST_F(UpdateTest, WriteFailureDuringTheUpdateIsUndoneByTheRestore) {
  MakeStore();
  MakeUpdate();
  const auto before = StoreSnapshot();
  // Writes a clean update takes, so that every point of it can be hit.
  {
    table::fault::Clear();
    // The clean run below uses up the update file and changes the store, so each round starts
    // again from these two copies.
    ASSERT_EQ(table::CopyDataFile(kStoreFile, "probe.tps").code, 0);
    ASSERT_EQ(table::CopyDataFile(kUpdateFile, "probe-update.tps").code, 0);
  }
  int cleanWrites = 0;
  {
    // No update comes near 1 << 30 writes, so nothing fails and the run only counts them.
    table::fault::FailNthWrite(1 << 30);
    UpdateDatabase();
    cleanWrites = table::fault::WritesSeen();
    table::fault::Clear();
    ASSERT_EQ(Response(), dialogs::kResponseCompleted);
  }
  const auto updated = StoreSnapshot();
  ASSERT_GT(cleanWrites, 4);
  int failedUpdates = 0;
  // Spreads about a dozen failures over the update. With 100 writes the step is 8 and the rounds
  // hit 1, 9, 17 up to 97; below 24 writes the step is 1 and every write gets its turn.
  for (int nth = 1; nth <= cleanWrites; nth += std::max(1, cleanWrites / 12)) {
    SCOPED_TRACE("write " + std::to_string(nth));
    ASSERT_EQ(table::CopyDataFile("probe.tps", kStoreFile).code, 0);
    ASSERT_EQ(table::CopyDataFile("probe-update.tps", kUpdateFile).code, 0);
    // A backup left from the previous round would bring up the question about the last import
    // before the update even began.
    std::filesystem::remove(kBackupFile);
    ASSERT_EQ(StoreSnapshot(), before);
    // Marks where this round's messages begin, as the list still holds those of earlier rounds.
    const size_t shown = toolkit_->Messages().size();
    Script("answer yes");
    // Armed after the files are reset, so the count starts with the update's own writes.
    // Persistent failure is not asked for here, because the restore that follows has to be able to
    // write.
    table::fault::FailNthWrite(nth);
    UpdateDatabase();
    table::fault::Clear();
    if (Response() == dialogs::kResponseCompleted) {
      // The failed write was one the update does not depend on (removing
      // files needs no write); then it must have succeeded in full.
      EXPECT_EQ(StoreSnapshot(), updated);
      continue;
    }
    ++failedUpdates;
    EXPECT_EQ(StoreSnapshot(), before);
    EXPECT_TRUE(Exists(kUpdateFile)) << "the update file stays for the next start";
    if (toolkit_->Messages().size() == shown) {
      // Only the backup failed: the store was never touched, no backup left.
      EXPECT_FALSE(Exists(kBackupFile));
    } else {
      EXPECT_EQ(toolkit_->Messages()[shown].request.text, kThisFailed);
    }
    toolkit_->Queue("");  // drop an unused answer, if any
  }
  // Without this the test would pass even if every round had completed and no restore had been
  // tried.
  EXPECT_GT(failedUpdates, 0);
}

}  // namespace
}  // namespace velmor::exchange
