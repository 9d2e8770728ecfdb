// SPDX-License-Identifier: Apache-2.0
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velmor::platform {
namespace {

// The name also becomes the end of the gtest test name, so it must be unique and consist of
// letters, digits and underscores. An expected nullopt means that the key must not be found.
struct LookupCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};
// By name: gtest would otherwise dump the bytes, padding included.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class IniLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, FindsValueByRules) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(IniFile::Parse(c.text).Find(c.section, c.key), c.expected) << c.text;
  EXPECT_EQ(IniFile::Parse(c.text, c.section).Find(c.section, c.key), c.expected) << "one section: " << c.text;
}

// Some rows rest on two rules at once. In first_occurrence_wins, [s] is the same section as [S],
// so k=3 is a repeat and 1 stays; k=2 belongs to [T].
INSTANTIATE_TEST_SUITE_P(
    Rules, IniLookup,
    testing::Values(
        LookupCase{"plain", "[S]\nKey=Value\n", "S", "Key", "Value"},
        LookupCase{"case_of_names", "[report DESIGNER]\nmYkEy=v\n", "Report Designer", "MyKey",
                   "v"},
        LookupCase{"value_case_kept", "[S]\nk=MiXeD\n", "S", "K", "MiXeD"},
        LookupCase{"blanks_trimmed", "  [ S ]  \n\t k \t=  two words \t\n", "S", "k", "two words"},
        LookupCase{"quotes_keep_inner_blanks", "[S]\nk=\"  padded  \"\n", "S", "k", "  padded  "},
        LookupCase{"lone_quote_kept", "[S]\nk=\"open\n", "S", "k", "\"open"},
        LookupCase{"empty_value", "[S]\nk=\n", "S", "k", ""},
        LookupCase{"equals_in_value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        LookupCase{"comment_line", "[S]\n;k=hidden\n  ; also\n", "S", "k", std::nullopt},
        LookupCase{"semicolon_inside_value", "[S]\nk=save; now\n", "S", "k", "save; now"},
        LookupCase{"first_occurrence_wins", "[S]\nk=1\n[T]\nk=2\n[s]\nk=3\n", "S", "k", "1"},
        LookupCase{"repeated_section_merges", "[S]\na=1\n[T]\n[S]\nb=2\n", "S", "b", "2"},
        LookupCase{"other_section", "[T]\nk=1\n", "S", "k", std::nullopt},
        LookupCase{"before_any_section", "k=1\n[S]\n", "S", "k", std::nullopt},
        LookupCase{"unclosed_bracket_keeps_section", "[S]\n[broken\nk=1\n", "S", "k", "1"},
        LookupCase{"junk_lines_skipped", "[S]\n\x01\x02 junk\n=nokey\nk=1\n", "S", "k", "1"},
        LookupCase{"crlf", "[S]\r\nk=v\r\nn=w\r\n", "S", "n", "w"},
        LookupCase{"cr_only", "[S]\rk=v\rn=w", "S", "n", "w"},
        LookupCase{"byte_order_mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
        LookupCase{"no_final_newline", "[S]\nk=end", "S", "k", "end"},
        LookupCase{"empty_text", "", "S", "k", std::nullopt}),
    [](const testing::TestParamInfo<LookupCase>& row) { return std::string(row.param.name); });

TEST(IniFile, LongLinesAreReadWhole) {
  std::string longValue(100000, 'x');
  // The junk line has no equals sign and must be skipped as one line, however long. Finding
  // "after" shows that reading goes on correctly behind the long value.
  std::string text = "[S]\n" + std::string(70000, 'j') + "\nk=" + longValue + "\nafter=1\n";
  IniFile file = IniFile::Parse(text);
  EXPECT_EQ(file.Find("S", "k"), longValue);
  EXPECT_EQ(file.Find("S", "after"), "1");
}

// A velmors.ini of millions of keys held every program up for most of a
// minute: only its first kMaxIniBytes are read, and it says so once.
TEST(IniFile, ReadsOnlyTheStartOfAHugeFileAndWarnsOnce) {
  const std::string path = testing::TempDir() + "huge-velmors.ini";
  std::string lastKey;  // lies past the limit
  {
    std::ofstream out(path, std::ios::binary);
    out << "[Store]\r\nConnection=early\r\n[Other]\r\n";
    for (int key = 0; out.tellp() <= static_cast<std::streamoff>(kMaxIniBytes); ++key) {
      lastKey = "Key" + std::to_string(key);
      out << lastKey << "=filler\r\n";
    }
    out << "[Store]\r\nLate=too late\r\n";
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadIniValue("Store", "Connection", "", path), "early");
  EXPECT_EQ(ReadIniValue("Store", "Late", "missing", path), "missing");
  std::optional<IniFile> whole = IniFile::Load(path);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Find("Other", "Key0"), "filler");
  EXPECT_EQ(whole->Find("Other", lastKey), std::nullopt);
  const std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_EQ(warnings, "warning: " + path + " is larger than 4 MiB; only its first 4 MiB are read\n");
  std::filesystem::remove(path);
}

// A value is read again once the file changes, or when it is gone.
TEST(ReadIniValue, FollowsAChangedFile) {
  const std::string path = testing::TempDir() + "changing-velmors.ini";
  std::ofstream(path) << "[Store]\nConnection=first\n";
  EXPECT_EQ(ReadIniValue("Store", "Connection", "", path), "first");
  std::ofstream(path) << "[Store]\nConnection=the second\n";
  EXPECT_EQ(ReadIniValue("store", "connection", "", path), "the second");
  std::filesystem::remove(path);
  EXPECT_EQ(ReadIniValue("Store", "Connection", "gone", path), "gone");
}

TEST(ReadIniValue, MissingFileGivesDefault) {
  EXPECT_EQ(ReadIniValue("S", "k", "fallback", "/nonexistent/dir/none.ini"), "fallback");
}

}  // namespace
}  // namespace velmor::platform
