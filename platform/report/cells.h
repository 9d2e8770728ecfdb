// SPDX-License-Identifier: Apache-2.0
// What the outputs of cells (CSV, XLSX) share: which controls of a band
// carry values, and a value as the data holds it. Internal to the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/report/report.h"

namespace velmor::report::internal {

// The visible controls of `band` bound to a field (fields, texts, check
// boxes, barcodes; not images), left to right, then top to bottom.
std::vector<const Control*> ValueControls(const Report& report, const Band& band);

// A value written plainly: text as it is, numbers in their shortest exact
// form, dates YYYY-MM-DD, times HH:MM:SS, yes/no as true/false, an image
// file by its name; image bytes and no value as nothing.
std::string RawText(const Value& value);

// True for a plain number as a spreadsheet reads one: an optional sign,
// digits with group marks and a decimal part ("-1,234.50", "+7", ".5").
bool IsPlainNumber(std::string_view text);

// Without blanks at either end (pictures pad to their length).
std::string Trim(std::string_view text);

}  // namespace velmor::report::internal
