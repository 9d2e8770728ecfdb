// SPDX-License-Identifier: Apache-2.0
#include "store/tables.h"

#include <initializer_list>

#include "platform/context.h"

namespace velmor::store {

namespace {

using table::Byte;
using table::KeySpec;
using table::Long;
using table::String;

// Field and key names carry the table's prefix: "R_T:TYPENUMBER".
std::string F(const std::string& prefix, const char* field) { return prefix + ":" + field; }

}  // namespace

// The field widths add up to kRecordSize: 40 + 20 + 20 + 4 + 4 = 88. A changed width moves the
// fields after it, so their Record offsets must follow.
table::TableDef PaperFor::Def(std::string name, std::string prefix) {
  const std::string& p = prefix;
  // The name is moved but the prefix is only referenced, because the field and key names in the
  // same call are built from it.
  return table::MakeTableDef(
      std::move(name), p,
      {String(F(p, "FORMATNAME"), 40), String(F(p, "PAPERSCALE"), 20),
       String(F(p, "PAPERORIENTATION"), 20), Long(F(p, "PAPERWIDTH")), Long(F(p, "PAPERHEIGHT"))},
      {KeySpec{F(p, "FORMATKEY"), {F(p, "FORMATNAME")}, true, false}});
}

table::TableDef LTypes::Def(std::string name, std::string prefix) {
  const std::string& p = prefix;
  return table::MakeTableDef(
      std::move(name), p,
      {Long(F(p, "TYPENUMBER")), String(F(p, "TYPENAME"), 32), Long(F(p, "STANDARDDESIGN")),
       Byte(F(p, "NUMBEROFDETAILS"))},
      {KeySpec{F(p, "TypeNumberKey"), {F(p, "TYPENUMBER")}, true, false},
       KeySpec{F(p, "TypeNameKey"), {F(p, "TYPENAME")}, true, false}});
}

// One key orders a design's records by record type and kind, the other by sequence number. The
// widths 4 + 4 + 1 + 1 put THEDATA at byte 10, which is kDataOffset.
table::TableDef Contents::Def(std::string name, std::string prefix) {
  const std::string& p = prefix;
  return table::MakeTableDef(
      std::move(name), p,
      {Long(F(p, "DESIGNNUMBER")), Long(F(p, "SEQUENCENUMBER")), String(F(p, "RECORDTYPE"), 1),
       Byte(F(p, "BCTYPE")), String(F(p, "THEDATA"), 500)},
      {KeySpec{F(p, "DESIGNNUMBERKEY"),
               {F(p, "DESIGNNUMBER"), F(p, "RECORDTYPE"), F(p, "BCTYPE")},
               false, true},
       KeySpec{F(p, "DESIGNNUMBERSEQ"), {F(p, "DESIGNNUMBER"), F(p, "SEQUENCENUMBER")}, true,
               false}});
}

// The two keys hold the same pair in opposite order, so rows can be found by report type or by
// field.
table::TableDef FonTypes::Def(std::string name, std::string prefix) {
  const std::string& p = prefix;
  return table::MakeTableDef(
      std::move(name), p, {Long(F(p, "TYPENUMBER")), Long(F(p, "FIELDNUMBER"))},
      {KeySpec{F(p, "TYPEKEY"), {F(p, "TYPENUMBER"), F(p, "FIELDNUMBER")}, true, false},
       KeySpec{F(p, "FIELDKEY"), {F(p, "FIELDNUMBER"), F(p, "TYPENUMBER")}, true, false}});
}

table::TableDef AllFields::Def(std::string name, std::string prefix) {
  const std::string& p = prefix;
  return table::MakeTableDef(
      std::move(name), p,
      {Long(F(p, "FIELDNUMBER")), String(F(p, "USERFIELDNAME"), 32),
       String(F(p, "FIELDNAME"), 32), Byte(F(p, "FIELDTYPE")), Byte(F(p, "BAND")),
       String(F(p, "JUSTIFICATION"), 1), Byte(F(p, "RESIZABLE")), String(F(p, "PICTURE"), 256)},
      {KeySpec{F(p, "FIELDNUMBERKEY"), {F(p, "FIELDNUMBER")}, true, false},
       KeySpec{F(p, "FIELDNAMEKEY"), {F(p, "FIELDNAME")}, false, false},
       KeySpec{F(p, "USERFIELDKEY"), {F(p, "USERFIELDNAME")}, false, false}});
}

// TypeKey puts the type number before the name, so the same design name can occur under two report
// types.
table::TableDef Layouts::Def(std::string name, std::string prefix) {
  const std::string& p = prefix;
  return table::MakeTableDef(
      std::move(name), p,
      {Long(F(p, "DESIGNNUMBER")), Long(F(p, "TYPENUMBER")), String(F(p, "DESIGNNAME"), 32)},
      {KeySpec{F(p, "DesignNumberKey"), {F(p, "DESIGNNUMBER")}, true, false},
       KeySpec{F(p, "TypeKey"), {F(p, "TYPENUMBER"), F(p, "DESIGNNAME")}, true, false}});
}

table::TableDef BonTypes::Def(std::string name, std::string prefix) {
  const std::string& p = prefix;
  return table::MakeTableDef(
      std::move(name), p,
      {Long(F(p, "TYPENUMBER")), Byte(F(p, "DETAILNUMBER")), String(F(p, "DETAILNAME"), 32),
       Byte(F(p, "ABSOLUTE")), Byte(F(p, "PAGEBEFORE")), Byte(F(p, "PAGEAFTER")),
       Byte(F(p, "WITHPRIOR")), Byte(F(p, "WITHNEXT")), Long(F(p, "XPOS")), Long(F(p, "YPOS")),
       Long(F(p, "WIDTH")), Long(F(p, "HEIGHT"))},
      {KeySpec{F(p, "TYPENUMBERKEY"), {F(p, "TYPENUMBER"), F(p, "DETAILNUMBER")}, true, false},
       KeySpec{F(p, "NAMEKEY"), {F(p, "TYPENUMBER"), F(p, "DETAILNAME")}, true, false}});
}

StoreTables& Store() { return Context::Current().Get<StoreTables>(); }
UpdateTables& Update() { return Context::Current().Get<UpdateTables>(); }
ExportTables& Export() { return Context::Current().Get<ExportTables>(); }
// A reference into Store(), so its users share one open counter and one record buffer.
StoreTable<LTypes>& R_Types() { return Store().lTypes; }
StoreTable<Layouts>& R_Design() { return Store().layouts; }

// For the path out.tps the names become out.tps\!E_Design and out.tps\!E_Content.
int SetExportFile(const std::string& path) {
  ExportTables& tables = Export();
  if (int code = tables.design.SetName(path + "\\!E_Design")) return code;
  return tables.content.SetName(path + "\\!E_Content");
}

std::vector<table::TableDef> StoreDefs() {
  StoreTables& s = Store();
  std::vector<table::TableDef> defs;
  // The StoreTable types differ, so the loop uses pointers to their common base. Def() here is the
  // base's instance method, not a layout's static Def.
  for (const table::Table* t : std::initializer_list<const table::Table*>{
           &s.bonTypes, &s.contents, &s.layouts, &s.allFields, &s.fonTypes, &s.paperFor, &s.lTypes}) {
    defs.push_back(t->Def());
  }
  return defs;
}

std::vector<table::TableDef> ExportDefs() {
  ExportTables& e = Export();
  return {e.design.Def(), e.content.Def()};
}

}  // namespace velmor::store
