// SPDX-License-Identifier: Apache-2.0
// Where a moved control lands: into the band it was dropped on, or back
// inside its own.
#include <algorithm>

#include "canvas/layout_canvas.h"

namespace velmor::canvas {
namespace {

// The left and top edges belong to the rectangle, the right and bottom edges do not: a band at y
// 100 with height 50 holds 100 to 149, so a point where two stacked bands meet falls into the
// lower one only. A band without width or height holds nothing.
bool Holds(const Element& e, int64_t x, int64_t y) {
  return e.windowX <= x && x < int64_t{e.windowX} + e.windowWidth && e.windowY <= y &&
         y < int64_t{e.windowY} + e.windowHeight;
}

}  // namespace

// Returns a 1-based band index, or 0 where no selectable band holds the point. The smallest of
// overlapping bands wins, and the lower index on equal areas.
int LayoutCanvas::BandAt(int64_t x, int64_t y) const {
  int best = 0;
  int64_t bestArea = 0;
  for (int index = 1; index <= static_cast<int>(bands_.size()); ++index) {
    const Element& e = bands_[index - 1].element;
    if (!IsSelectable(index) || !Holds(e, x, y)) continue;
    const int64_t area = int64_t{e.windowWidth} * e.windowHeight;
    if (best == 0 || area < bestArea) {
      best = index;
      bestArea = area;
    }
  }
  return best;
}

void LayoutCanvas::DropMovedControls() {
  std::vector<int32_t> moved;
  if (selectionState_ == kSelectControl) moved.push_back(currentControl_);
  for (const HandleBox& box : secondaries_) {
    if (box.target) moved.push_back(box.target->controlNumber);
  }
  for (int32_t number : moved) {
    int from = 0;
    if (!FindControl(number, &from)) continue;
    BandEntry& own = bands_[from - 1];
    auto it = std::find_if(own.controls.begin(), own.controls.end(),
                           [&](const ControlEntry& c) { return c.element.controlNumber == number; });
    Element& e = it->element;
    // Only the top left corner decides: a control that merely hangs over the edge of its band
    // stays in it.
    if (Holds(own.element, e.windowX, e.windowY)) continue;
    const int to = BandAt(e.windowX, e.windowY);
    if (to != 0 && to != from && BandOffersField(bands_[to - 1], *it)) {
      BandEntry& band = bands_[to - 1];
      // Design positions count from the band's corner: windowX 340 dropped on a band at windowX
      // 100 gives x 240.
      e.x = Clamped(std::max<int64_t>(0, int64_t{e.windowX} - band.element.windowX));
      e.y = Clamped(std::max<int64_t>(0, int64_t{e.windowY} - band.element.windowY));
      // The entry keeps its address: handle boxes point at it.
      band.controls.splice(band.controls.end(), own.controls, it);
      // SelectedControl searches only the current band, so the index has to follow the control.
      if (number == currentControl_) currentBand_ = to;
      continue;
    }
    // The inner max keeps the upper bound at 0 or more, as std::clamp needs: a control 500 wide in
    // a band 300 wide goes to x 0.
    e.x = std::clamp(e.x, 0, std::max(0, own.element.windowWidth - e.windowWidth));
    e.y = std::clamp(e.y, 0, std::max(0, own.element.windowHeight - e.windowHeight));
  }
}

}  // namespace velmor::canvas
