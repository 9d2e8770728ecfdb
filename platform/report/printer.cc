// SPDX-License-Identifier: Apache-2.0
#include "platform/report/printer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>

#include "platform/report/layout.h"
#include "platform/report/output.h"
#include "platform/report/paint.h"
#include "platform/report/qt_messages.h"

namespace velmor::report {

using internal::LaidBand;

namespace internal {

bool EnsureGuiApplication(std::string* error) {
  if (QCoreApplication::instance() != nullptr) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) return true;
    *error = "printing needs a QGuiApplication; the process has a non-GUI application object";
    return false;
  }
  // Printing opens no window, so the offscreen platform serves without a
  // display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  internal::SilenceRuntimeDirNotice();
  // QGuiApplication keeps using argc and argv after construction, so they are static. The object
  // is made once and never deleted here.
  static int argc = 1;
  static char name[] = "velmor";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  return application != nullptr;
}

}  // namespace internal

namespace {

// In millimetres. Absorbs rounding in summed heights: 0.1 + 0.2 comes out slightly above 0.3 and
// would otherwise break a page that is exactly full.
constexpr double kTolerance = 1e-6;


// A last page of 0 means no upper end: 0, 0 gives "1-" and 3, 5 gives "3-5".
std::string RangeText(int first, int last) {
  return std::to_string(std::max(1, first)) + "-" + (last > 0 ? std::to_string(last) : "");
}

// A detail printed and waiting for its page.
struct Pending {
  LaidBand band;
  bool fixed = false;  // at its own position; takes no room in the flow
  bool pageBefore = false;
  bool pageAfter = false;
  int keepWithPrior = 0;
  int keepWithNext = 0;
  // The offset above a flowing band uses up room too: offset 5 and height 20 need 25 mm.
  double NeedMm() const { return fixed ? 0 : band.yMm + band.heightMm; }
};

}  // namespace

class Printer::Impl {
 public:
  // warnings_ is declared before layouter_, so it exists when its address is handed over and is
  // destroyed after the layouter.
  explicit Impl(Report& report) : report_(report), layouter_(report, &warnings_) {}

  Status Begin(const PrintOptions& options);
  Status PrintDetail(int32_t bandNumber);
  Status End();

  Report& report_;
  std::vector<std::string> warnings_;
  internal::Layouter layouter_;
  PrintOptions options_;
  std::unique_ptr<internal::PageOutput> output_;
  std::vector<std::string> noFiles_;
  bool begun_ = false;
  bool failed_ = false;
  std::string failure_;

  double pageWidthMm_ = 0, pageHeightMm_ = 0;
  double areaXMm_ = 0, areaYMm_ = 0, areaWidthMm_ = 0, areaHeightMm_ = 0;
  int pagesDone_ = 0;
  int pagesPrinted_ = 0;  // those in the page range
  // How far back a later detail can reach with keep-with-prior: a page is
  // finished only when this many details after its end are known.
  int lookahead_ = 0;
  std::deque<Pending> queue_;
  // How far Drain has looked through the queue since the last page: details
  // are only added at its end, so each is looked at once per page.
  struct Scan {
    size_t next = 0;
    double cursor = 0;
    bool flowSeen = false;
    std::optional<size_t> boundary;  // where the page ends, once known
    bool forced = false;
  } scan_;
  // Item storage of details already painted, for the next ones.
  std::vector<std::vector<internal::Item>> spare_;

 private:
  const Band* PageBand(BandKind kind) const;
  Status Drain(bool final);
  size_t KeepGroupStart(size_t boundary) const;
  Status EmitPage(size_t count);
  Status Fail(std::string text) {
    failed_ = true;
    // Copied before the text is moved into the status; the other order could leave failure_ empty.
    failure_ = text;
    return Status::Error(std::move(text));
  }
};

// The first band of the kind that is not hidden wins; further ones of that kind are not printed.
const Band* Printer::Impl::PageBand(BandKind kind) const {
  for (const auto& band : report_.bands()) {
    if (band->kind() == kind && !band->attributes().hidden.value_or(false)) return band.get();
  }
  return nullptr;
}

