// SPDX-License-Identifier: Apache-2.0
// The open design through the runtime and the report engine, as velmor-print
// prints a stored one.
#include <QGuiApplication>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "canvas/samples.h"
#include "platform/barcode/barcode.h"
#include "platform/report/printer.h"
#include "preview/preview.h"
#include "support/catalogue.h"
#include "tools/velmor-print/data.h"
#include "tools/velmor-print/host.h"
#include "tools/velmor-print/records.h"

namespace velmor::preview {
namespace {

// The report of the design, ready to print, and what feeds it.
struct Prepared {
  print::Host host;
  print::ReportType type;
  report::Report report;
  std::unique_ptr<print::DataReader> data;
  std::string problem;
};

std::unique_ptr<Prepared> Prepare(const PreviewRequest& request) {
  auto prepared = std::make_unique<Prepared>();
  if (std::string problem = prepared->host.Open(); !problem.empty()) {
    prepared->problem = problem;
    return prepared;
  }
  if (std::string problem = prepared->host.FindType(std::to_string(request.typeNumber), &prepared->type);
      !problem.empty()) {
    prepared->problem = problem;
    return prepared;
  }
  if (!request.dataFile.empty()) {
    prepared->data = std::make_unique<print::DataReader>(prepared->type, request.dataDir);
    if (std::string problem = prepared->data->Open(request.dataFile); !problem.empty()) {
      prepared->problem = problem;
      return prepared;
    }
  }
  const print::Design design{request.designNumber, request.designName};
  prepared->problem =
      prepared->host.Apply(prepared->type, design, std::nullopt, &prepared->report, nullptr, &request.records);
  return prepared;
}

// A sample text is no value of the field's kind: printed through a number or
// date picture it would come out as "#" marks. So each Field control prints
// the sample of its own picture as plain text, bound to a value of its own
// (two controls of one field may have different pictures), as the canvas
// shows it.
// A code shows what the canvas shows: its own value, or a sample its
// symbology encodes where the value comes from fields.
void ShowBarcodeSample(report::Control& control, int32_t number,
                       std::map<std::string, std::string>* samples) {
  const std::string text = control.attributes().text.value_or("");
  if (!text.empty() && text.find('[') == std::string::npos) return;
  const int code = control.attributes().barcode ? control.attributes().barcode->symbology : 1;
  const std::string own = "\x01" + std::to_string(number);
  (*samples)[own] = barcode::SampleValue(barcode::IsSymbology(code) ? static_cast<barcode::Symbology>(code)
                                                                    : barcode::Symbology::kCode128);
  control.SetText("");
  control.Bind(own);
}

std::map<std::string, std::string> ShowSampleTexts(Prepared& prepared) {
  std::map<std::string, std::string> samples;
  for (const auto& band : prepared.report.bands()) {
    for (int32_t number : band->controls()) {
      report::Control* control = prepared.report.FindControl(number);
      if (control != nullptr && control->kind() == report::ControlKind::kBarcode) {
        ShowBarcodeSample(*control, number, &samples);
        continue;
      }
      if (!control || control->kind() != report::ControlKind::kField || control->fieldName().empty() ||
          control->attributes().pageNumber.value_or(false)) {
        continue;
      }
      auto field = prepared.type.fields.find(control->fieldName());
      const std::string userName = field != prepared.type.fields.end() ? field->second.userName : "";
      // Not a field name: those are stored without control characters.
      const std::string own = "\x01" + std::to_string(number);
      samples[own] = canvas::SampleText(control->attributes().text.value_or(""), userName);
      control->SetText("");
      control->Bind(own);
    }
  }
  return samples;
}

// Every detail once, each field with its sample text.
report::Status PrintSamples(Prepared& prepared, const std::map<std::string, std::string>& samples,
                            report::Printer& printer) {
  for (int detail : prepared.type.details) {
    prepared.report.ClearValues();
    for (const auto& [key, field] : prepared.type.fields) {
      prepared.report.SetValue(field.name, canvas::SampleText(field.picture, field.userName));
    }
    for (const auto& [own, sample] : samples) prepared.report.SetValue(own, sample);
    if (report::Status status = printer.PrintDetail(print::DetailBand(detail)); !status) return status;
  }
  return report::Status::Ok();
}

// The engine paints with Qt, which needs a GUI application; a program on the
// headless toolkit has none, so the preview makes an offscreen one.
void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "velmor";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends, as Qt wants of its application object.
  new QGuiApplication(argc, argv);
}

std::string Print(const PreviewRequest& request, const report::PrintOptions& options, PreviewResult* result) {
  EnsureGuiApplication();
  std::unique_ptr<Prepared> prepared = Prepare(request);
  if (!prepared->problem.empty()) return prepared->problem;
  const std::map<std::string, std::string> samples =
      prepared->data ? std::map<std::string, std::string>() : ShowSampleTexts(*prepared);
  if (result) result->warnings = report::PlacementWarnings(prepared->report);
  report::Printer printer(prepared->report);
  if (report::Status status = printer.Begin(options); !status) return status.message;
  if (prepared->data) {
    print::FeedResult fed = print::FeedRecords(*prepared->data, nullptr, prepared->report, printer);
    if (!fed.printProblem.empty()) return fed.printProblem;
    if (!fed.dataProblem.empty()) return fed.dataProblem;
  } else if (report::Status status = PrintSamples(*prepared, samples, printer); !status) {
    return status.message;
  }
  if (report::Status status = printer.End(); !status) return status.message;
  if (result) {
    // Placement warnings came first; Begin repeats them among its own.
    for (const std::string& warning : printer.warnings()) {
      bool known = false;
      for (const std::string& seen : result->warnings) known = known || seen == warning;
      if (!known) result->warnings.push_back(warning);
    }
    result->pages = printer.outputFiles();
  }
  return {};
}

std::string Title(const PreviewRequest& request) { return request.designName; }

// A PDF replaces only a PDF or an empty file: any other file, the store
// first of all, is the user's data and stays as it is.
bool MayReplace(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return true;
  char head[5] = {};
  file.read(head, sizeof head);
  return file.gcount() == 0 || (file.gcount() == sizeof head && std::string_view(head, sizeof head) == "%PDF-");
}


}  // namespace

PreviewResult RenderPreview(const PreviewRequest& request, const std::string& outputDir, int dpi) {
  report::PrintOptions options;
  options.format = report::OutputFormat::kPng;
  options.path = outputDir + "/page-%d.png";
  options.pngDpi = dpi;
  options.title = Title(request);
  PreviewResult result;
  result.problem = Print(request, options, &result);
  return result;
}

std::string PrintPreview(const PreviewRequest& request, PreviewOutput output, const std::string& target) {
  report::PrintOptions options;
  options.title = Title(request);
  if (output == PreviewOutput::kPdf || output == PreviewOutput::kFile) {
    options.format = output == PreviewOutput::kPdf ? report::OutputFormat::kPdf : report::FormatForPath(target);
    // The engine refuses other kinds of file too; a PDF says so in the
    // user's language.
    if (options.format == report::OutputFormat::kPdf && !MayReplace(target)) {
      return target + ": " + support::Texts().Text("PreviewNotPdf");
    }
    options.path = target;
  } else {
    options.format = report::OutputFormat::kPrinter;
    options.printer = target;
  }
  return Print(request, options, nullptr);
}

}  // namespace velmor::preview
