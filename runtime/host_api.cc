// SPDX-License-Identifier: Apache-2.0
// The host's C interface beside the two procedures: the store's place, the
// halt handler and the runtime's warnings.
#include <filesystem>
#include <string>
#include <utility>

#include "platform/halt.h"
#include "platform/table/table.h"
#include "support/host_warnings.h"
#include "velmor/velmor.h"

static_assert(VELMOR_HALT_STATUS == velmor::platform::kHaltStatus);

namespace {

bool Unset(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

extern "C" VELMOR_EXPORT int32_t VelmorSetStoreDirectory(const char* directory) {
  if (Unset(directory)) {
    velmor::table::ChooseStore(std::nullopt);
    return velmor::table::kNoError;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) return velmor::table::kFileNotFound;
  // A relative name means the directory it names now, whatever the host's
  // working directory becomes.
  const std::filesystem::path absolute = std::filesystem::absolute(directory, error);
  velmor::table::ChooseStore(velmor::table::StorePlace{error ? std::string(directory) : absolute.string(), ""});
  return velmor::table::kNoError;
}

extern "C" VELMOR_EXPORT int32_t VelmorSetStoreConnection(const char* connection) {
  if (Unset(connection)) {
    velmor::table::ChooseStore(std::nullopt);
  } else {
    velmor::table::ChooseStore(velmor::table::StorePlace{"", connection});
  }
  return velmor::table::kNoError;
}

extern "C" VELMOR_EXPORT void VelmorSetHaltHandler(VelmorHaltHandler handler, void* data) {
  if (handler == nullptr) {
    velmor::platform::SetHaltHandler({});
    return;
  }
  velmor::platform::SetHaltHandler(
      [handler, data](int status, const std::string& text) { handler(status, text.c_str(), data); });
}

extern "C" VELMOR_EXPORT int32_t VelmorWarningCount(void) {
  return static_cast<int32_t>(velmor::support::HostWarnings().size());
}

extern "C" VELMOR_EXPORT const char* VelmorWarningText(int32_t index) {
  const auto& texts = velmor::support::HostWarnings();
  if (index < 0 || static_cast<size_t>(index) >= texts.size()) return nullptr;
  return texts[static_cast<size_t>(index)].c_str();
}

extern "C" VELMOR_EXPORT void VelmorClearWarnings(void) { velmor::support::ClearHostWarnings(); }

namespace velmor {

HaltHandler SetHaltHandler(HaltHandler handler) { return platform::SetHaltHandler(std::move(handler)); }

}  // namespace velmor