Status Printer::Impl::Begin(const PrintOptions& options) {
  if (begun_) return Status::Error("the printer has already begun");
  std::string error;
  if (!internal::EnsureGuiApplication(&error)) return Fail(error);
  options_ = options;
  layouter_.SetImagesWithin(options.imagesWithin);
  bool landscape = report_.landscape();
  pageWidthMm_ = landscape ? report_.paperHeightMm() : report_.paperWidthMm();
  pageHeightMm_ = landscape ? report_.paperWidthMm() : report_.paperHeightMm();
  areaXMm_ = layouter_.ToMm(report_.X());
  areaYMm_ = layouter_.ToMm(report_.Y());
  areaWidthMm_ = layouter_.ToMm(report_.Width());
  areaHeightMm_ = layouter_.ToMm(report_.Height());
  constexpr double kSlackMm = 0.5;  // rounding of the design's units
  if (areaWidthMm_ <= 0 || areaHeightMm_ <= 0 || areaXMm_ < -kSlackMm || areaYMm_ < -kSlackMm ||
      areaXMm_ + areaWidthMm_ > pageWidthMm_ + kSlackMm ||
      areaYMm_ + areaHeightMm_ > pageHeightMm_ + kSlackMm) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "the print area (%.1f, %.1f, %.1f x %.1f mm) does not lie on the %.1f x %.1f mm "
                  "page",
                  areaXMm_, areaYMm_, areaWidthMm_, areaHeightMm_, pageWidthMm_, pageHeightMm_);
    return Fail(text);
  }
  for (std::string& warning : PlacementWarnings(report_)) warnings_.push_back(std::move(warning));
  for (const auto& band : report_.bands()) {
    if (band->kind() == BandKind::kDetail) {
      lookahead_ = std::max(lookahead_, band->attributes().keepWithPrior.value_or(0));
    }
  }
  if (options.copies < 1) return Fail("copies must be 1 or more");
  if (options.firstPage < 0 || options.lastPage < 0 ||
      (options.lastPage > 0 && options.lastPage < options.firstPage)) {
    return Fail("the page range " + RangeText(options.firstPage, options.lastPage) +
                " is empty");
  }
  output_ = internal::MakeOutput(options, report_, &warnings_, &error);
  if (!output_) return Fail(error);
  layouter_.SetKeepValues(output_->items() != nullptr);
  begun_ = true;
  return Status::Ok();
}

// Paints the first `count` queued details as the next page, with the page
// bands, and removes them from the queue.
Status Printer::Impl::EmitPage(size_t count) {
  int pageNumber = ++pagesDone_;
  std::optional<LaidBand> form, header, footer;
  if (const Band* band = PageBand(BandKind::kPageForm)) form = layouter_.Layout(*band, pageNumber);
  if (const Band* band = PageBand(BandKind::kPageHeader))
    header = layouter_.Layout(*band, pageNumber);
  if (const Band* band = PageBand(BandKind::kPageFooter))
    footer = layouter_.Layout(*band, pageNumber);

  PageLayout record;
  record.pageNumber = pageNumber;
  record.widthMm = pageWidthMm_;
  record.heightMm = pageHeightMm_;
  std::string error;
  const bool inRange = pageNumber >= options_.firstPage &&
                       (options_.lastPage == 0 || pageNumber <= options_.lastPage);
  QPainter* painter = nullptr;
  if (inRange) {
    painter = output_->StartPage(pageWidthMm_, pageHeightMm_, &error);
    if (!error.empty()) return Fail(error);
    ++pagesPrinted_;
  }
  internal::PagePainter page(painter, output_->dpi(), layouter_, pageNumber,
                             options_.onPage ? &record : nullptr,
                             inRange ? output_->items() : nullptr, output_->paintsText());
  if (form) page.PaintBand(*form, form->xMm, form->yMm);
  if (header) page.PaintBand(*header, header->xMm, header->yMm);
  double cursor = 0;
  for (size_t i = 0; i < count; ++i) {
    const Pending& detail = queue_[i];
    if (detail.fixed) continue;
    if (detail.NeedMm() > areaHeightMm_ + kTolerance) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "page %d: detail band %d (%.1f mm) is taller than the print area (%.1f mm)",
                    pageNumber, detail.band.band->number(), detail.NeedMm(), areaHeightMm_);
      warnings_.push_back(text);
    }
    page.PaintBand(detail.band, areaXMm_ + detail.band.xMm, areaYMm_ + cursor + detail.band.yMm);
    cursor += detail.NeedMm();
  }
  for (size_t i = 0; i < count; ++i) {
    const Pending& detail = queue_[i];
    if (detail.fixed) page.PaintBand(detail.band, detail.band.xMm, detail.band.yMm);
  }
  if (footer) {
    double top = footer->band->attributes().y ? footer->yMm : pageHeightMm_ - footer->heightMm;
    page.PaintBand(*footer, footer->xMm, top);
  }
  if (inRange && !output_->FinishPage(&error)) return Fail(error);
  if (options_.onPage) options_.onPage(record);
  constexpr size_t kSpare = 64;
  for (size_t i = 0; i < count && spare_.size() < kSpare; ++i) {
    spare_.push_back(std::move(queue_[i].band.items));
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(count));
  scan_ = Scan();
  return Status::Ok();
}

// The first index of the details before `boundary` that must go to the next
// page with it: every one tied by a keep count to a detail at or after the
// boundary, directly or through another tied detail, and all between.
size_t Printer::Impl::KeepGroupStart(size_t boundary) const {
  auto tied = [&](size_t i, size_t j) {
    auto distance = static_cast<int>(j - i);
    return queue_[i].keepWithNext >= distance || queue_[j].keepWithPrior >= distance;
  };
  size_t start = boundary;
  // Each find moves start back and searches again, since the new member may have ties of its own.
  // With A B C D and the boundary at D, keepWithPrior 1 on D pulls in C, then keepWithNext 1 on B
  // pulls in B; A has no tie, so the result is 1.
  for (bool grown = true; grown;) {
    grown = false;
    for (size_t i = start; i-- > 0 && !grown;) {
      for (size_t j = start; j < queue_.size(); ++j) {
        if (tied(i, j)) {
          start = i;
          grown = true;
          break;
        }
      }
    }
  }
  return start;
}

