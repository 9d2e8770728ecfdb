// SPDX-License-Identifier: Apache-2.0
// The tables of the store VELMOR1.TPS, of the new-reports file RPTNEW1.TPS and
// of export files: their record layouts, keys and the table objects (with
// their open counters) that every procedure of the library shares.
//
// Each layout is a struct named after its table (LTypes, Layouts, ...) with
//   - field index constants named as the fields without prefix (TYPENUMBER),
//   - key index constants named as the keys without prefix (TypeNumberKey),
//   - Def(name, prefix): the table definition under a runtime name and prefix,
//     so the same layout serves "R_T", "I_T" and "E_D" tables,
//   - Record: a typed view of a record buffer with a getter and a setter per
//     field (TYPENUMBER(), SetTYPENUMBER(v)).
//
// The table objects live in the library context: Store() holds the seven
// store tables, Update() the four tables of the new-reports file, Export() the
// two tables of an export file (set their names to the chosen path first).
// R_Types() and R_Design() are the store's LTypes and Layouts objects, the same
// ones the host reads. Each table object's `Used` is its open counter; acquire
// and release tables with support::Acquire / support::Release.
//
// Thread safety: none; the library runs on the host's user-interface thread.
// References stay valid until velmor::Context::Reset().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/record.h"
#include "platform/table/table.h"

namespace velmor::store {

// A typed view of a record buffer. REQUIRES: the buffer holds the layout's
// record size and outlives the view.
class RecordView {
 public:
  explicit RecordView(uint8_t* buffer) : p_(buffer) {}
  uint8_t* Data() const { return p_; }

 protected:
  int32_t Long(size_t at) const { return table::ReadLong(p_ + at); }
  void SetLong(size_t at, int32_t v) const { table::WriteLong(p_ + at, v); }
  uint8_t Byte(size_t at) const { return p_[at]; }
  void SetByte(size_t at, uint8_t v) const { p_[at] = v; }
  std::string Str(size_t at, size_t n) const { return table::ReadString(p_ + at, n); }
  void SetStr(size_t at, size_t n, std::string_view v) const { table::WriteString(p_ + at, n, v); }

