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

namespace velmor::report {

using internal::LaidBand;

namespace {

constexpr double kTolerance = 1e-6;

bool EnsureGuiApplication(std::string* error) {
  if (QCoreApplication::instance() != nullptr) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) return true;
    *error = "printing needs a QGuiApplication; the process has a non-GUI application object";
    return false;
  }
  // Printing opens no window, so the offscreen platform serves without a
  // display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "velmor";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  return application != nullptr;
}

struct Flowed {
  LaidBand band;
  double topMm = 0;  // of the band's origin, within the print area
  int keepWithPrior = 0;
  int keepWithNext = 0;
};

}  // namespace

class Printer::Impl {
 public:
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

  // The page being filled.
  bool pageOpen_ = false;
  std::deque<Flowed> flow_;
  std::vector<LaidBand> fixed_;
  double cursorMm_ = 0;
  bool breakPending_ = false;
  std::optional<LaidBand> form_, header_;

 private:
  const Band* PageBand(BandKind kind) const;
  void OpenPage();
  Status FinishPage();
  Status Place(LaidBand band, bool allowKeep);
  size_t KeepGroupStart(const Flowed& next) const;
  Status Fail(std::string text) {
    failed_ = true;
    failure_ = text;
    return Status::Error(std::move(text));
  }
};

const Band* Printer::Impl::PageBand(BandKind kind) const {
  for (const auto& band : report_.bands()) {
    if (band->kind() == kind && !band->attributes().hidden.value_or(false)) return band.get();
  }
  return nullptr;
}

Status Printer::Impl::Begin(const PrintOptions& options) {
  if (begun_) return Status::Error("the printer has already begun");
  std::string error;
  if (!EnsureGuiApplication(&error)) return Fail(error);
  options_ = options;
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
  output_ = internal::MakeOutput(options, &error);
  if (!output_) return Fail(error);
  begun_ = true;
  return Status::Ok();
}

void Printer::Impl::OpenPage() {
  pageOpen_ = true;
  cursorMm_ = 0;
  breakPending_ = false;
  int pageNumber = pagesDone_ + 1;
  form_.reset();
  header_.reset();
  if (const Band* form = PageBand(BandKind::kPageForm)) form_ = layouter_.Layout(*form, pageNumber);
  if (const Band* header = PageBand(BandKind::kPageHeader)) {
    header_ = layouter_.Layout(*header, pageNumber);
  }
}

Status Printer::Impl::FinishPage() {
  if (!pageOpen_) OpenPage();
  int pageNumber = ++pagesDone_;
  std::optional<LaidBand> footer;
  if (const Band* band = PageBand(BandKind::kPageFooter))
    footer = layouter_.Layout(*band, pageNumber);

  PageLayout record;
  record.pageNumber = pageNumber;
  record.widthMm = pageWidthMm_;
  record.heightMm = pageHeightMm_;
  std::string error;
  QPainter* painter = output_->StartPage(pageWidthMm_, pageHeightMm_, &error);
  if (!error.empty()) return Fail(error);
  internal::PagePainter page(painter, output_->dpi(), layouter_, pageNumber,
                             options_.onPage ? &record : nullptr);
  if (form_) page.PaintBand(*form_, form_->xMm, form_->yMm);
  if (header_) page.PaintBand(*header_, header_->xMm, header_->yMm);
  for (const Flowed& flowed : flow_) {
    page.PaintBand(flowed.band, areaXMm_ + flowed.band.xMm, areaYMm_ + flowed.topMm);
  }
  for (const LaidBand& band : fixed_) page.PaintBand(band, band.xMm, band.yMm);
  if (footer) {
    double top = footer->band->attributes().y ? footer->yMm : pageHeightMm_ - footer->heightMm;
    page.PaintBand(*footer, footer->xMm, top);
  }
  if (!output_->FinishPage(&error)) return Fail(error);
  if (options_.onPage) options_.onPage(record);

  pageOpen_ = false;
  flow_.clear();
  fixed_.clear();
  return Status::Ok();
}

