// SPDX-License-Identifier: Apache-2.0
// The designer regression script: samples/scripts/designer.vhs run by
// velmor-headless on a freshly loaded sample store gives the checked-in
// trace, and the move it makes is what the store holds afterwards.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "tests/common/programs.h"

namespace {

using json = nlohmann::json;

const std::string kSource = VELMOR_SOURCE_DIR;
const std::string kScripts = kSource + "/samples/scripts/";

using velmor::test_support::Quoted;
using velmor::test_support::ReadFile;
using velmor::test_support::RunCommand;

// Every Contents record as it is compared before and after the run: where a
// save puts a record in the table is its own affair, so the sequence number
// is left out and the records are compared as a set.
struct Records {
  std::multiset<std::string> design1;  // design 1, without sequence numbers
  std::multiset<std::string> others;   // every other design, whole
  json invoiceHeading;                 // the "INVOICE" string, as in design1
  int invoiceHeadings = 0;
};

Records Parse(const std::string& dump) {
  Records records;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    json row = json::parse(line, nullptr, false);
    if (row.is_discarded()) {
      ADD_FAILURE() << "not JSON: " << line;
      continue;
    }
    if (row.value("DESIGNNUMBER", 0) != 1) {
      records.others.insert(row.dump());
      continue;
    }
    row.erase("SEQUENCENUMBER");
    if (row.value("RECORDTYPE", "") == "C" && row["data"].value("text", "") == "INVOICE") {
      records.invoiceHeading = row;
      ++records.invoiceHeadings;
    }
    records.design1.insert(row.dump());
  }
  return records;
}

class DesignerScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(VELMOR_HEADLESS_TOOL)) << VELMOR_HEADLESS_TOOL;
    ASSERT_TRUE(std::filesystem::exists(VELMOR_STORE_TOOL)) << VELMOR_STORE_TOOL;
    std::string pattern = (std::filesystem::temp_directory_path() / "velmor-script-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // velmor-store works on the store of the current directory, as the
    // designer does.
    ASSERT_EQ(Store("create").first, 0);
    ASSERT_EQ(Store("load " + Quoted(kSource + "/samples/store.json")).first, 0);
  }

  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::pair<int, std::string> Store(const std::string& arguments) {
    return RunCommand("cd " + Quoted(dir_) + " && " + Quoted(VELMOR_STORE_TOOL) + " " + arguments);
  }

  std::pair<int, std::string> Headless(const std::string& script) {
    return RunCommand(Quoted(VELMOR_HEADLESS_TOOL) + " --dir " + Quoted(dir_) + " " + Quoted(script));
  }

  std::string dir_;
};

TEST_F(DesignerScriptTest, GivesTheCheckedInTraceAndSavesTheMove) {
  auto [dumped, before] = Store("dump Contents");
  ASSERT_EQ(dumped, 0);
  const Records old = Parse(before);
  ASSERT_EQ(old.invoiceHeadings, 1);
  // The script expects the heading at 800 (band) + 4700.
  ASSERT_EQ(old.invoiceHeading["data"]["left"], 4700);

  auto [status, trace] = Headless(kScripts + "designer.vhs");
  EXPECT_EQ(status, 0) << trace;
  EXPECT_EQ(trace, ReadFile(kScripts + "designer.trace"));
  EXPECT_EQ(trace.find(dir_), std::string::npos);

  auto [dumpedAfter, after] = Store("dump Contents");
  ASSERT_EQ(dumpedAfter, 0);
  const Records saved = Parse(after);
  ASSERT_EQ(saved.invoiceHeadings, 1);
  // One arrow step (40) to the right, nothing else about it changed.
  json moved = old.invoiceHeading;
  moved["data"]["left"] = 4740;
  EXPECT_EQ(saved.invoiceHeading, moved);

  // Every other record of the design came back as it was, and no other
  // design was touched.
  std::multiset<std::string> expected = old.design1;
  expected.erase(expected.find(old.invoiceHeading.dump()));
  expected.insert(moved.dump());
  EXPECT_EQ(saved.design1, expected);
  EXPECT_EQ(saved.others, old.others);
}


// Several designers on one store doing Save as at the same moment took the
// same design number: the later add failed with "Error 40, Duplicate key
// value" and "Please contact the producer".
TEST_F(DesignerScriptTest, SaveAsFromSeveralDesignersAtOnceGivesEveryOneItsOwnDesign) {
  constexpr int kDesigners = 5;
  constexpr int kCopies = 4;
  auto [dumped, before] = Store("dump Contents");
  ASSERT_EQ(dumped, 0);
  const size_t invoiceRecords = Parse(before).design1.size();
  ASSERT_GT(invoiceRecords, 0u);

  std::string all;
  for (int d = 0; d < kDesigners; ++d) {
    const std::string script = dir_ + "/saveas" + std::to_string(d) + ".vhs";
    std::ofstream out(script);
    out << "run designer 1\nwindow THEREPORTDESIGNER\n";
    for (int c = 0; c < kCopies; ++c) {
      const std::string name = "Copy " + std::to_string(d) + "-" + std::to_string(c);
      out << "press 4\nwindow DESIGNSAVEAS\ntype ?Name \"" << name << "\"\npress ?Ok\n"
          << "window THEREPORTDESIGNER\nexpect window Text \"Report Designer (Invoice / " << name << ")\"\n";
    }
    out << "press \"Exit Designer\"\nmessages\n";
    out.close();
    const std::string trace = Quoted(script + ".trace");
    all += "(" + Quoted(VELMOR_HEADLESS_TOOL) + " --dir " + Quoted(dir_) + " " + Quoted(script) + " > " + trace +
           " 2>&1; echo $? >> " + trace + ") & ";
  }
  ASSERT_EQ(RunCommand(all + "wait").first, 0);
  for (int d = 0; d < kDesigners; ++d) {
    const std::string trace = ReadFile(dir_ + "/saveas" + std::to_string(d) + ".vhs.trace");
    EXPECT_NE(trace.find("messages 0\n0\n"), std::string::npos) << "designer " << d << ":\n" << trace;
  }

  auto [listed, layouts] = Store("dump Layouts");
  ASSERT_EQ(listed, 0);
  std::set<int> numbers;
  std::set<std::string> names;
  std::istringstream rows(layouts);
  std::string line;
  while (std::getline(rows, line)) {
    const json row = json::parse(line);
    EXPECT_TRUE(numbers.insert(row["DESIGNNUMBER"].get<int>()).second) << line;
    names.insert(row["DESIGNNAME"].get<std::string>());
  }
  EXPECT_EQ(numbers.size(), 4u + kDesigners * kCopies);
  for (int d = 0; d < kDesigners; ++d) {
    for (int c = 0; c < kCopies; ++c) {
      EXPECT_EQ(names.count("Copy " + std::to_string(d) + "-" + std::to_string(c)), 1u);
    }
  }
  // Every copy holds the whole invoice.
  auto [dumpedAfter, after] = Store("dump Contents");
  ASSERT_EQ(dumpedAfter, 0);
  std::map<int, size_t> recordsOf;
  std::istringstream records(after);
  while (std::getline(records, line)) ++recordsOf[json::parse(line)["DESIGNNUMBER"].get<int>()];
  for (int number : numbers) {
    if (number > 4) {
      EXPECT_EQ(recordsOf[number], invoiceRecords) << "design " << number;
    }
  }
}

}  // namespace