 private:
  uint8_t* p_;
};

#define VELMOR_LONG_FIELD(NAME, AT) \
  int32_t NAME() const { return Long(AT); } \
  void Set##NAME(int32_t v) const { SetLong(AT, v); }
#define VELMOR_BYTE_FIELD(NAME, AT) \
  uint8_t NAME() const { return Byte(AT); } \
  void Set##NAME(uint8_t v) const { SetByte(AT, v); }
#define VELMOR_STRING_FIELD(NAME, AT, N) \
  std::string NAME() const { return Str(AT, N); } \
  void Set##NAME(std::string_view v) const { SetStr(AT, N, v); }

// Paper formats offered by the report properties dialog (read only).
struct PaperFor {
  static constexpr const char* kName = "Velmor1\\!PaperFor";
  static constexpr const char* kPrefix = "R_P";
  static constexpr uint32_t kRecordSize = 88;
  enum Field : int { FORMATNAME, PAPERSCALE, PAPERORIENTATION, PAPERWIDTH, PAPERHEIGHT };
  enum Key : int { FORMATKEY };
  static table::TableDef Def(std::string name = kName, std::string prefix = kPrefix);
  struct Record : RecordView {
    using RecordView::RecordView;
    VELMOR_STRING_FIELD(FORMATNAME, 0, 40)
    VELMOR_STRING_FIELD(PAPERSCALE, 40, 20)        // "1/1000 inch" or "Millimeter"
    VELMOR_STRING_FIELD(PAPERORIENTATION, 60, 20)  // "Portrait" or "Landscape"
    VELMOR_LONG_FIELD(PAPERWIDTH, 80)              // in the unit of PAPERSCALE
    VELMOR_LONG_FIELD(PAPERHEIGHT, 84)
  };
};

// Report types.
struct LTypes {
  static constexpr const char* kName = "Velmor1\\!LTypes";
  static constexpr const char* kPrefix = "R_T";
  static constexpr uint32_t kRecordSize = 41;
  enum Field : int { TYPENUMBER, TYPENAME, STANDARDDESIGN, NUMBEROFDETAILS };
  enum Key : int { TypeNumberKey, TypeNameKey };
  static table::TableDef Def(std::string name = kName, std::string prefix = kPrefix);
  struct Record : RecordView {
    using RecordView::RecordView;
    VELMOR_LONG_FIELD(TYPENUMBER, 0)
    VELMOR_STRING_FIELD(TYPENAME, 4, 32)
    VELMOR_LONG_FIELD(STANDARDDESIGN, 36)  // R_D:DESIGNNUMBER; 0 = none
    VELMOR_BYTE_FIELD(NUMBEROFDETAILS, 40) // for the host; the designer never reads it
  };
};

// Contents records of every design; the data area's layouts are in
// store/contents.h.
struct Contents {
  static constexpr const char* kName = "Velmor1\\!Contents";
  static constexpr const char* kPrefix = "R_C";
  static constexpr uint32_t kRecordSize = 510;
  static constexpr size_t kDataOffset = 10;
  enum Field : int { DESIGNNUMBER, SEQUENCENUMBER, RECORDTYPE, BCTYPE, THEDATA };
  enum Key : int { DESIGNNUMBERKEY, DESIGNNUMBERSEQ };
  static table::TableDef Def(std::string name = kName, std::string prefix = kPrefix);
  struct Record : RecordView {
    using RecordView::RecordView;
    VELMOR_LONG_FIELD(DESIGNNUMBER, 0)
    VELMOR_LONG_FIELD(SEQUENCENUMBER, 4)
    VELMOR_STRING_FIELD(RECORDTYPE, 8, 1)  // "A", "B", "C"
    VELMOR_BYTE_FIELD(BCTYPE, 9)           // band or control kind; 0 for "A"
    uint8_t* THEDATA() const { return Data() + kDataOffset; }  // 500 bytes
  };
};

// Fields offered per report type.
struct FonTypes {
  static constexpr const char* kName = "Velmor1\\!FonTypes";
  static constexpr const char* kPrefix = "R_O";
  static constexpr uint32_t kRecordSize = 8;
  enum Field : int { TYPENUMBER, FIELDNUMBER };
  enum Key : int { TYPEKEY, FIELDKEY };
  static table::TableDef Def(std::string name = kName, std::string prefix = kPrefix);
  struct Record : RecordView {
    using RecordView::RecordView;
    VELMOR_LONG_FIELD(TYPENUMBER, 0)
    VELMOR_LONG_FIELD(FIELDNUMBER, 4)
  };
};

// All fields a design can show.
struct AllFields {
  static constexpr const char* kName = "Velmor1\\!AllFields";
  static constexpr const char* kPrefix = "R_F";
  static constexpr uint32_t kRecordSize = 328;
  enum Field : int {
    FIELDNUMBER, USERFIELDNAME, FIELDNAME, FIELDTYPE, BAND, JUSTIFICATION, RESIZABLE, PICTURE
  };
  enum Key : int { FIELDNUMBERKEY, FIELDNAMEKEY, USERFIELDKEY };
  // Bits of FIELDTYPE (control kinds) and BAND (band kinds).
  static constexpr uint8_t kImageBit = 1, kFieldBit = 2, kCheckboxBit = 4, kTextFieldBit = 8;
  static constexpr uint8_t kPageFormBit = 1, kPageHeaderBit = 2, kPageFooterBit = 4,
                           kDetailBit = 8;
  static table::TableDef Def(std::string name = kName, std::string prefix = kPrefix);
  struct Record : RecordView {
    using RecordView::RecordView;
    VELMOR_LONG_FIELD(FIELDNUMBER, 0)
    VELMOR_STRING_FIELD(USERFIELDNAME, 4, 32)
    VELMOR_STRING_FIELD(FIELDNAME, 36, 32)
    VELMOR_BYTE_FIELD(FIELDTYPE, 68)           // control kind bits
    VELMOR_BYTE_FIELD(BAND, 69)                // band kind bits
    VELMOR_STRING_FIELD(JUSTIFICATION, 70, 1)  // "L", "R", "C"; else default
    VELMOR_BYTE_FIELD(RESIZABLE, 71)
    VELMOR_STRING_FIELD(PICTURE, 72, 256)
  };
};

// Designs, one row each.
struct Layouts {
  static constexpr const char* kName = "Velmor1\\!Layouts";
  static constexpr const char* kPrefix = "R_D";
  static constexpr uint32_t kRecordSize = 40;
  enum Field : int { DESIGNNUMBER, TYPENUMBER, DESIGNNAME };
  enum Key : int { DesignNumberKey, TypeKey };
  static table::TableDef Def(std::string name = kName, std::string prefix = kPrefix);
  struct Record : RecordView {
    using RecordView::RecordView;
    VELMOR_LONG_FIELD(DESIGNNUMBER, 0)  // unique over all report types
    VELMOR_LONG_FIELD(TYPENUMBER, 4)
    VELMOR_STRING_FIELD(DESIGNNAME, 8, 32)  // unique within the report type
  };
};

// Detail bands of each report type and their values in a new design.
struct BonTypes {
  static constexpr const char* kName = "Velmor1\\!BonTypes";
  static constexpr const char* kPrefix = "R_B";
  static constexpr uint32_t kRecordSize = 58;
  enum Field : int {
    TYPENUMBER, DETAILNUMBER, DETAILNAME, ABSOLUTE, PAGEBEFORE, PAGEAFTER, WITHPRIOR, WITHNEXT,
    XPOS, YPOS, WIDTH, HEIGHT
  };
  enum Key : int { TYPENUMBERKEY, NAMEKEY };
  static table::TableDef Def(std::string name = kName, std::string prefix = kPrefix);
  struct Record : RecordView {
    using RecordView::RecordView;
    VELMOR_LONG_FIELD(TYPENUMBER, 0)
    VELMOR_BYTE_FIELD(DETAILNUMBER, 4)  // 1, 2, 3, ... without gaps
    VELMOR_STRING_FIELD(DETAILNAME, 5, 32)
    VELMOR_BYTE_FIELD(ABSOLUTE, 37)
    VELMOR_BYTE_FIELD(PAGEBEFORE, 38)
    VELMOR_BYTE_FIELD(PAGEAFTER, 39)
    VELMOR_BYTE_FIELD(WITHPRIOR, 40)
    VELMOR_BYTE_FIELD(WITHNEXT, 41)
    VELMOR_LONG_FIELD(XPOS, 42)    // thousandths of an inch
    VELMOR_LONG_FIELD(YPOS, 46)
    VELMOR_LONG_FIELD(WIDTH, 50)   // 0 = as wide as the report
    VELMOR_LONG_FIELD(HEIGHT, 54)  // 0 = default height
  };
};

#undef VELMOR_LONG_FIELD
#undef VELMOR_BYTE_FIELD
#undef VELMOR_STRING_FIELD

// A table object of one layout with its open counter.
template <class Layout>
class StoreTable : public table::Table {
 public:
  using Record = typename Layout::Record;
  explicit StoreTable(std::string name = Layout::kName, std::string prefix = Layout::kPrefix)
      : table::Table(Layout::Def(std::move(name), std::move(prefix))) {}

