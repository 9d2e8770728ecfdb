// SPDX-License-Identifier: Apache-2.0
// Building, clearing and unit conversion of the layout model, with its
// queries and setters.
#include "canvas/layout_canvas.h"
#include "canvas/store_io.h"
#include "store/tables.h"

namespace velmor::canvas {
namespace {

// Builds the layout model and its window controls side by side, converts both between inches and
// millimetres, and takes them down again. BuildDesign makes the paper, the detail area, three
// fixed bands and a band for each stored detail row; one running counter numbers them and the
// controls appended later. Callers count bands from 1, with 0 for none, while bands_ itself counts
// from 0. ClearDesign must run while the window lives, because the destructor does nothing.
struct FixedBand {
  const char* name;
  int16_t kind;
  int32_t x, y, width, height;
};

// Thousandths of an inch: a new model is always built in thousandths.
constexpr FixedBand kFixedBands[] = {
    {"PageForm", kPageForm, 800, 800, 6900, 10100},
    {"PageHeader", kPageHeader, 800, 800, 6900, 800},
    {"PageFooter", kPageFooter, 800, 10100, 6900, 800},
};

// Sets the design position only; the window position of the element is left as it was, to be
// worked out by the lay-out.
void SetDesignRect(Element& element, int32_t x, int32_t y, int32_t width, int32_t height) {
  element.x = x;
  element.y = y;
  element.width = width;
  element.height = height;
}

}  // namespace

LayoutCanvas::~LayoutCanvas() {
  // The window may already be gone when the canvas is destroyed after it;
  // an explicit ClearDesign is the owner's duty while the window lives.
}

void LayoutCanvas::BuildDesign(ui::Window& window) {
  // An earlier design goes first: clearing it puts its window's own font back, so the font read
  // below is not one left by that design.
  if (HasDesign()) ClearDesign();
  window_.emplace(window);
  changed_ = 0;
  storedDesign_ = 0;
  storedDigest_ = 0;
  unitCode_ = '1';
  viewCode_ = 'B';
  orientationCode_ = 'P';
  fontName_.clear();
  fontStyle_ = 0;
  fontSize_ = 0;
  fontColour_ = 0;
  windowFontName_ = Win().FontName();
  windowFontStyle_ = Win().FontStyle();
  windowFontSize_ = Win().FontSize();
  windowFontColour_ = Win().FontColour();

  // Numbers are handed out in creation order and not reused within a design: paper, detail area,
  // the bands, then each appended control.
  nextControlNumber_ = kFirstControlNumber;
  currentBand_ = 0;
  currentControl_ = 0;
  selectionState_ = kSelectPaper;
  primary_ = HandleBox{};
  bands_.clear();
  secondaries_.clear();
  placementMode_ = 0;
  dragFlags_ = 0;
  dragStartX_ = dragStartY_ = lastMouseX_ = lastMouseY_ = 0;
  handleSize_ = kHandleSizeThousandths;
  step_ = kStepThousandths;

  paper_ = Element{};
  paper_.controlNumber = nextControlNumber_++;
  paper_.windowKind = WindowKind::kBoxWindow;
  SetDesignRect(paper_, 0, 0, 8500, 11700);
  // The unit is set before the first size is passed on, so that 8500 by 11700 is taken as 8.5 by
  // 11.7 inches.
  Win().SetUnit(false);
  Win().SetWindowSize(paper_.width, paper_.height, 0);
  Win().Create(paper_.controlNumber, WindowKind::kBoxWindow);
  Win().Set(paper_.controlNumber, ui::Prop::kColor, kBlack);
  Win().Set(paper_.controlNumber, ui::Prop::kFillColor, kWhite);
  Win().Set(paper_.controlNumber, ui::Prop::kHidden, 0);

  detailArea_ = Element{};
  detailArea_.controlNumber = nextControlNumber_++;
  detailArea_.windowKind = WindowKind::kBoxWindow;
  // Fills the gap between the page header and footer: it starts at 800 + 800 = 1600 and ends at
  // 1600 + 8500 = 10100, where the footer begins.
  SetDesignRect(detailArea_, 800, 1600, 6900, 8500);
  Win().Create(detailArea_.controlNumber, WindowKind::kBoxWindow);
  Win().Set(detailArea_.controlNumber, ui::Prop::kColor, kBlack);
  Win().Set(detailArea_.controlNumber, ui::Prop::kFillColor, kNoColour);
  Win().Set(detailArea_.controlNumber, ui::Prop::kHidden, 0);

  // Read from the record as it stands, so the report type must be the current row before the call.
  typeNumber_ = store::R_Types().RECORD().TYPENUMBER();
  std::vector<DetailBandRow> details = ReadDetailBands();
  // A band index is one byte: at most 255 bands, so at most 252 details.
  if (details.size() > 252) details.resize(252);
  bands_.reserve(3 + details.size());
  // Gives the band its number and window control before storing it. Bands start hidden, unlike the
  // paper and the detail area.
  auto addBand = [&](BandEntry band) {
    band.element.controlNumber = nextControlNumber_++;
    band.element.windowKind = WindowKind::kBoxWindow;
    Win().Create(band.element.controlNumber, WindowKind::kBoxWindow);
    Win().Set(band.element.controlNumber, ui::Prop::kColor, kBlack);
    Win().Set(band.element.controlNumber, ui::Prop::kFillColor, kNoColour);
    Win().Set(band.element.controlNumber, ui::Prop::kHidden, 1);
    bands_.push_back(std::move(band));
  };
  // The fixed bands come first and in table order: CanInsertBand relies on PageForm being
  // bands_[0]. Details therefore start at band 4 as callers count.
  for (const FixedBand& fixed : kFixedBands) {
    BandEntry band;
    band.kind = fixed.kind;
    band.name = fixed.name;
    band.fixedOnPage = 1;
    SetDesignRect(band.element, fixed.x, fixed.y, fixed.width, fixed.height);
    addBand(std::move(band));
  }
  for (const DetailBandRow& row : details) {
    BandEntry band;
    band.kind = kDetail;
    band.name = row.name;
    band.detailNumber = row.detailNumber;
    band.fixedOnPage = row.absolute;
    band.pageBefore = row.pageBefore;
    band.pageAfter = row.pageAfter;
    band.firstKeepTogether = row.withPrior;
    band.secondKeepTogether = row.withNext;
    // A stored 0 means default size; so does a negative one, which the
    // model keeps as -1 like every other default size.
    SetDesignRect(band.element, row.x, row.y, row.width <= 0 ? -1 : row.width,
                  row.height <= 0 ? -1 : row.height);
    addBand(std::move(band));
  }
  RegisterKeys(true);
  // Building is not an edit, so the model ends up unchanged and with a fresh history.
  changed_ = 0;
  ResetHistory();
}

// Destroys in the reverse order of building: handles, then the controls of each band before the
// band, from the last band to the first, then detail area and paper. Does nothing without a
// design, so a second call is harmless.
void LayoutCanvas::ClearDesign() {
  if (!HasDesign()) return;
  RegisterKeys(false);
  Win().RestoreCursor();
  for (HandleBox& box : secondaries_) DestroyHandles(box);
  secondaries_.clear();
  DestroyHandles(primary_);
  primary_ = HandleBox{};
  for (auto band = bands_.rbegin(); band != bands_.rend(); ++band) {
    for (ControlEntry& control : band->controls) Win().Destroy(control.element.controlNumber);
    band->controls.clear();
    Win().Destroy(band->element.controlNumber);
  }
  bands_.clear();
  Win().Destroy(detailArea_.controlNumber);
  Win().Destroy(paper_.controlNumber);
  // The lay-out gave the window the design's font; the next design must
  // start from the window's own font, not inherit this one.
  Win().SetFont(windowFontName_, windowFontStyle_, windowFontSize_, windowFontColour_);
  // The window is let go only after the last call that needs it.
  window_.reset();
  selectionState_ = kSelectPaper;
  currentBand_ = 0;
  currentControl_ = 0;
  changed_ = 0;
  ResetHistory();
}

void LayoutCanvas::SetUnit(char unitCode) {
  // Only the kind of unit counts: a code of the same kind as the current one changes nothing and
  // does not mark the design as changed.
  if (!HasDesign() || IsMillimetres(unitCode) == IsMillimetres(unitCode_)) return;
  // Ends any interaction while the model is still wholly in the old unit.
  ResetInteraction(kFullReset);
  ShowSelection();
  bool toMillimetres = IsMillimetres(unitCode);
  auto convert = toMillimetres ? ThousandthsToMillimetres : MillimetresToThousandths;
  if (toMillimetres) {
    unitCode_ = 'M';
    Win().SetUnit(true);
  } else {
    Win().SetUnit(false);
    unitCode_ = '1';
  }
  SetDesignRect(paper_, convert(paper_.x), convert(paper_.y), convert(paper_.width),
                convert(paper_.height));
  // A default (negative) detail area size stays default: -1 would become 0.
  auto convertSize = [&](int32_t size) { return size < 0 ? -1 : convert(size); };
  SetDesignRect(detailArea_, convert(detailArea_.x), convert(detailArea_.y),
                convertSize(detailArea_.width), convertSize(detailArea_.height));
  // The handle size is a constant for each unit, but the step is converted from its current value,
  // so a step set by the user survives.
  handleSize_ = toMillimetres ? kHandleSizeMillimetres : kHandleSizeThousandths;
  step_ = toMillimetres ? StepToMillimetres(step_) : StepToThousandths(step_);
  // Paper and detail area belong to no band, so they are placed here on their own.
  PlaceElement(paper_, 0, 0, paper_.x, paper_.y, paper_.width, paper_.height, 0, 0);
  PlaceElement(detailArea_, 0, 0, detailArea_.x, detailArea_.y, detailArea_.width,
               detailArea_.height, 0, 0);
  ConvertBandsAndControls(toMillimetres);
  Relayout();
  MarkChanged();
}

void LayoutCanvas::ConvertBandsAndControls(bool toMillimetres) {
  for (BandEntry& band : bands_) {
    // A present band's box comes back from the records on an undo; an
    // absent one has no record to come back from.
    if (band.present) {
      ConvertElement(band.element, toMillimetres);
    } else {
      ConvertBandBox(band, toMillimetres);
    }
    for (ControlEntry& control : band.controls) ConvertElement(control.element, toMillimetres);
  }
}

bool LayoutCanvas::CanInsertBand() const {
  if (viewCode_ == 'B') {
    // Starts at 1 to pass over PageForm, which counts only in the other view. With a header but no
    // footer present, the answer is true.
    for (size_t i = 1; i < bands_.size(); ++i) {
      if (!bands_[i].present) return true;
    }
    return false;
  }
  return !bands_.empty() && !bands_[0].present;
}

// Only stores the three values: neither index nor number is checked and nothing is redrawn.
void LayoutCanvas::SetSelection(uint8_t state, int32_t bandIndex, int32_t controlNumber) {
  selectionState_ = state;
  currentBand_ = bandIndex;
  currentControl_ = controlNumber;
}

// Band 1 is bands_[0]; 0 or a number past the end gives null. The pointer goes stale when the
// bands are cleared or rebuilt.
BandEntry* LayoutCanvas::Band(int bandIndex) {
  if (bandIndex < 1 || bandIndex > static_cast<int>(bands_.size())) return nullptr;
  return &bands_[bandIndex - 1];
}

const BandEntry* LayoutCanvas::Band(int bandIndex) const {
  return const_cast<LayoutCanvas*>(this)->Band(bandIndex);
}

// On a match bandIndex receives the band counted from 1, ready for Band(); on a miss it keeps its
// old value, so test the result first.
ControlEntry* LayoutCanvas::FindControl(int32_t controlNumber, int* bandIndex) {
  for (size_t i = 0; i < bands_.size(); ++i) {
    for (ControlEntry& control : bands_[i].controls) {
      if (control.element.controlNumber != controlNumber) continue;
      if (bandIndex) *bandIndex = static_cast<int>(i) + 1;
      return &control;
    }
  }
  return nullptr;
}

// Returns null when the band does not exist or is not present. It neither lays out again nor marks
// the design as changed.
ControlEntry* LayoutCanvas::AppendControl(int bandIndex, const ControlEntry& entry) {
  BandEntry* band = Band(bandIndex);
  if (!HasDesign() || !band || !band->present) return nullptr;
  ControlEntry& control = band->controls.emplace_back(entry);
  // The stored copy gets a fresh number, so an entry copied from an existing control does not
  // share that control's window control.
  control.element.controlNumber = nextControlNumber_++;
  CreateControlWindow(control);
  ApplyControlProperties(control);
  return &control;
}

}  // namespace velmor::canvas
