// SPDX-License-Identifier: Apache-2.0
// The data file of velmor-print (see docs/print-data.md): report-level values
// and a list of records, each naming its detail and giving field values by
// field name. Every value is checked against the report type: the field must
// be one the type offers, and a value must fit its field (a number for a
// field with a number picture, a date or time for date and time pictures, an
// image for an image-only field, a boolean or number for a check-box-only
// field).
//
// DataReader reads the file as a stream: the records array one record at a
// time, so memory stays flat whatever the number of records. Nesting deeper
// than kMaxDataDepth is refused, and no message quotes more than a short
// prefix of a value or name from the file.
//
// One DataReader reads one data file; a program printing several jobs makes
// one per job. Thread safety: none; one thread uses a reader at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/report.h"
#include "tools/velmor-print/host.h"

namespace velmor::print {

inline constexpr int kMaxDataDepth = 64;  // objects and arrays inside each other

using FieldValues = std::vector<std::pair<std::string, report::Value>>;

struct DataRecord {
  size_t index = 0;  // 1, 2, … in the file
  int detail = 0;    // detail number
  FieldValues values;
};

// Returns false to stop reading.
using RecordHandler = std::function<bool(const DataRecord&)>;

class DataReader {
 public:
  // `baseDir` resolves relative image file names.
  DataReader(const ReportType& type, std::string baseDir);
  ~DataReader();
  DataReader(const DataReader&) = delete;
  DataReader& operator=(const DataReader&) = delete;

  // Opens `path` and, when it is a regular file, reads it once through to
  // check everything in it, keeping only the report values, so that a bad
  // file is refused before anything prints. Anything else (a pipe) is read
  // only once, by ForEachRecord, and its "report" must come before
  // "records". Empty on success, else the reason (naming record and field).
  std::string Open(const std::string& path);

  // Hands every record of the opened file to `onRecord` in file order. Empty
  // on success, also when `onRecord` stopped the reading (stopped() tells);
  // else why the data is wrong.
  std::string ForEachRecord(const RecordHandler& onRecord);

  // Reads one stream through once, handing each record to `onRecord` (may be
  // empty, to check only). The report values are known from the first record
  // on; "report" after "records" is an error.
  std::string Read(std::istream& in, const RecordHandler& onRecord);

  // The values of "report"; complete once Open (for a regular file) or the
  // whole reading has finished.
  const FieldValues& reportValues() const { return reportValues_; }
  size_t recordCount() const { return recordCount_; }
  bool stopped() const { return stopped_; }

 private:
  class Parser;
  std::string Pass(std::istream& in, const RecordHandler& onRecord, bool reportFirst);

  const ReportType& type_;
  std::string baseDir_;
  std::string path_;
  bool checked_ = false;  // Open read the whole file already
  FieldValues reportValues_;
  size_t recordCount_ = 0;
  bool stopped_ = false;
};

// The whole file in memory, for small files and tests.
struct PrintData {
  FieldValues reportValues;  // current for every record
  std::vector<DataRecord> records;
};
std::string LoadData(const std::string& path, const std::string& baseDir, const ReportType& type,
                     PrintData* data);

// At most a short prefix of `text`, cut at a whole UTF-8 character, with
// "…" when cut: what a message may quote of a file's text.
std::string Brief(const std::string& text);

}  // namespace velmor::print
