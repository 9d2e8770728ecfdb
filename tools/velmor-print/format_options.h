// SPDX-License-Identifier: Apache-2.0
// The options of the output formats, as velmor-print and the lines of a
// jobs file give them: --csv-separator , or ; (or "tab"), --csv-values
// printed|raw, --csv-band NAME (a detail of the report type, by name or
// number), --xlsx-sheets report|pages. Empty = the format's default.
#pragma once

#include <string>

#include "platform/report/printer.h"
#include "tools/velmor-print/host.h"

namespace velmor::print {

// The file formats --format and a job's "format" take, for messages.
inline const std::string kFormatNames = "pdf, png, svg, html, xlsx or csv";

struct FormatOptions {
  std::string csvSeparator;
  std::string csvValues;
  std::string csvBand;
  std::string xlsxSheets;

  // These options with those of `more` taking the place of any they set.
  FormatOptions With(const FormatOptions& more) const;
};

// Checks the options that need no report type; empty when they are right,
// else the reason naming the option.
std::string CheckFormatOptions(const FormatOptions& formats);

// Sets the format options of `options` for `type`; empty on success, else
// the reason (an option of no use to the format, a detail the type lacks).
std::string ApplyFormatOptions(const FormatOptions& formats, const ReportType& type,
                               report::PrintOptions* options);

}  // namespace velmor::print
