// SPDX-License-Identifier: Apache-2.0
// The sample store (samples/store.json) built by velmor-store in `dir`, with
// the logo its designs name, for tests that run the programs on it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmor::test_support {

inline bool MakeSampleStore(const std::filesystem::path& dir) {
  const std::string source = VELMOR_SOURCE_DIR;
  const std::string tool = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-store/velmor-store";
  std::filesystem::create_directories(dir / "samples");
  std::filesystem::copy(source + "/samples/images", dir / "samples" / "images");
  const std::string command = "cd '" + dir.string() + "' && '" + tool + "' create >/dev/null && '" +
                              tool + "' load '" + source + "/samples/store.json' >/dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace velmor::test_support
