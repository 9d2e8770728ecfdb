#include "platform/report/output.h"

#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velmor::report::internal {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int kPdfDpi = 1200;

std::string TempName(const std::string& target) {
  return target + ".part-" + std::to_string(::getpid());
}

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* error) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = "cannot write " + to + ": " + std::strerror(errno);
  return false;
}

class NullOutput : public PageOutput {
 public:
  QPainter* StartPage(double, double, std::string*) override { return nullptr; }
  bool FinishPage(std::string*) override { return true; }
  bool Commit(std::string*) override { return true; }
  void Discard() override {}
  double dpi() const override { return 72; }
};

class PdfOutput : public PageOutput {
 public:
  PdfOutput(std::string target, std::string title)
      : target_(std::move(target)), temp_(TempName(target_)), title_(std::move(title)) {}
  ~PdfOutput() override { Discard(); }

  bool Open(std::string* error) {
    file_ = std::make_unique<QFile>(QString::fromStdString(temp_));
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      *error = "cannot write " + target_ + ": " + file_->errorString().toStdString();
      file_.reset();
      return false;
    }
    writer_ = std::make_unique<QPdfWriter>(file_.get());
    writer_->setResolution(kPdfDpi);
    writer_->setCreator("Velmor");
    writer_->setTitle(QString::fromStdString(title_));
    return true;
  }

  QPainter* StartPage(double widthMm, double heightMm, std::string* error) override {
    writer_->setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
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
    if (file_->error() != QFileDevice::NoError) {
      *error = "cannot write " + target_ + ": " + file_->errorString().toStdString();
      return false;
    }
    return true;
  }

  bool Commit(std::string* error) override {
    if (painter_.isActive()) painter_.end();
    writer_.reset();
    bool written = file_->flush() && file_->error() == QFileDevice::NoError;
    if (!written) *error = "cannot write " + target_ + ": " + file_->errorString().toStdString();
    file_->close();
    file_.reset();
    if (!written || !MoveIntoPlace(temp_, target_, error)) {
      std::remove(temp_.c_str());
      return false;
    }
    files_.push_back(target_);
    committed_ = true;
    return true;
  }

  void Discard() override {
    if (committed_) return;
    if (painter_.isActive()) painter_.end();
    writer_.reset();
    file_.reset();
    std::remove(temp_.c_str());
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
      : pattern_(std::move(pattern)), dpi_(dpi), firstPage_(firstPage) {}
  ~PngOutput() override { Discard(); }

  std::string PageName(int page) const {
    std::string name = pattern_;
    size_t marker = name.find("%d");
    if (marker != std::string::npos) return name.replace(marker, 2, std::to_string(page));
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
    return name.substr(0, dot) + "-" + std::to_string(page) + name.substr(dot);
  }

  bool Probe(std::string* error) {
    std::string probe = TempName(PageName(1));
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
      *error = "cannot write " + PageName(1) + ": " + std::strerror(errno);
      return false;
    }
    std::fclose(file);
    std::remove(probe.c_str());
    return true;
  }

  QPainter* StartPage(double widthMm, double heightMm, std::string* error) override {
    int width = std::max(1, static_cast<int>(std::lround(widthMm * dpi_ / kMmPerInch)));
    int height = std::max(1, static_cast<int>(std::lround(heightMm * dpi_ / kMmPerInch)));
    image_ = QImage(width, height, QImage::Format_RGB32);
    if (image_.isNull()) {
      *error = "a page of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels does not fit in memory; choose a lower resolution";
      return nullptr;
    }
    int dotsPerMetre = static_cast<int>(std::lround(dpi_ / kMmPerInch * 1000.0));
    image_.setDotsPerMeterX(dotsPerMetre);
    image_.setDotsPerMeterY(dotsPerMetre);
    image_.fill(Qt::white);
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    return &painter_;
  }

  bool FinishPage(std::string* error) override {
    painter_.end();
    std::string target = PageName(firstPage_ + static_cast<int>(pending_.size()));
    std::string temp = TempName(target);
    if (!image_.save(QString::fromStdString(temp), "PNG")) {
      *error = "cannot write " + target;
      std::remove(temp.c_str());
      return false;
    }
    pending_.emplace_back(temp, target);
    image_ = QImage();
    return true;
  }

  bool Commit(std::string* error) override {
    for (auto& [temp, target] : pending_) {
      if (!MoveIntoPlace(temp, target, error)) {
        Discard();
        return false;
      }
      files_.push_back(target);
      temp.clear();
    }
    pending_.clear();
    return true;
  }

  void Discard() override {
    if (painter_.isActive()) painter_.end();
    for (auto& [temp, target] : pending_) {
      if (!temp.empty()) std::remove(temp.c_str());
    }
    pending_.clear();
  }

  double dpi() const override { return dpi_; }

 private:
  std::string pattern_;
  double dpi_;
  int firstPage_;
  QImage image_;
  QPainter painter_;
  std::vector<std::pair<std::string, std::string>> pending_;  // temp, target
};

}  // namespace

std::unique_ptr<PageOutput> MakeOutput(const PrintOptions& options,
                                       std::vector<std::string>* warnings, std::string* error) {
  switch (options.format) {
    case OutputFormat::kPrinter:
      return MakeQueueOutput(options, warnings, error);
    case OutputFormat::kNone:
      return std::make_unique<NullOutput>();
    case OutputFormat::kPdf: {
      if (options.path.empty()) {
        *error = "no output file given";
        return nullptr;
      }
      auto pdf = std::make_unique<PdfOutput>(options.path, options.title);
      if (!pdf->Open(error)) return nullptr;
      return pdf;
    }
    case OutputFormat::kPng: {
      if (options.path.empty()) {
        *error = "no output file given";
        return nullptr;
      }
      if (options.pngDpi < 10 || options.pngDpi > 1200) {
        *error = "PNG resolution must lie between 10 and 1200 dpi";
        return nullptr;
      }
      auto png = std::make_unique<PngOutput>(options.path, options.pngDpi,
                                             std::max(1, options.firstPage));
      if (!png->Probe(error)) return nullptr;
      return png;
    }
  }
  *error = "unknown output format";
  return nullptr;
}

}  // namespace velmor::report::internal
