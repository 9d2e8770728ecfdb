// SPDX-License-Identifier: Apache-2.0
#include "tools/velmor-print/batch.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "velmor/report/batch.h"
#include "tools/velmor-print/data.h"
#include "tools/velmor-print/records.h"

namespace velmor::print {

namespace {

namespace fs = std::filesystem;
// Inline data keeps its order: "report" before "records" matters to a stream.
using json = nlohmann::ordered_json;

// A design made ready once for every job that prints it.
struct Prepared {
  ReportType type;
  Design design;
  report::Report report;
  std::string problem;  // why it cannot print; empty when ready
};

struct Job {
  size_t line = 0;
  std::string problem;  // the line cannot become a job
  // Borrowed from the Preparer, which must outlive the job; stays null when the line fails before
  // its design is looked up.
  const Prepared* prepared = nullptr;
  std::string dataPath;    // absolute; empty for inline data or none
  std::string inlineData;  // the data object as JSON text
  report::PrintOptions options;
};

// A missing key gives an empty text and no problem, so the caller decides what is required. An
// integer becomes text, so 7 reads the same as "7"; a fraction, a boolean or null sets the
// problem.
std::string Text(const json& line, const char* key, std::string* problem) {
  auto found = line.find(key);
  if (found == line.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number_integer()) return std::to_string(found->get<long long>());
  *problem = std::string("\"") + key + "\" must be a text or a number";
  return {};
}

// A file name a job may use: a text without NUL or other control
// characters (a NUL would cut the name where the file is opened, so that two
// different texts write one file).
std::string NameProblem(const json& line, const char* key) {
  auto found = line.find(key);
  if (found == line.end() || !found->is_string()) return {};
  const std::string& name = found->get_ref<const std::string&>();
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return std::string("\"") + key + "\" holds a control character";
  }
  return {};
}

// What two jobs must not share: the resolved file, and for PNG pages the
// pattern of their names ("a.png" and "a-%d.png" both write a-1.png).
std::string OutputKey(const std::string& resolved, report::OutputFormat format) {
  if (format != report::OutputFormat::kPng || resolved.find("%d") != std::string::npos) return resolved;
  const size_t slash = resolved.find_last_of('/');
  size_t dot = resolved.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = resolved.size();
  return resolved.substr(0, dot) + "-%d" + resolved.substr(dot);
}

// all_ owns what the two maps only point to. Each Prepared sits behind its own unique_ptr, so
// pointers lent to jobs stay valid while more designs are added.
class Preparer {
 public:
  Preparer(Host& host, const BatchRequest& request) : host_(host), request_(request) {}

  // Failures are cached as well: a second line with the same unknown type or design gets the
  // stored problem without asking the host again.
  const Prepared* Get(const std::string& typeName, const std::string& designName) {
    auto& slot = byName_[{report::UpperField(typeName), report::UpperField(designName)}];
    if (slot != nullptr) return slot;
    auto prepared = std::make_unique<Prepared>();
    prepared->problem = host_.FindType(typeName, &prepared->type);
    if (prepared->problem.empty()) {
      prepared->problem = host_.FindDesign(prepared->type, designName, &prepared->design);
    }
    // Two spellings may find the same design number. The second then shares the first one's
    // Prepared and its own is dropped, so Apply runs once per design, even if it failed.
    if (prepared->problem.empty()) {
      auto same = byDesign_.find(prepared->design.number);
      if (same != byDesign_.end()) return slot = same->second;
      prepared->problem = host_.Apply(prepared->type, prepared->design, request_.paperMm,
                                      &prepared->report, nullptr);
      byDesign_[prepared->design.number] = prepared.get();
    }
    slot = prepared.get();
    all_.push_back(std::move(prepared));
    return slot;
  }

