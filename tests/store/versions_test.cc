// SPDX-License-Identifier: Apache-2.0
#include "store/versions.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <tuple>
#include <regex>
#include <set>

#include "platform/table/fault.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/checked_open.h"
#include "tests/common/programs.h"
#include "tests/support/fixture.h"

namespace velmor::store {
namespace {

// A design whose every record names `tag`, so that versions tell apart.
std::vector<ContentRecord> Design(int tag, int controls) {
  std::vector<ContentRecord> records;
  ReportSettings settings;
  settings.paperWidth = 8000 + tag;
  settings.fontName = "t" + std::to_string(tag);
  records.push_back(ContentRecord::Of(settings));
  for (int i = 0; i < controls; ++i) {
    ControlRecord control;
    control.bandIndex = 4;
    control.left = i * 10;
    control.text = "tag " + std::to_string(tag) + " #" + std::to_string(i);
    records.push_back(ContentRecord::Of(i % 2 ? kString : kBox, control));
  }
  return records;
}

// What a save stores of the records: numbered 1..N in the order given.
std::vector<ContentRecord> Numbered(std::vector<ContentRecord> records) {
  for (size_t i = 0; i < records.size(); ++i) records[i].sequenceNumber = int32_t(i + 1);
  return records;
}

bool SameRows(const std::vector<ContentRecord>& a, const std::vector<ContentRecord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].sequenceNumber != b[i].sequenceNumber || a[i].recordType != b[i].recordType ||
        a[i].bcType != b[i].bcType || a[i].data != b[i].data) {
      return false;
    }
  }
  return true;
}

class VersionsTest : public testing::TempStoreTest {
 protected:
  void SetUp() override {
    TempStoreTest::SetUp();
    support::Acquire(Store().contents);
    support::Acquire(Store().layouts);
  }

  void SetKeep(const std::string& value) {
    std::ofstream ini("velmors.ini");
    ini << "[Store]\nKeepVersions=" << value << "\n";
  }

  void Save(int32_t design, const std::vector<ContentRecord>& records) {
    table::Error error = WriteDesign(Store().contents, design, records);
    ASSERT_EQ(error.code, 0) << error.text;
  }

  // The stored records in sequence order.
  std::vector<ContentRecord> Stored(int32_t design) {
    std::vector<ContentRecord> records;
    EXPECT_EQ(ReadDesign(Store().contents, design, records).code, 0);
    std::sort(records.begin(), records.end(),
              [](const ContentRecord& a, const ContentRecord& b) { return a.sequenceNumber < b.sequenceNumber; });
    return records;
  }

  std::vector<VersionInfo> List(int32_t design) {
    VersionTables tables(Store().contents);
    std::vector<VersionInfo> versions;
    if (tables.OpenExisting().code != 0) return versions;
    table::Error error = ListVersions(tables, design, versions);
    EXPECT_EQ(error.code, 0) << error.text;
    return versions;
  }

  std::vector<ContentRecord> Version(int32_t design, int32_t version) {
    VersionTables tables(Store().contents);
    EXPECT_EQ(tables.OpenExisting().code, 0);
    std::vector<ContentRecord> records;
    table::Error error = ReadVersion(tables, design, version, records);
    EXPECT_EQ(error.code, 0) << error.text;
    return records;
  }
};

// Every version of a design saved 60 times gives back exactly what that save
// wrote, and each restore keeps what it replaced, so it can be undone.
TEST_F(VersionsTest, RestoringEachOfSixtySavesGivesBackItsRecords) {
  SetKeep("1000");
  std::vector<std::vector<ContentRecord>> saves;
  for (int save = 0; save < 60; ++save) {
    saves.push_back(Numbered(Design(save, 3 + save % 9)));
    Save(1, saves.back());
  }
  std::vector<VersionInfo> versions = List(1);
  ASSERT_EQ(versions.size(), 59u);  // the first save replaced nothing
  EXPECT_EQ(versions.front().version, 59);
  EXPECT_EQ(versions.back().version, 1);
  EXPECT_EQ(versions.front().controls, 3 + 58 % 9);

  for (int32_t version = 1; version <= 59; ++version) {
    SCOPED_TRACE(version);
    const std::vector<ContentRecord> before = Stored(1);
    table::Error error = RestoreVersion(Store().contents, 1, version);
    ASSERT_EQ(error.code, 0) << error.text;
    EXPECT_TRUE(SameRows(Stored(1), saves[size_t(version - 1)]));
    // What the restore replaced is now the newest version, marked as such.
    const std::vector<VersionInfo> now = List(1);
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(now.front().kind, 'R');
    EXPECT_TRUE(SameRows(Version(1, now.front().version), before));
  }
}

