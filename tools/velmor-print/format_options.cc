// SPDX-License-Identifier: Apache-2.0
#include "tools/velmor-print/format_options.h"

#include <cstdlib>

namespace velmor::print {

FormatOptions FormatOptions::With(const FormatOptions& more) const {
  FormatOptions result = *this;
  if (!more.csvSeparator.empty()) result.csvSeparator = more.csvSeparator;
  if (!more.csvValues.empty()) result.csvValues = more.csvValues;
  if (!more.csvBand.empty()) result.csvBand = more.csvBand;
  if (!more.xlsxSheets.empty()) result.xlsxSheets = more.xlsxSheets;
  return result;
}

std::string CheckFormatOptions(const FormatOptions& formats) {
  const std::string& separator = formats.csvSeparator;
  if (!separator.empty() && separator != "," && separator != ";" && separator != "tab") {
    return "--csv-separator must be , or ; or tab";
  }
  if (!formats.csvValues.empty() && formats.csvValues != "printed" && formats.csvValues != "raw") {
    return "--csv-values must be printed or raw";
  }
  if (!formats.xlsxSheets.empty() && formats.xlsxSheets != "report" && formats.xlsxSheets != "pages") {
    return "--xlsx-sheets must be report or pages";
  }
  return {};
}

std::string ApplyFormatOptions(const FormatOptions& formats, const ReportType& type,
                               report::PrintOptions* options) {
  if (std::string problem = CheckFormatOptions(formats); !problem.empty()) return problem;
  const bool csv = options->format == report::OutputFormat::kCsv;
  if (!csv && (!formats.csvSeparator.empty() || !formats.csvValues.empty() || !formats.csvBand.empty())) {
    return "--csv-separator, --csv-values and --csv-band are for CSV output";
  }
  if (!formats.xlsxSheets.empty() && options->format != report::OutputFormat::kXlsx) {
    return "--xlsx-sheets is for XLSX output";
  }
  if (formats.xlsxSheets == "pages") options->xlsxSheets = report::XlsxSheets::kPages;
  if (!formats.csvSeparator.empty()) {
    options->csvSeparator = formats.csvSeparator == "tab" ? '\t' : formats.csvSeparator[0];
  }
  if (formats.csvValues == "raw") options->csvValues = report::CsvValues::kRaw;
  if (!formats.csvBand.empty()) {
    const std::string wanted = report::UpperField(formats.csvBand);
    int found = -1;
    for (const auto& [number, name] : type.detailNames) {
      if (report::UpperField(name) == wanted || std::to_string(number) == formats.csvBand) found = number;
    }
    if (found < 0) {
      return "the report type " + type.name + " has no detail " + formats.csvBand;
    }
    options->csvBand = kFirstDetailBand + found;
  }
  return {};
}

}  // namespace velmor::print
