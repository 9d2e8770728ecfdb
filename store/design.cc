// SPDX-License-Identifier: Apache-2.0
#include "store/design.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>
#include <memory>
#include <vector>

#include "store/versions.h"

namespace velmor::store {

namespace {

// Undoes the transaction unless it was committed, and clears the buffer of
// the table it was begun on.
class Transaction {
 public:
  explicit Transaction(table::Table& table) : table_(table) {
    begun_ = table_.BeginTransaction() == table::kNoError;
  }
  ~Transaction() {
    if (begun_ && !done_) table_.RollbackTransaction();
    table_.Clear();
  }
  bool Begun() const { return begun_; }
  int Commit() {
    done_ = true;
    return table_.CommitTransaction();
  }

 private:
  table::Table& table_;
  bool begun_ = false;
  bool done_ = false;
};

// Positions the design's records in sequence order, from `firstSequence` on.
int SetAtDesign(StoreTable<Contents>& contents, int32_t designNumber, int32_t firstSequence = 0) {
  contents.Clear();
  contents.RECORD().SetDESIGNNUMBER(designNumber);
  contents.RECORD().SetSEQUENCENUMBER(firstSequence);
  return contents.SetKeyAt(Contents::DESIGNNUMBERSEQ);
}

// Reads the next record; true when it is one of the design's. A read error
// other than the end of the table is left in `code`.
bool NextOfDesign(StoreTable<Contents>& contents, int32_t designNumber, int& code) {
  code = contents.Next();
  if (code == table::kRecordNotAvailable) {
    code = table::kNoError;
    return false;
  }
  return code == table::kNoError && contents.RECORD().DESIGNNUMBER() == designNumber;
}

char UpperType(char type) { return (type >= 'a' && type <= 'z') ? char(type - 'a' + 'A') : type; }

void Fill(Contents::Record record, int32_t sequence, const ContentRecord& source) {
  record.SetSEQUENCENUMBER(sequence);
  record.SetRECORDTYPE(std::string(1, source.recordType));
  record.SetBCTYPE(source.bcType);
  std::memcpy(record.THEDATA(), source.data.data(), kDataSize);
}

// The records of a new design, each under the sequence number it holds.
table::Error AddNumberedRecords(StoreTable<Contents>& contents, int32_t designNumber,
                                const std::vector<ContentRecord>& records) {
  for (const ContentRecord& source : records) {
    contents.Clear();
    contents.RECORD().SetDESIGNNUMBER(designNumber);
    Fill(contents.RECORD(), source.sequenceNumber, source);
    if (contents.Add() != table::kNoError) return contents.GetError();
  }
  return {};
}

// The record last read, as a ContentRecord.
ContentRecord Current(StoreTable<Contents>& contents) {
  Contents::Record record = contents.RECORD();
  ContentRecord out;
  out.sequenceNumber = record.SEQUENCENUMBER();
  std::string type = record.RECORDTYPE();
  out.recordType = type.empty() ? ' ' : type[0];
  out.bcType = record.BCTYPE();
  std::memcpy(out.data.data(), record.THEDATA(), kDataSize);
  return out;
}

// The writing of WriteDesign inside a transaction the caller runs. Every old
// record of the design passes through it once, in sequence order: when
// `previous` is given they are collected there.
table::Error WriteRecords(StoreTable<Contents>& contents, int32_t designNumber,
                          const std::vector<ContentRecord>& records, std::vector<ContentRecord>* previous = nullptr) {
  auto keep = [&] {
    if (previous != nullptr) previous->push_back(Current(contents));
  };
  // Records numbered 0 or below (from other writers, or copied by an import)
  // would be skipped by the rewrite below, or collide with the numbers it
  // gives: they go first, so that only 1..N remain.
  int code = table::kNoError;
  if (SetAtDesign(contents, designNumber, INT32_MIN) != table::kNoError) return contents.GetError();
  while (NextOfDesign(contents, designNumber, code) && contents.RECORD().SEQUENCENUMBER() <= 0) {
    keep();
    if (contents.Delete() != table::kNoError) return contents.GetError();
  }
  if (code != table::kNoError) return contents.GetError();

  // The rest ascend from 1, so the n-th of them is never numbered below n and
  // renumbering it n never meets a number still in use.
  if (SetAtDesign(contents, designNumber) != table::kNoError) return contents.GetError();
  Contents::Record record = contents.RECORD();
  bool rewrite = true;
  int32_t sequence = 1;
  for (const ContentRecord& source : records) {
    // Take a slot: the design's next old record, or a fresh buffer for good.
    if (rewrite && !NextOfDesign(contents, designNumber, code)) {
      if (code != table::kNoError) return contents.GetError();
      rewrite = false;
    }
    if (rewrite) keep();
    if (!rewrite) {
      contents.Clear();
      record.SetDESIGNNUMBER(designNumber);
    }
    Fill(record, sequence++, source);
    if ((rewrite ? contents.Put() : contents.Add()) != table::kNoError) return contents.GetError();
  }
  // Surplus old records of the design.
  while (rewrite && NextOfDesign(contents, designNumber, code)) {
    keep();
    if (contents.Delete() != table::kNoError) return contents.GetError();
  }
  if (code != table::kNoError) return contents.GetError();
  return {};
}

// Whether the design number is held by a Layouts row; false on a read error too.
bool DesignNumberTaken(StoreTable<Layouts>& layouts, int32_t designNumber) {
  std::vector<uint8_t> saved(layouts.Buffer(), layouts.Buffer() + layouts.RecordSize());
  layouts.RECORD().SetDESIGNNUMBER(designNumber);
  const bool taken = layouts.Get(Layouts::DesignNumberKey) == table::kNoError;
  std::memcpy(layouts.Buffer(), saved.data(), saved.size());
  return taken;
}

// How long a save waits in all for other processes that hold the store.
constexpr auto kLockPatience = std::chrono::seconds(10);

// Numbers tried by AddDesign before it gives up on a store that keeps taking them.
constexpr int kAddAttempts = 100;

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

uint64_t Mix(uint64_t digest, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * kFnvPrime;
  return digest;
}

// The version tables beside contents, open; null for a table that keeps
// none (an export file's) or with error set when they cannot be opened.
std::unique_ptr<VersionTables> OpenVersions(StoreTable<Contents>& contents, table::Error& error) {
  error = {};
  if (!KeepsVersions(contents)) return nullptr;
  auto versions = std::make_unique<VersionTables>(contents);
  error = versions->Open();
  return versions;
}

// Whether the stored records (in sequence order, as WriteRecords met them)
// are the given ones, numbered 1..N.
bool SameRecords(const std::vector<ContentRecord>& stored, const std::vector<ContentRecord>& given) {
  if (stored.size() != given.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i) {
    const ContentRecord& a = stored[i];
    const ContentRecord& b = given[i];
    if (a.sequenceNumber != int32_t(i + 1) || a.recordType != b.recordType || a.bcType != b.bcType ||
        a.data != b.data) {
      return false;
    }
  }
  return true;
}

// WriteRecords, keeping what it replaced as a version when the table keeps them.
table::Error WriteKeeping(StoreTable<Contents>& contents, VersionTables* versions, int32_t designNumber,
                          const std::vector<ContentRecord>& records, char kind) {
  std::vector<ContentRecord> previous;
  if (table::Error error = WriteRecords(contents, designNumber, records, versions ? &previous : nullptr);
      error.code != 0) {
    return error;
  }
  if (versions != nullptr && !SameRecords(previous, records)) {
    return KeepVersion(*versions, designNumber, previous, kind);
  }
  return {};
}

// One save inside one transaction. With expectedDigest, only while the
// stored records still digest so (else changedElsewhere, nothing written).
DesignWrite WriteHeldOnce(StoreTable<Contents>& contents, int32_t designNumber,
                          const std::vector<ContentRecord>& records, char kind, const uint64_t* expectedDigest) {
  DesignWrite result;
  std::unique_ptr<VersionTables> versions = OpenVersions(contents, result.error);
  if (result.error.code != 0) return result;
  {
    Transaction transaction(contents);
    if (!transaction.Begun()) return {contents.GetError(), false};
    // On the store file the transaction holds the write lock from here, so
    // nobody saves between this reading and the writing below. A store that
    // locks rows instead lets two saves read at once: holding the design's
    // first record, which every save rewrites, makes the later one wait for
    // the earlier and then read what it saved (and keep that as its version).
    int code = table::kNoError;
    if (SetAtDesign(contents, designNumber, INT32_MIN) != table::kNoError || contents.Hold() != table::kNoError) {
      result.error = contents.GetError();
    } else if (NextOfDesign(contents, designNumber, code), code != table::kNoError) {
      result.error = contents.GetError();
    } else {
      if (expectedDigest != nullptr) {
        std::vector<ContentRecord> stored;
        result.error = ReadDesign(contents, designNumber, stored);
        if (result.error.code == 0 && DesignDigest(stored) != *expectedDigest) result.changedElsewhere = true;
      }
      if (result.error.code == 0 && !result.changedElsewhere) {
        result.error = WriteKeeping(contents, versions.get(), designNumber, records, kind);
        if (result.error.code == 0 && transaction.Commit() != table::kNoError) result.error = contents.GetError();
      }
    }
  }
  // With the hold gone the write becomes durable, or fails to.
  if (contents.Holding() && contents.Release() != table::kNoError && result.error.code == 0 &&
      !result.changedElsewhere) {
    result.error = contents.GetError();
  }
  return result;
}

table::Error AddDesignOnce(StoreTable<Layouts>& layouts, StoreTable<Contents>& contents,
                           const std::vector<ContentRecord>& records, bool keepSequenceNumbers) {
  std::vector<uint8_t> given(layouts.Buffer(), layouts.Buffer() + layouts.RecordSize());
  auto restore = [&] { std::memcpy(layouts.Buffer(), given.data(), given.size()); };
  table::Error error;
  std::unique_ptr<VersionTables> versions = OpenVersions(contents, error);
  if (error.code != 0) return error;
  {
    // Layouts and Contents share the store's file: one transaction holds both.
    Transaction transaction(contents);
    if (!transaction.Begun()) {
      restore();
      return contents.GetError();
    }
    int32_t number = NextDesignNumber(layouts);
    // A store that locks the whole file for the transaction never gets here
    // twice; one that does not may see another writer take the number first.
    for (int attempt = 0;; ++attempt) {
      if (number == 0) {
        error = layouts.GetError().code != 0 ? layouts.GetError()
                                             : table::MakeError(table::kDuplicateKey, "no design number left");
        break;
      }
      restore();
      layouts.RECORD().SetDESIGNNUMBER(number);
      if (layouts.Add() == table::kNoError) break;
      error = layouts.GetError();
      if (error.code != table::kDuplicateKey || attempt == kAddAttempts - 1 ||
          !DesignNumberTaken(layouts, number)) {
        break;
      }
      error = {};
      number = NextDesignNumber(layouts);
    }
    // Versions of a deleted design that held the number are not this one's.
    if (error.code == 0 && versions != nullptr) error = DropVersions(*versions, number);
    if (error.code == 0) {
      error = keepSequenceNumbers ? AddNumberedRecords(contents, number, records)
                                  : WriteRecords(contents, number, records);
    }
    if (error.code == 0 && transaction.Commit() != table::kNoError) error = contents.GetError();
    if (error.code == 0) {
      restore();
      layouts.RECORD().SetDESIGNNUMBER(number);
      return {};
    }
  }
  restore();
  return error;
}

const table::Error& ErrorOf(const table::Error& error) { return error; }
const table::Error& ErrorOf(const DesignWrite& write) { return write.error; }

// Runs a whole transaction again while it failed only because another process
// held the store (its busy timeout is short), up to kLockPatience in all:
// designers saving at the same moment wait for each other instead of failing.
template <typename Attempt>
auto WhileLocked(Attempt attempt) {
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    auto result = attempt();
    const int code = ErrorOf(result).code;
    if ((code != table::kFileLocked && code != table::kRecordHeld) || std::chrono::steady_clock::now() >= deadline) {
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// With the highest number at the limit, the number above the highest of the
// others: the lowest free one above the run of taken numbers that ends at the
// limit. 0 when the numbers from 1 up are all taken or the table cannot be
// read. REQUIRES: the table is positioned on the design numbered INT32_MAX.
int32_t FreeBelowTheLimit(StoreTable<Layouts>& layouts) {
  int32_t runStart = INT32_MAX;
  while (runStart > 1) {
    const int code = layouts.Previous();
    if (code == table::kRecordNotAvailable) return 1;
    if (code != table::kNoError) return 0;
    const int32_t number = layouts.RECORD().DESIGNNUMBER();
    if (number < runStart - 1) return std::max(number, 0) + 1;
    runStart = std::min(runStart, number);
  }
  return 0;
}

}  // namespace

int32_t NextDesignNumber(StoreTable<Layouts>& layouts) {
  std::vector<uint8_t> saved(layouts.Buffer(), layouts.Buffer() + layouts.RecordSize());
  int32_t next = 0;
  layouts.Clear(1);
  int code = layouts.SetKeyAt(Layouts::DesignNumberKey);
  if (code == table::kNoError) code = layouts.Previous();
  if (code == table::kRecordNotAvailable) {
    next = 1;
  } else if (code == table::kNoError) {
    int32_t highest = layouts.RECORD().DESIGNNUMBER();
    next = highest == INT32_MAX ? FreeBelowTheLimit(layouts) : std::max(highest, 0) + 1;
  }
  std::memcpy(layouts.Buffer(), saved.data(), saved.size());
  return next;
}

uint64_t DesignDigest(const std::vector<ContentRecord>& records) {
  std::vector<const ContentRecord*> bySequence;
  bySequence.reserve(records.size());
  for (const ContentRecord& record : records) bySequence.push_back(&record);
  std::stable_sort(bySequence.begin(), bySequence.end(), [](const ContentRecord* a, const ContentRecord* b) {
    return a->sequenceNumber < b->sequenceNumber;
  });
  uint64_t digest = kFnvOffset;
  const uint64_t count = records.size();
  digest = Mix(digest, reinterpret_cast<const uint8_t*>(&count), sizeof count);
  for (const ContentRecord* record : bySequence) {
    const int32_t sequence = record->sequenceNumber;
    digest = Mix(digest, reinterpret_cast<const uint8_t*>(&sequence), sizeof sequence);
    digest = Mix(digest, reinterpret_cast<const uint8_t*>(&record->recordType), 1);
    digest = Mix(digest, &record->bcType, 1);
    digest = Mix(digest, record->data.data(), record->data.size());
  }
  return digest;
}

table::Error WriteDesign(StoreTable<Contents>& contents, int32_t designNumber,
                         const std::vector<ContentRecord>& records) {
  return WriteDesignKeeping(contents, designNumber, records, 'S');
}

table::Error WriteDesignKeeping(StoreTable<Contents>& contents, int32_t designNumber,
                                const std::vector<ContentRecord>& records, char versionKind) {
  return WhileLocked([&] { return WriteHeldOnce(contents, designNumber, records, versionKind, nullptr).error; });
}

DesignWrite WriteDesignIfUnchanged(StoreTable<Contents>& contents, int32_t designNumber,
                                   const std::vector<ContentRecord>& records, uint64_t expectedDigest) {
  return WhileLocked([&] { return WriteHeldOnce(contents, designNumber, records, 'S', &expectedDigest); });
}

table::Error AddDesign(StoreTable<Layouts>& layouts, StoreTable<Contents>& contents,
                       const std::vector<ContentRecord>& records) {
  return WhileLocked([&] { return AddDesignOnce(layouts, contents, records, /*keepSequenceNumbers=*/false); });
}

table::Error AddDesignAsNumbered(StoreTable<Layouts>& layouts, StoreTable<Contents>& contents,
                                 const std::vector<ContentRecord>& records) {
  return WhileLocked([&] { return AddDesignOnce(layouts, contents, records, /*keepSequenceNumbers=*/true); });
}

table::Error DeleteDesignContents(StoreTable<Contents>& contents, int32_t designNumber) {
  Transaction transaction(contents);
  if (!transaction.Begun()) return contents.GetError();
  if (SetAtDesign(contents, designNumber, INT32_MIN) != table::kNoError) return contents.GetError();
  int code = table::kNoError;
  while (NextOfDesign(contents, designNumber, code)) {
    if (contents.Delete() != table::kNoError) return contents.GetError();
  }
  if (code != table::kNoError) return contents.GetError();
  if (transaction.Commit() != table::kNoError) return contents.GetError();
  return {};
}

table::Error ReadDesign(StoreTable<Contents>& contents, int32_t designNumber,
                        std::vector<ContentRecord>& records) {
  records.clear();
  Contents::Record record = contents.RECORD();
  contents.Clear();
  record.SetDESIGNNUMBER(designNumber);
  if (contents.SetKeyAt(Contents::DESIGNNUMBERKEY) != table::kNoError) return contents.GetError();
  // One save's records, not a mixture with another's committed meanwhile.
  contents.BeginReading();
  int code = table::kNoError;
  while (NextOfDesign(contents, designNumber, code)) {
    ContentRecord out;
    out.sequenceNumber = record.SEQUENCENUMBER();
    std::string type = record.RECORDTYPE();
    out.recordType = type.empty() ? ' ' : type[0];
    out.bcType = record.BCTYPE();
    std::memcpy(out.data.data(), record.THEDATA(), kDataSize);
    records.push_back(out);
  }
  const table::Error readError = contents.GetError();
  contents.EndReading();
  // The key leaves the order of equal values to the store; saving order is
  // the one a user expects of the controls of one kind.
  std::stable_sort(records.begin(), records.end(), [](const ContentRecord& a, const ContentRecord& b) {
    char ta = UpperType(a.recordType), tb = UpperType(b.recordType);
    if (ta != tb) return ta < tb;
    if (a.bcType != b.bcType) return a.bcType < b.bcType;
    return a.sequenceNumber < b.sequenceNumber;
  });
  if (code != table::kNoError) return readError;
  return {};
}

DesignContents SortDesign(const std::vector<ContentRecord>& records, int bandCount) {
  DesignContents design;
  auto inList = [&](uint8_t index) { return index >= 1 && index <= bandCount; };
  for (const ContentRecord& record : records) {
    DecodedRecord decoded = Decode(record);
    if (auto* settings = std::get_if<ReportSettings>(&decoded)) {
      if (!design.settings) design.settings = *settings;
    } else if (auto* band = std::get_if<BandRecord>(&decoded)) {
      if (inList(band->bandIndex)) {
        design.bands.push_back({record.bcType, *band});
      } else {
        design.orphans.push_back({record.recordType, band->bandIndex});
      }
    } else if (auto* control = std::get_if<ControlRecord>(&decoded)) {
      if (inList(control->bandIndex)) {
        design.controls.push_back({record.bcType, *control});
      } else {
        design.orphans.push_back({record.recordType, control->bandIndex});
      }
    }
  }
  return design;
}

}  // namespace velmor::store
