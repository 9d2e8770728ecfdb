// SPDX-License-Identifier: Apache-2.0
#include "platform/report/output.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/report/output_files.h"

namespace velmor::report::internal {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int kPdfDpi = 1200;

const FileKind kPdfKind{"PDF", [](std::string_view head, const std::string&) {
                          return head.substr(0, 5) == "%PDF-";
                        }};
const FileKind kPngKind{"PNG", [](std::string_view head, const std::string&) {
                          return head.substr(0, 4) == "\x89PNG";
                        }};

// For runs that paint nothing. StartPage returns nullptr without setting an error, so a caller has
// to tell this case from a failure by the error text or the format.
class NullOutput : public PageOutput {
 public:
  QPainter* StartPage(double, double, std::string*) override { return nullptr; }
  bool FinishPage(std::string*) override { return true; }
  bool Commit(std::string*) override { return true; }
  void Discard() override {}
  double dpi() const override { return 72; }
};

// Writes the whole document with one painter, which stays active from the first StartPage until
// Commit or Discard. Open must have succeeded before any page is started.
class PdfOutput : public PageOutput {
 public:
  PdfOutput(std::string target, std::string title)
      : target_(std::move(target)), temp_(TempName(target_)), title_(std::move(title)) {}
  // Does nothing after a successful Commit. In every other case it removes the temporary file,
  // also when Open failed.
  ~PdfOutput() override { Discard(); }

  bool Open(std::string* error) {
    const std::string name = FileName(target_);
    RemoveStale(target_, [&](std::string_view candidate) { return candidate == name; });
    // The name stays tracked when opening fails; the destructor's Discard takes it off the list.
    Track(temp_);
    file_ = std::make_unique<QFile>(QString::fromStdString(temp_));
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      *error = "cannot write " + target_ + ": " + file_->errorString().toStdString();
      file_.reset();
      return false;
    }
    // The writer keeps a pointer to the file, so it must be destroyed before `file_`, as Commit
    // and Discard do.
    writer_ = std::make_unique<QPdfWriter>(file_.get());
    writer_->setResolution(kPdfDpi);
    writer_->setCreator("Velmor");
    writer_->setTitle(QString::fromStdString(title_));
    return true;
  }

  QPainter* StartPage(double widthMm, double heightMm, std::string* error) override {
    // Size and margins are set before the page begins, because they apply to the next page
    // started. With zero margins the painter's origin is the corner of the paper.
    writer_->setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // begin() opens the first page by itself; calling newPage() for it as well would leave an
    // empty sheet in front.
    if (!painter_.isActive()) {
      if (!painter_.begin(writer_.get())) {
        *error = "cannot start the PDF " + target_;
        return nullptr;
      }
    } else if (!writer_->newPage()) {
      *error = "cannot add a page to " + target_;
      return nullptr;
    }
    return &painter_;
  }

  bool FinishPage(std::string* error) override {
    // The painter does not report failed writes, so the file is asked after each page. A full disk
    // then stops the job early instead of at Commit.
    if (file_->error() != QFileDevice::NoError) {
      *error = "cannot write " + target_ + ": " + file_->errorString().toStdString();
      return false;
    }
    return true;
  }

  bool Commit(std::string* error) override {
    // The order matters: ending the painter completes the PDF, the writer is then destroyed, and
    // only after that can the flush and the error check speak for the whole file.
    if (painter_.isActive()) painter_.end();
    writer_.reset();
    bool written = file_->flush() && file_->error() == QFileDevice::NoError;
    if (!written) *error = "cannot write " + target_ + ": " + file_->errorString().toStdString();
    file_->close();
    file_.reset();
    // `committed_` stays false here, so the destructor runs the removal once more, which finds
    // nothing left to do.
    if (!written || !MoveIntoPlace(temp_, target_, error)) {
      RemoveTemp(temp_);
      return false;
    }
    Untrack({temp_});
    files_.push_back(target_);
    committed_ = true;
    return true;
  }

  void Discard() override {
    if (committed_) return;
    if (painter_.isActive()) painter_.end();
    writer_.reset();
    file_.reset();
    RemoveTemp(temp_);
  }

