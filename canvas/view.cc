// SPDX-License-Identifier: Apache-2.0
// Zoom of the page (the window draws the design's units larger or smaller;
// the canvas only keeps its handles at their screen size and fits the page),
// the grid on the paper and snapping drags to it, and the band names in the
// window's margin.
#include <algorithm>
#include <array>

#include "canvas/layout_canvas.h"

namespace velmor::canvas {
namespace {

constexpr std::array<int32_t, 11> kZoomSteps = {25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400};

}  // namespace

int32_t LayoutCanvas::Zoom() const { return window_ ? window_->Zoom() : 100; }

int32_t LayoutCanvas::HandleDrawSize() const {
  const int64_t zoom = Zoom();
  if (zoom == 100) return handleSize_;
  return static_cast<int32_t>(std::max<int64_t>(1, (int64_t{handleSize_} * 100 + zoom / 2) / zoom));
}

void LayoutCanvas::SetZoom(int32_t percent) {
  if (!HasDesign()) return;
  percent = std::clamp(percent, ui::kZoomMin, ui::kZoomMax);
  if (!Win().SetZoom(percent)) return;
  // Handle positions are read back from the window, which rounds them to
  // its pixels at the new zoom.
  MoveHandles(primary_);
  for (HandleBox& box : secondaries_) MoveHandles(box);
}

void LayoutCanvas::ZoomIn() {
  const int32_t zoom = Zoom();
  for (int32_t step : kZoomSteps) {
    if (step > zoom) return SetZoom(step);
  }
}

void LayoutCanvas::ZoomOut() {
  const int32_t zoom = Zoom();
  for (auto step = kZoomSteps.rbegin(); step != kZoomSteps.rend(); ++step) {
    if (*step < zoom) return SetZoom(*step);
  }
}

void LayoutCanvas::FitPage() {
  if (!HasDesign()) return;
  const int64_t width = std::max(1, Win().WindowWidth());
  const int64_t height = std::max(1, Win().WindowHeight());
  SetZoom(static_cast<int32_t>(std::min(int64_t{Win().ViewWidth()} * 100 / width,
                                        int64_t{Win().ViewHeight()} * 100 / height)));
}

void LayoutCanvas::FitWidth() {
  if (!HasDesign()) return;
  const int64_t width = std::max(1, Win().WindowWidth());
  SetZoom(static_cast<int32_t>(int64_t{Win().ViewWidth()} * 100 / width));
}

void LayoutCanvas::SetStep(int32_t step) {
  step_ = step;
  ShowGrid();
}

void LayoutCanvas::SetGrid(bool shown) {
  showGrid_ = shown;
  ShowGrid();
}

void LayoutCanvas::SetSnap(bool snap) { snapGrid_ = snap; }

void LayoutCanvas::ShowGrid() {
  if (!HasDesign()) return;
  Win().Set(paper_.controlNumber, ui::Prop::kGridStep, showGrid_ ? std::max(1, step_) : 0);
}

void LayoutCanvas::ShowBandNames() {
  if (!HasDesign()) return;
  const bool bandView = viewCode_ != 'F';
  // Right of the paper, clear of its handles.
  const int32_t x = Clamped(int64_t{paper_.width} + handleSize_);
  for (const BandEntry& band : bands_) {
    // The page form lies greyed under the band view's bands, its top at the
    // page header's: only the bands being edited are named.
    const bool named = band.present && bandView != (band.kind == kPageForm);
    const int32_t number = band.element.controlNumber;
    Win().SetText(number, ui::Prop::kLabel, named ? Trimmed(band.name) : std::string());
    if (named) Win().Set(number, ui::Prop::kLabelX, x);
  }
}

std::pair<int32_t, int32_t> LayoutCanvas::SnapMouse(int32_t mx, int32_t my) const {
  if (!snapGrid_ || step_ <= 0 || !primary_.target) return {mx, my};
  const Element& target = *primary_.target;
  const int64_t step = step_;
  // To the nearest grid line, also left of and above the page's origin.
  auto snap = [step](int64_t v) {
    const int64_t down = (v >= 0 ? v : v - step + 1) / step * step;
    return v - down < step - (v - down) ? down : down + step;
  };
  int64_t dx = int64_t{mx} - dragStartX_, dy = int64_t{my} - dragStartY_;
  const int64_t left = target.windowX, top = target.windowY;
  const int64_t right = left + target.windowWidth, bottom = top + target.windowHeight;
  if (dragFlags_ & kBitMove) {
    dx = snap(left + dx) - left;
    dy = snap(top + dy) - top;
  } else {
    if (dragFlags_ & kBitLeft) dx = snap(left + dx) - left;
    if (dragFlags_ & kBitRight) dx = snap(right + dx) - right;
    if (dragFlags_ & kBitTop) dy = snap(top + dy) - top;
    if (dragFlags_ & kBitBottom) dy = snap(bottom + dy) - bottom;
  }
  return {Clamped(dragStartX_ + dx), Clamped(dragStartY_ + dy)};
}

}  // namespace velmor::canvas
