// SPDX-License-Identifier: Apache-2.0
// The runtime's view of the store: the design number the host made current
// in R_Design, and the Contents table read in R_C:DESIGNNUMBERKEY order
// (design number, record type, kind) from a design's first record.
//
// The table, its record buffer, its position and its open counter are the
// library's own (shared with the designer); nothing here is cached between
// calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/contents.h"

namespace velmor::runtime {

// Opens Contents through the checked open when its open counter is 0, then
// raises the counter. False, with the counter as it was, when the table does
// not exist (a missing store is not created for printing); every other
// failure halts in the checked open.
bool AcquireContents();

// The store for messages: its file path, or its server without password.
std::string StoreShown();

// Lowers the open counter and closes the table at 0; does nothing when the
// counter is already 0.
void ReleaseContents();

// Whether the open counter is above 0.
bool ContentsAcquired();

// R_D:DESIGNNUMBER of the R_Design record buffer.
int32_t CurrentDesignNumber();

// Positions the table before the first record of `design` on
// R_C:DESIGNNUMBERKEY.
void PositionAtDesign(int32_t design);

// Reads the next record in key order; nullopt at the end of the table, on a
// read error, or at a record of another design.
std::optional<store::ContentRecord> NextRecordOf(int32_t design);

}  // namespace velmor::runtime
