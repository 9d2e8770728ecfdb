// SPDX-License-Identifier: Apache-2.0
// The two tables the library shares with its host: R_Types (the report
// types, table LTypes of the store) and R_Design (the designs, table
// Layouts). Host and library use one record buffer per table: the host
// chooses the design to print by loading its row into R_Design's record
// before it calls RDREADTOREPORT, and a library procedure that moves through
// either table changes what the host sees in the buffer.
//
// Every operation returns the runtime's error code (0 done, 33 end of the
// key order, 35 not found, 40 duplicate key, ...); ErrorText() describes the
// last one. Acquire/Release follow the open counters: Acquire opens the table
// with the library's checked open when Used() is 0 (which may show a warning
// and end the application, as everywhere in the library) and raises Used();
// Release lowers it and closes the table at 0.
//
// Thread safety: none; use from the host's user-interface thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "velmor/export.h"

namespace velmor {

// Byte-exact access to a record: LONG little-endian, STRING(n) blank-padded.
class VELMOR_EXPORT SharedRecord {
 public:
  explicit SharedRecord(uint8_t* buffer) : p_(buffer) {}
  uint8_t* Data() const { return p_; }

 protected:
  int32_t Long(size_t at) const {
    return static_cast<int32_t>(uint32_t(p_[at]) | uint32_t(p_[at + 1]) << 8 |
                                uint32_t(p_[at + 2]) << 16 | uint32_t(p_[at + 3]) << 24);
  }
  void SetLong(size_t at, int32_t value) const {
    for (int i = 0; i < 4; ++i) p_[at + i] = uint8_t(static_cast<uint32_t>(value) >> (8 * i));
  }
  std::string Text(size_t at, size_t n) const;            // trailing blanks removed
  void SetText(size_t at, size_t n, std::string_view text) const;  // cut at a whole UTF-8 character

 private:
  uint8_t* p_;
};

// R_T:RECORD, 41 bytes.
struct R_TypesRecord : SharedRecord {
  using SharedRecord::SharedRecord;
  int32_t TYPENUMBER() const { return Long(0); }
  void SetTYPENUMBER(int32_t v) const { SetLong(0, v); }
  std::string TYPENAME() const { return Text(4, 32); }
  void SetTYPENAME(std::string_view v) const { SetText(4, 32, v); }
  int32_t STANDARDDESIGN() const { return Long(36); }  // R_D:DESIGNNUMBER; 0 = none
  void SetSTANDARDDESIGN(int32_t v) const { SetLong(36, v); }
  uint8_t NUMBEROFDETAILS() const { return Data()[40]; }
  void SetNUMBEROFDETAILS(uint8_t v) const { Data()[40] = v; }
};

// R_D:RECORD, 40 bytes.
struct R_DesignRecord : SharedRecord {
  using SharedRecord::SharedRecord;
  int32_t DESIGNNUMBER() const { return Long(0); }
  void SetDESIGNNUMBER(int32_t v) const { SetLong(0, v); }
  int32_t TYPENUMBER() const { return Long(4); }
  void SetTYPENUMBER(int32_t v) const { SetLong(4, v); }
  std::string DESIGNNAME() const { return Text(8, 32); }
  void SetDESIGNNAME(std::string_view v) const { SetText(8, 32, v); }
};

// The field description of a shared record: one entry per field in record
// order, with the field's prefixed name ("R_D:DESIGNNUMBER"), its type and its
// place in the record.
struct SharedField {
  enum class Type : char { kLong = 'L', kShort = 'S', kByte = 'B', kString = 'T' };
  std::string name;
  Type type = Type::kLong;
  uint32_t offset = 0;
  uint32_t size = 0;  // bytes: 4 LONG, 2 SHORT, 1 BYTE, n STRING(n)
};

class VELMOR_EXPORT SharedTable {
 public:
  const std::vector<SharedField>& Fields() const;
  int& Used();  // the open counter
  void Acquire();
  void Release();

  // Clears the record buffer (numbers 0, texts blank).
  void Clear();
  // Positions at the start of a key, or at the key value in the buffer; the
  // next Next or Previous reads from there.
  int SetKey(int key);
  int SetKeyAt(int key);
  int Next();
  int Previous();
  // The record whose key equals the key fields in the buffer.
  int Get(int key);
  int Add();
  int Put();     // rewrite the record last read
  int Delete();  // delete the record last read
  int Hold();    // lock the record read next
  int ReleaseHold();
  int ErrorCode() const;
  std::string ErrorText() const;

 protected:
  enum class Which { kTypes, kDesign };
  explicit SharedTable(Which which) : which_(which) {}
  uint8_t* Buffer();

 private:
  Which which_;
};

class VELMOR_EXPORT R_TypesTable : public SharedTable {
 public:
  static constexpr int TypeNumberKey = 0;  // R_T:TYPENUMBER, unique
  static constexpr int TypeNameKey = 1;    // R_T:TYPENAME, unique
  R_TypesTable() : SharedTable(Which::kTypes) {}
  R_TypesRecord RECORD() { return R_TypesRecord(Buffer()); }
};

class VELMOR_EXPORT R_DesignTable : public SharedTable {
 public:
  static constexpr int DesignNumberKey = 0;  // R_D:DESIGNNUMBER, unique
  static constexpr int TypeKey = 1;          // R_D:TYPENUMBER + R_D:DESIGNNAME, unique
  R_DesignTable() : SharedTable(Which::kDesign) {}
  R_DesignRecord RECORD() { return R_DesignRecord(Buffer()); }
};

// The library's objects. They refer to the library's state and stay usable
// for the life of the process.
VELMOR_EXPORT R_TypesTable& R_Types();
VELMOR_EXPORT R_DesignTable& R_Design();

}  // namespace velmor
