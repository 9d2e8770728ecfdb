// SPDX-License-Identifier: Apache-2.0
#include "canvas/store_io.h"

#include "store/design.h"
#include "store/tables.h"

namespace velmor::canvas {

std::vector<DetailBandRow> ReadDetailBands() {
  auto& bonTypes = store::Store().bonTypes;
  std::vector<DetailBandRow> rows;
  if (!bonTypes.IsOpen()) return rows;
  const int32_t typeNumber = store::R_Types().RECORD().TYPENUMBER();
  store::BonTypes::Record record = bonTypes.RECORD();
  // Clearing first leaves no values of an earlier row in the key, so SetKeyAt starts at the
  // beginning of this type's rows.
  bonTypes.Clear();
  record.SetTYPENUMBER(typeNumber);
  if (bonTypes.SetKeyAt(store::BonTypes::TYPENUMBERKEY) != 0) return rows;
  // The key runs on into the rows of other types, so the number is checked after each Next; the
  // same record object shows each newly read row.
  while (bonTypes.Next() == 0 && record.TYPENUMBER() == typeNumber) {
    DetailBandRow& row = rows.emplace_back();
    row.detailNumber = record.DETAILNUMBER();
    row.name = record.DETAILNAME();
    row.absolute = record.ABSOLUTE();
    row.pageBefore = record.PAGEBEFORE();
    row.pageAfter = record.PAGEAFTER();
    row.withPrior = record.WITHPRIOR();
    row.withNext = record.WITHNEXT();
    row.x = record.XPOS();
    row.y = record.YPOS();
    row.width = record.WIDTH();
    row.height = record.HEIGHT();
  }
  return rows;
}

std::vector<store::ContentRecord> ReadDesignRecords() {
  std::vector<store::ContentRecord> records;
  auto& contents = store::Store().contents;
  if (!contents.IsOpen()) return records;
  // A read error ends the reading; what was read before it is loaded.
  store::ReadDesign(contents, store::R_Design().RECORD().DESIGNNUMBER(), records);
  return records;
}

table::Error WriteDesignRecords(const std::vector<store::ContentRecord>& records) {
  auto& contents = store::Store().contents;
  if (!contents.IsOpen()) return table::MakeError(table::kFileNotOpen, contents.Name());
  return store::WriteDesign(contents, store::R_Design().RECORD().DESIGNNUMBER(), records);
}

store::DesignWrite WriteDesignRecordsIfUnchanged(const std::vector<store::ContentRecord>& records,
                                                 uint64_t expectedDigest) {
  auto& contents = store::Store().contents;
  if (!contents.IsOpen()) return {table::MakeError(table::kFileNotOpen, contents.Name()), false};
  return store::WriteDesignIfUnchanged(contents, store::R_Design().RECORD().DESIGNNUMBER(), records,
                                       expectedDigest);
}

}  // namespace velmor::canvas
