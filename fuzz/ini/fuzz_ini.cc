// SPDX-License-Identifier: Apache-2.0
// Feeds arbitrary bytes to the INI parser as a configuration file and looks
// up every catalogue key in it, cutting each value as the catalogue does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ini.h"
#include "support/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  velmor::platform::IniFile file = velmor::platform::IniFile::Parse(text);
  for (const velmor::support::CatalogueEntry& entry : velmor::support::CatalogueEntries()) {
    std::optional<std::string> value = file.Find(velmor::support::kCatalogueSection, entry.key);
    if (!value) continue;
    std::string cut = velmor::support::CutToLength(*value, entry.length);
    if (cut.size() > value->size() || value->compare(0, cut.size(), cut) != 0) __builtin_trap();
    if (cut.size() > entry.length * 4) __builtin_trap();
  }
  // Section and key names taken from the input itself.
  size_t split = text.find('\n');
  if (split != std::string_view::npos)
    (void)file.Find(text.substr(0, split), text.substr(split + 1));
  return 0;
}
