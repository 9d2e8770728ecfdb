// SPDX-License-Identifier: Apache-2.0
// One script, both toolkits: every script of tests/parity/corpus and of
// samples/scripts runs through velmor-headless and through
// velmor-designer --script (the Qt toolkit, real input) on two copies of the
// same fresh store. The traces must be the same but for the differences
// tests/parity/allowed.txt lists, and the stores must hold the same rows.
//
// A script's opening comments may say what it needs:
//   # store: empty          the store is created but not loaded
//   # load: ROWS.json       rows of tests/parity/corpus loaded as well
//   # update: ROWS.json     a new-reports update file RptNew1 made of them
//   # needs: PHOTO.BMP      an empty file of that name in the store folder
// Scripts named in tests/parity/pending.txt wait for a fix elsewhere; they
// are skipped with the reason unless VELMOR_PARITY_PENDING is set.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "corpus_list.h"  // rebuilt when a script comes or goes
#include "parity.h"
#include "tests/common/programs.h"

namespace velmor::parity {
namespace {

namespace fs = std::filesystem;

const std::string kSource = VELMOR_SOURCE_DIR;

using test_support::Quoted;
using test_support::RunCommand;

std::string ReadFile(const fs::path& path) { return test_support::ReadFile(path.string()); }

// The lines of the script's opening comment that start with `key:`.
std::vector<std::string> Header(const std::string& script, const std::string& key) {
  std::vector<std::string> values;
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line) && !line.empty() && line[0] == '#') {
    const std::string tag = "# " + key + ":";
    if (line.rfind(tag, 0) == 0) {
      std::istringstream words(line.substr(tag.size()));
      std::string word;
      while (words >> word) values.push_back(word);
    }
  }
  return values;
}

// A fresh store folder as the script wants it.
fs::path MakeStore(const std::string& script, const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("velmor-parity-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string store = Quoted(VELMOR_STORE_TOOL);
  std::string setup = "cd " + Quoted(dir.string()) + " && " + store + " create";
  const auto kind = Header(script, "store");
  if (kind.empty() || kind[0] != "empty") setup += " && " + store + " load " + Quoted(kSource + "/samples/store.json");
  EXPECT_EQ(RunCommand(setup + " >/dev/null").first, 0) << setup;
  for (const std::string& rows : Header(script, "load")) {
    const std::string load = "cd " + Quoted(dir.string()) + " && " + store + " load " +
                             Quoted(kSource + "/tests/parity/corpus/" + rows) + " >/dev/null";
    EXPECT_EQ(RunCommand(load).first, 0) << load;
  }
  for (const std::string& rows : Header(script, "update")) {
    const std::string update = "cd " + Quoted(dir.string()) + " && " + store + " --file RptNew1 create >/dev/null && " +
                               store + " --file RptNew1 load " + Quoted(kSource + "/tests/parity/corpus/" + rows) +
                               " >/dev/null";
    EXPECT_EQ(RunCommand(update).first, 0) << update;
  }
  for (const std::string& file : Header(script, "needs")) std::ofstream(dir / file).put('\0');
  return dir;
}

// Every table of the store, each row a line, sorted: where a row lies in
// its table is the table's own affair.
std::string DumpStore(const fs::path& dir) {
  const std::string store = Quoted(VELMOR_STORE_TOOL);
  std::string all;
  for (const char* table : {"LTypes", "Contents", "Layouts", "PaperFor", "FonTypes", "AllFields", "BonTypes"}) {
    auto [status, rows] = RunCommand("cd " + Quoted(dir.string()) + " && " + store + " dump " + table);
    std::vector<std::string> lines;
    std::istringstream in(rows);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    all += std::string("== ") + table + " (" + std::to_string(status) + ")\n";
    for (const auto& row : lines) all += row + "\n";
  }
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.insert(entry.path().filename().string());
  all += "== files\n";
  for (const auto& file : files) all += file + "\n";
  return all;
}

struct Case {
  std::string name;  // file name
  fs::path path;
};

void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

std::vector<Case> Corpus() {
  std::vector<Case> cases;
  for (const fs::path& dir : {fs::path(kSource) / "samples/scripts", fs::path(kSource) / "tests/parity/corpus"}) {
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ".vhs") cases.push_back({entry.path().filename().string(), entry.path()});
    }
  }
  std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
  return cases;
}

