// SPDX-License-Identifier: Apache-2.0
/// @file
/// The two tables the library shares with its host: R_Types (the report
/// types, table LTypes of the store) and R_Design (the designs, table
/// Layouts). Host and library use one record buffer per table: the host
/// chooses the design to print by loading its row into R_Design's record
/// before it calls RDREADTOREPORT, and a library procedure that moves through
/// either table changes what the host sees in the buffer.
///
/// Every operation returns the runtime's error code (0 done, 33 end of the
/// key order, 35 not found, 40 duplicate key, ...); ErrorText() describes the
/// last one. Acquire/Release follow the open counters: Acquire opens the table
/// with the library's checked open when Used() is 0 (which may show a warning
/// and halt, as everywhere in the library; see <velmor/velmor.h>) and raises
/// Used(); Release lowers it and closes the table at 0. A store that does not
/// exist is not created: Acquire returns 2 and Used() stays as it was.
/// TableGuard holds one use for a scope.
///
/// Thread safety: none; use from the host's user-interface thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "velmor/export.h"

namespace velmor {

/// Byte-exact access to a record: LONG little-endian, STRING(n) blank-padded.
class VELMOR_EXPORT SharedRecord {
 public:
  /// A view of the record at `buffer`, which outlives it.
  explicit SharedRecord(uint8_t* buffer) : p_(buffer) {}
  /// The record's bytes.
  uint8_t* Data() const { return p_; }

 protected:
  /// The LONG at byte `at`.
  int32_t Long(size_t at) const {
    return static_cast<int32_t>(uint32_t(p_[at]) | uint32_t(p_[at + 1]) << 8 |
                                uint32_t(p_[at + 2]) << 16 | uint32_t(p_[at + 3]) << 24);
  }
  /// Writes the LONG at byte `at`.
  void SetLong(size_t at, int32_t value) const {
    for (int i = 0; i < 4; ++i) p_[at + i] = uint8_t(static_cast<uint32_t>(value) >> (8 * i));
  }
  /// The STRING(n) at byte `at`, trailing blanks removed.
  std::string Text(size_t at, size_t n) const;
  /// Writes the STRING(n) at byte `at`, blank-padded or cut at a whole UTF-8
  /// character.
  void SetText(size_t at, size_t n, std::string_view text) const;

 private:
  uint8_t* p_;
};

/// R_T:RECORD, 41 bytes: a report type.
struct R_TypesRecord : SharedRecord {
  using SharedRecord::SharedRecord;
  /// R_T:TYPENUMBER, the report type's number.
  int32_t TYPENUMBER() const { return Long(0); }
  /// Sets R_T:TYPENUMBER, the report type's number.
  void SetTYPENUMBER(int32_t v) const { SetLong(0, v); }
  /// R_T:TYPENAME, STRING(32).
  std::string TYPENAME() const { return Text(4, 32); }
  /// Sets R_T:TYPENAME, STRING(32).
  void SetTYPENAME(std::string_view v) const { SetText(4, 32, v); }
  /// R_T:STANDARDDESIGN, the R_D:DESIGNNUMBER printed by default; 0 = none.
  int32_t STANDARDDESIGN() const { return Long(36); }
  /// Sets R_T:STANDARDDESIGN, the R_D:DESIGNNUMBER printed by default; 0 = none.
  void SetSTANDARDDESIGN(int32_t v) const { SetLong(36, v); }
  /// R_T:NUMBEROFDETAILS, the detail bands of the type.
  uint8_t NUMBEROFDETAILS() const { return Data()[40]; }
  /// Sets R_T:NUMBEROFDETAILS, the detail bands of the type.
  void SetNUMBEROFDETAILS(uint8_t v) const { Data()[40] = v; }
};

/// R_D:RECORD, 40 bytes: a design.
struct R_DesignRecord : SharedRecord {
  using SharedRecord::SharedRecord;
  /// R_D:DESIGNNUMBER, the design's number.
  int32_t DESIGNNUMBER() const { return Long(0); }
  /// Sets R_D:DESIGNNUMBER, the design's number.
  void SetDESIGNNUMBER(int32_t v) const { SetLong(0, v); }
  /// R_D:TYPENUMBER, the report type the design is for.
  int32_t TYPENUMBER() const { return Long(4); }
  /// Sets R_D:TYPENUMBER, the report type the design is for.
  void SetTYPENUMBER(int32_t v) const { SetLong(4, v); }
  /// R_D:DESIGNNAME, STRING(32).
  std::string DESIGNNAME() const { return Text(8, 32); }
  /// Sets R_D:DESIGNNAME, STRING(32).
  void SetDESIGNNAME(std::string_view v) const { SetText(8, 32, v); }
};

/// The field description of a shared record: one entry per field in record
/// order, with the field's prefixed name ("R_D:DESIGNNUMBER"), its type and its
/// place in the record.
struct SharedField {
  /// The field's type, by its letter.
  enum class Type : char {
    kLong = 'L',   ///< LONG, 4 bytes little-endian
    kShort = 'S',  ///< SHORT, 2 bytes little-endian
    kByte = 'B',   ///< BYTE
    kString = 'T'  ///< STRING(n), blank-padded UTF-8
  };
  std::string name;         ///< with its prefix: "R_D:DESIGNNUMBER"
  Type type = Type::kLong;  ///< the field's type
  uint32_t offset = 0;      ///< bytes from the start of the record
  uint32_t size = 0;        ///< bytes: 4 LONG, 2 SHORT, 1 BYTE, n STRING(n)
};

/// What R_Types and R_Design share: the open counter, the record buffer and
/// the table operations. Each operation returns the runtime's error code.
class VELMOR_EXPORT SharedTable {
 public:
  /// The description of the record's fields.
  const std::vector<SharedField>& Fields() const;
  /// The open counter, shared with the library.
  int& Used();
  /// Opens the table when Used() is 0 and raises Used(): 0, or 2 when the
  /// store or the table does not exist (nothing is created, Used() is kept).
  /// A store that cannot be used halts (see <velmor/velmor.h>).
  int Acquire();
  /// Lowers Used() and closes the table at 0; nothing when Used() is 0.
  void Release();

