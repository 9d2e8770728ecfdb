// SPDX-License-Identifier: Apache-2.0
// Printing to a print queue through QtPrintSupport (CUPS on Linux).
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/report/output.h"
#include "platform/report/print_server.h"

namespace velmor::report {

std::vector<PrinterInfo> ListPrinters() {
  std::vector<PrinterInfo> printers;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    PrinterInfo printer;
    printer.name = info.printerName().toStdString();
    printer.description = info.description().toStdString();
    printer.isDefault = info.isDefault();
    // A list with a single mode leaves no choice between one-sided and two-sided, so it does not
    // count as duplex.
    printer.duplex = info.supportedDuplexModes().size() > 1;
    printers.push_back(std::move(printer));
  }
  return printers;
}

namespace internal {

namespace {

QPrinter::DuplexMode ToQt(Duplex duplex) {
  switch (duplex) {
    case Duplex::kLongEdge:
      return QPrinter::DuplexLongSide;
    case Duplex::kShortEdge:
      return QPrinter::DuplexShortSide;
    case Duplex::kOff:
      break;
  }
  return QPrinter::DuplexNone;
}

class QueueOutput : public PageOutput {
 public:
  ~QueueOutput() override { Discard(); }

  bool Open(const PrintOptions& options, std::vector<std::string>* warnings, std::string* error) {
    QPrinterInfo info = options.printer.empty()
                            ? QPrinterInfo::defaultPrinter()
                            : QPrinterInfo::printerInfo(QString::fromStdString(options.printer));
    if (info.isNull()) {
      // Qt knows no queue at all while the server is down.
      if (std::string problem = PrintServerProblem(); !problem.empty()) {
        *error = problem;
      } else {
        *error = options.printer.empty() ? "the system has no default printer"
                                         : "there is no printer " + options.printer;
      }
      return false;
    }
    name_ = info.printerName().toStdString();
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer_->setFullPage(true);
    printer_->setCopyCount(options.copies);
    printer_->setDocName(QString::fromStdString(options.title));
    printer_->setCreator("Velmor");
    QPrinter::DuplexMode duplex = ToQt(options.duplex);
    if (duplex != QPrinter::DuplexNone && !info.supportedDuplexModes().contains(duplex)) {
      warnings->push_back("the printer " + name_ +
                          " does not print on both sides; the report prints one-sided");
      duplex = QPrinter::DuplexNone;
    }
    printer_->setDuplex(duplex);
    return true;
  }

  QPainter* StartPage(double widthMm, double heightMm, std::string* error) override {
    // The queue gets the paper upright and the orientation apart, so that a
    // landscape page is turned, not shrunk onto an upright sheet.
    const bool landscape = widthMm > heightMm;
    // A page of 297 by 210 mm becomes 210 by 297 paper with Landscape; a 210 by 297 page gives the
    // same paper with Portrait.
    QPageSize paper(QSizeF(std::min(widthMm, heightMm), std::max(widthMm, heightMm)),
                    QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    QPageLayout layout(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // Starting the painter already opens the first page, so newPage is called from the second page
    // on. The layout has to be set before begin.
    if (!painter_.isActive()) {
      printer_->setPageLayout(layout);
      if (!painter_.begin(printer_.get())) {
        *error = "cannot start printing on " + name_;
        return nullptr;
      }
    } else if (!printer_->newPage()) {
      *error = "cannot add a page on " + name_;
      return nullptr;
    }
    return &painter_;
  }

  bool FinishPage(std::string* error) override {
    if (printer_->printerState() == QPrinter::Error) {
      *error = "printing on " + name_ + " failed";
      return false;
    }
    return true;
  }

  bool Commit(std::string* error) override {
    if (!painter_.isActive()) {
      *error = "nothing to print on " + name_;
      return false;
    }
    if (!painter_.end() || printer_->printerState() == QPrinter::Error) {
      const std::string problem = PrintServerProblem();
      *error = "the printer " + name_ + " did not take the job" + (problem.empty() ? "" : ": " + problem);
      return false;
    }
    committed_ = true;
    files_.push_back(name_);
    return true;
  }

  void Discard() override {
    // The printer is null when Open failed, and a committed job must not be aborted.
    if (committed_ || !printer_) return;
    if (painter_.isActive()) {
      // Abort comes before end, because ending the painter first would complete the job.
      printer_->abort();
      painter_.end();
    }
  }

  // Needs a successful Open, since it reads the printer without a null check.
  double dpi() const override { return printer_->resolution(); }

 private:
  std::string name_;
  std::unique_ptr<QPrinter> printer_;
  // Declared after printer_ so that it is destroyed before the device it paints on.
  QPainter painter_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<PageOutput> MakeQueueOutput(const PrintOptions& options,
                                            std::vector<std::string>* warnings,
                                            std::string* error) {
  auto queue = std::make_unique<QueueOutput>();
  if (!queue->Open(options, warnings, error)) return nullptr;
  return queue;
}

}  // namespace internal

}  // namespace velmor::report