 private:
  Host& host_;
  const BatchRequest& request_;
  std::map<std::pair<std::string, std::string>, const Prepared*> byName_;
  std::map<int32_t, const Prepared*> byDesign_;
  std::vector<std::unique_ptr<Prepared>> all_;
};

// outputs: the outputs of the lines before (nullptr: not checked);
// outputOverride: where to print instead of the line's "output".
Job ReadJob(const std::string& text, size_t lineNumber, const BatchRequest& request,
            Preparer& preparer, std::map<std::string, size_t>* outputs,
            const std::string& outputOverride = {}) {
  Job job;
  job.line = lineNumber;
  json line = json::parse(text, nullptr, false);
  if (line.is_discarded() || !line.is_object()) {
    job.problem = "not a JSON object";
    return job;
  }
  if (auto output = line.find("output"); output != line.end() && !output->is_string()) {
    job.problem = "\"output\" must be a file name";
    return job;
  }
  for (const char* key : {"output", "data"}) {
    if (job.problem.empty()) job.problem = NameProblem(line, key);
  }
  if (!job.problem.empty()) return job;
  std::string typeName = Text(line, "type", &job.problem);
  std::string designName = Text(line, "design", &job.problem);
  std::string output = Text(line, "output", &job.problem);
  std::string format = Text(line, "format", &job.problem);
  FormatOptions own;
  own.csvSeparator = Text(line, "csv-separator", &job.problem);
  own.csvValues = Text(line, "csv-values", &job.problem);
  own.csvBand = Text(line, "csv-band", &job.problem);
  own.xlsxSheets = Text(line, "xlsx-sheets", &job.problem);
  if (!job.problem.empty()) return job;
  if (typeName.empty()) job.problem = "\"type\" is required";
  if (output.empty()) job.problem = "\"output\" is required";
  if (!job.problem.empty()) return job;
  if (auto data = line.find("data"); data != line.end()) {
    if (data->is_string()) {
      job.dataPath = (fs::path(request.callerDir) / data->get<std::string>()).string();
    } else if (data->is_object()) {
      job.inlineData = data->dump();
    } else {
      job.problem = "\"data\" must be a file name or the data object";
      return job;
    }
  }
  report::OutputFormat outputFormat = report::FormatForPath(output);
  if (!format.empty() && !report::ParseOutputFormat(format, &outputFormat)) {
    job.problem = "\"format\" must be " + kFormatNames;
    return job;
  }
  std::string outputPath = !outputOverride.empty()
                               ? outputOverride
                               : fs::weakly_canonical(fs::path(request.callerDir) / output).string();
  if (outputs != nullptr) {
    auto [earlier, first] = outputs->emplace(OutputKey(outputPath, outputFormat), lineNumber);
    if (!first) {
      job.problem = "line " + std::to_string(earlier->second) + " writes " + output + " already";
      return job;
    }
  }
  job.prepared = preparer.Get(typeName, designName);
  if (!job.prepared->problem.empty()) {
    job.problem = job.prepared->problem;
    return job;
  }
  job.options.format = outputFormat;
  job.options.path = outputPath;
  job.options.pngDpi = request.dpi;
  job.options.imagesWithin = request.imagesWithin;
  job.options.title = job.prepared->type.name + " - " + job.prepared->design.name;
  job.problem = ApplyFormatOptions(request.formats.With(own), job.prepared->type, &job.options);
  return job;
}

// The job's data, read on the worker thread.
report::Status Feed(const Job& job, const std::string& baseDir, report::Report& report,
                    report::Printer& printer) {
  // A job without data succeeds with nothing fed.
  if (job.dataPath.empty() && job.inlineData.empty()) return report::Status::Ok();
  DataReader reader(job.prepared->type, baseDir);
  FeedResult fed;
  if (!job.inlineData.empty()) {
    std::istringstream in(job.inlineData);
    fed = FeedRecords(reader, &in, report, printer);
  } else if (std::string problem = reader.Open(job.dataPath); !problem.empty()) {
    fed.dataProblem = problem;
  } else {
    fed = FeedRecords(reader, nullptr, report, printer);
  }
  // A data problem takes precedence over a print problem when both are set.
  if (!fed.dataProblem.empty()) return report::Status::Error(fed.dataProblem);
  return fed.ok() ? report::Status::Ok() : report::Status::Error(fed.printProblem);
}

void Fill(const std::shared_ptr<Job>& job, const std::string& baseDir, report::BatchJob* batchJob) {
  batchJob->report = &job->prepared->report;
  batchJob->options = job->options;
  batchJob->feed = [job, baseDir](report::Report& r, report::Printer& printer) {
    return Feed(*job, baseDir, r, printer);
  };
}

}  // namespace

struct JobMaker::State {
  State(Host& host, const BatchRequest& batch) : request(batch), preparer(host, request) {}
  BatchRequest request;
  Preparer preparer;
};

JobMaker::JobMaker(Host& host, const BatchRequest& request) : host_(host), request_(request) { Forget(); }
JobMaker::~JobMaker() = default;

void JobMaker::Forget() { state_ = std::make_unique<State>(host_, request_); }

std::string JobMaker::Make(const std::string& text, const std::string& output, report::BatchJob* batchJob) {
  auto job = std::make_shared<Job>(ReadJob(text, 0, state_->request, state_->preparer, nullptr, output));
  if (!job->problem.empty()) return job->problem;
  Fill(job, state_->request.callerDir, batchJob);
  return {};
}

