// SPDX-License-Identifier: Apache-2.0
// velmor-print: prints a stored design with data from a JSON file.
//
//   velmor-print --type T [--design D] [--store DIR] [--data FILE]
//                [--output FILE] [--format pdf|png|svg|html|xlsx|csv] [--dpi N]
//                [--paper A3|A4|A5|Letter|Legal|WxH] [--images-within DIR]
//                [--csv-separator ,|;|tab] [--csv-values printed|raw] [--csv-band NAME]
//                [--xlsx-sheets report|pages]
//                [--explain]
//                [--printer NAME|-] [--copies N] [--duplex long|short] [--pages FROM-TO]
//   velmor-print --batch JOBS.jsonl [--jobs N] [--store DIR] [--dpi N] [--paper P]
//                [--images-within DIR] [format options as above]
//   velmor-print --list-printers
//   velmor-print --enqueue JOBS.jsonl --queue CONNECTION
//   velmor-print --worker --queue CONNECTION [--jobs N] [--lease S] [--until-idle]
//                [--store DIR] [--dpi N] [--paper P] [--images-within DIR]
//   velmor-print --queue-status [BATCH] --queue CONNECTION [--wait]
//
// Acts as a host application would: builds the report of the store's report
// type T (number or name), sets the paper from the design's report-settings
// record (or --paper, sizes in mm), applies design D (number or name; the
// type's standard design when left out) through RDREADTOREPORT, binds the
// fields, prints every data record and writes a PDF, or PNG pages
// ("name-1.png", … or a name with %d). --explain lists every RDREADTOREPORT
// call and the report as the design left it; without --output it prints
// nothing else. --format (default from the output's extension, else PDF)
// writes SVG pages named as PNG pages are, one HTML file, a workbook (one
// sheet, or --xlsx-sheets pages), or the values of one detail band as CSV
// (the band printed most, or --csv-band). The store is
// VELMOR1.TPS in DIR (default: the current directory), which is also the
// working directory for images named in the
// design. --images-within DIR reads image files only from inside DIR.
// Output appears only when the whole print succeeded; "--output -" writes
// it to standard output (a PDF, or a PNG of one page). --printer sends the
// report to a print queue ("-": the system's default) instead of a file;
// --list-printers names the queues. --batch prints every job of a jobs
// file on N workers (default: one per core); see batch.h. --enqueue,
// --worker and --queue-status work a print queue on a PostgreSQL server
// for many printing machines; see queue_front.h.
// With a server store set (VELMOR_STORE, or velmors.ini in DIR) the store is
// that server's instead.
//
// Exit codes: 0 done; 1 usage; 2 store damaged or unreadable, or report
// type, design or field not found; 3 data file unreadable or data that does
// not fit; 4 printing or writing failed.
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/halt.h"
#include "platform/table/table.h"
#include "platform/report/describe.h"
#include "platform/report/printer.h"
#include "platform/report/qt_messages.h"
#include "tools/velmor-print/batch.h"
#include "tools/velmor-print/data.h"
#include "tools/velmor-print/host.h"
#include "tools/velmor-print/queue_front.h"
#include "tools/velmor-print/records.h"

