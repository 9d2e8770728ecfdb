// SPDX-License-Identifier: Apache-2.0
// Small text helpers shared by the headless back end's sources.
#pragma once

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

namespace velmor::ui::headless {

inline std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// A whole decimal number filling the text; false for anything else.
inline bool ParseInt(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  if (*end != 0 || number < INT_MIN || number > INT_MAX) return false;
  value = static_cast<int>(number);
  return true;
}

}  // namespace velmor::ui::headless