std::string AbsoluteJobLine(const std::string& text, const std::string& callerDir, std::string* problem) {
  json line = json::parse(text, nullptr, false);
  if (line.is_discarded() || !line.is_object()) {
    *problem = "not a JSON object";
    return {};
  }
  std::string typeName = Text(line, "type", problem);
  std::string output = Text(line, "output", problem);
  Text(line, "design", problem);
  std::string format = Text(line, "format", problem);
  FormatOptions own;
  own.csvSeparator = Text(line, "csv-separator", problem);
  own.csvValues = Text(line, "csv-values", problem);
  own.csvBand = Text(line, "csv-band", problem);
  own.xlsxSheets = Text(line, "xlsx-sheets", problem);
  if (!problem->empty()) return {};
  if (typeName.empty()) *problem = "\"type\" is required";
  else if (output.empty()) *problem = "\"output\" is required";
  else if (report::OutputFormat parsed; !format.empty() && !report::ParseOutputFormat(format, &parsed)) {
    *problem = "\"format\" must be " + kFormatNames;
  } else {
    *problem = CheckFormatOptions(own);
  }
  if (!problem->empty()) return {};
  if (auto data = line.find("data"); data != line.end()) {
    if (data->is_string()) {
      *data = fs::weakly_canonical(fs::path(callerDir) / data->get<std::string>()).string();
    } else if (!data->is_object()) {
      *problem = "\"data\" must be a file name or the data object";
      return {};
    }
  }
  if (!output.starts_with("db:")) line["output"] = fs::weakly_canonical(fs::path(callerDir) / output).string();
  return line.dump();
}

int RunBatch(Host& host, const BatchRequest& request) {
  std::ifstream in(request.jobsPath);
  std::error_code error;
  // A directory opens, then reads as no line at all.
  if (!in || std::filesystem::is_directory(request.jobsPath, error)) {
    std::cerr << "velmor-print: cannot read the jobs file " << request.jobsPath
              << (in ? std::string(": ") + std::strerror(EISDIR) : std::string()) << "\n";
    return 3;
  }
  Preparer preparer(host, request);
  std::map<std::string, size_t> outputs;

  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  size_t finished = 0, failed = 0;
  auto lastProgress = std::chrono::steady_clock::now();
  auto clearProgress = [&] {
    if (terminal) std::cerr << "\r\033[K";
  };
  auto report = [&](size_t line, const report::BatchResult& result) {
    ++finished;
    if (!result.status) ++failed;
    if (!result.status || !result.warnings.empty()) {
      clearProgress();
      for (const std::string& warning : result.warnings) {
        std::cerr << "velmor-print: line " << line << ": warning: " << warning << "\n";
      }
      if (!result.status) {
        std::cerr << "velmor-print: line " << line << ": " << result.status.message << "\n";
      }
    }
    auto now = std::chrono::steady_clock::now();
    if (terminal && now - lastProgress > std::chrono::milliseconds(100)) {
      lastProgress = now;
      std::cerr << "\rvelmor-print: " << finished << " jobs, " << failed << " failed"
                << std::flush;
    }
  };

  // The jobs file is read as the workers take jobs; only those in flight
  // are held.
  std::map<size_t, size_t> lineOf;  // job index -> line
  size_t lineNumber = 0, handedOut = 0;
  auto next = [&](report::BatchJob* batchJob) {
    std::string text;
    while (std::getline(in, text)) {
      ++lineNumber;
      if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
      auto job = std::make_shared<Job>(ReadJob(text, lineNumber, request, preparer, &outputs));
      if (!job->problem.empty()) {
        report::BatchResult result;
        result.status = report::Status::Error(job->problem);
        report(job->line, result);
        continue;
      }
      Fill(job, request.callerDir, batchJob);
      lineOf[handedOut++] = job->line;
      return true;
    }
    return false;
  };
  report::BatchSummary summary =
      report::PrintBatch(next, request.workers, [&](const report::BatchResult& result) {
        report(lineOf[result.job], result);
        lineOf.erase(result.job);
      });
  clearProgress();
  const size_t failedJobs = finished - summary.done;
  char line[160];
  std::snprintf(line, sizeof line, "velmor-print: %zu jobs done, %zu failed, %ld pages, %.2f s\n",
                summary.done, failedJobs, summary.pages, summary.seconds);
  std::cerr << line;
  return failedJobs == 0 ? 0 : 4;
}

}  // namespace velmor::print
