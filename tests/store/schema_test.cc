// SPDX-License-Identifier: Apache-2.0
// The record layouts and keys of every table, written out field by field, and
// the typed accessors checked against the same offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/tables.h"
#include "velmor/tables.h"

namespace velmor::store {
namespace {

using table::FieldType;

// Compares the table definitions in use with a schema written out by hand, so that a moved field
// or changed key fails here before it can misread stored records. Layouts() pairs each live
// definition from Store(), Update() and Export() with its expected name, prefix, size, fields and
// keys, and two tests walk that list. Those tables are shared by the whole process, and Layouts()
// also sets the export file, so it has to run before the export names are read. The last test
// needs no table: it writes through the typed records into plain byte buffers and looks at the
// bytes.
struct Field {
  const char* name;  // without prefix
  FieldType type;
  uint32_t offset;
  uint32_t size;
};

// Components are given by field name here, while table::KeyDef holds positions in the field list;
// the schema test translates between the two. Their order matters, since it is the sort order of
// the key.
struct Key {
  const char* name;  // without prefix
  std::vector<const char*> components;
  bool unique;
  bool caseInsensitive;
};

// The fields and keys carry no prefix, so one list can serve several tables: kLTypes describes
// both the R_T and the I_T table.
struct Layout {
  table::TableDef def;
  const char* runtimeName;
  const char* prefix;
  uint32_t recordSize;
  std::vector<Field> fields;
  std::vector<Key> keys;
};

constexpr FieldType L = FieldType::kLong, B = FieldType::kByte, S = FieldType::kString;

// Fields follow each other without gaps: TYPENAME takes bytes 4 to 35, STANDARDDESIGN starts at
// 36, and the last byte at 40 gives a record of 41.
const std::vector<Field> kLTypes = {
    {"TYPENUMBER", L, 0, 4}, {"TYPENAME", S, 4, 32}, {"STANDARDDESIGN", L, 36, 4},
    {"NUMBEROFDETAILS", B, 40, 1}};
const std::vector<Key> kLTypesKeys = {{"TypeNumberKey", {"TYPENUMBER"}, true, false},
                                      {"TypeNameKey", {"TYPENAME"}, true, false}};
// The four leading fields take 4 + 4 + 1 + 1 = 10 bytes, so THEDATA starts at 10 and its 500 bytes
// end the record at 510.
const std::vector<Field> kContents = {{"DESIGNNUMBER", L, 0, 4}, {"SEQUENCENUMBER", L, 4, 4},
                                      {"RECORDTYPE", S, 8, 1}, {"BCTYPE", B, 9, 1},
                                      {"THEDATA", S, 10, 500}};
// The first key admits duplicates, because a design may have many records of one type and band,
// and it is the one key in these lists that ignores case. The second is unique and fixes the order
// of the records within a design.
const std::vector<Key> kContentsKeys = {
    {"DESIGNNUMBERKEY", {"DESIGNNUMBER", "RECORDTYPE", "BCTYPE"}, false, true},
    {"DESIGNNUMBERSEQ", {"DESIGNNUMBER", "SEQUENCENUMBER"}, true, false}};
// The record links a type to a field. Its two keys hold the same pair in opposite order, so it can
// be searched from either side.
const std::vector<Field> kFonTypes = {{"TYPENUMBER", L, 0, 4}, {"FIELDNUMBER", L, 4, 4}};
const std::vector<Key> kFonTypesKeys = {{"TYPEKEY", {"TYPENUMBER", "FIELDNUMBER"}, true, false},
                                        {"FIELDKEY", {"FIELDNUMBER", "TYPENUMBER"}, true, false}};
const std::vector<Field> kAllFields = {
    {"FIELDNUMBER", L, 0, 4},   {"USERFIELDNAME", S, 4, 32}, {"FIELDNAME", S, 36, 32},
    {"FIELDTYPE", B, 68, 1},    {"BAND", B, 69, 1},          {"JUSTIFICATION", S, 70, 1},
    {"RESIZABLE", B, 71, 1},    {"PICTURE", S, 72, 256}};
// Just the number is unique; two fields may share a name under either of the name keys.
const std::vector<Key> kAllFieldsKeys = {{"FIELDNUMBERKEY", {"FIELDNUMBER"}, true, false},
                                         {"FIELDNAMEKEY", {"FIELDNAME"}, false, false},
                                         {"USERFIELDKEY", {"USERFIELDNAME"}, false, false}};
const std::vector<Field> kLayouts = {{"DESIGNNUMBER", L, 0, 4}, {"TYPENUMBER", L, 4, 4},
                                     {"DESIGNNAME", S, 8, 32}};
// A design name has to be unique within its type, not in the whole table: "Invoice" may stand
// under type 1 and under type 2.
const std::vector<Key> kLayoutsKeys = {{"DesignNumberKey", {"DESIGNNUMBER"}, true, false},
                                       {"TypeKey", {"TYPENUMBER", "DESIGNNAME"}, true, false}};
// The single bytes from 37 to 41 push XPOS to offset 42, which is no multiple of 4. The longs from
// there on are unaligned and cannot be read through a plain int32_t pointer on every platform.
const std::vector<Field> kBonTypes = {
    {"TYPENUMBER", L, 0, 4}, {"DETAILNUMBER", B, 4, 1}, {"DETAILNAME", S, 5, 32},
    {"ABSOLUTE", B, 37, 1},  {"PAGEBEFORE", B, 38, 1},  {"PAGEAFTER", B, 39, 1},
    {"WITHPRIOR", B, 40, 1}, {"WITHNEXT", B, 41, 1},    {"XPOS", L, 42, 4},
    {"YPOS", L, 46, 4},      {"WIDTH", L, 50, 4},       {"HEIGHT", L, 54, 4}};
// Both keys begin with the type, so the rows of one type lie together, in order of number or of
// name.
const std::vector<Key> kBonTypesKeys = {
    {"TYPENUMBERKEY", {"TYPENUMBER", "DETAILNUMBER"}, true, false},
    {"NAMEKEY", {"TYPENUMBER", "DETAILNAME"}, true, false}};

std::vector<Layout> Layouts() {
  StoreTables& s = Store();
  UpdateTables& u = Update();
  ExportTables& e = Export();
  // The names of the two export tables contain this path. It is just a name here, as the tests in
  // this file open no table.
  SetExportFile("/tmp/x.tps");
  return {
      {s.paperFor.Def(), "Velmor1\\!PaperFor", "R_P", 88,
       {{"FORMATNAME", S, 0, 40}, {"PAPERSCALE", S, 40, 20}, {"PAPERORIENTATION", S, 60, 20},
        {"PAPERWIDTH", L, 80, 4}, {"PAPERHEIGHT", L, 84, 4}},
       {{"FORMATKEY", {"FORMATNAME"}, true, false}}},
      {s.lTypes.Def(), "Velmor1\\!LTypes", "R_T", 41, kLTypes, kLTypesKeys},
      {s.contents.Def(), "Velmor1\\!Contents", "R_C", 510, kContents, kContentsKeys},
      {s.fonTypes.Def(), "Velmor1\\!FonTypes", "R_O", 8, kFonTypes, kFonTypesKeys},
      {s.allFields.Def(), "Velmor1\\!AllFields", "R_F", 328, kAllFields, kAllFieldsKeys},
      {s.layouts.Def(), "Velmor1\\!Layouts", "R_D", 40, kLayouts, kLayoutsKeys},
      {s.bonTypes.Def(), "Velmor1\\!BonTypes", "R_B", 58, kBonTypes, kBonTypesKeys},
      {u.lTypes.Def(), "RptNew1\\!LTypes", "I_T", 41, kLTypes, kLTypesKeys},
      {u.bonTypes.Def(), "RptNew1\\!BonTypes", "I_B", 58, kBonTypes, kBonTypesKeys},
      {u.allFields.Def(), "RptNew1\\!AllFields", "I_F", 328, kAllFields, kAllFieldsKeys},
      {u.fonTypes.Def(), "RptNew1\\!FonTypes", "I_O", 8, kFonTypes, kFonTypesKeys},
      {e.design.Def(), "/tmp/x.tps\\!E_Design", "E_D", 40, kLayouts, kLayoutsKeys},
      {e.content.Def(), "/tmp/x.tps\\!E_Content", "E_C", 510, kContents, kContentsKeys},
  };
}

TEST(Schema, EveryTableHasItsNameFieldsAndKeys) {
  for (const Layout& layout : Layouts()) {
    const table::TableDef& def = layout.def;
    SCOPED_TRACE(layout.runtimeName);
    // Full names join prefix and field with a colon, as in R_T:TYPENUMBER.
    std::string p = std::string(layout.prefix) + ":";
    EXPECT_EQ(def.prefix, layout.prefix);
    EXPECT_EQ(def.recordSize, layout.recordSize);
    EXPECT_TRUE(table::Validate(def).empty()) << table::Validate(def);
    // The count is an ASSERT because the loop indexes def.fields by the expected list; with fewer
    // fields it would read past the end.
    ASSERT_EQ(def.fields.size(), layout.fields.size());
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      const Field& want = layout.fields[i];
      const table::FieldDef& got = def.fields[i];
      EXPECT_EQ(got.name, p + want.name);
      EXPECT_EQ(got.type, want.type) << want.name;
      EXPECT_EQ(got.offset, want.offset) << want.name;
      EXPECT_EQ(got.size, want.size) << want.name;
    }
    ASSERT_EQ(def.keys.size(), layout.keys.size());
    for (size_t k = 0; k < layout.keys.size(); ++k) {
      const Key& want = layout.keys[k];
      const table::KeyDef& got = def.keys[k];
      EXPECT_EQ(got.name, p + want.name);
      EXPECT_EQ(got.unique, want.unique) << want.name;
      EXPECT_EQ(got.caseInsensitive, want.caseInsensitive) << want.name;
      ASSERT_EQ(got.components.size(), want.components.size()) << want.name;
      for (size_t c = 0; c < want.components.size(); ++c) {
        // The component is a position in def.fields, whose order was checked above. For
        // R_C:DESIGNNUMBERSEQ the positions 0 and 1 must lead to DESIGNNUMBER and SEQUENCENUMBER.
        // at() throws on a position outside the list.
        EXPECT_EQ(def.fields.at(got.components[c]).name, p + want.components[c]) << want.name;
      }
    }
  }
}

TEST(Schema, RuntimeNamesNameFileAndTable) {
  // This call comes first because it sets the export file that the last two names below contain.
  // The names must stand in the same order as the list in Layouts(), since they are compared by
  // position.
  std::vector<Layout> layouts = Layouts();
  std::vector<std::string> names = {
      Store().paperFor.Name(),  Store().lTypes.Name(),   Store().contents.Name(),
      Store().fonTypes.Name(),  Store().allFields.Name(), Store().layouts.Name(),
      Store().bonTypes.Name(),  Update().lTypes.Name(),  Update().bonTypes.Name(),
      Update().allFields.Name(), Update().fonTypes.Name(), Export().design.Name(),
      Export().content.Name()};
  ASSERT_EQ(names.size(), layouts.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], layouts[i].runtimeName);
}

