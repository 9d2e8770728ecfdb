// SPDX-License-Identifier: Apache-2.0
// Where the store lives: a directory, or a server named by a connection
// string; chosen by the host, by VELMOR_STORE, or by velmors.ini.
#include <cstdlib>
#include <filesystem>

#include "platform/context.h"
#include "platform/ini.h"
#include "platform/table/table.h"

namespace velmor::table {
namespace {

struct ChosenStore {
  std::optional<StorePlace> place;
};

StorePlace FromEnvironment() {
  const char* variable = std::getenv("VELMOR_STORE");
  if (variable == nullptr || *variable == '\0') return {};
  if (IsConnectionString(variable)) return {"", variable};
  return {variable, ""};
}

}  // namespace

bool IsConnectionString(std::string_view text) {
  std::error_code error;
  if (std::filesystem::is_directory(std::filesystem::path(std::string(text)), error)) return false;
  return text.starts_with("postgresql://") || text.starts_with("postgres://") ||
         text.find('=') != std::string_view::npos;
}

void ChooseStore(std::optional<StorePlace> place) { Context::Current().Get<ChosenStore>().place = std::move(place); }

StorePlace CurrentStorePlace() {
  if (const auto& chosen = Context::Current().Get<ChosenStore>().place) return *chosen;
  if (StorePlace fromEnvironment = FromEnvironment(); !fromEnvironment.directory.empty() || !fromEnvironment.connection.empty()) {
    return fromEnvironment;
  }
  return {"", platform::ReadIniValue("Store", "Connection", "", "velmors.ini")};
}

std::string StoreConnection() { return CurrentStorePlace().connection; }

std::string StoreFilePath(std::string_view fileName) {
  const std::string directory = CurrentStorePlace().directory;
  if (directory.empty()) return std::string(fileName);
  return (std::filesystem::path(directory) / std::string(fileName)).string();
}

}  // namespace velmor::table
