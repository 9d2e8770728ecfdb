// Zoom of the page: the window draws the design's units larger or smaller;
// the canvas only keeps its handles at their screen size and fits the page.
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

}  // namespace velmor::canvas
