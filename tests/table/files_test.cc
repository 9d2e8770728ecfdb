// SPDX-License-Identifier: Apache-2.0
// Plain file operations: copy, remove, list.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "platform/files.h"

namespace velmor::platform {
namespace {

// A fresh working directory per test, as for the tables.
class Files : public velmor::table::testing::TableTest {};

// The stream is a temporary, so the file is flushed and closed before the next statement reads or
// copies it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
// A file that cannot be opened reads as "", the same as an empty one.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(Files, CopyReplacesTheTargetWhole) {
  std::string big(300000, '\0');
  // The bytes run through all 256 values, for example i = 37 gives 259, stored as 3, so zeros and
  // line ends are covered too.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  Write("VELMOR1.TPS", big);
  // The old target is longer than the 300000 new bytes, so writing over it without truncating
  // would leave a tail of x.
  Write("VELMOR1.TPB", "an older, longer backup that must not survive in part" + std::string(400000, 'x'));
  FileStatus status = CopyFile("VELMOR1.TPS", "VELMOR1.TPB");
  ASSERT_TRUE(status.ok()) << status.text;
  EXPECT_EQ(Read("VELMOR1.TPB"), big);
  EXPECT_EQ(ListFiles("", "*"), (std::vector<std::string>{"VELMOR1.TPB", "VELMOR1.TPS"})) << "no temporary left";
}

TEST_F(Files, FileErrorsCarryErrno) {
  FileStatus missing = CopyFile("NOPE.TPS", "COPY.TPS");
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.osErrno, ENOENT);
  EXPECT_NE(missing.text.find(std::strerror(ENOENT)), std::string::npos) << missing.text;
  EXPECT_FALSE(FileExists("COPY.TPS"));

  Write("A.TPS", "a");
  std::filesystem::create_directory("DIR.TPS");
  FileStatus ontoDirectory = CopyFile("A.TPS", "DIR.TPS");
  EXPECT_EQ(ontoDirectory.code, 90) << ontoDirectory.text;
  EXPECT_EQ(ontoDirectory.osErrno, EISDIR);
  // DIR.TPS still exists but is not listed, because only regular files are.
  EXPECT_EQ(ListFiles("", "*"), (std::vector<std::string>{"A.TPS"})) << "the failed copy cleaned up";

  EXPECT_EQ(RemoveFile("NOPE.TPS").code, 2);
  EXPECT_TRUE(RemoveFile("A.TPS").ok());
  EXPECT_FALSE(FileExists("A.TPS"));
}

TEST_F(Files, ListMatchesNamesOfRegularFiles) {
  // Matching is case-sensitive, so velmor1.tps appears in no result, and ? stands for exactly one
  // character, which rules out VELMOR10.TPS. Results come sorted by byte, with '.' before '0'.
  for (const char* name : {"VELMOR1.TPS", "VELMOR1.TPB", "velmor1.tps", "RPTNEW1.TPS", "VELMOR10.TPS"}) Write(name, "");
  std::filesystem::create_directory("VELMOR2.TPS");
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"VELMOR1.TPB", {"VELMOR1.TPB"}},
      {"VELMOR?.TPS", {"VELMOR1.TPS"}},  // the directory VELMOR2.TPS is no file
      {"*.TPS", {"RPTNEW1.TPS", "VELMOR1.TPS", "VELMOR10.TPS"}},
      {"NONE*", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListFiles(".", c.pattern), c.names) << c.pattern;
  // An empty list alone could also mean that nothing matched; the status tells the two apart.
  FileStatus status;
  EXPECT_TRUE(ListFiles("no-such-dir", "*", &status).empty());
  EXPECT_EQ(status.code, 2);
}

}  // namespace
}  // namespace velmor::platform
