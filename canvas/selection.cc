// SPDX-License-Identifier: Apache-2.0
// The selection: its handle boxes, the status text, the reset of the
// interaction state, and the view switch.
#include <string>

#include "canvas/layout_canvas.h"
#include "support/catalogue.h"

namespace velmor::canvas {
namespace {

constexpr size_t kDescriptionLength = 64;

std::string CatalogueText(const char* key) { return support::Texts().Text(key); }

// Opposite corners share a diagonal and so a cursor; the default covers the left and right middle
// pieces.
int32_t PieceCursor(int piece) {
  switch (piece) {
    case HandleBox::kTopLeft:
    case HandleBox::kBottomRight:
      return ui::kCursorSizeNwSe;
    case HandleBox::kTopRight:
    case HandleBox::kBottomLeft:
      return ui::kCursorSizeNeSw;
    case HandleBox::kTopMiddle:
    case HandleBox::kBottomMiddle:
      return ui::kCursorSizeVertical;
    default:
      return ui::kCursorSizeHorizontal;
  }
}

// Drag sources are named after their control number.
std::string DragId(int32_t number, bool usable) { return usable ? std::to_string(number) : ""; }

// Relayout puts the paper at 0, 0 each time, so only its width and height can be dragged: these
// are the pieces on its right and bottom edges that move neither the left nor the top edge.
bool UsableInPaperMode(int piece) {
  return piece == HandleBox::kBottomRight || piece == HandleBox::kBottomMiddle ||
         piece == HandleBox::kRightMiddle;
}

}  // namespace

std::string LayoutCanvas::ControlDescription(const ControlEntry& control) {
  auto fieldOf = [&] { return Trimmed(control.userFieldName) + "/" + Trimmed(control.fieldName); };
  std::string description;
  switch (control.kind) {
    case kImage: {
      std::string file = Trimmed(control.text);
      description = CatalogueText("ControlTypeImage") + ": " + (file.empty() ? fieldOf() : file);
      break;
    }
    case kBox:
      description = CatalogueText("ControlTypeBox");
      break;
    case kLine:
      description = CatalogueText("ControlTypeLine");
      break;
    case kGroup:
      description = CatalogueText("ControlTypeGroup") + ": " + Trimmed(control.text);
      break;
    case kString:
      description = CatalogueText("ControlTypeString") + ": " + Trimmed(control.text);
      break;
    case kField:
      description = CatalogueText("ControlTypeField") + ": " + fieldOf();
      break;
    case kCheckbox:
      description = CatalogueText("ControlTypeCheckbox") + ": " + fieldOf();
      break;
    case kTextField:
      description = CatalogueText("ControlTypeTextField") + ": " + fieldOf();
      break;
    case kBarcode: {
      std::string text = Trimmed(control.text);
      description = CatalogueText("ControlTypeBarcode") + ": " +
                    (text.empty() ? fieldOf() : text.substr(0, text.find('|')));
      break;
    }
    default:
      break;
  }
  return support::CutToLength(description, kDescriptionLength);
}

// Changes no state: a band or control that cannot be found gives the paper's text. ShowSelection
// calls SelectedElement first, so text and handles agree.
std::string LayoutCanvas::StatusText() const {
  switch (selectionState_) {
    case kSelectControl: {
      const BandEntry* band = Band(currentBand_);
      if (band) {
        for (const ControlEntry& control : band->controls) {
          if (control.element.controlNumber == currentControl_) return ControlDescription(control);
        }
      }
      break;
    }
    case kSelectBand:
      if (const BandEntry* band = Band(currentBand_)) {
        return CatalogueText("TextsBand") + " " + Trimmed(band->name);
      }
      break;
    case kSelectDetailArea:
      return CatalogueText("TextsDetailArea");
    default:
      break;
  }
  return CatalogueText("TextsPaper");
}

// The element the selection state names, correcting a state whose band or
// control no longer exists to the paper.
const Element* LayoutCanvas::SelectedElement() {
  if (selectionState_ == kSelectControl) {
    if (BandEntry* band = Band(currentBand_)) {
      for (ControlEntry& control : band->controls) {
        // The address goes into primary_.target and outlives this call. List nodes do not move
        // when others are added or removed, but removing this control requires a new target before
        // the handles are moved again.
        if (control.element.controlNumber == currentControl_) return &control.element;
      }
    }
  } else if (selectionState_ == kSelectBand) {
    if (BandEntry* band = Band(currentBand_); band && band->present) {
      currentControl_ = 0;
      return &band->element;
    }
  } else if (selectionState_ == kSelectDetailArea) {
    currentBand_ = 0;
    currentControl_ = 0;
    return &detailArea_;
  }
  // Also reached when a lookup above fails, so that stale band and control numbers do not survive
  // with a paper selection.
  selectionState_ = kSelectPaper;
  currentBand_ = 0;
  currentControl_ = 0;
  return &paper_;
}

void LayoutCanvas::ShowSelection() {
  if (!HasDesign()) return;
  // Must come first: it may correct selectionState_, on which the handle mode and the status text
  // below depend.
  const Element* target = SelectedElement();
  if (primary_.created) {
    primary_.target = target;
    SetHandleMode(primary_, selectionState_ == kSelectPaper);
    MoveHandles(primary_);
  }
  Win().SetStatusText(StatusText());
}

void LayoutCanvas::ResetInteraction(unsigned parts) {
  if (!HasDesign()) return;
  if (parts & kResetCursor) Win().RestoreCursor();
  if (parts & kResetPlacement) placementMode_ = 0;
  if (parts & kResetSecondaries) {
    // A HandleBox does not destroy its windows by itself, so they have to go before the list is
    // cleared, while their control numbers are still known.
    for (HandleBox& box : secondaries_) DestroyHandles(box);
    secondaries_.clear();
  }
  if (parts & kResetDrag) {
    dragFlags_ = 0;
    SetFrameColour(primary_, kNoColour);
    for (HandleBox& box : secondaries_) SetFrameColour(box, kNoColour);
  }
  if (parts & kResetFonts) RecreateTextControls();
}

// The selection returns to the paper before the view changes, since a band or control selected in
// one view may not be selectable in the other. Any code but 'F' becomes 'B'.
void LayoutCanvas::SetView(char viewCode) {
  if (!HasDesign()) return;
  ResetInteraction(kFullReset);
  selectionState_ = kSelectPaper;
  ShowSelection();
  viewCode_ = viewCode == 'F' ? 'F' : 'B';
  Relayout();
}

void LayoutCanvas::CreateHandles(HandleBox& box, const Element& target, int32_t fill) {
  box.target = &target;
  for (Element& handle : box.handles) {
    handle = Element{};
    handle.controlNumber = nextControlNumber_++;
    handle.windowKind = WindowKind::kRegionWindow;
  }
  box.frame = Element{};
  box.frame.controlNumber = nextControlNumber_++;
  box.frame.windowKind = WindowKind::kRegionWindow;
  // Set before the two calls below, which both return at once for a box that is not created. The
  // nine control numbers taken above stay with the box, so RaiseHandles can later create its
  // windows again under the same numbers.
  box.created = true;
  RaiseHandles(box, fill);
  MoveHandles(box);
}

// (Re)creates the box's window controls over everything drawn so far. The
// frame covers the whole target: created first, it lies below the handles,
// so that a press on a handle reaches the handle.
void LayoutCanvas::RaiseHandles(HandleBox& box, int32_t fill) {
  // The windows made here have neither place nor mode yet; MoveHandles and SetHandleMode must
  // follow.
  if (!box.created) return;
  Win().Create(box.frame.controlNumber, WindowKind::kRegionWindow);
  Win().Set(box.frame.controlNumber, ui::Prop::kColor, kNoColour);
  Win().Set(box.frame.controlNumber, ui::Prop::kFillColor, kNoColour);
  for (Element& handle : box.handles) {
    Win().Create(handle.controlNumber, WindowKind::kRegionWindow);
    Win().Set(handle.controlNumber, ui::Prop::kColor, kBlack);
    Win().Set(handle.controlNumber, ui::Prop::kFillColor, fill);
  }
}

void LayoutCanvas::DestroyHandles(HandleBox& box) {
  if (!box.created) return;
  for (Element& handle : box.handles) Win().Destroy(handle.controlNumber);
  Win().Destroy(box.frame.controlNumber);
  box.created = false;
}

// An unusable handle stays visible but gets no mouse moves, an empty drag id and the normal
// cursor. The frame is usable only outside paper mode, for a target numbered above
// kFirstControlNumber.
void LayoutCanvas::SetHandleMode(HandleBox& box, bool paperMode) {
  if (!box.created) return;
  for (int piece = 0; piece < 8; ++piece) {
    int32_t number = box.handles[piece].controlNumber;
    bool usable = !paperMode || UsableInPaperMode(piece);
    Win().Set(number, ui::Prop::kHidden, 0);
    Win().Set(number, ui::Prop::kMouseMove, usable);
    Win().SetText(number, ui::Prop::kDragId, DragId(number, usable));
    Win().Set(number, ui::Prop::kCursor, usable ? PieceCursor(piece) : ui::kCursorNormal);
  }
  int32_t frame = box.frame.controlNumber;
  bool frameUsable = !paperMode && box.target && box.target->controlNumber > kFirstControlNumber;
  Win().Set(frame, ui::Prop::kHidden, 0);
  Win().Set(frame, ui::Prop::kMouseMove, frameUsable);
  Win().SetText(frame, ui::Prop::kDragId, DragId(frame, frameUsable));
}

// Works from the target's window values, so the target must have been placed first.
void LayoutCanvas::MoveHandles(HandleBox& box) {
  if (!box.created || !box.target) return;
  const int64_t s = HandleDrawSize();
  const int64_t x = box.target->windowX;
  const int64_t y = box.target->windowY;
  const int64_t w = box.target->windowWidth;
  const int64_t h = box.target->windowHeight;
  // Halves rounded down, also for a target smaller than a handle.
  auto half = [](int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
  const int32_t left = Clamped(x), top = Clamped(y);
  // The handles lie inside the target's edges. With x 100, w 1000 and s 70, right is 1030, ending
  // at the target's edge of 1100, and middleX is 565. With w 35 the halved difference is -18,
  // where plain division would give -17.
  const int32_t right = Clamped(x + w - s), bottom = Clamped(y + h - s);
  const int32_t middleX = Clamped(x + half(w - s)), middleY = Clamped(y + half(h - s));
  // The rows must stay in HandleBox::Piece order, because the loop below uses one index for both
  // positions and handles.
  const int32_t positions[8][2] = {
      {left, top},    {right, top},      {left, bottom},   {right, bottom},
      {middleX, top}, {middleX, bottom}, {right, middleY}, {left, middleY},
  };
  for (int piece = 0; piece < 8; ++piece) {
    // PlaceElement raises negative positions to 0: a target at x 0 with width 20 and a handle size
    // of 70 gives right -50, and the handle is drawn at 0.
    PlaceElement(box.handles[piece], 0, 0, positions[piece][0], positions[piece][1], static_cast<int32_t>(s),
                 static_cast<int32_t>(s), 0, 0);
  }
  PlaceElement(box.frame, 0, 0, left, top, box.target->windowWidth, box.target->windowHeight, 0, 0);
}

void LayoutCanvas::SetFrameColour(HandleBox& box, int32_t colour) {
  if (box.created) Win().Set(box.frame.controlNumber, ui::Prop::kColor, colour);
}

}  // namespace velmor::canvas