  double dpi() const override { return kPdfDpi; }

 private:
  std::string target_;
  std::string temp_;
  std::string title_;
  std::unique_ptr<QFile> file_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  bool committed_ = false;
};

class PngOutput : public PageOutput {
 public:
  // Pages are named by their page number; the first written is `firstPage`.
  PngOutput(std::string pattern, int dpi, int firstPage)
      : pages_(std::move(pattern), firstPage, kPngKind), dpi_(dpi) {}
  ~PngOutput() override { Discard(); }

  bool Probe(std::string* error) { return pages_.Probe(error); }

  QPainter* StartPage(double widthMm, double heightMm, std::string* error) override {
    // Rounds to whole pixels, with at least one: 210 mm at 300 dpi is 2480.3, so 2480 pixels.
    int width = std::max(1, static_cast<int>(std::lround(widthMm * dpi_ / kMmPerInch)));
    int height = std::max(1, static_cast<int>(std::lround(heightMm * dpi_ / kMmPerInch)));
    image_ = QImage(width, height, QImage::Format_RGB32);
    if (image_.isNull()) {
      *error = "a page of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels does not fit in memory; choose a lower resolution";
      return nullptr;
    }
    // Set before the painter starts, because the image's resolution decides how large point-sized
    // fonts come out. 300 dpi gives 11811 dots per metre.
    int dotsPerMetre = static_cast<int>(std::lround(dpi_ / kMmPerInch * 1000.0));
    image_.setDotsPerMeterX(dotsPerMetre);
    image_.setDotsPerMeterY(dotsPerMetre);
    // A new image holds undefined pixels, and PagePainter counts on a white page.
    image_.fill(Qt::white);
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    return &painter_;
  }

  bool FinishPage(std::string* error) override {
    painter_.end();
    std::string temp = pages_.NextTemp();
    if (!image_.save(QString::fromStdString(temp), "PNG")) {
      *error = "cannot write " + pages_.NextTarget();
      RemoveTemp(temp);
      return false;
    }
    pages_.Add(std::move(temp));
    image_ = QImage();
    return true;
  }

  bool Commit(std::string* error) override { return pages_.Commit(&files_, error); }

  void Discard() override {
    if (painter_.isActive()) painter_.end();
    pages_.Discard();
  }

  double dpi() const override { return dpi_; }

 private:
  PagedFiles pages_;
  double dpi_;
  QImage image_;
  QPainter painter_;
};

}  // namespace

std::unique_ptr<PageOutput> MakeOutput(const PrintOptions& options, const Report& report,
                                       std::vector<std::string>* warnings, std::string* error) {
  if (options.format != OutputFormat::kPrinter && options.format != OutputFormat::kNone &&
      options.path.empty()) {
    *error = "no output file given";
    return nullptr;
  }
  switch (options.format) {
    case OutputFormat::kPrinter:
      return MakeQueueOutput(options, warnings, error);
    case OutputFormat::kNone:
      return std::make_unique<NullOutput>();
    case OutputFormat::kPdf: {
      if (!MayReplace(options.path, kPdfKind, error)) return nullptr;
      auto pdf = std::make_unique<PdfOutput>(options.path, options.title);
      if (!pdf->Open(error)) return nullptr;
      return pdf;
    }
    case OutputFormat::kPng: {
      if (options.pngDpi < 10 || options.pngDpi > 1200) {
        *error = "PNG resolution must lie between 10 and 1200 dpi";
        return nullptr;
      }
      auto png = std::make_unique<PngOutput>(options.path, options.pngDpi,
                                             std::max(1, options.firstPage));
      if (!png->Probe(error)) return nullptr;
      return png;
    }
    case OutputFormat::kSvg:
      return MakeSvgOutput(options, error);
    case OutputFormat::kHtml:
      return MakeHtmlOutput(options, error);
    case OutputFormat::kCsv:
      return MakeCsvOutput(options, report, error);
    case OutputFormat::kXlsx:
      return MakeXlsxOutput(options, report, warnings, error);
  }
  *error = "unknown output format";
  return nullptr;
}

}  // namespace velmor::report::internal
