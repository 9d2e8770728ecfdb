// SPDX-License-Identifier: Apache-2.0
// The records of the Performance Anchor Report, shared by the engine's run
// and the floor so that both print the same texts.
#pragma once

#include <cstdio>
#include <string>

namespace velmor::bench {

struct AnchorRecord {
  long number;
  double amount;  // -5000.00 .. 94,999.99, two decimals
  int year, month, day;
};

inline AnchorRecord MakeRecord(long number) {
  long cents = (number * 7919L) % 10000000L - 500000L;
  int dayOfYear = static_cast<int>(number % 336);
  return {number, cents / 100.0, 2020 + static_cast<int>(number % 7), 1 + dayOfYear / 28,
          1 + dayOfYear % 28};
}

inline std::string NumberText(long number) { return std::to_string(number); }

inline std::string CustomerText(long number) {
  char text[32];
  std::snprintf(text, sizeof text, "Customer %06ld", number % 1000000);
  return text;
}

// As the picture @n-14.2 prints it: grouped, two decimals, leading minus.
inline std::string AmountText(double amount) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.2f", amount < 0 ? -amount : amount);
  std::string whole(digits, std::string(digits).find('.'));
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return (amount < 0 ? "-" : "") + grouped + std::string(digits).substr(whole.size());
}

// As the picture @d6. prints it.
inline std::string DateText(const AnchorRecord& record) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", record.day, record.month, record.year);
  return text;
}

inline constexpr const char* kTitle = "Performance Anchor Report";

}  // namespace velmor::bench
