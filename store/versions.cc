// SPDX-License-Identifier: Apache-2.0
#include "store/versions.h"

#include <pwd.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/ini.h"
#include "store/design.h"

namespace velmor::store {

namespace {

using table::KeySpec;
using table::Long;
using table::String;

std::string F(const std::string& prefix, const char* field) { return prefix + ":" + field; }

constexpr char kPackFormat = 1;       // zlib over the records below
constexpr size_t kPackedRecord = 506;  // sequence number 4, type 1, kind 1, data 500
constexpr int kDefaultKeep = 50;

std::string NowUtc() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

std::string LoginName() {
  if (const passwd* user = getpwuid(geteuid()); user != nullptr && user->pw_name != nullptr) return user->pw_name;
  if (const char* user = std::getenv("USER"); user != nullptr) return user;
  return "?";
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "?";
  return name;
}

// The highest version number of the design; 0 none. -1 on a read error.
int32_t LastVersion(StoreTable<VersionHeads>& heads, int32_t designNumber) {
  heads.Clear(1);
  heads.RECORD().SetDESIGNNUMBER(designNumber);
  if (heads.SetKeyAt(VersionHeads::DesignVersionKey) != 0) return -1;
  const int code = heads.Previous();
  if (code == table::kRecordNotAvailable) return 0;
  if (code != 0) return -1;
  return heads.RECORD().DESIGNNUMBER() == designNumber ? heads.RECORD().VERSIONNUMBER() : 0;
}

// Deletes the version's chunks.
table::Error DropChunks(StoreTable<VersionData>& data, int32_t designNumber, int32_t version) {
  data.Clear();
  data.RECORD().SetDESIGNNUMBER(designNumber);
  data.RECORD().SetVERSIONNUMBER(version);
  data.RECORD().SetCHUNK(INT32_MIN);
  if (data.SetKeyAt(VersionData::ChunkKey) != 0) return data.GetError();
  int code;
  while ((code = data.Next()) == 0 && data.RECORD().DESIGNNUMBER() == designNumber &&
         data.RECORD().VERSIONNUMBER() == version) {
    if (data.Delete() != 0) return data.GetError();
  }
  if (code != 0 && code != table::kRecordNotAvailable) return data.GetError();
  return {};
}

// The design's version numbers, oldest first.
table::Error VersionNumbers(StoreTable<VersionHeads>& heads, int32_t designNumber, std::vector<int32_t>& numbers) {
  numbers.clear();
  heads.Clear();
  heads.RECORD().SetDESIGNNUMBER(designNumber);
  heads.RECORD().SetVERSIONNUMBER(INT32_MIN);
  if (heads.SetKeyAt(VersionHeads::DesignVersionKey) != 0) return heads.GetError();
  int code;
  while ((code = heads.Next()) == 0 && heads.RECORD().DESIGNNUMBER() == designNumber) {
    numbers.push_back(heads.RECORD().VERSIONNUMBER());
  }
  if (code != 0 && code != table::kRecordNotAvailable) return heads.GetError();
  return {};
}

table::Error DropVersion(VersionTables& tables, int32_t designNumber, int32_t version) {
  auto& heads = tables.heads;
  heads.Clear();
  heads.RECORD().SetDESIGNNUMBER(designNumber);
  heads.RECORD().SetVERSIONNUMBER(version);
  if (heads.SetKeyAt(VersionHeads::DesignVersionKey) != 0) return heads.GetError();
  const int code = heads.Next();
  if (code == 0 && heads.RECORD().DESIGNNUMBER() == designNumber && heads.RECORD().VERSIONNUMBER() == version) {
    if (heads.Delete() != 0) return heads.GetError();
  } else if (code != 0 && code != table::kRecordNotAvailable) {
    return heads.GetError();
  }
  return DropChunks(tables.data, designNumber, version);
}

// Prunes the oldest versions of the design beyond `keep`.
table::Error Prune(VersionTables& tables, int32_t designNumber, int keep) {
  std::vector<int32_t> numbers;
  if (table::Error error = VersionNumbers(tables.heads, designNumber, numbers); error.code != 0) return error;
  const size_t surplus = numbers.size() > size_t(keep) ? numbers.size() - size_t(keep) : 0;
  for (size_t i = 0; i < surplus; ++i) {
    if (table::Error error = DropVersion(tables, designNumber, numbers[i]); error.code != 0) return error;
  }
  return {};
}

}  // namespace

table::TableDef VersionHeads::Def(std::string name, std::string prefix) {
  const std::string& p = prefix;
  return table::MakeTableDef(
      std::move(name), p,
      {Long(F(p, "DESIGNNUMBER")), Long(F(p, "VERSIONNUMBER")), String(F(p, "KIND"), 1), String(F(p, "KEPTAT"), 20),
       String(F(p, "LOGIN"), 32), String(F(p, "HOST"), 64), Long(F(p, "CONTROLS")), Long(F(p, "RECORDS")),
       Long(F(p, "PACKEDSIZE")), Long(F(p, "NEWESTFIRST"))},
      {KeySpec{F(p, "DesignVersionKey"), {F(p, "DESIGNNUMBER"), F(p, "VERSIONNUMBER")}, true, false},
       KeySpec{F(p, "NewestFirstKey"), {F(p, "DESIGNNUMBER"), F(p, "NEWESTFIRST")}, true, false}});
}

table::TableDef VersionData::Def(std::string name, std::string prefix) {
  const std::string& p = prefix;
  return table::MakeTableDef(
      std::move(name), p,
      {Long(F(p, "DESIGNNUMBER")), Long(F(p, "VERSIONNUMBER")), Long(F(p, "CHUNK")), Long(F(p, "SIZE")),
       String(F(p, "BYTES"), kChunkSize)},
      {KeySpec{F(p, "ChunkKey"), {F(p, "DESIGNNUMBER"), F(p, "VERSIONNUMBER"), F(p, "CHUNK")}, true, false}});
}

VersionTables::VersionTables(const table::Table& contents)
    : heads(contents.FilePath() + "\\!VelmorVersions"), data(contents.FilePath() + "\\!VelmorVersionData") {
  if (!contents.Server().empty()) {
    heads.SetServer(contents.Server());
    data.SetServer(contents.Server());
  }
}

table::Error VersionTables::OpenExisting() {
  if (heads.IsOpen() && data.IsOpen()) return {};
  if (!heads.IsOpen() && heads.Open() != 0) return heads.GetError();
  if (!data.IsOpen() && data.Open() != 0) return data.GetError();
  return {};
}

table::Error VersionTables::Open() {
  for (table::Table* t : {static_cast<table::Table*>(&heads), static_cast<table::Table*>(&data)}) {
    if (t->IsOpen()) continue;
    int code = t->Open();
    if (code == table::kFileNotFound) {
      if (t->Create() == 0) {
        code = t->Open();
      } else {
        // Another desk may have made it at the same moment: then its table
        // is opened; else the create's error stands (a lock is waited for).
        const table::Error created = t->GetError();
        if (t->Open() != 0) return created;
        code = 0;
      }
    }
    if (code != 0) return t->GetError();
  }
  return {};
}

bool KeepsVersions(const table::Table& contents) { return contents.Def().tableName == "Contents"; }

int KeepVersionsLimit() {
  const std::string text = platform::ReadIniValue("Store", "KeepVersions", "", "velmors.ini");
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || end == text.c_str() || value < 0) return kDefaultKeep;
  return int(std::min<long>(value, 100000));
}

