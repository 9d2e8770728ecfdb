// SPDX-License-Identifier: Apache-2.0
// Feeding a data file's records to a printer: before each record the report's
// values are reset to the file's report values, then the record's own set.
#pragma once

#include <istream>
#include <string>

#include "platform/report/printer.h"
#include "tools/velmor-print/data.h"

namespace velmor::print {

struct FeedResult {
  std::string dataProblem;   // the data is wrong (exit code 3)
  std::string printProblem;  // a record could not be printed (exit code 4)
  bool ok() const { return dataProblem.empty() && printProblem.empty(); }
};

// Prints every record of `reader` (opened on a file) or, when `inlineData`
// is given, of that stream.
FeedResult FeedRecords(DataReader& reader, std::istream* inlineData, report::Report& report,
                       report::Printer& printer);

}  // namespace velmor::print