  /// Clears the record buffer (numbers 0, texts blank).
  void Clear();
  /// Positions at the start of key `key`; the next Next or Previous reads
  /// from there.
  int SetKey(int key);
  /// Positions at the key value in the buffer.
  int SetKeyAt(int key);
  /// Reads the next record in key order into the buffer (33 at the end).
  int Next();
  /// Reads the previous record in key order into the buffer (33 at the start).
  int Previous();
  /// Reads the record whose key equals the key fields in the buffer (35 when
  /// there is none).
  int Get(int key);
  /// Adds the buffer as a new record (40 on a duplicate key).
  int Add();
  /// Rewrites the record last read with the buffer.
  int Put();
  /// Deletes the record last read.
  int Delete();
  /// Holds the record read next against other processes.
  int Hold();
  /// Lets the held record go.
  int ReleaseHold();
  /// The last operation's error code; 0 none.
  int ErrorCode() const;
  /// A description of the last operation's error.
  std::string ErrorText() const;

 protected:
  /// Which of the two tables an object is.
  enum class Which { kTypes, kDesign };
  /// The table `which`.
  explicit SharedTable(Which which) : which_(which) {}
  /// The record buffer the library shares.
  uint8_t* Buffer();

 private:
  Which which_;
};

/// R_Types: the report types (table LTypes of the store).
class VELMOR_EXPORT R_TypesTable : public SharedTable {
 public:
  static constexpr int TypeNumberKey = 0;  ///< R_T:TYPENUMBER, unique
  static constexpr int TypeNameKey = 1;    ///< R_T:TYPENAME, unique
  /// The library's table; use R_Types().
  R_TypesTable() : SharedTable(Which::kTypes) {}
  /// The record buffer.
  R_TypesRecord RECORD() { return R_TypesRecord(Buffer()); }
};

/// R_Design: the designs (table Layouts of the store).
class VELMOR_EXPORT R_DesignTable : public SharedTable {
 public:
  static constexpr int DesignNumberKey = 0;  ///< R_D:DESIGNNUMBER, unique
  static constexpr int TypeKey = 1;          ///< R_D:TYPENUMBER + R_D:DESIGNNAME, unique
  /// The library's table; use R_Design().
  R_DesignTable() : SharedTable(Which::kDesign) {}
  /// The record buffer.
  R_DesignRecord RECORD() { return R_DesignRecord(Buffer()); }
};

/// One use of a shared table for the life of the guard: Acquire when made,
/// Release when destroyed if the Acquire succeeded.
class TableGuard {
 public:
  /// Acquires `table`, which outlives the guard.
  explicit TableGuard(SharedTable& table) : table_(table), error_(table.Acquire()) {}
  /// Releases the table if it was acquired.
  ~TableGuard() {
    if (error_ == 0) table_.Release();
  }
  TableGuard(const TableGuard&) = delete;
  TableGuard& operator=(const TableGuard&) = delete;

  /// What Acquire returned: 0, or 2 when the store does not exist.
  int Error() const { return error_; }
  /// Whether the table is acquired.
  explicit operator bool() const { return error_ == 0; }

 private:
  SharedTable& table_;
  int error_;
};

/// The library's tables:
/// They refer to the library's state and stay usable for the life of the
/// process.
VELMOR_EXPORT R_TypesTable& R_Types();
/// The library's tables (see R_Types).
VELMOR_EXPORT R_DesignTable& R_Design();

}  // namespace velmor
