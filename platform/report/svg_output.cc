// SPDX-License-Identifier: Apache-2.0
// SVG pages through Qt SVG: the painter the PDF gets, drawing into one SVG
// file per page, so text stays text and boxes, lines and images stay where
// the PDF has them.
#include <QSvgGenerator>
#include <cmath>
#include <cstdio>

#include "platform/report/output.h"
#include "platform/report/output_files.h"

namespace velmor::report::internal {

namespace {

constexpr double kMmPerInch = 25.4;
// Fine enough that placed text and lines land where the PDF has them; the
// file says its size in millimetres, so a viewer scales it to the paper.
constexpr int kSvgDpi = 300;

bool LooksLikeSvg(std::string_view head, const std::string&) {
  size_t start = head.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  head = head.substr(start);
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head = head.substr(3);
  if (head.substr(0, 5) == "<?xml" || head.substr(0, 9) == "<!DOCTYPE") {
    return head.find("<svg") != std::string_view::npos;
  }
  return head.substr(0, 4) == "<svg";
}

class SvgOutput : public PageOutput {
 public:
  SvgOutput(std::string pattern, int firstPage, std::string title)
      : pages_(std::move(pattern), firstPage, FileKind{"SVG", LooksLikeSvg}),
        title_(std::move(title)) {}
  ~SvgOutput() override { Discard(); }

  bool Probe(std::string* error) { return pages_.Probe(error); }

  QPainter* StartPage(double widthMm, double heightMm, std::string* error) override {
    temp_ = pages_.NextTemp();
    generator_ = std::make_unique<QSvgGenerator>();
    generator_->setFileName(QString::fromStdString(temp_));
    const QSize size(std::max(1, static_cast<int>(std::lround(widthMm * kSvgDpi / kMmPerInch))),
                     std::max(1, static_cast<int>(std::lround(heightMm * kSvgDpi / kMmPerInch))));
    generator_->setSize(size);
    generator_->setViewBox(QRect(QPoint(0, 0), size));
    generator_->setResolution(kSvgDpi);
    generator_->setTitle(QString::fromStdString(title_));
    if (!painter_.begin(generator_.get())) {
      *error = "cannot write " + pages_.NextTarget();
      RemoveTemp(temp_);
      generator_.reset();
      return nullptr;
    }
    return &painter_;
  }

  bool FinishPage(std::string* error) override {
    painter_.end();
    generator_.reset();  // writes the end of the document and closes the file
    // The generator reports no write errors: a page is whole when its file
    // ends the document.
    std::string tail(32, '\0');
    bool whole = false;
    if (std::FILE* file = std::fopen(temp_.c_str(), "rb")) {
      if (std::fseek(file, -static_cast<long>(tail.size()), SEEK_END) == 0) {
        tail.resize(std::fread(tail.data(), 1, tail.size(), file));
        whole = tail.find("</svg>") != std::string::npos;
      }
      std::fclose(file);
    }
    if (!whole) {
      *error = "cannot write " + pages_.NextTarget();
      RemoveTemp(temp_);
      temp_.clear();
      return false;
    }
    pages_.Add(std::move(temp_));
    temp_.clear();
    return true;
  }

  bool Commit(std::string* error) override { return pages_.Commit(&files_, error); }

  void Discard() override {
    if (painter_.isActive()) painter_.end();
    generator_.reset();
    if (!temp_.empty()) RemoveTemp(temp_);
    temp_.clear();
    pages_.Discard();
  }

  double dpi() const override { return kSvgDpi; }

 private:
  PagedFiles pages_;
  std::string title_;
  std::string temp_;  // the page being painted
  std::unique_ptr<QSvgGenerator> generator_;
  QPainter painter_;
};

}  // namespace

std::unique_ptr<PageOutput> MakeSvgOutput(const PrintOptions& options, std::string* error) {
  auto svg = std::make_unique<SvgOutput>(options.path, std::max(1, options.firstPage),
                                         options.title);
  if (!svg->Probe(error)) return nullptr;
  return svg;
}

}  // namespace velmor::report::internal
