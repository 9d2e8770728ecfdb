// SPDX-License-Identifier: Apache-2.0
// velmor-print --batch JOBS.jsonl: many reports in one run. Each line of the
// jobs file is one job, a JSON object:
//   {"type": T, "design": D, "data": FILE or {inline data}, "output": FILE,
//    "format": "pdf"|"png"|"svg"|"html"|"xlsx"|"csv", "csv-separator": ",",
//    "csv-values": "printed"|"raw", "csv-band": NAME, "xlsx-sheets": "report"|"pages"}
// (all but "type" and "output" optional, as their options). The store is
// read once per design on this thread; the jobs print on the engine's pool of
// workers, each reading its own data. A failed job is reported with its line
// number and the others go on.
//
// REQUIRES: the working directory is the store's, `host` is open, and the
// process has its QGuiApplication.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tools/velmor-print/format_options.h"
#include "tools/velmor-print/host.h"
#include "velmor/report/batch.h"

namespace velmor::print {

struct BatchRequest {
  std::string jobsPath;   // absolute
  std::string callerDir;  // resolves relative names in the jobs file
  int workers = 0;        // 0 = one per core
  int dpi = 150;
  std::string imagesWithin;
  std::optional<std::pair<double, double>> paperMm;
  FormatOptions formats;  // for every job; a line's own keys take their place
};

// Prints every job; a summary line and one line per failed job go to
// standard error, and a progress line when it is a terminal. The exit code:
// 0 when every job succeeded, 3 when the jobs file cannot be read, 4 when
// any job failed.
int RunBatch(Host& host, const BatchRequest& request);

// Turns single job lines into the engine's jobs, for workers of the print
// queue: each design is made ready once until Forget.
class JobMaker {
 public:
  JobMaker(Host& host, const BatchRequest& request);
  ~JobMaker();
  JobMaker(const JobMaker&) = delete;
  JobMaker& operator=(const JobMaker&) = delete;

  // Empty, or why the line cannot print. output: where to print instead of
  // the line's "output" (empty: there). The job's report lives until Forget.
  std::string Make(const std::string& text, const std::string& output, report::BatchJob* job);
  // Lets every prepared report go; designs are read again when next needed.
  void Forget();

 private:
  struct State;
  Host& host_;
  BatchRequest request_;
  std::unique_ptr<State> state_;
};

// The job line with its data file and output as absolute paths (a "db:"
// output as it is), for jobs printed elsewhere; "" with *problem when the
// line is no job.
std::string AbsoluteJobLine(const std::string& text, const std::string& callerDir, std::string* problem);

}  // namespace velmor::print