// Emits every page whose end is settled. With `final` the queue is the whole
// rest of the report.
Status Printer::Impl::Drain(bool final) {
  while (!queue_.empty()) {
    for (; !scan_.boundary && scan_.next < queue_.size(); ++scan_.next) {
      const size_t i = scan_.next;
      const Pending& detail = queue_[i];
      if (i > 0 && (queue_[i - 1].pageAfter || detail.pageBefore)) {
        scan_.boundary = i;
        scan_.forced = true;
        break;
      }
      if (detail.fixed) continue;
      if (scan_.flowSeen && scan_.cursor + detail.NeedMm() > areaHeightMm_ + kTolerance) {
        scan_.boundary = i;
        break;
      }
      scan_.cursor += detail.NeedMm();
      scan_.flowSeen = true;
    }
    const size_t boundary = scan_.boundary.value_or(queue_.size());
    const bool forced = scan_.forced;
    size_t count = boundary;
    if (boundary == queue_.size()) {
      if (!final) return Status::Ok();  // the page is not full yet
    } else if (!forced) {
      if (!final && queue_.size() - 1 - boundary < static_cast<size_t>(lookahead_)) {
        return Status::Ok();  // a later detail may still pull some along
      }
      size_t start = KeepGroupStart(boundary);
      bool flowBefore = false;
      for (size_t i = 0; i < start; ++i) flowBefore = flowBefore || !queue_[i].fixed;
      // A group that would fill the page by itself breaks as usual.
      if (flowBefore) count = start;
    }
    if (Status status = EmitPage(count); !status) return status;
  }
  return Status::Ok();
}

Status Printer::Impl::PrintDetail(int32_t bandNumber) {
  if (!begun_) return Status::Error("the printer has not begun");
  if (failed_) return Status::Error(failure_);
  const Band* band = report_.FindBand(bandNumber);
  if (band == nullptr || band->kind() != BandKind::kDetail) {
    return Status::Error("band " + std::to_string(bandNumber) + " is not a detail of the report");
  }
  const BandAttributes& attributes = band->attributes();
  if (attributes.hidden.value_or(false)) return Status::Ok();

  Pending detail;
  std::vector<internal::Item>* spare = spare_.empty() ? nullptr : &spare_.back();
  detail.band = layouter_.Layout(*band, pagesDone_ + 1, spare);
  if (spare != nullptr) spare_.pop_back();
  // A negative offset would move the flow backwards over earlier details.
  detail.band.yMm = std::max(0.0, detail.band.yMm);
  detail.fixed = attributes.absolute.value_or(false);
  detail.pageBefore = attributes.pageBefore.value_or(false);
  detail.pageAfter = attributes.pageAfter.value_or(false);
  if (!detail.fixed) {
    detail.keepWithPrior = std::max(0, attributes.keepWithPrior.value_or(0));
    detail.keepWithNext = std::max(0, attributes.keepWithNext.value_or(0));
  }
  queue_.push_back(std::move(detail));
  return Drain(false);
}

Status Printer::Impl::End() {
  if (!begun_) return Status::Error("the printer has not begun");
  // Cleared first, so that a second End is refused whatever the outcome of this one.
  begun_ = false;
  Status status = failed_ ? Status::Error(failure_) : Drain(true);
  // A report without printed details still gets one page, carrying the page bands alone.
  if (status && pagesDone_ == 0) status = EmitPage(0);
  if (status && pagesPrinted_ == 0) {
    status = Fail("the report has " + std::to_string(pagesDone_) + " page(s); none lies in the " +
                  "page range " + RangeText(options_.firstPage, options_.lastPage));
  }
  if (!status) {
    output_->Discard();
    return status;
  }
  std::string error;
  if (!output_->Commit(&error)) {
    failed_ = true;
    failure_ = error;
    return Status::Error(error);
  }
  return Status::Ok();
}

Printer::Printer(Report& report) : impl_(std::make_unique<Impl>(report)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Printer::~Printer() = default;

Status Printer::Begin(const PrintOptions& options) { return impl_->Begin(options); }
Status Printer::PrintDetail(int32_t bandNumber) { return impl_->PrintDetail(bandNumber); }
Status Printer::End() { return impl_->End(); }
int Printer::pageCount() const { return impl_->pagesDone_; }
int Printer::printedPages() const { return impl_->pagesPrinted_; }
const std::vector<std::string>& Printer::warnings() const { return impl_->warnings_; }
const std::vector<std::string>& Printer::outputFiles() const {
  return impl_->output_ ? impl_->output_->files() : impl_->noFiles_;
}

}  // namespace velmor::report
