// SPDX-License-Identifier: Apache-2.0
#include "platform/report/xlsx_format.h"

#include <string_view>

namespace velmor::report::internal {

namespace {

std::string Quoted(const std::string& text) {
  std::string result = "\"";
  for (char c : text) {
    if (c == '"') result += "\\\"";
    else result += c;
  }
  return result + "\"";
}

// Characters of a format that Excel reads as what they say, not as the
// locale's separators.
std::string Literal(char c) { return std::string("\\") + c; }

}  // namespace

std::optional<std::string> ExcelNumberFormat(const ::report::NumberPicture& picture, double value) {
  // A decimal comma prints as the reader's locale has it, not as the picture.
  if (picture.DecimalChar() != '.') return std::nullopt;
  if (value < 0 && !picture.leadingMinus && !picture.trailingMinus) return std::nullopt;
  std::string digits;
  const int positions = picture.IntegerPositions();
  if (picture.fill == '0') {
    int count = 0;
    for (int position = 1; position <= positions; ++position) {
      if (!picture.IsGroupPosition(position)) ++count;
    }
    digits.assign(std::max(1, count), '0');
  } else if (picture.Grouped() && positions > 3) {
    digits = "#,##0";
  } else {
    digits = "0";
  }
  if (picture.places > 0) digits += "." + std::string(static_cast<size_t>(picture.places), '0');
  // The printed text pads between the currency and the digits: a fill of
  // blanks does the same in a cell of any width.
  const std::string prefix = picture.prefix.empty() ? "" : Quoted(picture.prefix) + "* ";
  const std::string suffix = picture.suffix.empty() ? "" : Quoted(picture.suffix);
  const std::string positive = prefix + digits + suffix;
  std::string format = positive;
  if (picture.trailingMinus) format += ";" + positive + "-";
  else if (picture.blankWhenZero) format += ";-" + positive;
  if (picture.blankWhenZero) format += ";";
  return format;
}

std::string ExcelDateFormat(const ::report::Picture& picture) {
  static constexpr std::string_view kDates[] = {
      "mmSddSyy",  "mmSddSyyyy", "mmm dd, yyyy", "mmmm dd, yyyy", "ddSmmSyy", "ddSmmSyyyy",
      "dd mmm yy", "dd mmm yyyy", "yySmmSdd",    "yyyySmmSdd",    "yymmdd",   "yyyymmdd",
      "mmSyy",     "mmSyyyy",     "yySmm",       "yyyySmm"};
  static constexpr std::string_view kTimes[] = {"hhSmm",    "hhmm",   "hh:mm AM/PM",
                                                "hhSmmSss", "hhmmss", "hhSmmSss AM/PM"};
  std::string_view shape;
  if (picture.kind == ::report::PictureKind::kDate) {
    shape = kDates[picture.dateNumber - 1];
  } else {
    shape = kTimes[picture.timeNumber - 1];
  }
  std::string format;
  for (char c : shape) {
    if (c == 'S') {
      format += Literal(picture.separator);
    } else if (c == ' ' || c == ',') {
      format += Literal(c);
    } else {
      format += c;
    }
  }
  // A 12-hour picture names its separator too.
  if (picture.kind == ::report::PictureKind::kTime && (picture.timeNumber == 3 || picture.timeNumber == 6)) {
    size_t colon = format.find(':');
    if (colon != std::string::npos) format.replace(colon, 1, Literal(picture.separator));
  }
  return format;
}

}  // namespace velmor::report::internal
