// SPDX-License-Identifier: Apache-2.0
// The opaque record position of views: a text naming a record in one key
// order by its key values and rowid, so that a view can reposition on it
// even after the record itself was deleted.
//
// Format: "<key index>:<hex of the key fields' bytes>:<rowid>".
// Internal to platform/table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/backend.h"

namespace velmor::table {

std::string EncodePosition(const TableDef& def, int key, const uint8_t* record, int64_t rowid);

struct DecodedPosition {
  int key = -1;
  std::vector<KeyValue> values;
  int64_t rowid = 0;
};
// nullopt for a malformed text or one of another key.
std::optional<DecodedPosition> DecodePosition(const TableDef& def, int key, std::string_view position);

}  // namespace velmor::table