  // The record buffer, typed (R_T:RECORD, R_D:RECORD, ...).
  Record RECORD() { return Record(Buffer()); }

  int Used = 0;  // open counter
};

// The seven tables of the store, in the order the designer opens them.
struct StoreTables {
  StoreTable<BonTypes> bonTypes;
  StoreTable<Contents> contents;
  StoreTable<Layouts> layouts;
  StoreTable<AllFields> allFields;
  StoreTable<FonTypes> fonTypes;
  StoreTable<PaperFor> paperFor;
  StoreTable<LTypes> lTypes;
};

// The four tables of the new-reports file RPTNEW1.TPS (prefixes I_T, I_B, I_F,
// I_O).
struct UpdateTables {
  StoreTable<LTypes> lTypes{"RptNew1\\!LTypes", "I_T"};
  StoreTable<BonTypes> bonTypes{"RptNew1\\!BonTypes", "I_B"};
  StoreTable<AllFields> allFields{"RptNew1\\!AllFields", "I_F"};
  StoreTable<FonTypes> fonTypes{"RptNew1\\!FonTypes", "I_O"};
};

// The two tables of an export file. Their names hold no path until the user
// chooses one: SetExportFile(path) names both "<path>\!E_Design" and
// "<path>\!E_Content".
struct ExportTables {
  StoreTable<Layouts> design{"E_Design", "E_D"};
  StoreTable<Contents> content{"E_Content", "E_C"};
};

StoreTables& Store();
UpdateTables& Update();
ExportTables& Export();

// The exported tables: the store's LTypes and Layouts objects.
StoreTable<LTypes>& R_Types();
StoreTable<Layouts>& R_Design();

// Names both export tables after `path`. 52 when either is open.
int SetExportFile(const std::string& path);

// The definitions of the store's seven tables and of an export file's two,
// for checks of a whole file.
std::vector<table::TableDef> StoreDefs();
std::vector<table::TableDef> ExportDefs();

}  // namespace velmor::store
