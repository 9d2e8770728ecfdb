// SPDX-License-Identifier: Apache-2.0
// Excel number formats from display pictures. Internal to the engine.
#pragma once

#include <optional>
#include <string>

#include "platform/report/picture.h"

namespace velmor::report::internal {

// The number format that prints a value as the picture does (grouping,
// decimals, sign, currency, blank when zero), or nothing when no format
// does so faithfully whatever the reader's locale (a decimal comma, a
// number the picture cannot print with its sign).
std::optional<std::string> ExcelNumberFormat(const ::report::NumberPicture& picture, double value);
// The date or time format of a date or time picture.
std::string ExcelDateFormat(const ::report::Picture& picture);

}  // namespace velmor::report::internal
