// SPDX-License-Identifier: Apache-2.0
// Table rows as JSON objects, for velmor-store.
//
// A row is an object whose keys are the table's field names without prefix
// ("TYPENUMBER"). A Contents or E_Content row carries its data area not as
// bytes but as an object "data" with the named fields of its record type's
// layout (store/contents.h): ReportSettings for "A", BandRecord for "B",
// ControlRecord for "C". Fields left out take their defaults; unknown keys,
// values out of range and texts longer than their field are errors.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/table/table.h"

namespace velmor::tools {

// Fills the table's buffer from `row`. Returns "" or the error text.
std::string RowToBuffer(const nlohmann::ordered_json& row, table::Table& table);

// The table's buffer as a row.
nlohmann::ordered_json BufferToRow(const table::Table& table);

// True for a table of the Contents layout (R_C, E_C prefixes alike).
bool IsContentsTable(const table::Table& table);

}  // namespace velmor::tools
