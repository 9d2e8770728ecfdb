// SPDX-License-Identifier: Apache-2.0
// Running the Python readers of this folder on a file: what the csv module
// or openpyxl make of it, as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tests/common/programs.h"

namespace velmor::test_support {

// The JSON a reader prints, or null when it failed.
inline nlohmann::json ReadWith(const std::string& reader, const std::string& arguments) {
  auto [status, output] = RunCommand("/usr/bin/python3 " + Quoted(std::string(VELMOR_SOURCE_DIR) +
                                                        "/tests/formats/" + reader) +
                                     " " + arguments);
  if (status != 0) return nullptr;
  return nlohmann::json::parse(output, nullptr, false);
}

inline nlohmann::json CsvRows(const std::string& path, const std::string& delimiter = ",") {
  return ReadWith("read_csv.py", Quoted(path) + " " + Quoted(delimiter));
}

}  // namespace velmor::test_support