std::map<std::string, std::string> Pending() {
  std::map<std::string, std::string> pending;
  std::istringstream lines(ReadFile(fs::path(kSource) / "tests/parity/pending.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    pending[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
  }
  return pending;
}

class Parity : public ::testing::TestWithParam<Case> {};

TEST_P(Parity, SameTraceAndStoreOnBothToolkits) {
  const Case& test = GetParam();
  const auto pending = Pending();
  if (auto found = pending.find(test.name); found != pending.end() && !std::getenv("VELMOR_PARITY_PENDING")) {
    GTEST_SKIP() << "waits for: " << found->second;
  }
  const std::string script = ReadFile(test.path);
  const fs::path headlessDir = MakeStore(script, test.name + "-headless");
  const fs::path qtDir = MakeStore(script, test.name + "-qt");
  const auto headless = RunCommand("timeout 60 " + Quoted(VELMOR_HEADLESS_TOOL) + " --dir " +
                                   Quoted(headlessDir.string()) + " " + Quoted(test.path.string()));
  const auto qt = RunCommand("timeout 120 " + Quoted(VELMOR_DESIGNER_TOOL) + " --dpi 96 --dir " +
                             Quoted(qtDir.string()) + " --script " + Quoted(test.path.string()));
  EXPECT_EQ(headless.first, qt.first) << "exit status; Qt trace:\n" << qt.second;
  const Allowed allowed = Allowed::Parse(ReadFile(fs::path(kSource) / "tests/parity/allowed.txt"));
  const std::vector<std::string> differences = Compare(headless.second, qt.second, allowed);
  std::string shown;
  for (const auto& difference : differences) shown += difference + "\n";
  EXPECT_TRUE(differences.empty()) << shown;
  EXPECT_EQ(DumpStore(headlessDir), DumpStore(qtDir)) << "the stores differ after " << test.name;
  fs::remove_all(headlessDir);
  fs::remove_all(qtDir);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Parity, ::testing::ValuesIn(Corpus()), [](const auto& param) {
  std::string name = param.param.name.substr(0, param.param.name.size() - 4);
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
});

// The comparison lets through what allowed.txt names and nothing else.
TEST(Compare, IgnoresExactlyTheListedDifferences) {
  const Allowed allowed = Allowed::Parse(
      "size W 4   # a prompt of default size\n"
      "toolbar W 20\n"
      "position D\n");
  const std::string header = "window W \"T\" unit DialogUnits at 0,0 size 100x50 font \"\" 0 0 0 focus 0\n";
  struct Row {
    std::string headless, qt;
    bool same;
  } rows[] = {
      {header + "  4 Prompt at 1,2 size 14x9 text \"A\"\n", header + "  4 Prompt at 1,2 size 15x8 text \"A\"\n", true},
      {header + "  4 Prompt at 1,2 size 14x9 text \"A\"\n", header + "  4 Prompt at 1,3 size 15x8 text \"A\"\n", false},
      {header + "  4 Prompt at 1,2 size 14x9 text \"A\"\n", header + "  4 Prompt at 1,2 size 15x8 text \"B\"\n", false},
      {header + "  5 Prompt at 1,2 size 14x9\n", header + "  5 Prompt at 1,2 size 15x8\n", false},
      {header + "  21 Button in 20 at 0,0 size 250x212 Tip=\"x\"\n",
       header + "  21 Button in 20 at 2,0 size 292x281 Tip=\"x\"\n", true},
      {header + "  21 Button in 20 at 0,0 size 250x212 Tip=\"x\"\n",
       header + "  21 Button in 20 at 0,0 size 250x212 Tip=\"y\"\n", false},
      {"window D \"T\" unit DialogUnits at 0,0 size 10x10 font", "window D \"T\" unit DialogUnits at 70,122 size 10x10 font",
       true},
      {"window D \"T\" unit DialogUnits at 0,0 size 10x10 font", "window D \"T\" unit DialogUnits at 0,0 size 11x10 font",
       false},
      {"[W] ok 4 Width \"14\"\n", "[W] ok 4 Width \"15\"\n", false},
      {"a\nb\n", "a\n", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Compare(row.headless, row.qt, allowed).empty(), row.same) << row.headless << "--\n" << row.qt;
  }
}

}  // namespace
}  // namespace velmor::parity
