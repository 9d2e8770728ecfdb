// SPDX-License-Identifier: Apache-2.0
// Where a sequence of Next/Previous stands in one key order (or in table
// order, key -1). Reads never keep a statement open between calls:
// each read seeks from the key values and rowid of the record read last, so
// another process's changes in between are seen and no lock is kept.
//
// Internal to platform/table.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/table/backend.h"
#include "platform/table/table.h"

namespace velmor::table {

struct Table::Cursor {
  enum class State {
    kStart,        // Next reads the first record, Previous the last
    kAtValue,      // Next: first key >= values; Previous: last key <= values
    kOnRecord,     // after (values, rowid): Next reads the one after, Previous the one before
    kBeforeFirst,  // Previous ran off the start
    kAfterLast,    // Next ran off the end
  };
  int key = -1;
  State state = State::kStart;
  std::vector<KeyValue> values;
  int64_t rowid = 0;
  bool inclusive = false;  // kOnRecord: the record at (values, rowid) itself comes first
};

}  // namespace velmor::table
