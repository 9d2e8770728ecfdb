// SPDX-License-Identifier: Apache-2.0
// Alignment and sizing of the secondary selections to the selected control.
// All in window positions, so controls of different bands line up as they
// appear on the page.
#include "canvas/layout_canvas.h"

namespace velmor::canvas {

void LayoutCanvas::AlignTo(AlignEdge edge) {
  const ControlEntry* selected = SelectedControl();
  if (!HasDesign() || !selected || secondaries_.empty()) return;
  const Element& reference = selected->element;
  for (const HandleBox& box : secondaries_) {
    if (!box.target) continue;
    const Element& target = *box.target;
    WindowRect rect{target.windowX, target.windowY, target.windowWidth, target.windowHeight};
    switch (edge) {
      case AlignEdge::kTop:
        rect.y = reference.windowY;
        break;
      case AlignEdge::kBottom:
        rect.y = Clamped(int64_t{reference.windowY} + reference.windowHeight - target.windowHeight);
        break;
      case AlignEdge::kLeft:
        rect.x = reference.windowX;
        break;
      case AlignEdge::kRight:
        rect.x = Clamped(int64_t{reference.windowX} + reference.windowWidth - target.windowWidth);
        break;
    }
    MoveOrResize(target, rect, kBitMove);
  }
  Relayout();
  MarkChanged();
}

void LayoutCanvas::SizeTo(bool width, bool height) {
  const ControlEntry* selected = SelectedControl();
  if (!HasDesign() || !selected || secondaries_.empty()) return;
  const Element& reference = selected->element;
  for (const HandleBox& box : secondaries_) {
    if (!box.target) continue;
    // Handle boxes point at elements the canvas owns; the lay-out writes the
    // new sizes to the window controls.
    Element& target = const_cast<Element&>(*box.target);
    if (width) target.width = target.windowWidth = reference.windowWidth;
    if (height) target.height = target.windowHeight = reference.windowHeight;
  }
  Relayout();
  MarkChanged();
}

void LayoutCanvas::AlignTop() { AlignTo(AlignEdge::kTop); }
void LayoutCanvas::AlignBottom() { AlignTo(AlignEdge::kBottom); }
void LayoutCanvas::AlignLeft() { AlignTo(AlignEdge::kLeft); }
void LayoutCanvas::AlignRight() { AlignTo(AlignEdge::kRight); }
void LayoutCanvas::SameSize() { SizeTo(true, true); }
void LayoutCanvas::SameHeight() { SizeTo(false, true); }
void LayoutCanvas::SameWidth() { SizeTo(true, false); }

}  // namespace velmor::canvas