std::string PackRecords(const std::vector<ContentRecord>& records) {
  std::string raw(records.size() * kPackedRecord, '\0');
  char* out = raw.data();
  for (const ContentRecord& record : records) {
    table::WriteLong(reinterpret_cast<uint8_t*>(out), record.sequenceNumber);
    out[4] = record.recordType;
    out[5] = char(record.bcType);
    std::memcpy(out + 6, record.data.data(), kDataSize);
    out += kPackedRecord;
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size + 1, '\0');
  packed[0] = kPackFormat;
  // The fastest level: a save must not wait on it, and the records are mostly blanks.
  if (compress2(reinterpret_cast<Bytef*>(packed.data() + 1), &size, reinterpret_cast<const Bytef*>(raw.data()),
                uLong(raw.size()), Z_BEST_SPEED) != Z_OK) {
    return {};
  }
  packed.resize(size + 1);
  return packed;
}

bool UnpackRecords(const std::string& packed, int32_t count, std::vector<ContentRecord>& records) {
  records.clear();
  if (packed.empty() || packed[0] != kPackFormat || count < 0 || count > 10000000) return false;
  std::string raw(size_t(count) * kPackedRecord, '\0');
  uLongf size = uLongf(raw.size());
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(packed.data() + 1),
                 uLong(packed.size() - 1)) != Z_OK ||
      size != raw.size()) {
    return false;
  }
  records.resize(size_t(count));
  const char* in = raw.data();
  for (ContentRecord& record : records) {
    record.sequenceNumber = table::ReadLong(reinterpret_cast<const uint8_t*>(in));
    record.recordType = in[4];
    record.bcType = uint8_t(in[5]);
    std::memcpy(record.data.data(), in + 6, kDataSize);
    in += kPackedRecord;
  }
  return true;
}

