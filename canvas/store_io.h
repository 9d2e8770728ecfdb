// SPDX-License-Identifier: Apache-2.0
// The canvas's access to the store: the detail bands of the report type in
// the LTypes record buffer and the contents records of the design in the
// Layouts record buffer. The tables are expected open (the designer opens
// them when its window opens); a table that cannot be read gives no rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/table/errors.h"
#include "store/contents.h"
#include "store/design.h"

namespace velmor::canvas {

// One BonTypes row, sizes in thousandths of an inch.
struct DetailBandRow {
  uint8_t detailNumber = 0;
  std::string name;
  uint8_t absolute = 0;
  uint8_t pageBefore = 0;
  uint8_t pageAfter = 0;
  uint8_t withPrior = 0;
  uint8_t withNext = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;   // 0 = as wide as the report
  int32_t height = 0;  // 0 = default height
};

// The BonTypes rows of the report type in the LTypes buffer, in
// R_B:TYPENUMBERKEY order.
std::vector<DetailBandRow> ReadDetailBands();

// The contents records of the design in the Layouts buffer, in
// R_C:DESIGNNUMBERKEY order (settings, bands by kind, controls by kind).
std::vector<store::ContentRecord> ReadDesignRecords();

// Writes the records as the design in the Layouts buffer, sequence numbers
// 1 to N; the store's error when it failed to write them.
table::Error WriteDesignRecords(const std::vector<store::ContentRecord>& records);
// The same, only while the design's stored records have `expectedDigest`.
store::DesignWrite WriteDesignRecordsIfUnchanged(const std::vector<store::ContentRecord>& records,
                                                 uint64_t expectedDigest);

}  // namespace velmor::canvas