namespace {

namespace fs = std::filesystem;
namespace report = velmor::report;
namespace print = velmor::print;

constexpr int kUsage = 1, kNotFound = 2, kBadData = 3, kPrintFailed = 4;

struct Options {
  std::string store = ".";
  std::string type;
  std::string design;
  std::string data;
  std::string output;
  std::string format;
  report::OutputFormat outputFormat = report::OutputFormat::kPdf;
  int dpi = 150;
  std::string paper;
  std::string imagesWithin;
  print::FormatOptions formats;
  bool explain = false;
  std::string printer;  // "-" = the default queue
  int copies = 1;
  report::Duplex duplex = report::Duplex::kOff;
  int firstPage = 0, lastPage = 0;
  std::string batch;  // the jobs file
  int workers = 0;    // --jobs; 0 = one per core
  std::string enqueue;  // the jobs file to put into the queue
  std::string queue;    // the queue's connection string
  bool worker = false;
  bool queueStatus = false;
  int64_t queueBatch = 0;  // --queue-status BATCH; 0 = every batch
  bool wait = false;
  int leaseSeconds = 60;
  bool untilIdle = false;
};

int Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "velmor-print: " << problem << "\n";
  std::cerr << "usage: velmor-print --type T [--design D] [--store DIR] [--data FILE]\n"
               "                    [--output FILE] [--format pdf|png|svg|html|xlsx|csv] [--dpi N]\n"
               "                    [--paper A3|A4|A5|Letter|Legal|WxH] [--images-within DIR]\n"
               "                    [--csv-separator ,|;|tab] [--csv-values printed|raw]\n"
               "                    [--csv-band NAME] [--xlsx-sheets report|pages] [--explain]\n"
               "                    [--printer NAME|-] [--copies N] [--duplex long|short]\n"
               "                    [--pages FROM-TO]\n"
               "       velmor-print --batch JOBS.jsonl [--jobs N] [--store DIR] [--dpi N]\n"
               "                    [--paper P] [--images-within DIR] [format options]\n"
               "       velmor-print --list-printers\n"
               "       velmor-print --enqueue JOBS.jsonl --queue CONNECTION\n"
               "       velmor-print --worker --queue CONNECTION [--jobs N] [--lease S] [--until-idle]\n"
               "                    [--store DIR] [--dpi N] [--paper P] [--images-within DIR]\n"
               "       velmor-print --queue-status [BATCH] --queue CONNECTION [--wait]\n";
  return kUsage;
}

int Fail(int code, const std::string& text) {
  std::cerr << "velmor-print: " << text << "\n";
  return code;
}

std::optional<std::pair<double, double>> PaperSize(const std::string& name, std::string* problem) {
  static const std::map<std::string, std::pair<double, double>> kPapers = {
      {"A3", {297, 420}},
      {"A4", {210, 297}},
      {"A5", {148, 210}},
      {"LETTER", {215.9, 279.4}},
      {"LEGAL", {215.9, 355.6}}};
  auto found = kPapers.find(report::UpperField(name));
  if (found != kPapers.end()) return found->second;
  double width = 0, height = 0;
  char extra = 0;
  if (std::sscanf(name.c_str(), "%lfx%lf%c", &width, &height, &extra) == 2 && width >= 10 &&
      height >= 10 && width <= 5000 && height <= 5000) {
    return std::make_pair(width, height);
  }
  *problem = "unknown paper " + name + " (A3, A4, A5, Letter, Legal or WIDTHxHEIGHT in mm)";
  return std::nullopt;
}

int ListPrinters(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  for (const report::PrinterInfo& printer : report::ListPrinters()) {
    std::cout << printer.name << (printer.isDefault ? " (default)" : "")
              << (printer.duplex ? " two-sided" : "")
              << (printer.description.empty() ? "" : ": " + printer.description) << "\n";
  }
  return 0;
}