table::Error KeepVersion(VersionTables& tables, int32_t designNumber, const std::vector<ContentRecord>& previous,
                         char kind) {
  const int keep = KeepVersionsLimit();
  if (keep > 0 && !previous.empty()) {
    const std::string packed = PackRecords(previous);
    if (packed.empty()) return table::MakeError(table::kFileSystemError, "cannot pack the design's records");
    const int32_t last = LastVersion(tables.heads, designNumber);
    if (last < 0) return tables.heads.GetError();
    if (last == INT32_MAX) return table::MakeError(table::kDuplicateKey, "no version number left");
    const int32_t version = last + 1;

    auto head = tables.heads.RECORD();
    tables.heads.Clear();
    head.SetDESIGNNUMBER(designNumber);
    head.SetVERSIONNUMBER(version);
    head.SetNEWESTFIRST(-version);
    head.SetKIND(std::string(1, kind));
    head.SetKEPTAT(NowUtc());
    head.SetLOGIN(LoginName());
    head.SetHOST(HostName());
    head.SetCONTROLS(int32_t(std::count_if(previous.begin(), previous.end(), [](const ContentRecord& r) {
      return r.recordType == 'C' || r.recordType == 'c';
    })));
    head.SetRECORDS(int32_t(previous.size()));
    head.SetPACKEDSIZE(int32_t(packed.size()));
    if (tables.heads.Add() != 0) {
      // A server store lets another desk's save take the number first: the
      // save runs again (as for a lock) and takes the next.
      if (tables.heads.ErrorCode() == table::kDuplicateKey) {
        return table::MakeError(table::kRecordHeld, "another save kept a version of the design at the same moment");
      }
      return tables.heads.GetError();
    }

    auto chunk = tables.data.RECORD();
    int32_t number = 0;
    for (size_t at = 0; at < packed.size(); at += VersionData::kChunkSize) {
      const size_t size = std::min<size_t>(VersionData::kChunkSize, packed.size() - at);
      tables.data.Clear();
      chunk.SetDESIGNNUMBER(designNumber);
      chunk.SetVERSIONNUMBER(version);
      chunk.SetCHUNK(++number);
      chunk.SetSIZE(int32_t(size));
      std::memcpy(chunk.BYTES(), packed.data() + at, size);
      if (tables.data.Add() != 0) return tables.data.GetError();
    }
  }
  return Prune(tables, designNumber, keep);
}

table::Error DropVersions(VersionTables& tables, int32_t designNumber) { return Prune(tables, designNumber, 0); }

table::Error ListVersions(VersionTables& tables, int32_t designNumber, std::vector<VersionInfo>& versions) {
  versions.clear();
  auto& heads = tables.heads;
  heads.Clear(1);
  heads.RECORD().SetDESIGNNUMBER(designNumber);
  if (heads.SetKeyAt(VersionHeads::DesignVersionKey) != 0) return heads.GetError();
  int code;
  while ((code = heads.Previous()) == 0 && heads.RECORD().DESIGNNUMBER() == designNumber) {
    auto head = heads.RECORD();
    VersionInfo info;
    info.design = designNumber;
    info.version = head.VERSIONNUMBER();
    const std::string kind = head.KIND();
    info.kind = kind.empty() ? 'S' : kind[0];
    info.keptAt = head.KEPTAT();
    info.login = head.LOGIN();
    info.host = head.HOST();
    info.controls = head.CONTROLS();
    info.records = head.RECORDS();
    versions.push_back(std::move(info));
  }
  if (code != 0 && code != table::kRecordNotAvailable) return heads.GetError();
  return {};
}

table::Error ReadVersion(VersionTables& tables, int32_t designNumber, int32_t version,
                         std::vector<ContentRecord>& records) {
  records.clear();
  auto& heads = tables.heads;
  heads.Clear();
  heads.RECORD().SetDESIGNNUMBER(designNumber);
  heads.RECORD().SetVERSIONNUMBER(version);
  if (heads.Get(VersionHeads::DesignVersionKey) != 0) return heads.GetError();
  const int32_t count = heads.RECORD().RECORDS();
  const int32_t packedSize = heads.RECORD().PACKEDSIZE();

  // One version's rows, not a mixture with a prune committed meanwhile.
  auto& data = tables.data;
  std::string packed;
  data.BeginReading();
  data.Clear();
  data.RECORD().SetDESIGNNUMBER(designNumber);
  data.RECORD().SetVERSIONNUMBER(version);
  data.RECORD().SetCHUNK(INT32_MIN);
  int code = data.SetKeyAt(VersionData::ChunkKey);
  int32_t expected = 1;
  bool whole = true;
  while (code == 0 && (code = data.Next()) == 0 && data.RECORD().DESIGNNUMBER() == designNumber &&
         data.RECORD().VERSIONNUMBER() == version) {
    const int32_t size = data.RECORD().SIZE();
    if (data.RECORD().CHUNK() != expected++ || size < 0 || uint32_t(size) > VersionData::kChunkSize) {
      whole = false;
      break;
    }
    packed.append(reinterpret_cast<const char*>(data.RECORD().BYTES()), size_t(size));
  }
  const table::Error readError = data.GetError();
  data.EndReading();
  if (code != 0 && code != table::kRecordNotAvailable) return readError;
  if (!whole || packed.size() != size_t(packedSize) || !UnpackRecords(packed, count, records)) {
    records.clear();
    return table::MakeError(table::kLayoutMismatch, "version " + std::to_string(version) + " of design " +
                                                        std::to_string(designNumber) + " is damaged");
  }
  return {};
}

table::Error RestoreVersion(StoreTable<Contents>& contents, int32_t designNumber, int32_t version) {
  std::vector<ContentRecord> records;
  {
    VersionTables tables(contents);
    if (table::Error error = tables.OpenExisting(); error.code != 0) return error;
    if (table::Error error = ReadVersion(tables, designNumber, version, records); error.code != 0) return error;
  }
  return WriteDesignKeeping(contents, designNumber, records, 'R');
}

}  // namespace velmor::store
