// SPDX-License-Identifier: Apache-2.0
#include "tools/velmor-print/records.h"

namespace velmor::print {

FeedResult FeedRecords(DataReader& reader, std::istream* inlineData, report::Report& report,
                       report::Printer& printer) {
  FeedResult result;
  auto print = [&](const DataRecord& record) {
    report.ClearValues();
    for (const auto& [name, value] : reader.reportValues()) report.SetValue(name, value);
    // Set last, so a record's value replaces a report value of the same name.
    for (const auto& [name, value] : record.values) report.SetValue(name, value);
    report::Status status = printer.PrintDetail(DetailBand(record.detail));
    if (!status) result.printProblem = "record " + std::to_string(record.index) + ": " + status.message;
    return status.ok;
  };
  std::string problem =
      inlineData != nullptr ? reader.Read(*inlineData, print) : reader.ForEachRecord(print);
  // A print failure takes precedence: the reader's own message is then dropped.
  if (result.printProblem.empty()) result.dataProblem = problem;
  // Without records the callback never ran, so the report values are set here, before the caller
  // ends the print.
  if (result.ok() && reader.recordCount() == 0) {
    for (const auto& [name, value] : reader.reportValues()) report.SetValue(name, value);
  }
  return result;
}

}  // namespace velmor::print