// "FROM-TO", "FROM-" or "N"; pages count from 1.
bool ParsePages(const std::string& text, int* first, int* last) {
  long from = 0, to = 0;
  char dash = 0, extra = 0;
  int n = std::sscanf(text.c_str(), "%ld%c%ld%c", &from, &dash, &to, &extra);
  if (n == 1) to = from;
  else if (n == 2 && dash == '-') to = 0;
  else if (n != 3 || dash != '-') return false;
  if (from < 1 || from > 1000000 || to < 0 || to > 1000000 || (to != 0 && to < from)) return false;
  *first = static_cast<int>(from);
  *last = static_cast<int>(to);
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// "--output -": the engine writes into a private directory, which is gone
// before the bytes are copied to standard output, so that nothing is left
// behind however the copy ends.
class StandardOutput {
 public:
  ~StandardOutput() {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }
  // The path the engine is to write; "" with *problem set when none can be made.
  std::string Path(report::OutputFormat format, std::string* problem) {
    std::string pattern = (fs::temp_directory_path() / "velmor-print-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      *problem = "cannot make a temporary directory: " + std::string(std::strerror(errno));
      return "";
    }
    directory_ = pattern;
    return directory_ + "/report." + report::OutputFormatName(format);
  }
  bool Send(const std::vector<std::string>& files, std::string* problem) {
    if (files.size() != 1) {
      *problem = "standard output takes one file; the report makes " + std::to_string(files.size()) +
                 " (choose one page with --pages)";
      return false;
    }
    const int in = ::open(files.front().c_str(), O_RDONLY | O_CLOEXEC);
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
    directory_.clear();
    if (in < 0) {
      *problem = "cannot read the printed output: " + std::string(std::strerror(errno));
      return false;
    }
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(in, buffer, sizeof buffer)) > 0) {
      for (ssize_t sent = 0; sent < got;) {
        const ssize_t wrote = ::write(STDOUT_FILENO, buffer + sent, static_cast<size_t>(got - sent));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
          *problem = "cannot write to standard output: " + std::string(std::strerror(errno));
          ::close(in);
          return false;
        }
        sent += wrote;
      }
    }
    ::close(in);
    if (got < 0) *problem = "cannot read the printed output: " + std::string(std::strerror(errno));
    return got == 0;
  }

 private:
  std::string directory_;
};

void ExplainCalls(const std::vector<velmor::runtime::CallTrace>& calls) {
  for (const auto& call : calls) {
    std::cout << "RDREADTOREPORT(action " << call.action << ", detail " << call.detailNumber
              << ", band " << call.band << ", counter " << call.counterBefore << ", request "
              << Quoted(call.requestBefore) << ") = " << call.result << "; counter "
              << call.counterAfter << ", request " << Quoted(call.requestAfter) << "\n";
  }
}

}  // namespace

