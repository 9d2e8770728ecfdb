// SPDX-License-Identifier: Apache-2.0
// Any bytes must read as some picture and print without reading out of bounds
// or breaking the length promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "canvas/samples.h"
#include "platform/report/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first bytes choose the value; the rest is the picture.
  if (size < 8) return 0;
  int64_t units = 0;
  for (int i = 0; i < 8; ++i) units = static_cast<int64_t>((static_cast<uint64_t>(units) << 8) | data[i]);
  std::string_view picture(reinterpret_cast<const char*>(data + 8), size - 8);

  std::string sample = canvas::SampleText(picture, "Field");
  if (sample.size() > report::kMaxPictureText) std::abort();

  report::Picture parsed = report::ParsePicture(picture);
  double asDouble = 0;
  static_assert(sizeof asDouble == sizeof units);
  __builtin_memcpy(&asDouble, &units, sizeof asDouble);
  const report::Value values[] = {
      asDouble,
      static_cast<double>(units % 1000000) / 100.0,
      report::Decimal{units, static_cast<int>(data[0] % 21)},
      report::Date{static_cast<int>(units % 12000), static_cast<int>(data[1] % 14), static_cast<int>(data[2] % 33)},
      report::Time{static_cast<int>(data[3] % 26), static_cast<int>(data[4] % 62), static_cast<int>(data[5] % 62)},
      std::string(picture.substr(0, 40)),
      std::to_string(units),
  };
  for (const report::Value& value : values) {
    std::string printed = report::FormatValue(parsed, value);
    if (printed.size() > report::kMaxPictureText) std::abort();
  }
  return 0;
}
