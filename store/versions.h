// SPDX-License-Identifier: Apache-2.0
// Saved versions of designs: every save that replaces a design's records
// keeps the records it replaced, in two tables of the store beside its own
// (VelmorVersions, one row per version; VelmorVersionData, the version's
// records packed and compressed in chunks). The store's own tables and their
// layouts are untouched; a store without the version tables gets them at its
// first save.
//
// The version tables live where the Contents table they belong to lives (the
// same file, or the same server store) and share its connection, so a version
// is kept, and the oldest pruned, inside the save's own transaction: a save
// that fails or dies keeps no version, and a kept version never lacks its save.
//
// How many are kept: `KeepVersions=` of the section [Store] in velmors.ini of
// the working directory, default 50 per design; 0 keeps none (and a save then
// drops the design's old ones). A save whose records equal the stored ones
// keeps nothing: there is nothing to go back to.
//
// REQUIRES: one thread, as the rest of the store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/errors.h"
#include "store/contents.h"
#include "store/tables.h"

namespace velmor::store {

// One row per kept version.
struct VersionHeads {
  static constexpr const char* kName = "Velmor1\\!VelmorVersions";
  static constexpr const char* kPrefix = "R_V";
  static constexpr uint32_t kRecordSize = 141;
  enum Field : int { DESIGNNUMBER, VERSIONNUMBER, KIND, KEPTAT, LOGIN, HOST, CONTROLS, RECORDS, PACKEDSIZE, NEWESTFIRST };
  enum Key : int { DesignVersionKey, NewestFirstKey };
  static table::TableDef Def(std::string name = kName, std::string prefix = kPrefix);
  struct Record : RecordView {
    using RecordView::RecordView;
    int32_t DESIGNNUMBER() const { return Long(0); }
    void SetDESIGNNUMBER(int32_t v) const { SetLong(0, v); }
    int32_t VERSIONNUMBER() const { return Long(4); }     // 1, 2, ... per design, in the order kept
    void SetVERSIONNUMBER(int32_t v) const { SetLong(4, v); }
    std::string KIND() const { return Str(8, 1); }         // what replaced it: "S" a save, "R" a restore
    void SetKIND(std::string_view v) const { SetStr(8, 1, v); }
    std::string KEPTAT() const { return Str(9, 20); }      // UTC, "2027-01-05 04:26:14"
    void SetKEPTAT(std::string_view v) const { SetStr(9, 20, v); }
    std::string LOGIN() const { return Str(29, 32); }      // who saved over it
    void SetLOGIN(std::string_view v) const { SetStr(29, 32, v); }
    std::string HOST() const { return Str(61, 64); }
    void SetHOST(std::string_view v) const { SetStr(61, 64, v); }
    int32_t CONTROLS() const { return Long(125); }        // control records of the version
    void SetCONTROLS(int32_t v) const { SetLong(125, v); }
    int32_t RECORDS() const { return Long(129); }         // all its records
    void SetRECORDS(int32_t v) const { SetLong(129, v); }
    int32_t PACKEDSIZE() const { return Long(133); }      // bytes over all its chunks
    void SetPACKEDSIZE(int32_t v) const { SetLong(133, v); }
    int32_t NEWESTFIRST() const { return Long(137); }     // -VERSIONNUMBER: lists newest first
    void SetNEWESTFIRST(int32_t v) const { SetLong(137, v); }
  };
};

// The packed records of each version, in chunks.
struct VersionData {
  static constexpr const char* kName = "Velmor1\\!VelmorVersionData";
  static constexpr const char* kPrefix = "R_W";
  static constexpr uint32_t kChunkSize = 16000;
  static constexpr uint32_t kRecordSize = 16 + kChunkSize;
  enum Field : int { DESIGNNUMBER, VERSIONNUMBER, CHUNK, SIZE, BYTES };
  enum Key : int { ChunkKey };
  static table::TableDef Def(std::string name = kName, std::string prefix = kPrefix);
  struct Record : RecordView {
    using RecordView::RecordView;
    int32_t DESIGNNUMBER() const { return Long(0); }
    void SetDESIGNNUMBER(int32_t v) const { SetLong(0, v); }
    int32_t VERSIONNUMBER() const { return Long(4); }
    void SetVERSIONNUMBER(int32_t v) const { SetLong(4, v); }
    int32_t CHUNK() const { return Long(8); }  // 1, 2, ...
    void SetCHUNK(int32_t v) const { SetLong(8, v); }
    int32_t SIZE() const { return Long(12); }  // bytes of BYTES in use
    void SetSIZE(int32_t v) const { SetLong(12, v); }
    uint8_t* BYTES() const { return Data() + 16; }
  };
};

// A kept version as listed.
struct VersionInfo {
  int32_t design = 0;
  int32_t version = 0;
  char kind = 'S';
  std::string keptAt;  // UTC
  std::string login;
  std::string host;
  int32_t controls = 0;
  int32_t records = 0;
};

// The version tables beside one Contents table, open while the object lives.
class VersionTables {
 public:
  // Names the tables after the file or server store of contents.
  explicit VersionTables(const table::Table& contents);
  // Opens both, creating them when missing. Run it before the transaction.
  table::Error Open();
  // Opens both for reading; 2 when the store has never kept a version.
  table::Error OpenExisting();

  StoreTable<VersionHeads> heads;
  StoreTable<VersionData> data;
};

// Whether saves to this table keep versions: the store's Contents table, not
// an export file's.
bool KeepsVersions(const table::Table& contents);

// The setting: how many versions to keep per design.
int KeepVersionsLimit();

// Keeps `previous` (the design's records before the save) as its next
// version, then prunes the design's oldest beyond the limit. REQUIRES: inside
// a transaction of the store, tables open. kind as VersionHeads::KIND.
table::Error KeepVersion(VersionTables& tables, int32_t designNumber, const std::vector<ContentRecord>& previous,
                         char kind);

// Drops every version of the design (its number is taken by a new design).
// REQUIRES: as KeepVersion.
table::Error DropVersions(VersionTables& tables, int32_t designNumber);

// The design's versions, newest first.
table::Error ListVersions(VersionTables& tables, int32_t designNumber, std::vector<VersionInfo>& versions);

// The records of one version in their stored sequence order. 35 no such
// version; 47 its data is damaged (nothing is returned half).
table::Error ReadVersion(VersionTables& tables, int32_t designNumber, int32_t version,
                         std::vector<ContentRecord>& records);

// Makes the version the design's current records, as a save: what it replaces
// is kept as a version of its own, so a restore is undone by another.
// REQUIRES: contents open (the store's Contents).
table::Error RestoreVersion(StoreTable<Contents>& contents, int32_t designNumber, int32_t version);

// Packing of a version's records (a format byte, then zlib-compressed
// records: sequence number, record type, kind, data). Exposed for tests.
std::string PackRecords(const std::vector<ContentRecord>& records);
bool UnpackRecords(const std::string& packed, int32_t count, std::vector<ContentRecord>& records);

}  // namespace velmor::store
