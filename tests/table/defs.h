// SPDX-License-Identifier: Apache-2.0
// Two small definitions shaped like the store's tables, shared by the table
// tests and their peer process.
#pragma once

#include <string>

#include "platform/table/table.h"

namespace velmor::table::testing {

// Designs: number (unique), type + name (unique), name alone (duplicates,
// case-insensitive).
inline TableDef DesignDef(std::string name = "Velmor1\\!Layouts") {
  return MakeTableDef(std::move(name), "R_D",
                      {Long("R_D:DESIGNNUMBER"), Long("R_D:TYPENUMBER"), String("R_D:DESIGNNAME", 32)},
                      {{"R_D:DesignNumberKey", {"R_D:DESIGNNUMBER"}},
                       {"R_D:TypeKey", {"R_D:TYPENUMBER", "R_D:DESIGNNAME"}},
                       {"R_D:NameKey", {"R_D:DESIGNNAME"}, false, true}});
}

// Contents: design + sequence (unique), design + record type + kind
// (duplicates, case-insensitive).
inline TableDef ContentsDef(std::string name = "Velmor1\\!Contents") {
  return MakeTableDef(std::move(name), "R_C",
                      {Long("R_C:DESIGNNUMBER"), Long("R_C:SEQUENCENUMBER"), String("R_C:RECORDTYPE", 1),
                       Byte("R_C:BCTYPE"), String("R_C:THEDATA", 500)},
                      {{"R_C:DESIGNNUMBERSEQ", {"R_C:DESIGNNUMBER", "R_C:SEQUENCENUMBER"}},
                       {"R_C:DESIGNNUMBERKEY", {"R_C:DESIGNNUMBER", "R_C:RECORDTYPE", "R_C:BCTYPE"}, false, true}});
}

enum DesignField { kNumber, kType, kName };
enum DesignKey { kByNumber, kByTypeName, kByName };

}  // namespace velmor::table::testing