int Run(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string* target) {
      if (i + 1 >= argc) return false;
      *target = argv[++i];
      return true;
    };
    bool ok = true;
    if (arg == "--store")
      ok = value(&options.store);
    else if (arg == "--type")
      ok = value(&options.type);
    else if (arg == "--design")
      ok = value(&options.design);
    else if (arg == "--data")
      ok = value(&options.data);
    else if (arg == "--output")
      ok = value(&options.output);
    else if (arg == "--format")
      ok = value(&options.format);
    else if (arg == "--paper")
      ok = value(&options.paper);
    else if (arg == "--images-within")
      ok = value(&options.imagesWithin);
    else if (arg == "--csv-separator")
      ok = value(&options.formats.csvSeparator);
    else if (arg == "--csv-values")
      ok = value(&options.formats.csvValues);
    else if (arg == "--csv-band")
      ok = value(&options.formats.csvBand);
    else if (arg == "--xlsx-sheets")
      ok = value(&options.formats.xlsxSheets);
    else if (arg == "--explain")
      options.explain = true;
    else if (arg == "--printer")
      ok = value(&options.printer);
    else if (arg == "--list-printers")
      return ListPrinters(argc, argv);
    else if (arg == "--batch")
      ok = value(&options.batch);
    else if (arg == "--enqueue")
      ok = value(&options.enqueue);
    else if (arg == "--queue")
      ok = value(&options.queue);
    else if (arg == "--worker")
      options.worker = true;
    else if (arg == "--until-idle")
      options.untilIdle = true;
    else if (arg == "--wait")
      options.wait = true;
    else if (arg == "--queue-status") {
      options.queueStatus = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        char* end = nullptr;
        long long number = std::strtoll(argv[++i], &end, 10);
        if (*end != 0 || number < 1) return Usage("--queue-status takes a batch number");
        options.queueBatch = number;
      }
    } else if (arg == "--lease") {
      std::string lease;
      ok = value(&lease);
      char* end = nullptr;
      long number = ok ? std::strtol(lease.c_str(), &end, 10) : 0;
      if (ok && (*end != 0 || number < 3 || number > 86400)) {
        return Usage("--lease must be a number of seconds from 3 to 86400");
      }
      options.leaseSeconds = static_cast<int>(number);
    }
    else if (arg == "--jobs") {
      std::string workers;
      ok = value(&workers);
      char* end = nullptr;
      long number = ok ? std::strtol(workers.c_str(), &end, 10) : 0;
      if (ok && (*end != 0 || number < 1 || number > 1024)) {
        return Usage("--jobs must be a number from 1 to 1024");
      }
      options.workers = static_cast<int>(number);
    }
    else if (arg == "--copies") {
      std::string copies;
      ok = value(&copies);
      char* end = nullptr;
      long number = ok ? std::strtol(copies.c_str(), &end, 10) : 0;
      if (ok && (*end != 0 || number < 1 || number > 999)) {
        return Usage("--copies must be a number from 1 to 999");
      }
      options.copies = static_cast<int>(number);
    } else if (arg == "--duplex") {
      std::string duplex;
      ok = value(&duplex);
      if (ok && duplex != "long" && duplex != "short") return Usage("--duplex must be long or short");
      options.duplex = duplex == "long" ? report::Duplex::kLongEdge : report::Duplex::kShortEdge;
    } else if (arg == "--pages") {
      std::string pages;
      ok = value(&pages);
      if (ok && !ParsePages(pages, &options.firstPage, &options.lastPage)) {
        return Usage("--pages must be FROM-TO, FROM- or N (pages from 1)");
      }
    }
    else if (arg == "--dpi") {
      std::string dpi;
      ok = value(&dpi);
      char* end = nullptr;
      // Checked as a long: a cut to int would turn 2^32 + 150 into 150.
      long number = ok ? std::strtol(dpi.c_str(), &end, 10) : 0;
      if (ok && (*end != 0 || number < 10 || number > 1200)) {
        return Usage("--dpi must be a number from 10 to 1200");
      }
      options.dpi = static_cast<int>(number);
    } else if (arg == "--help" || arg == "-h") {
      Usage("");
      return 0;
    } else {
      return Usage("unknown argument " + arg);
    }
    if (!ok) return Usage(arg + " needs a value");
  }
  const int queueModes = !options.enqueue.empty() + options.worker + options.queueStatus;
  if (queueModes > 1 || (queueModes == 1 && !options.batch.empty())) {
    return Usage("--enqueue, --worker, --queue-status and --batch exclude each other");
  }
  if (queueModes == 1 && options.queue.empty()) return Usage("--queue CONNECTION is required");
  if (queueModes == 0 && !options.queue.empty()) return Usage("--queue needs --enqueue, --worker or --queue-status");
  if (options.wait && !options.queueStatus) return Usage("--wait needs --queue-status");
  if ((options.untilIdle || options.leaseSeconds != 60) && !options.worker) {
    return Usage("--lease and --until-idle need --worker");
  }
  if (!options.enqueue.empty()) {
    return print::EnqueueBatch(options.queue, fs::absolute(options.enqueue).string(), fs::current_path().string());
  }
  if (options.queueStatus) return print::ShowQueueStatus(options.queue, options.queueBatch, options.wait);
  if (options.worker) {
    if (!options.type.empty() || !options.design.empty() || !options.data.empty() ||
        !options.output.empty() || !options.printer.empty() || options.explain) {
      return Usage("--worker takes type, design, data and output from the queue's jobs");
    }
  } else if (!options.batch.empty()) {
    if (!options.type.empty() || !options.design.empty() || !options.data.empty() ||
        !options.output.empty() || !options.printer.empty() || options.explain) {
      return Usage("--batch takes type, design, data and output from the jobs file");
    }
  } else if (options.type.empty()) {
    return Usage("--type is required");
  } else if (options.workers != 0) {
    return Usage("--jobs needs --batch");
  }
  if (!options.printer.empty() && !options.output.empty()) {
    return Usage("--printer and --output exclude each other");
  }
  if ((options.copies != 1 || options.duplex != report::Duplex::kOff) && options.printer.empty()) {
    return Usage("--copies and --duplex need --printer");
  }
  if (options.output == "-" && options.explain) {
    return Usage("--explain and --output - both write to standard output");
  }
  if (options.output.empty() && options.printer.empty() && !options.explain &&
      options.batch.empty() && !options.worker) {
    return Usage("--output, --printer or --explain is required");
  }
  if (options.format.empty()) {
    options.outputFormat = report::FormatForPath(options.output);
  } else if (!report::ParseOutputFormat(options.format, &options.outputFormat)) {
    return Usage("--format must be " + print::kFormatNames);
  }
  if (std::string problem = print::CheckFormatOptions(options.formats); !problem.empty()) {
    return Usage(problem);
  }
  std::optional<std::pair<double, double>> paper;
  if (!options.paper.empty()) {
    std::string problem;
    paper = PaperSize(options.paper, &problem);
    if (!paper) return Usage(problem);
  }

  // Paths of the caller's directory stay valid after moving into the store.
  const fs::path callerDir = fs::current_path();
  std::string dataPath = options.data.empty() ? "" : fs::absolute(options.data).string();
  StandardOutput standardOutput;
  std::string outputPath;
  if (options.output == "-") {
    outputPath = "-";  // the private file is made when printing starts
  } else if (!options.output.empty()) {
    outputPath = fs::absolute(options.output).string();
  }
  std::string batchPath = options.batch.empty() ? "" : fs::absolute(options.batch).string();
  std::error_code error;
  std::string imagesWithin;
  if (!options.imagesWithin.empty()) {
    if (!fs::is_directory(options.imagesWithin, error)) {
      return Usage("--images-within " + options.imagesWithin + " is not a directory");
    }
    imagesWithin = fs::absolute(options.imagesWithin).string();
  }
  if (!fs::is_directory(options.store, error)) {
    return Fail(kNotFound, "the store directory " + options.store + " does not exist");
  }
  if (::chdir(options.store.c_str()) != 0) {
    return Fail(kNotFound, "cannot enter the store directory " + options.store);
  }
  // A server store (VELMOR_STORE, or velmors.ini in DIR) has no file here.
  if (velmor::table::StoreConnection().empty() && !fs::exists(velmor::table::StoreFilePath(), error)) {
    return Fail(kNotFound, "there is no store VELMOR1.TPS in " + options.store);
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);

  print::Host host;
  if (std::string problem = host.Open(); !problem.empty()) return Fail(kNotFound, problem);
  if (options.worker) {
    print::WorkerRequest request;
    request.connection = options.queue;
    request.batch.callerDir = callerDir.string();
    request.batch.workers = options.workers;
    request.batch.dpi = options.dpi;
    request.batch.imagesWithin = imagesWithin;
    request.batch.paperMm = paper;
    request.leaseSeconds = options.leaseSeconds;
    request.untilIdle = options.untilIdle;
    return print::RunQueueWorker(host, request);
  }
  if (!options.batch.empty()) {
    print::BatchRequest request;
    request.jobsPath = batchPath;
    request.callerDir = callerDir.string();
    request.workers = options.workers;
    request.dpi = options.dpi;
    request.imagesWithin = imagesWithin;
    request.formats = options.formats;
    request.paperMm = paper;
    return print::RunBatch(host, request);
  }
  print::ReportType type;
  if (std::string problem = host.FindType(options.type, &type); !problem.empty()) {
    return Fail(kNotFound, problem);
  }
  print::Design design;
  if (std::string problem = host.FindDesign(type, options.design, &design); !problem.empty()) {
    return Fail(kNotFound, problem);
  }
  std::unique_ptr<print::DataReader> data;
  if (!dataPath.empty()) {
    data = std::make_unique<print::DataReader>(type, callerDir.string());
    if (std::string problem = data->Open(dataPath); !problem.empty()) return Fail(kBadData, problem);
  }

  report::Report report;
  std::vector<velmor::runtime::CallTrace> calls;
  std::string applied =
      host.Apply(type, design, paper, &report, options.explain ? &calls : nullptr);
  if (options.explain) {
    ExplainCalls(calls);
    std::cout << report::DescribeReport(report);
    for (const std::string& warning : report::PlacementWarnings(report)) {
      std::cout << "warning: " << warning << "\n";
    }
  }
  if (!applied.empty()) return Fail(kNotFound, applied);
  if (outputPath.empty() && options.printer.empty()) return 0;

  report::Printer printer(report);
  report::PrintOptions printOptions;
  printOptions.format = options.outputFormat;
  if (!options.printer.empty()) {
    printOptions.format = report::OutputFormat::kPrinter;
    printOptions.printer = options.printer == "-" ? "" : options.printer;
    printOptions.copies = options.copies;
    printOptions.duplex = options.duplex;
  }
  printOptions.firstPage = options.firstPage;
  printOptions.lastPage = options.lastPage;
  if (options.output == "-") {
    std::string problem;
    outputPath = standardOutput.Path(options.outputFormat, &problem);
    if (outputPath.empty()) return Fail(kPrintFailed, problem);
  }
  printOptions.path = outputPath;
  printOptions.pngDpi = options.dpi;
  printOptions.imagesWithin = imagesWithin;
  printOptions.title = type.name + " - " + design.name;
  if (std::string problem = print::ApplyFormatOptions(options.formats, type, &printOptions);
      !problem.empty()) {
    return Fail(kUsage, problem);
  }
  if (report::Status status = printer.Begin(printOptions); !status) {
    return Fail(kPrintFailed, status.message);
  }
  if (data) {
    print::FeedResult fed = print::FeedRecords(*data, nullptr, report, printer);
    if (!fed.printProblem.empty()) return Fail(kPrintFailed, fed.printProblem);
    if (!fed.dataProblem.empty()) return Fail(kBadData, fed.dataProblem);
  }
  if (report::Status status = printer.End(); !status) return Fail(kPrintFailed, status.message);
  for (const std::string& warning : printer.warnings()) {
    std::cerr << "velmor-print: warning: " << warning << "\n";
  }
  if (options.output == "-") {
    std::string problem;
    if (!standardOutput.Send(printer.outputFiles(), &problem)) return Fail(kPrintFailed, problem);
    std::cerr << "velmor-print: " << printer.printedPages() << " page(s) to standard output\n";
    return 0;
  }
  std::cerr << "velmor-print: " << printer.printedPages() << " page(s) to";
  for (const std::string& file : printer.outputFiles()) std::cerr << " " << file;
  std::cerr << "\n";
  return 0;
}

// Ends the program as the signal would, without the temporary output.
void OnSignal(int number) {
  report::RemoveTemporaryOutputs();
  std::signal(number, SIG_DFL);
  std::raise(number);
}

int main(int argc, char** argv) {
  // Before any of the program's ways to a QGuiApplication.
  report::internal::SilenceRuntimeDirNotice();
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(number, OnSignal);
  // A store that cannot be used ends this program with its own code for a
  // missing store, after the outputs begun are gone.
  velmor::platform::SetHaltHandler([](int, const std::string& text) {
    std::cerr << "velmor-print: " << text << "\n";
    report::RemoveTemporaryOutputs();  // std::exit runs no destructor of a printer
    std::exit(kNotFound);
  });
  return Run(argc, argv);
}
