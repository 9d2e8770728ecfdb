// SPDX-License-Identifier: Apache-2.0
#include "runtime/contents_access.h"

#include <vector>

#include "runtime/runtime.h"

#include <algorithm>

#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::runtime {
namespace {

// The design read from memory instead of the table, and where its next
// record is; none while no DesignRecordsInMemory lives.
struct InMemory {
  int32_t design = 0;
  std::optional<std::vector<store::ContentRecord>> records;  // in the table's key order
  size_t next = 0;
};
InMemory& Memory() {
  static InMemory memory;
  return memory;
}

}  // namespace

DesignRecordsInMemory::DesignRecordsInMemory(int32_t design, const std::vector<store::ContentRecord>& records) {
  // The order the store would give them in: by record type and kind, equal
  // keys in the order they were written.
  std::vector<store::ContentRecord> sorted = records;
  std::stable_sort(sorted.begin(), sorted.end(), [](const store::ContentRecord& a, const store::ContentRecord& b) {
    if (a.recordType != b.recordType) return a.recordType < b.recordType;
    if (a.bcType != b.bcType) return a.bcType < b.bcType;
    return a.sequenceNumber < b.sequenceNumber;
  });
  Memory() = InMemory{design, std::move(sorted), 0};
}

DesignRecordsInMemory::~DesignRecordsInMemory() { Memory() = InMemory{}; }

bool AcquireContents() { return support::Acquire(store::Store().contents, support::Missing::kRefuse); }

std::string StoreShown() {
  const table::StorePlace place = table::CurrentStorePlace();
  return place.connection.empty() ? table::StoreFilePath() : table::RedactConnection(place.connection);
}

void ReleaseContents() { support::Release(store::Store().contents); }

bool ContentsAcquired() { return store::Store().contents.Used > 0; }

int32_t CurrentDesignNumber() { return store::R_Design().RECORD().DESIGNNUMBER(); }

void PositionAtDesign(int32_t design) {
  if (Memory().records && Memory().design == design) {
    Memory().next = 0;
    return;
  }
  auto& contents = store::Store().contents;
  contents.Clear();
  contents.RECORD().SetDESIGNNUMBER(design);
  contents.SetKeyAt(store::Contents::DESIGNNUMBERKEY);
}

std::optional<store::ContentRecord> NextRecordOf(int32_t design) {
  if (InMemory& memory = Memory(); memory.records && memory.design == design) {
    if (memory.next >= memory.records->size()) return std::nullopt;
    return (*memory.records)[memory.next++];
  }
  auto& contents = store::Store().contents;
  if (contents.Next() != table::kNoError) return std::nullopt;
  store::Contents::Record row = contents.RECORD();
  if (row.DESIGNNUMBER() != design) return std::nullopt;
  store::ContentRecord record;
  record.sequenceNumber = row.SEQUENCENUMBER();
  std::string type = row.RECORDTYPE();
  record.recordType = type.empty() ? ' ' : type.front();
  record.bcType = row.BCTYPE();
  std::copy_n(row.THEDATA(), store::kDataSize, record.data.begin());
  return record;
}

}  // namespace velmor::runtime
