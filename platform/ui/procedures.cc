// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/procedures.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace velmor::ui {
namespace {

std::string Upper(std::string_view name) {
  std::string result(name);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// Keyed by the upper-case name; the value keeps the name as registered.
std::map<std::string, std::pair<std::string, Procedure>>& Registry() {
  // Built on first use, so a registrar in another source file can run before this file's statics
  // exist.
  static std::map<std::string, std::pair<std::string, Procedure>> registry;
  return registry;
}

}  // namespace

void RegisterProcedure(std::string name, Procedure procedure) {
  // Taken first, because the next line moves name away.
  auto key = Upper(name);
  Registry()[key] = {std::move(name), std::move(procedure)};
}

const Procedure* FindProcedure(std::string_view name) {
  auto found = Registry().find(Upper(name));
  // Points into the map; registering the same name again changes the procedure behind it.
  return found == Registry().end() ? nullptr : &found->second.second;
}

std::vector<std::string> ProcedureNames() {
  std::vector<std::string> names;
  for (const auto& [key, entry] : Registry()) names.push_back(entry.first);
  return names;
}

}  // namespace velmor::ui
