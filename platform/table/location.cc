// SPDX-License-Identifier: Apache-2.0
// Where the store lives: the setting that puts it on a server.
#include <cstdlib>

#include "platform/ini.h"
#include "platform/table/table.h"

namespace velmor::table {

std::string StoreConnection() {
  if (const char* variable = std::getenv("VELMOR_STORE"); variable != nullptr && *variable != '\0') return variable;
  return platform::ReadIniValue("Store", "Connection", "", "velmors.ini");
}

}  // namespace velmor::table
