#include "runtime/contents_access.h"

#include <algorithm>

#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::runtime {

void AcquireContents() { support::Acquire(store::Store().contents); }

void ReleaseContents() { support::Release(store::Store().contents); }

bool ContentsAcquired() { return store::Store().contents.Used > 0; }

int32_t CurrentDesignNumber() { return store::R_Design().RECORD().DESIGNNUMBER(); }

void PositionAtDesign(int32_t design) {
  auto& contents = store::Store().contents;
  contents.Clear();
  contents.RECORD().SetDESIGNNUMBER(design);
  contents.SetKeyAt(store::Contents::DESIGNNUMBERKEY);
}

std::optional<store::ContentRecord> NextRecordOf(int32_t design) {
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