// The first index of the trailing details of this page that must move with
// `next` to a new page: every detail tied to it by a keep count, directly or
// through another tied detail, and everything between.
size_t Printer::Impl::KeepGroupStart(const Flowed& next) const {
  const size_t n = flow_.size();
  auto priorOf = [&](size_t k) { return k == n ? next.keepWithPrior : flow_[k].keepWithPrior; };
  size_t start = n;
  bool grown = true;
  while (grown) {
    grown = false;
    for (size_t j = 0; j < start; ++j) {
      for (size_t k = start; k <= n; ++k) {
        auto distance = static_cast<int>(k - j);
        if (flow_[j].keepWithNext >= distance || priorOf(k) >= distance) {
          start = j;
          grown = true;
          break;
        }
      }
      if (grown) break;
    }
  }
  return start;
}

Status Printer::Impl::Place(LaidBand band, bool allowKeep) {
  if (!pageOpen_) OpenPage();
  Flowed next;
  const BandAttributes& attributes = band.band->attributes();
  next.keepWithPrior = std::max(0, attributes.keepWithPrior.value_or(0));
  next.keepWithNext = std::max(0, attributes.keepWithNext.value_or(0));
  // A negative offset would move the flow backwards over earlier details.
  band.yMm = std::max(0.0, band.yMm);
  const double need = band.yMm + band.heightMm;

  if (!flow_.empty() && cursorMm_ + need > areaHeightMm_ + kTolerance) {
    size_t start = allowKeep ? KeepGroupStart(next) : flow_.size();
    std::vector<Flowed> moved;
    if (start > 0) {
      moved.assign(std::make_move_iterator(flow_.begin() + static_cast<long>(start)),
                   std::make_move_iterator(flow_.end()));
      flow_.erase(flow_.begin() + static_cast<long>(start), flow_.end());
    }
    if (Status status = FinishPage(); !status) return status;
    for (Flowed& kept : moved) {
      if (Status status = Place(std::move(kept.band), false); !status) return status;
    }
    if (!pageOpen_) OpenPage();
    if (!flow_.empty() && cursorMm_ + need > areaHeightMm_ + kTolerance) {
      if (Status status = FinishPage(); !status) return status;
      OpenPage();
    }
  }
  if (need > areaHeightMm_ + kTolerance) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "page %d: detail band %d (%.1f mm) is taller than the print area (%.1f mm)",
                  pagesDone_ + 1, band.band->number(), need, areaHeightMm_);
    warnings_.push_back(text);
  }
  next.topMm = cursorMm_ + band.yMm;
  cursorMm_ += need;
  next.band = std::move(band);
  flow_.push_back(std::move(next));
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

  bool hasContent = pageOpen_ && (!flow_.empty() || !fixed_.empty());
  if (hasContent && (breakPending_ || attributes.pageBefore.value_or(false))) {
    if (Status status = FinishPage(); !status) return status;
  }
  if (!pageOpen_) OpenPage();
  LaidBand laid = layouter_.Layout(*band, pagesDone_ + 1);
  if (attributes.absolute.value_or(false)) {
    fixed_.push_back(std::move(laid));
  } else if (Status status = Place(std::move(laid), true); !status) {
    return status;
  }
  if (attributes.pageAfter.value_or(false)) breakPending_ = true;
  return Status::Ok();
}

Status Printer::Impl::End() {
  if (!begun_) return Status::Error("the printer has not begun");
  if (failed_) {
    output_->Discard();
    return Status::Error(failure_);
  }
  begun_ = false;
  if (pageOpen_ || pagesDone_ == 0) {
    if (Status status = FinishPage(); !status) {
      output_->Discard();
      return status;
    }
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
Printer::~Printer() = default;

Status Printer::Begin(const PrintOptions& options) { return impl_->Begin(options); }
Status Printer::PrintDetail(int32_t bandNumber) { return impl_->PrintDetail(bandNumber); }
Status Printer::End() { return impl_->End(); }
int Printer::pageCount() const { return impl_->pagesDone_; }
const std::vector<std::string>& Printer::warnings() const { return impl_->warnings_; }
const std::vector<std::string>& Printer::outputFiles() const {
  return impl_->output_ ? impl_->output_->files() : impl_->noFiles_;
}

}  // namespace velmor::report