// The typed accessors of the library and of the host's header write where the
// layout puts each field.
TEST(Schema, AccessorsWriteAtTheFieldOffsets) {
  // The buffer has the size of one BonTypes record and is filled with blanks, so bytes that no
  // setter touched can be recognised.
  std::vector<uint8_t> buffer(58, ' ');
  auto longAt = [&](size_t at) { return table::ReadLong(buffer.data() + at); };

  BonTypes::Record bon(buffer.data());
  // A negative number shows that the sign survives the way through the four bytes.
  bon.SetTYPENUMBER(-2);
  bon.SetDETAILNUMBER(3);
  bon.SetDETAILNAME("Lines");
  bon.SetWITHPRIOR(4);
  bon.SetWITHNEXT(5);
  bon.SetXPOS(0x01020304);
  bon.SetHEIGHT(77);
  EXPECT_EQ(longAt(0), -2);
  EXPECT_EQ(buffer[4], 3);
  EXPECT_EQ(std::string(buffer.begin() + 5, buffer.begin() + 10), "Lines");
  // The byte after the five letters of "Lines" is still a blank: text fields are padded and carry
  // no closing zero.
  EXPECT_EQ(buffer[10], ' ');
  EXPECT_EQ(buffer[40], 4);
  EXPECT_EQ(buffer[41], 5);
  EXPECT_EQ(buffer[42], 0x04);  // little-endian
  EXPECT_EQ(longAt(54), 77);

  std::vector<uint8_t> types(41, ' ');
  // Two record classes, one from each header, share these bytes. What one writes the other must
  // read, which fails as soon as their offsets differ.
  R_TypesRecord host(types.data());
  host.SetSTANDARDDESIGN(12);
  host.SetNUMBEROFDETAILS(2);
  LTypes::Record library(types.data());
  EXPECT_EQ(library.STANDARDDESIGN(), 12);
  EXPECT_EQ(library.NUMBEROFDETAILS(), 2);

  std::vector<uint8_t> design(40, ' ');
  R_DesignRecord hostDesign(design.data());
  hostDesign.SetTYPENUMBER(6);
  hostDesign.SetDESIGNNAME("Invoice");
  // Layouts:: finds the table type although a function here has the same name, because lookup
  // before :: ignores functions.
  Layouts::Record libraryDesign(design.data());
  EXPECT_EQ(libraryDesign.TYPENUMBER(), 6);
  EXPECT_EQ(libraryDesign.DESIGNNAME(), "Invoice");

  std::vector<uint8_t> fields(328, ' ');
  AllFields::Record field(fields.data());
  field.SetJUSTIFICATION("R");
  field.SetRESIZABLE(1);
  field.SetPICTURE("@n10.2");
  EXPECT_EQ(fields[70], 'R');
  EXPECT_EQ(fields[71], 1);
  // PICTURE starts at 72, directly after the two single-byte fields checked above.
  EXPECT_EQ(std::string(fields.begin() + 72, fields.begin() + 78), "@n10.2");
}

}  // namespace
}  // namespace velmor::store
