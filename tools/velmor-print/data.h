// The data file of velmor-print (see docs/print-data.md): report-level values
// and a list of records, each naming its detail and giving field values by
// field name. Loading checks every value against the report type: the field
// must be one the type offers, and a value must fit its field (a number for a
// field with a number picture, a date or time for date and time pictures, an
// image for an image-only field, a boolean or number for a check-box-only
// field).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/report/report.h"
#include "tools/velmor-print/host.h"

namespace velmor::print {

using FieldValues = std::vector<std::pair<std::string, report::Value>>;

struct DataRecord {
  int detail = 0;  // detail number
  FieldValues values;
};

struct PrintData {
  FieldValues reportValues;  // current for every record
  std::vector<DataRecord> records;
};

// Empty on success, else the reason (naming the record and field).
// `baseDir` resolves relative image file names.
std::string LoadData(const std::string& path, const std::string& baseDir, const ReportType& type,
                     PrintData* data);

}  // namespace velmor::print
