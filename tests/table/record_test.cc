// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <array>

#include "platform/table/record.h"
#include "platform/table/table.h"

namespace velmor::table {
namespace {

TEST(RecordBytes, NumbersAreLittleEndianAndSigned) {
  // The LONG takes bytes 0 to 3 and the SHORT bytes 4 and 5. As a LONG, -2 is FFFFFFFE and is
  // stored lowest byte first.
  std::array<uint8_t, 6> bytes{};
  WriteLong(bytes.data(), -2);
  WriteShort(bytes.data() + 4, 0x1234);
  EXPECT_EQ(bytes, (std::array<uint8_t, 6>{0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12}));
  EXPECT_EQ(ReadLong(bytes.data()), -2);
  EXPECT_EQ(ReadShort(bytes.data() + 4), 0x1234);
  WriteLong(bytes.data(), INT32_MIN);
  EXPECT_EQ(ReadLong(bytes.data()), INT32_MIN);
  // -300 is stored as D4 FE. Without sign extension it would read back as 65236.
  WriteShort(bytes.data() + 4, -300);
  EXPECT_EQ(ReadShort(bytes.data() + 4), -300);
}

TEST(RecordBytes, StringsArePaddedAndCutAtWholeCharacters) {
  struct Case {
    std::string text;
    // Width counts bytes, not characters: "Größe" has five characters but takes seven bytes in
    // UTF-8.
    size_t width;
    std::string stored;  // exactly width bytes
  };
  const Case cases[] = {
      {"abc", 5, "abc  "},
      {"abcdef", 4, "abcd"},
      {"", 3, "   "},
      {"Größe", 4, "Gr\xC3\xB6"},           // ö fits whole
      {"Größe", 3, "Gr "},                  // ö would be split: cut before it
      {"日本", 5, "\xE6\x97\xA5  "},        // 3-byte character, the second does not fit
      {"Ωμέγα", 1, " "},                    // not even the first character fits
  };
  for (const Case& c : cases) {
    std::string buffer(c.width + 2, '#');  // guard bytes on the right
    WriteString(reinterpret_cast<uint8_t*>(buffer.data()), c.width, c.text);
    EXPECT_EQ(buffer.substr(0, c.width), c.stored) << c.text << " in " << c.width;
    EXPECT_EQ(buffer.substr(c.width), "##") << "wrote past the field for " << c.text;
  }
  // Reading drops the blanks at the end but keeps those inside. Padding and blanks that belonged
  // to the value look alike, so the latter are lost as well.
  const char stored[] = "ab c  ";
  EXPECT_EQ(ReadString(reinterpret_cast<const uint8_t*>(stored), 6), "ab c");
}

TEST(TableDefinition, OffsetsRunOnAndKeysResolveByName) {
  TableDef def = MakeTableDef("Velmor1\\!BonTypes", "R_B",
                              {Long("R_B:TYPENUMBER"), Byte("R_B:DETAILNUMBER"), String("R_B:DETAILNAME", 32),
                               Short("R_B:EXTRA")},
                              {{"R_B:NAMEKEY", {"R_B:TYPENUMBER", "R_B:DETAILNAME"}}});
  EXPECT_EQ(def.tableName, "BonTypes");
  // Fields are packed without alignment gaps: 4 for the LONG, 1 for the BYTE, 32 for the STRING
  // and 2 for the SHORT make 39. The SHORT therefore starts at the odd offset 37.
  EXPECT_EQ(def.recordSize, 39u);
  EXPECT_EQ(def.fields[2].offset, 5u);
  EXPECT_EQ(def.fields[3].offset, 37u);
  EXPECT_EQ(def.keys[0].components, (std::vector<int>{0, 2}));
  // Lookup ignores case and takes a field name with or without its prefix.
  EXPECT_EQ(def.FieldIndex("detailname"), 2);
  EXPECT_EQ(def.FieldIndex("R_B:DETAILNAME"), 2);
  EXPECT_EQ(def.KeyIndex("R_B:NameKey"), 0);
  EXPECT_EQ(def.FieldIndex("nothing"), -1);
  EXPECT_EQ(Validate(def), "");
}

TEST(TableDefinition, UnsoundDefinitionsAreNamed) {
  // The sound base has two fields of 4 bytes, at offsets 0 and 4, and a size of 8. The copies then
  // spoil the offset, the total, the uniqueness of names or a key component, where index 7 points
  // past the two fields.
  TableDef base = MakeTableDef("T", "X", {Long("X:A"), String("X:B", 4)}, {{"X:K", {"X:A"}}});
  TableDef gap = base;
  gap.fields[1].offset = 5;
  TableDef size = base;
  size.recordSize = 9;
  TableDef twice = base;
  twice.fields[1].name = "X:A";
  // The second field becomes a LONG of the same 4 bytes, so offsets and size still agree and the
  // repeated name is the only thing wrong.
  twice.fields[1].type = FieldType::kLong;
  twice.fields[1].size = 4;
  twice.recordSize = 8;
  TableDef badKey = base;
  badKey.keys[0].components = {7};
  for (const TableDef* def : {&gap, &size, &twice, &badKey}) EXPECT_NE(Validate(*def), "");
}

TEST(TableNames, ResolveToFileAndTable) {
  struct Case {
    const char* name;
    const char* file;
    const char* table;
  };
  const Case cases[] = {
      {"Velmor1\\!Contents", "VELMOR1.TPS", "Contents"},
      {"RptNew1\\!LTypes", "RPTNEW1.TPS", "LTypes"},
      {"/home/u/Export One.tps\\!E_Design", "/home/u/Export One.tps", "E_Design"},
      {"out/export\\!E_Content", "out/export", "E_Content"},  // a path is taken exactly
      {"export.dat\\!E_Design", "export.dat", "E_Design"},     // so is a name with an extension
      {"Plain", "PLAIN.TPS", "Fallback"},
  };
  for (const Case& c : cases) {
    // The second argument supplies the table only when the name has no "\!" part, as with "Plain".
    ResolvedName resolved = ResolveName(c.name, "Fallback");
    EXPECT_EQ(resolved.filePath, c.file) << c.name;
    EXPECT_EQ(resolved.tableName, c.table) << c.name;
  }
}

}  // namespace
}  // namespace velmor::table