TEST_F(VersionsTest, TheLimitPrunesTheOldestInTheSave) {
  struct Case {
    const char* setting;  // nullptr: no setting
    size_t kept;
  };
  const Case cases[] = {{nullptr, 7}, {"0", 0}, {"1", 1}, {"3", 3}, {"junk", 7}, {"-4", 7}};
  int32_t design = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "none");
    if (c.setting) {
      SetKeep(c.setting);
    } else {
      std::filesystem::remove("velmors.ini");
    }
    ++design;
    for (int save = 0; save < 8; ++save) Save(design, Design(100 * design + save, 2));
    const std::vector<VersionInfo> versions = List(design);
    ASSERT_EQ(versions.size(), c.kept);
    // The newest survive: the last version holds the save before the last.
    if (c.kept > 0) {
      EXPECT_TRUE(SameRows(Version(design, versions.front().version), Numbered(Design(100 * design + 6, 2))));
    }
  }
  // KeepVersions=0 drops what earlier saves kept.
  SetKeep("0");
  Save(1, Design(999, 1));
  EXPECT_TRUE(List(1).empty());
}

TEST_F(VersionsTest, AVersionSaysWhoKeptItAndASaveOfTheSameRecordsKeepsNone) {
  Save(1, Design(1, 4));
  Save(1, Design(1, 4));
  EXPECT_TRUE(List(1).empty());
  Save(1, Design(2, 5));
  const std::vector<VersionInfo> versions = List(1);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].controls, 4);
  EXPECT_EQ(versions[0].records, 5);
  EXPECT_EQ(versions[0].kind, 'S');
  EXPECT_FALSE(versions[0].login.empty());
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(versions[0].host, host);
  EXPECT_TRUE(std::regex_match(versions[0].keptAt, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << versions[0].keptAt;
  // An export file's contents keep no versions.
  EXPECT_FALSE(KeepsVersions(Export().content));
}

// A save that fails at any of its writes keeps no version either.
TEST_F(VersionsTest, AFailedSaveKeepsNoVersion) {
  Save(1, Design(1, 30));
  Save(1, Design(2, 30));
  const std::vector<ContentRecord> stored = Stored(1);
  int failures = 0;
  for (int nth = 1;; ++nth) {
    table::fault::FailNthWrite(nth);
    table::Error error = WriteDesign(Store().contents, 1, Design(3, 40));
    const bool injected = table::fault::WritesFailed() > 0;
    table::fault::Clear();
    if (!injected) {
      ASSERT_EQ(error.code, 0) << error.text;
      EXPECT_EQ(List(1).size(), 2u);
      break;
    }
    ++failures;
    EXPECT_NE(error.code, 0);
    EXPECT_TRUE(SameRows(Stored(1), stored)) << "write " << nth;
    EXPECT_EQ(List(1).size(), 1u) << "write " << nth;
    ASSERT_LT(nth, 1000);
  }
  EXPECT_GT(failures, 3);
}

// A new design that takes the number of a deleted one starts without versions.
TEST_F(VersionsTest, ANewDesignInheritsNoVersionsOfItsNumber) {
  auto& layouts = Store().layouts;
  layouts.Clear();
  layouts.RECORD().SetTYPENUMBER(1);
  layouts.RECORD().SetDESIGNNAME("first");
  ASSERT_EQ(AddDesign(layouts, Store().contents, Design(1, 2)).code, 0);
  const int32_t number = layouts.RECORD().DESIGNNUMBER();
  Save(number, Design(2, 2));
  ASSERT_EQ(List(number).size(), 1u);
  // Deleted as the File menu does: its row and records, nothing else.
  ASSERT_EQ(DeleteDesignContents(Store().contents, number).code, 0);
  layouts.RECORD().SetDESIGNNUMBER(number);
  ASSERT_EQ(layouts.Get(Layouts::DesignNumberKey), 0);
  ASSERT_EQ(layouts.SetKeyAt(Layouts::DesignNumberKey), 0);
  ASSERT_EQ(layouts.Next(), 0);
  ASSERT_EQ(layouts.Delete(), 0);
  layouts.Clear();
  layouts.RECORD().SetTYPENUMBER(1);
  layouts.RECORD().SetDESIGNNAME("second");
  ASSERT_EQ(AddDesign(layouts, Store().contents, Design(3, 2)).code, 0);
  ASSERT_EQ(layouts.RECORD().DESIGNNUMBER(), number);
  EXPECT_TRUE(List(number).empty());
}

// Two desks saving one design at the same moment: every save's predecessor is
// kept, none twice, none lost.
TEST_F(VersionsTest, TwoDesksSavingOneDesignKeepEveryVersion) {
  SetKeep("1000");
  Save(1, Design(0, 3));
  support::Release(Store().contents);
  support::Release(Store().layouts);
  constexpr int kSaves = 15;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> desks;
  for (int desk = 1; desk <= 2; ++desk) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(go[1]);
      char byte;
      if (read(go[0], &byte, 1) != 0) _exit(6);
      StoreTable<Contents> contents;
      contents.Send("Recover=10");
      if (contents.Open() != 0) _exit(3);
      for (int save = 1; save <= kSaves; ++save) {
        if (WriteDesign(contents, 1, Design(desk * 1000 + save, 3)).code != 0) _exit(4);
      }
      _exit(0);
    }
    desks.push_back(child);
  }
  close(go[0]);
  close(go[1]);
  for (pid_t desk : desks) {
    int status = 0;
    waitpid(desk, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  support::Acquire(Store().contents);
  const std::vector<VersionInfo> versions = List(1);
  ASSERT_EQ(versions.size(), size_t(2 * kSaves));
  // Each version is one save's records whole; together with the current
  // design they are the first design and every save, once each.
  std::set<std::string> seen;
  auto tagOf = [](const std::vector<ContentRecord>& records) {
    DecodedRecord decoded = Decode(records.front());
    return std::get<ReportSettings>(decoded).fontName;
  };
  for (const VersionInfo& info : versions) {
    std::vector<ContentRecord> records = Version(1, info.version);
    ASSERT_FALSE(records.empty());
    const std::string tag = tagOf(records);
    EXPECT_TRUE(SameRows(records, Numbered(Design(std::stoi(tag.substr(1)), 3)))) << tag;
    EXPECT_TRUE(seen.insert(tag).second) << tag << " kept twice";
  }
  EXPECT_TRUE(seen.insert(tagOf(Stored(1))).second);
  EXPECT_EQ(seen.size(), size_t(2 * kSaves + 1));
  EXPECT_TRUE(seen.count("t0"));
}

TEST_F(VersionsTest, DamagedVersionDataIsRefusedWhole) {
  Save(1, Design(1, 50));
  Save(1, Design(2, 50));
  {
    VersionTables tables(Store().contents);
    ASSERT_EQ(tables.OpenExisting().code, 0);
    auto& data = tables.data;
    data.Clear();
    data.RECORD().SetDESIGNNUMBER(1);
    data.RECORD().SetVERSIONNUMBER(1);
    ASSERT_EQ(data.SetKeyAt(VersionData::ChunkKey), 0);
    ASSERT_EQ(data.Next(), 0);
    data.RECORD().BYTES()[data.RECORD().SIZE() / 2] ^= 0x5A;
    ASSERT_EQ(data.Put(), 0);
    std::vector<ContentRecord> records;
    EXPECT_EQ(ReadVersion(tables, 1, 1, records).code, table::kLayoutMismatch);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(ReadVersion(tables, 1, 7, records).code, table::kRecordNotFound);
  }
  const std::vector<ContentRecord> stored = Stored(1);
  EXPECT_NE(RestoreVersion(Store().contents, 1, 1).code, 0);
  EXPECT_TRUE(SameRows(Stored(1), stored));
}

// The admin's commands on a store (a file, or the server the run names).
TEST_F(VersionsTest, TheStoreToolListsShowsAndRestoresVersions) {
  const std::string tool = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-store/velmor-store ";
  auto run = [&](const std::string& arguments) { return test_support::RunCommand(tool + arguments); };
  ASSERT_EQ(run("create").first, 0);
  auto& layouts = Store().layouts;
  layouts.Clear();
  layouts.RECORD().SetTYPENUMBER(1);
  layouts.RECORD().SetDESIGNNAME("Invoice A4");
  ASSERT_EQ(AddDesign(layouts, Store().contents, Design(1, 2)).code, 0);
  const std::string design = std::to_string(layouts.RECORD().DESIGNNUMBER());
  Save(layouts.RECORD().DESIGNNUMBER(), Design(2, 5));
  Save(layouts.RECORD().DESIGNNUMBER(), Design(3, 1));

  auto [code, out] = run("versions list " + design);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Invoice A4: 2 versions"), std::string::npos) << out;
  const size_t second = out.find("version 2: kept ");
  const size_t first = out.find("version 1: kept ");
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_LT(second, first) << "newest first";
  EXPECT_NE(out.find("5 controls", second), std::string::npos) << out;

  std::tie(code, out) = run("versions show " + design + " 1");
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
  EXPECT_NE(out.find("tag 1 #1"), std::string::npos) << out;

  std::tie(code, out) = run("versions restore " + design + " 1");
  ASSERT_EQ(code, 0) << out;
  EXPECT_TRUE(SameRows(Stored(layouts.RECORD().DESIGNNUMBER()), Numbered(Design(1, 2))));
  EXPECT_EQ(List(layouts.RECORD().DESIGNNUMBER()).size(), 3u);
  // The store with its version tables still checks whole.
  std::tie(code, out) = run("check");
  EXPECT_EQ(code, 0) << out;

  struct Refusal {
    const char* arguments;
    int code;
  };
  for (const Refusal& r : {Refusal{"versions restore 1 99", 1}, Refusal{"versions show 1", 1},
                           Refusal{"versions list 77", 1}, Refusal{"versions list x", 1}, Refusal{"versions drop 1", 1}}) {
    SCOPED_TRACE(r.arguments);
    EXPECT_EQ(run(r.arguments).first, r.code);
  }
  EXPECT_TRUE(SameRows(Stored(layouts.RECORD().DESIGNNUMBER()), Numbered(Design(1, 2))));
}

}  // namespace
}  // namespace velmor::store
