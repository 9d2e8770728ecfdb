// SPDX-License-Identifier: Apache-2.0
// velmor-store end to end, on the sample store.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "store/design.h"
#include "store/tables.h"
#include "support/checked_open.h"
#include "tests/support/fixture.h"

namespace velmor::store {
namespace {

// Checks the tool from outside, by exit code and combined output, and from inside, by opening the
// same store through the library in the test process. Nearly all tests create a store in the
// current directory first, and most also load the sample, since later commands act on whatever
// file lies there. Changing the directory therefore means changing the store. Exit codes carry
// meaning: 1 for a refused request or bad input, 2 for a store that is missing or cannot be
// opened, and 3 when check finds damage.
struct ToolRun {
  int exitCode = -1;
  std::string out;
};

// `prefix` goes before the program, for example to change its environment.
ToolRun VelmorStore(const std::string& arguments, const std::string& prefix = "") {
  // Both output streams are joined, so a message can be looked for without knowing which of the
  // two it went to.
  std::string command = prefix + std::string(VELMOR_BINARY_DIR) + "/tools/velmor-store/velmor-store " + arguments + " 2>&1";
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

// Expects one JSON value on each line. A line that is not JSON makes parse throw and so fails the
// test, and an empty text gives no rows. Callers check the exit code first, because error messages
// would be in the same text.
std::vector<nlohmann::json> Lines(const std::string& text) {
  std::vector<nlohmann::json> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) rows.push_back(nlohmann::json::parse(line));
  return rows;
}

class VelmorStoreTool : public testing::TempStoreTest {
 protected:
  const std::string sample_ = std::string(VELMOR_SOURCE_DIR) + "/samples/store.json";
};

TEST_F(VelmorStoreTool, SampleStoreLoadsListsAndDumps) {
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  ToolRun load = VelmorStore("load " + sample_);
  ASSERT_EQ(load.exitCode, 0) << load.out;

  ToolRun list = VelmorStore("list");
  ASSERT_EQ(list.exitCode, 0);
  EXPECT_NE(list.out.find("Report type 1: Invoice"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("Report type 3: Delivery note"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find(", standard)"), std::string::npos) << list.out;
  EXPECT_EQ(VelmorStore("check").exitCode, 0);

  // dump shows a contents row's data decoded by its layout.
  ToolRun dump = VelmorStore("dump Contents");
  ASSERT_EQ(dump.exitCode, 0);
  std::vector<nlohmann::json> rows = Lines(dump.out);
  std::ifstream in(sample_);
  nlohmann::json sample = nlohmann::json::parse(in);
  // The count is an ASSERT because rows[0] is read next and an empty dump would have none.
  ASSERT_EQ(rows.size(), sample["Contents"].size());
  EXPECT_EQ(rows[0]["RECORDTYPE"], "A");
  EXPECT_EQ(rows[0]["data"]["paperWidth"], sample["Contents"][0]["data"]["paperWidth"]);

  // Every design of the sample fits its report type's band list and starts
  // with its report-settings record.
  support::Acquire(Store().layouts);
  support::Acquire(Store().bonTypes);
  support::Acquire(Store().contents);
  auto& layouts = Store().layouts;
  // With the number key chosen, Next walks the designs in order of their number until it returns
  // something other than 0.
  layouts.SetKey(Layouts::DesignNumberKey);
  int designs = 0;
  while (layouts.Next() == 0) {
    ++designs;
    int32_t type = layouts.RECORD().TYPENUMBER();
    // SortDesign needs the number of bands. It is 3 plus the BonTypes rows of the type, so a type
    // with two such rows has 5.
    int bands = 3;
    auto& bonTypes = Store().bonTypes;
    // Clear comes before the type is set, so no detail number from the previous round is left in
    // the key. SetKeyAt then places the reading at the rows of this type. The loop above its count
    // has to test the type as well, since the key runs on into the next type.
    bonTypes.Clear();
    bonTypes.RECORD().SetTYPENUMBER(type);
    bonTypes.SetKeyAt(BonTypes::TYPENUMBERKEY);
    while (bonTypes.Next() == 0 && bonTypes.RECORD().TYPENUMBER() == type) ++bands;
    std::vector<ContentRecord> records;
    ASSERT_EQ(ReadDesign(Store().contents, layouts.RECORD().DESIGNNUMBER(), records).code, 0);
    DesignContents design = SortDesign(records, bands);
    EXPECT_TRUE(design.settings) << layouts.RECORD().DESIGNNAME();
    EXPECT_TRUE(design.orphans.empty()) << layouts.RECORD().DESIGNNAME();
    EXPECT_FALSE(design.controls.empty()) << layouts.RECORD().DESIGNNAME();
  }
  // Without this count an empty Layouts table would pass, as the checks inside the loop would
  // never run.
  EXPECT_GE(designs, 3);
}

// What dump writes, load takes back unchanged: every field of every layout
// survives JSON, the data area codecs and the table.
TEST_F(VelmorStoreTool, DumpLoadsBackIntoAnotherStore) {
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  ASSERT_EQ(VelmorStore("load " + sample_).exitCode, 0);
  const char* tables[] = {"PaperFor", "LTypes", "Contents", "FonTypes", "AllFields", "Layouts", "BonTypes"};
  std::vector<std::string> dumps;
  for (const char* table : tables) {
    ToolRun dump = VelmorStore(std::string("dump ") + table);
    ASSERT_EQ(dump.exitCode, 0);
    // An empty dump would load back equal without proving anything, so the sample must have rows
    // in each table.
    ASSERT_FALSE(dump.out.empty()) << table;
    dumps.push_back(dump.out);
    // The files stay in the first directory and are read from the second one as ../LTypes.jsonl
    // and so on.
    std::ofstream(std::string(table) + ".jsonl") << dump.out;
  }
  // A directory of its own gives the second store its own file, so create starts from nothing.
  std::filesystem::create_directory("copy");
  std::filesystem::current_path("copy");
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  for (size_t i = 0; i < std::size(tables); ++i) {
    // Here load gets a table name and a file of lines, unlike the single JSON object that holds
    // the whole sample.
    ToolRun load = VelmorStore(std::string("load ") + tables[i] + " ../" + tables[i] + ".jsonl");
    ASSERT_EQ(load.exitCode, 0) << load.out;
    EXPECT_EQ(VelmorStore(std::string("dump ") + tables[i]).out, dumps[i]) << tables[i];
  }
}

// copy --to refused a directory that did not exist yet, though it may be
// one to hold the store.
TEST_F(VelmorStoreTool, CopyMakesTheTargetDirectory) {
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  ASSERT_EQ(VelmorStore("load " + sample_).exitCode, 0);
  const std::string layouts = VelmorStore("dump Layouts").out;
  ToolRun copy = VelmorStore("copy --from . --to new/desk");
  ASSERT_EQ(copy.exitCode, 0) << copy.out;
  EXPECT_EQ(VelmorStore("dump Layouts", "cd new/desk && ").out, layouts);
  std::ofstream("a-file") << "not a directory";
  ToolRun onFile = VelmorStore("copy --from . --to a-file");
  EXPECT_NE(onFile.exitCode, 0);
  EXPECT_NE(onFile.out.find("a-file is neither a directory nor a connection string"), std::string::npos) << onFile.out;
}

TEST_F(VelmorStoreTool, RejectedRowLoadsNothingAndFails) {
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  struct Case {
    const char* json;
    const char* message;
  };
  // Each case breaks a different rule. DETAILNUMBER is one byte, so 256 is the first value too
  // large, and the long DESIGNNAME has 34 characters for a field of 32. The first two cases begin
  // with a valid LTypes row, so that there is something to take back when a later row or table is
  // refused.
  const Case cases[] = {
      {R"({"LTypes": [{"TYPENUMBER": 1, "TYPENAME": "A"}, {"TYPENUMBER": 1, "TYPENAME": "B"}]})", "row 2"},
      {R"({"LTypes": [{"TYPENUMBER": 1, "TYPENAME": "A"}], "Layouts": [{"DESIGNNAMEX": 1}]})", "DESIGNNAMEX"},
      {R"({"BonTypes": [{"TYPENUMBER": 1, "DETAILNUMBER": 256}]})", "out of range"},
      // 2^64 - 1 once read back as -1, a valid size.
      {R"({"Contents": [{"DESIGNNUMBER": 1, "RECORDTYPE": "C", "data": {"width": 18446744073709551615}}]})",
       "out of range"},
      {R"({"Layouts": [{"DESIGNNAME": "0123456789012345678901234567890123"}]})", "longer"},
      {R"({"Contents": [{"DESIGNNUMBER": 1, "RECORDTYPE": "C", "data": {"bandIndex": 4, "colour": 1}}]})",
       "colour"},
      {R"({"Contents": [{"DESIGNNUMBER": 1, "RECORDTYPE": "Q", "data": {}}]})", "RECORDTYPE"},
      {R"({"Nonsense": []})", "unknown table"},
      {R"([1, 2])", "object"},
  };
  for (const Case& c : cases) {
    // Opening the stream truncates the file, so nothing of the previous case remains in it.
    std::ofstream("bad.json") << c.json;
    ToolRun load = VelmorStore("load bad.json");
    EXPECT_EQ(load.exitCode, 1) << c.json;
    EXPECT_NE(load.out.find(c.message), std::string::npos) << load.out;
  }
  // The valid rows of the first two cases must be gone. An empty dump shows that a failed load is
  // undone as a whole, also across tables.
  EXPECT_EQ(VelmorStore("dump LTypes").out, "");
  EXPECT_EQ(VelmorStore("dump Layouts").out, "");
  EXPECT_EQ(VelmorStore("dump Nonsense").exitCode, 1);
  EXPECT_EQ(VelmorStore("frobnicate").exitCode, 1);
}

// A store cut short ends every command with the library's message and exit
// code 2, not with a success.
TEST_F(VelmorStoreTool, DamagedStoreFailsEveryCommand) {
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  ASSERT_EQ(VelmorStore("load " + sample_).exitCode, 0);
  // The file is cut to its first 9000 bytes, so its beginning is intact but data it refers to is
  // missing.
  std::filesystem::resize_file("VELMOR1.TPS", 9000);
  for (const char* command : {"list", "dump Contents"}) {
    ToolRun run = VelmorStore(command);
    EXPECT_EQ(run.exitCode, 2) << command << ": " << run.out;
    EXPECT_NE(run.out.find("velmor-store: Invalid File!"), std::string::npos) << command << ": " << run.out;
  }
  ToolRun check = VelmorStore("check");
  // check answers 3 where the other commands answer 2: it reports the damage as its result instead
  // of stopping at the failed open.
  EXPECT_EQ(check.exitCode, 3) << check.out;
  EXPECT_NE(check.out.find("velmor-store: VELMOR1.TPS is damaged: "), std::string::npos) << check.out;
  // No table may be called ok in the report on a damaged file, or a reader could take it for a
  // partial success.
  EXPECT_EQ(check.out.find("ok,"), std::string::npos) << check.out;
}

// Damage that the quick checked open does not meet (it reads the ends of
// every key): the full check finds it, names each problem and fails.
TEST_F(VelmorStoreTool, CheckFindsDamageTheCheckedOpenMisses) {
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  ASSERT_EQ(VelmorStore("load " + sample_).exitCode, 0);
  {
    // The rows are added through the library and not by the tool. The block ends the table before
    // the next command opens the same file.
    table::Table contents(Contents::Def());
    ASSERT_EQ(contents.Open(), 0);
    // One transaction around all 3000 rows commits them together instead of one by one.
    ASSERT_EQ(contents.BeginTransaction(), 0);
    for (int i = 0; i < 3000; ++i) {
      contents.Clear();
      // The record is a view on the table's own buffer, so the setters fill exactly what Add
      // stores.
      Contents::Record r(contents.Buffer());
      // Each design gets 100 rows, because number and sequence together must be unique: i = 250
      // gives design 902 with sequence 51, and the last row is design 929 with sequence 100.
      r.SetDESIGNNUMBER(900 + i / 100);
      r.SetSEQUENCENUMBER(i % 100 + 1);
      r.SetRECORDTYPE("C");
      ASSERT_EQ(contents.Add(), 0);
    }
    ASSERT_EQ(contents.CommitTransaction(), 0);
  }
  // The store has to be sound before the bytes are overwritten; otherwise the problems found later
  // could come from the added rows.
  ASSERT_EQ(VelmorStore("check").exitCode, 0);
  // Bytes in the middle of the file overwritten, as a failing disk would.
  {
    // Opening for both reading and writing keeps the contents, while std::ios::out alone would
    // empty the file.
    std::fstream file("VELMOR1.TPS", std::ios::in | std::ios::out | std::ios::binary);
    // Half of the file size is a place inside the data, away from the beginning and the end.
    file.seekp(static_cast<std::streamoff>(std::filesystem::file_size("VELMOR1.TPS") / 2));
    const std::string noise(1500, '\x5a');
    file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
  }
  for (const table::TableDef& def : StoreDefs()) {
    table::Table t(def);
    // This is a condition of the test: if an open already failed, the damage would not be of the
    // kind that only the full check finds.
    EXPECT_EQ(t.Open(), 0) << def.tableName << ": the quick open does not see it";
  }
  ToolRun check = VelmorStore("check");
  EXPECT_EQ(check.exitCode, 3) << check.out;
  EXPECT_EQ(check.out.find("ok,"), std::string::npos) << check.out;
  std::istringstream lines(check.out);
  int problems = 0;
  // Adds 1 for each line that begins with the file name. The closing summary begins with
  // "velmor-store: " and is not counted.
  for (std::string line; std::getline(lines, line);) problems += line.rfind("VELMOR1.TPS: ", 0) == 0;
  EXPECT_GT(problems, 1) << check.out;
  // The number in the summary must be the number of lines counted above.
  EXPECT_NE(check.out.find("velmor-store: VELMOR1.TPS is damaged: " + std::to_string(problems) + " problems"),
            std::string::npos)
      << check.out;
}

// list and check once reported on the store, with exit code 0, whatever
// --file named, even a file that did not exist.
TEST_F(VelmorStoreTool, ListAndCheckReportOnTheFileNamedOrRefuse) {
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  ASSERT_EQ(VelmorStore("load " + sample_).exitCode, 0);
  // A second, empty file next to the store shows whether a command really looks at the file it was
  // given.
  ASSERT_EQ(VelmorStore("--file export.tps create").exitCode, 0);
  struct Case {
    const char* arguments;
    int exitCode;
    const char* shown;  // in the output
  };
  // check accepts any existing file, while list works on the store alone and refuses another name
  // with 1 before asking whether the file exists. A name without an extension is completed:
  // RptNew1 becomes RPTNEW1.TPS, and Velmor1 means the store itself.
  const Case cases[] = {
      {"--file missing.tps check", 2, "there is no file missing.tps"},
      {"--file missing.tps list", 1, "store VELMOR1.TPS only"},
      {"--file export.tps list", 1, "store VELMOR1.TPS only"},
      {"--file RptNew1 check", 2, "there is no file RPTNEW1.TPS"},
      {"--file export.tps check", 0, "E_Content: ok, 0 rows"},
      {"--file Velmor1 list", 0, "Report type 1: Invoice"},
      {"check", 0, "Contents: ok"},
  };
  for (const Case& c : cases) {
    ToolRun run = VelmorStore(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << ": " << run.out;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << c.arguments << ": " << run.out;
    // A refused command must not print an ok for some other file beside its error.
    if (c.exitCode != 0) {
      EXPECT_EQ(run.out.find("ok,"), std::string::npos) << c.arguments << ": " << run.out;
    }
  }
  // Asking about a missing file must not create it, which would make the next check succeed on an
  // empty one.
  EXPECT_FALSE(std::filesystem::exists("missing.tps"));
  EXPECT_FALSE(std::filesystem::exists("RPTNEW1.TPS"));
  // A read-only command makes no store where there is none.
  std::filesystem::create_directory("empty");
  std::filesystem::current_path("empty");
  // In a directory without a store both commands end with 2, and the file test after them shows
  // that neither made one.
  EXPECT_EQ(VelmorStore("check").exitCode, 2);
  EXPECT_EQ(VelmorStore("list").exitCode, 2);
  EXPECT_FALSE(std::filesystem::exists("VELMOR1.TPS"));
}

// Qt's "XDG_RUNTIME_DIR not set" notice once opened every run.
TEST_F(VelmorStoreTool, SaysNothingAboutTheRuntimeDirectory) {
  ASSERT_EQ(VelmorStore("create").exitCode, 0);
  ASSERT_EQ(VelmorStore("load " + sample_).exitCode, 0);
  for (const char* command : {"list", "check", "dump LTypes"}) {
    // env -u takes the variable away from this child alone; the test process keeps its
    // environment.
    ToolRun run = VelmorStore(command, "env -u XDG_RUNTIME_DIR ");
    EXPECT_EQ(run.exitCode, 0) << command;
    EXPECT_EQ(run.out.find("XDG_RUNTIME_DIR"), std::string::npos) << command << ": " << run.out;
    // The output has to equal that of a run with the usual environment, which also catches a
    // notice in other words than the one searched for above.
    EXPECT_EQ(run.out, VelmorStore(command).out) << command;
  }
}

}  // namespace
}  // namespace velmor::store
