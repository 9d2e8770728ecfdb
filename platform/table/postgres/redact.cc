// SPDX-License-Identifier: Apache-2.0
#include <libpq-fe.h>

#include "platform/table/table.h"

namespace velmor::table {

std::string RedactConnection(std::string_view connection) {
  char* problem = nullptr;
  PQconninfoOption* options = PQconninfoParse(std::string(connection).c_str(), &problem);
  PQfreemem(problem);
  // Unreadable text may hold anything, a password too.
  if (options == nullptr) return "(a connection string that cannot be read)";
  std::string shown;
  for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
    // The parser lists every option it knows, and those the string does not set have a null value.
    if (option->val == nullptr || std::string_view(option->keyword) == "password") continue;
    if (!shown.empty()) shown += ' ';
    shown += std::string(option->keyword) + "=" + option->val;
  }
  PQconninfoFree(options);
  return shown;
}

}  // namespace velmor::table
