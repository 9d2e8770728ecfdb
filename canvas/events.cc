// SPDX-License-Identifier: Apache-2.0
// The canvas's event handler: hit test, clicks and Ctrl+clicks, drags of
// the selection handles, keyboard moves and sizes, and the Tab walk.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <tuple>

#include "canvas/layout_canvas.h"

namespace velmor::canvas {
namespace {

// Each key here has its case in HandleEvent's key switch; a new key needs both. The plain left
// click is registered apart, in RegisterKeys, because it takes an extra argument.
constexpr int kRegisteredKeys[] = {
    ui::kKeyMouseLeft2, ui::kKeyCtrlMouseLeft, ui::kKeyEnter,     ui::kKeyEsc,
    ui::kKeyTab,        ui::kKeyShiftTab,      ui::kKeyDelete,    ui::kKeyLeft,
    ui::kKeyRight,      ui::kKeyUp,            ui::kKeyDown,      ui::kKeyCtrlLeft,
    ui::kKeyCtrlRight,  ui::kKeyCtrlUp,        ui::kKeyCtrlDown,  ui::kKeyF4,
    ui::kKeyAltEnter,
};

// The mouse position read back from a screen may lie a pixel off what is
// drawn there (a line 0 high is drawn on a pixel that reads back a few
// units above or below its y): every rectangle reaches out by a pixel.
struct Reach {
  int64_t x = 0, y = 0;
};

Reach PixelReach(const CanvasWindow& window) { return {window.PixelWidth(), window.PixelHeight()}; }

bool Contains(const Element& element, int64_t mx, int64_t my, Reach reach) {
  return element.windowX - reach.x <= mx &&
         mx <= int64_t{element.windowX} + element.windowWidth + reach.x &&
         element.windowY - reach.y <= my &&
         my <= int64_t{element.windowY} + element.windowHeight + reach.y;
}

// A line without height or width counts as 1, the same as the smallest real rectangle, so it wins
// over the larger controls around it when HitTest looks for the smallest.
int64_t Area(const Element& element) {
  int64_t area = int64_t{element.windowWidth} * element.windowHeight;
  return area == 0 ? 1 : area;
}

// A move outranks the edges. Top with left, or bottom with right, gives the NwSe cursor; the other
// two corners give NeSw. Further bits, such as kBitMoving, which DragMove has already set when it
// calls this, play no part.
int32_t DragCursor(int16_t bits) {
  if (bits & kBitMove) return ui::kCursorMove;
  bool vertical = bits & (kBitTop | kBitBottom);
  bool horizontal = bits & (kBitLeft | kBitRight);
  if (vertical && horizontal) {
    bool nwse = ((bits & kBitTop) && (bits & kBitLeft)) || ((bits & kBitBottom) && (bits & kBitRight));
    return nwse ? ui::kCursorSizeNwSe : ui::kCursorSizeNeSw;
  }
  return vertical ? ui::kCursorSizeVertical : ui::kCursorSizeHorizontal;
}

}  // namespace

void LayoutCanvas::RegisterKeys(bool on) {
  ui::Window& window = Win().window();
  if (on) {
    window.RegisterKey(ui::kWindow, ui::kKeyMouseLeft, true);
    for (int key : kRegisteredKeys) window.RegisterKey(ui::kWindow, key);
  } else {
    window.UnregisterKey(ui::kWindow, ui::kKeyMouseLeft);
    for (int key : kRegisteredKeys) window.UnregisterKey(ui::kWindow, key);
  }
}

// View 'F' offers band 1 alone, every other view the bands from 2 on. An index without a band
// entry and a band that is not present are refused, so callers may pass an index that has gone
// stale.
bool LayoutCanvas::IsSelectable(int bandIndex) const {
  const BandEntry* band = Band(bandIndex);
  if (!band || !band->present) return false;
  return viewCode_ == 'F' ? bandIndex == 1 : bandIndex >= 2;
}

// Looks in the current band only, so currentBand_ and currentControl_ must be changed together.
// Returns null when something other than a control is selected or the control is no longer there.
// The pointer leads into the band's own list and ends with the entry.
const ControlEntry* LayoutCanvas::SelectedControl() const {
  if (selectionState_ != kSelectControl) return nullptr;
  const BandEntry* band = Band(currentBand_);
  if (!band) return nullptr;
  for (const ControlEntry& control : band->controls) {
    if (control.element.controlNumber == currentControl_) return &control;
  }
  return nullptr;
}

bool LayoutCanvas::IsSecondaryTarget(int32_t controlNumber) const {
  return std::any_of(secondaries_.begin(), secondaries_.end(), [&](const HandleBox& box) {
    return box.target && box.target->controlNumber == controlNumber;
  });
}

// A handle that PieceBits gives no bits for is passed over, so a press there reaches whatever lies
// beneath it. The frame is not tested.
bool LayoutCanvas::OnUsableHandle(const HandleBox& box, int32_t mx, int32_t my) const {
  if (!box.created) return false;
  const Reach reach = PixelReach(*window_);
  for (const Element& handle : box.handles) {
    if (PieceBits(box, handle.controlNumber) != 0 && Contains(handle, mx, my, reach)) return true;
  }
  return false;
}

// Answers in order of preference: the present selection with its handles and secondary controls,
// then the smallest band under the mouse and the smallest control in it, then the detail area or
// the paper. A secondary control is reported as the current selection, not by its own number,
// which is why CtrlClick looks secondaries up itself.
Hit LayoutCanvas::HitTest(int32_t mx, int32_t my) const {
  const Hit current = CurrentHit();
  const Reach reach = PixelReach(*window_);
  // The handles belong to what they mark: a press on one drags it, also
  // where the handle lies outside a control smaller than a handle or over
  // a control of the band it marks.
  if (OnUsableHandle(primary_, mx, my)) return current;
  if (const ControlEntry* selected = SelectedControl();
      selected && Contains(selected->element, mx, my, reach)) {
    return current;
  }
  for (const HandleBox& box : secondaries_) {
    if (box.target && (Contains(*box.target, mx, my, reach) || OnUsableHandle(box, mx, my))) {
      return current;
    }
  }
  // Only the controls of the band chosen here are searched below; a control that hangs over into
  // another band is not found there, unless it is part of the selection.
  int bestBand = 0;
  int64_t bestArea = 0;
  for (int index = 1; index <= static_cast<int>(bands_.size()); ++index) {
    const Element& element = bands_[index - 1].element;
    if (!IsSelectable(index) || !Contains(element, mx, my, reach)) continue;
    if (bestBand == 0 || Area(element) < bestArea) {
      bestBand = index;
      bestArea = Area(element);
    }
  }
  if (bestBand == 0) {
    // Beyond the paper the current selection is returned, so LeftClick leaves everything as it is.
    if (viewCode_ != 'F' && Contains(detailArea_, mx, my, reach)) return {kSelectDetailArea, 0, 0};
    if (Contains(paper_, mx, my, reach)) return {kSelectPaper, 0, 0};
    return current;
  }
  int32_t bestControl = 0;
  bestArea = 0;
  for (const ControlEntry& control : bands_[bestBand - 1].controls) {
    const Element& element = control.element;
    // Among overlapping controls the smallest wins, so a field inside a box can still be picked;
    // on equal areas the earlier one in the list wins.
    if (element.windowKind == WindowKind::kNone || !Contains(element, mx, my, reach)) continue;
    if (bestControl == 0 || Area(element) < bestArea) {
      bestControl = element.controlNumber;
      bestArea = Area(element);
    }
  }
  if (bestControl != 0) return {kSelectControl, bestBand, bestControl};
  return {kSelectBand, bestBand, 0};
}

// HitTest already reports secondary controls as the current selection; the second test accepts a
// hit that names one by its own number.
bool LayoutCanvas::PressIsForSelection(const Hit& hit) const {
  if (hit == CurrentHit()) return true;
  return selectionState_ == kSelectControl && hit.state == kSelectControl &&
         IsSecondaryTarget(hit.controlNumber);
}

// The first switch sorts by kind of event; only an alert key breaks out of it and goes on to the
// second, which sorts by key.
bool LayoutCanvas::HandleEvent(const ui::Event& event) {
  if (!HasDesign()) return false;
  switch (event.kind) {
    case ui::EventKind::kMouseIn:
    case ui::EventKind::kMouseOut:
      return true;
    case ui::EventKind::kPrePress: {
      // A press on the selection goes on to the control under the mouse, so
      // that a press on a handle can begin a drag; any other arrives as a
      // left click.
      bool consumed = !placementMode_ && PressIsForSelection(HitTest(event.x, event.y));
      // In placement mode the answer is false even on the selection, so that the press comes back
      // as a left click and LeftClick can place the new control.
      Win().window().AnswerPrePress(consumed);
      return consumed;
    }
    case ui::EventKind::kDragStart:
      return DragStart(event);
    case ui::EventKind::kMouseMove:
      return DragMove(event.x, event.y);
    case ui::EventKind::kDragEnd:
      return DragEnd(event.x, event.y);
    case ui::EventKind::kAlertKey:
      break;
    default:
      return false;
  }
  switch (event.key) {
    case ui::kKeyMouseLeft:
      return LeftClick(event.x, event.y);
    case ui::kKeyMouseLeft2:
    case ui::kKeyEnter:
    case ui::kKeyF4:
    case ui::kKeyAltEnter:
      SelectionProperties();
      return false;
    case ui::kKeyCtrlMouseLeft:
      return CtrlClick(event.x, event.y);
    case ui::kKeyDelete:
      if (selectionState_ == kSelectControl) {
        DeleteControls();
      } else if (selectionState_ == kSelectBand) {
        DeleteBand();
      } else {
        // Neither the paper nor the detail area can be deleted.
        return true;
      }
      return false;
    case ui::kKeyTab:
    case ui::kKeyShiftTab:
      Walk(event.key == ui::kKeyTab);
      return false;
    case ui::kKeyEsc:
      // Esc has work only during a placement or a drag that has passed DragMove's threshold.
      // Nothing needs undoing after such a drag: until DragEnd only the frames have moved, not the
      // elements.
      if (!placementMode_ && !(dragFlags_ & kBitMoving)) return false;
      ResetInteraction(kResetCursor | kResetPlacement | kResetDrag);
      ShowSelection();
      return true;
    case ui::kKeyLeft:
    case ui::kKeyRight:
    case ui::kKeyUp:
    case ui::kKeyDown:
    case ui::kKeyCtrlLeft:
    case ui::kKeyCtrlRight:
    case ui::kKeyCtrlUp:
    case ui::kKeyCtrlDown:
      return StepSelection(event.key);
    default:
      return false;
  }
}

bool LayoutCanvas::LeftClick(int32_t mx, int32_t my) {
  if (placementMode_) {
    PlaceNewControl(mx, my);
    return false;
  }
  // The hit is taken before the reset below, since it depends on the handle boxes and the
  // secondary controls. A click on the selection returns early and so keeps the secondaries.
  Hit hit = HitTest(mx, my);
  if (PressIsForSelection(hit)) return true;
  SetSelection(hit.state, hit.bandIndex, hit.controlNumber);
  ResetInteraction(kFullReset);
  ShowSelection();
  return false;
}

// Adds a control to the selection or takes one out. The control clicked last is the primary one in
// currentControl_, the others sit in secondaries_ in the order they were clicked. Without a
// selected control, or when the click does not hit a control, this is a plain left click.
bool LayoutCanvas::CtrlClick(int32_t mx, int32_t my) {
  const ControlEntry* selected = SelectedControl();
  // The hit test answers "the current selection" for a secondary target,
  // which would make a Ctrl+click on it indistinguishable from one on the
  // selected control; a secondary under the mouse is therefore looked up
  // first, so that the click takes it out of the selection.
  const Reach reach = PixelReach(*window_);
  Hit hit;
  // The primary control is asked first, so it wins where a secondary one overlaps it.
  if (selected && Contains(selected->element, mx, my, reach)) {
    hit = CurrentHit();
  } else if (auto box = std::find_if(secondaries_.begin(), secondaries_.end(),
                                     [&](const HandleBox& b) {
                                       return b.target && (Contains(*b.target, mx, my, reach) ||
                                                           OnUsableHandle(b, mx, my));
                                     });
             selected && box != secondaries_.end()) {
    int band = 0;
    FindControl(box->target->controlNumber, &band);
    hit = {kSelectControl, band, box->target->controlNumber};
  } else {
    hit = HitTest(mx, my);
  }
  if (hit.state != kSelectControl || !selected) return LeftClick(mx, my);
  ResetInteraction(kResetCursor | kResetPlacement | kResetDrag);

  if (hit.controlNumber == currentControl_) {
    // The last remaining control cannot be clicked out of the selection.
    if (secondaries_.empty()) {
      ShowSelection();
      return true;
    }
    // The most recent secondary becomes the primary. After clicks on A, B and C, C is primary with
    // A and B as secondaries; a further Ctrl+click on C leaves B primary and A secondary. The
    // number is read before the box is removed, and the band is looked up because secondaries may
    // lie in other bands.
    int32_t number = secondaries_.back().target->controlNumber;
    DestroyHandles(secondaries_.back());
    secondaries_.pop_back();
    int band = 0;
    FindControl(number, &band);
    SetSelection(kSelectControl, band, number);
  } else if (auto box = std::find_if(secondaries_.begin(), secondaries_.end(),
                                     [&](const HandleBox& b) {
                                       return b.target->controlNumber == hit.controlNumber;
                                     });
             box != secondaries_.end()) {
    // The handles go first, while the box still exists to name them.
    DestroyHandles(*box);
    secondaries_.erase(box);
  } else {
    // The old primary gets its own blue box before SetSelection moves on to the clicked control;
    // `selected` still points at the old one here.
    HandleBox& added = secondaries_.emplace_back();
    CreateHandles(added, selected->element, kBlue);
    SetHandleMode(added, false);
    SetSelection(kSelectControl, hit.bandIndex, hit.controlNumber);
  }
  ShowSelection();
  Relayout();
  return false;
}

void LayoutCanvas::SelectionProperties() {
  if (selectionState_ == kSelectControl) {
    ControlProperties();
  } else if (selectionState_ == kSelectBand) {
    BandProperties();
  } else {
    // The detail area lands here as well as the paper.
    ReportProperties();
  }
}

// Steps through paper, detail area, then each band followed by its controls, and back to the
// paper. With controls 7 and 8 in band 2 and an empty band 3, Tab gives paper, detail area, band
// 2, 7, 8, band 3, paper; Shift+Tab gives the reverse. View 'F' has no detail area stop and only
// band 1.
void LayoutCanvas::Walk(bool forward) {
  ResetInteraction(kFullReset);
  const bool bandView = viewCode_ != 'F';
  const int count = static_cast<int>(bands_.size());
  // Bands that cannot be selected are skipped; 0 means there is none further on.
  auto bandAfter = [&](int index) {
    for (int next = index + 1; next <= count; ++next) {
      if (IsSelectable(next)) return next;
    }
    return 0;
  };
  auto bandBefore = [&](int index) {
    for (int previous = index - 1; previous >= 1; --previous) {
      if (IsSelectable(previous)) return previous;
    }
    return 0;
  };
  // Walking backwards enters a band at its end, which mirrors the way forwards.
  auto selectBandOrLastControl = [&](int index) {
    const BandEntry& band = *Band(index);
    if (band.controls.empty()) {
      SetSelection(kSelectBand, index, 0);
    } else {
      SetSelection(kSelectControl, index, band.controls.back().element.controlNumber);
    }
  };
  // After the end of a band: the next band in band view, else the paper.
  auto leaveBand = [&](int index) {
    int next = bandView ? bandAfter(index) : 0;
    if (next != 0) {
      SetSelection(kSelectBand, next, 0);
    } else {
      SetSelection(kSelectPaper, 0, 0);
    }
  };
  // Before the first band: the detail area in band view, else stay.
  auto beforeBands = [&] {
    if (bandView) SetSelection(kSelectDetailArea, 0, 0);
  };

  const ControlEntry* selected = SelectedControl();
  uint8_t state = selectionState_;
  // The cases below use the current band and the iterator they find without checking them. These
  // three lines make that valid by treating a selection that no longer exists, or does not belong
  // to this view, as the paper.
  if (state == kSelectControl && !selected) state = kSelectPaper;
  if (state == kSelectBand && !IsSelectable(currentBand_)) state = kSelectPaper;
  if (state == kSelectDetailArea && !bandView) state = kSelectPaper;

  switch (state) {
    case kSelectDetailArea:
      if (forward) {
        if (int first = bandAfter(1)) {
          SetSelection(kSelectBand, first, 0);
        } else {
          SetSelection(kSelectPaper, 0, 0);
        }
      } else {
        SetSelection(kSelectPaper, 0, 0);
      }
      break;
    case kSelectBand: {
      const BandEntry& band = *Band(currentBand_);
      if (forward) {
        if (!band.controls.empty()) {
          SetSelection(kSelectControl, currentBand_, band.controls.front().element.controlNumber);
        } else {
          leaveBand(currentBand_);
        }
      } else if (int previous = bandBefore(currentBand_)) {
        selectBandOrLastControl(previous);
      } else {
        beforeBands();
      }
      break;
    }
    case kSelectControl: {
      const auto& controls = Band(currentBand_)->controls;
      auto it = std::find_if(controls.begin(), controls.end(), [&](const ControlEntry& c) {
        return c.element.controlNumber == currentControl_;
      });
      if (forward) {
        // The increment cannot start from end(): SelectedControl has just found this number in the
        // same list.
        if (++it != controls.end()) {
          SetSelection(kSelectControl, currentBand_, it->element.controlNumber);
        } else {
          leaveBand(currentBand_);
        }
      } else if (it != controls.begin()) {
        SetSelection(kSelectControl, currentBand_, std::prev(it)->element.controlNumber);
      } else {
        SetSelection(kSelectBand, currentBand_, 0);
      }
      break;
    }
    default:
      // Set first, because a stale selection also arrives here and must be replaced even when
      // there is nothing further to go to.
      SetSelection(kSelectPaper, 0, 0);
      if (forward) {
        if (bandView) {
          SetSelection(kSelectDetailArea, 0, 0);
        } else if (IsSelectable(1)) {
          SetSelection(kSelectBand, 1, 0);
        }
      } else if (int last = bandBefore(count + 1)) {
        selectBandOrLastControl(last);
      } else {
        beforeBands();
      }
      break;
  }
  ShowSelection();
}

// --- Drags ---------------------------------------------------------------

int16_t LayoutCanvas::PieceBits(const HandleBox& box, int32_t number) const {
  // Translates a window control number into what dragging it does: the edges to pull, a move, or 0
  // when the number is not a usable piece of this box.
  if (!box.created || !box.target) return 0;
  // Only the primary selection of the paper is in paper mode.
  bool paperMode = &box == &primary_ && selectionState_ == kSelectPaper;
  for (int piece = 0; piece < 8; ++piece) {
    if (box.handles[piece].controlNumber != number) continue;
    // In paper mode only the bottom and right sides can be pulled; the other five handles are
    // recognised but yield 0.
    bool usable = !paperMode || piece == HandleBox::kBottomRight ||
                  piece == HandleBox::kBottomMiddle || piece == HandleBox::kRightMiddle;
    return usable ? kPieceBits[piece] : 0;
  }
  // The frame starts a move only for targets numbered above kFirstControlNumber; others can be
  // resized by their handles but not moved.
  if (box.frame.controlNumber == number && !paperMode &&
      box.target->controlNumber > kFirstControlNumber) {
    return kBitMove;
  }
  return 0;
}

bool LayoutCanvas::DragStart(const ui::Event& event) {
  // A start during a running drag is ignored, so the anchor position stays that of the first
  // press.
  if (dragFlags_ != 0) return true;
  ResetInteraction(kResetCursor | kResetPlacement | kResetDrag);
  dragStartX_ = lastMouseX_ = event.x;
  dragStartY_ = lastMouseY_ = event.y;
  int16_t bits = PieceBits(primary_, event.control);
  // A handle of a secondary box serves as well as one of the primary: whichever was gripped,
  // DragMove and DragEnd apply the same bits to all boxes. If no piece matches, the flags stay 0
  // and the moves that follow do nothing.
  for (size_t i = 0; bits == 0 && i < secondaries_.size(); ++i) {
    bits = PieceBits(secondaries_[i], event.control);
  }
  dragFlags_ = bits;
  if (bits != 0) Win().RestoreCursor();
  return false;
}

// Works from the target's untouched rectangle and the total way since the drag began, not from the
// previous step, so repeated calls do not add up errors. The sums are made in 64 bits and clamped
// only on return.
WindowRect LayoutCanvas::DragRect(const Element& target, int32_t mx, int32_t my) const {
  const int64_t x = target.windowX, y = target.windowY;
  const int64_t w = target.windowWidth, h = target.windowHeight;
  const int64_t sx = dragStartX_, sy = dragStartY_;
  const int64_t dx = target.x, dy = target.y;
  int64_t nx = x, ny = y, nw = w, nh = h;
  if (dragFlags_ & kBitTop) {
    // Pulling the top keeps the bottom edge in place: from y 100 and height 50, 20 units up gives
    // height 70 and y 80. Pulled down past the bottom, the height stops at 0 and y at 150. The
    // left edge works the same way.
    nh = std::max<int64_t>(0, h + (sy - my));
    ny = y + h - nh;
    if (dy + (ny - y) < 0) ny = y - dy;
  }
  if (dragFlags_ & kBitBottom) nh = std::max<int64_t>(0, h + (my - sy));
  if (dragFlags_ & kBitRight) nw = std::max<int64_t>(0, w + (mx - sx));
  if (dragFlags_ & kBitLeft) {
    nw = std::max<int64_t>(0, w + (sx - mx));
    nx = x + w - nw;
    if (dx + (nx - x) < 0) nx = x - dx;
  }
  if (dragFlags_ & kBitMove) {
    ny = y + (my - sy);
    // The design position may not go below 0. With window y 100 and design y 10, a move 20 up is
    // cut to 10, giving 90.
    if (dy + (ny - y) < 0) ny = y - dy;
    ny = std::max<int64_t>(0, ny);
    nx = x + (mx - sx);
    if (dx + (nx - x) < 0) nx = x - dx;
    nx = std::max<int64_t>(0, nx);
  }
  return {Clamped(nx), Clamped(ny), Clamped(nw), Clamped(nh)};
}

bool LayoutCanvas::DragMove(int32_t mx, int32_t my) {
  if (dragFlags_ == 0) return true;
  if (!(dragFlags_ & kBitMoving)) {
    int64_t ex = int64_t{mx} - dragStartX_, ey = int64_t{my} - dragStartY_;
    // Compared with the squared distance, so 1600 means 40 units. A way of 30 by 20 gives 1300 and
    // is still a click; 40 by 10 gives 1700 and starts the drag.
    int64_t limit = IsMillimetres(unitCode_) ? 1 : 1600;
    if (ex * ex + ey * ey <= limit) return true;
    // Once set, the bit stays for the whole drag, so coming back near the start does not turn it
    // into a click again. DragEnd and Esc go by it.
    dragFlags_ = static_cast<int16_t>(dragFlags_ | kBitMoving);
    SetFrameColour(primary_, kBlack);
    for (HandleBox& box : secondaries_) SetFrameColour(box, kBlack);
    Win().SetCursor(DragCursor(dragFlags_));
  }
  if (mx == lastMouseX_ && my == lastMouseY_) return true;
  // The position is remembered as it came, before snapping, because the comparison above is with
  // unsnapped positions.
  lastMouseX_ = mx;
  lastMouseY_ = my;
  std::tie(mx, my) = SnapMouse(mx, my);
  auto moveFrame = [&](HandleBox& box) {
    if (!box.created || !box.target) return;
    WindowRect rect = DragRect(*box.target, mx, my);
    // Only the frame follows the mouse; the target must keep its rectangle, since DragRect
    // measures from it on every call.
    PlaceElement(box.frame, 0, 0, rect.x, rect.y, rect.width, rect.height, 0, 0);
  };
  moveFrame(primary_);
  for (HandleBox& box : secondaries_) moveFrame(box);
  return false;
}

// The release position is the last word on where the drag went.
bool LayoutCanvas::DragEnd(int32_t mx, int32_t my) {
  // A press that never passed the threshold changes nothing.
  if (!(dragFlags_ & kBitMoving)) {
    ResetInteraction(kResetCursor | kResetPlacement | kResetDrag);
    return true;
  }
  SetFrameColour(primary_, kNoColour);
  // Snapped as in DragMove, so the result matches the frame last shown for the same position.
  std::tie(mx, my) = SnapMouse(mx, my);
  dragFlags_ = static_cast<int16_t>(dragFlags_ | kBitCommit);
  MarkChanged();
  auto commit = [&](HandleBox& box) {
    if (!box.created || !box.target) return;
    // The new rectangle is worked out before its target changes, and each box uses its own target,
    // so all selected controls shift by the same way unless a limit stops one.
    MoveOrResize(*box.target, DragRect(*box.target, mx, my), dragFlags_);
    MoveHandles(box);
  };
  commit(primary_);
  for (HandleBox& box : secondaries_) {
    commit(box);
    SetFrameColour(box, kNoColour);
  }
  // Kept aside because the flags belong to the drag state that the next line resets.
  const bool moved = (dragFlags_ & kBitMove) != 0;
  ResetInteraction(kResetCursor | kResetPlacement | kResetDrag);
  // Runs before Relayout so that the layout is made with each control already in its final band.
  if (moved) DropMovedControls();
  Relayout();
  MarkChanged();
  return false;
}

// Brings the design values, the window values and the window control to the new rectangle
// together. Only the sides named in `bits` are taken from `rect`; the rest of it is ignored.
void LayoutCanvas::MoveOrResize(const Element& target, const WindowRect& rect, int16_t bits) {
  // Handle boxes point at elements the canvas itself owns and may change.
  Element& element = const_cast<Element&>(target);
  const int32_t number = element.controlNumber;
  // Moves both coordinates by the same amount and stops when the design value reaches 0: design
  // 10, window 110 and wanted 80 end as design 0 and window 100.
  auto shift = [](int32_t& design, int32_t& window, int32_t wanted) {
    int64_t d = int64_t{wanted} - window;
    if (design + d < 0) d = -int64_t{design};
    design = Clamped(design + d);
    window = Clamped(window + d);
  };
  if (bits & (kBitTop | kBitMove)) {
    shift(element.y, element.windowY, rect.y);
    Win().Set(number, ui::Prop::kY, element.windowY);
  }
  if (bits & (kBitLeft | kBitMove)) {
    shift(element.x, element.windowX, rect.x);
    Win().Set(number, ui::Prop::kX, element.windowX);
  }
  if (bits & (kBitTop | kBitBottom)) {
    // Design and window size are set to one value, with negative sizes raised to 0.
    element.height = element.windowHeight = std::max(0, rect.height);
    Win().Set(number, ui::Prop::kHeight, element.windowHeight);
  }
  if (bits & (kBitLeft | kBitRight)) {
    element.width = element.windowWidth = std::max(0, rect.width);
    Win().Set(number, ui::Prop::kWidth, element.windowWidth);
  }
}

// Arrows move and Ctrl+arrows resize by step_, the secondaries along with the primary. Each
// control starts from its own position and nothing is snapped. Without a selected control nothing
// happens.
bool LayoutCanvas::StepSelection(int key) {
  const ControlEntry* selected = SelectedControl();
  if (!selected) return true;
  auto step = [&](const Element& target) {
    WindowRect rect{target.windowX, target.windowY, target.windowWidth, target.windowHeight};
    int16_t bits = kBitMove;
    switch (key) {
      case ui::kKeyLeft:
        rect.x = Clamped(int64_t{rect.x} - step_);
        break;
      case ui::kKeyRight:
        rect.x = Clamped(int64_t{rect.x} + step_);
        break;
      case ui::kKeyUp:
        rect.y = Clamped(int64_t{rect.y} - step_);
        break;
      case ui::kKeyDown:
        rect.y = Clamped(int64_t{rect.y} + step_);
        break;
      case ui::kKeyCtrlLeft:
      case ui::kKeyCtrlRight:
        bits = kBitRight;
        // Ctrl+Left narrows and Ctrl+Right widens, with the left edge fixed; MoveOrResize stops a
        // negative width at 0.
        rect.width = Clamped(int64_t{rect.width} + (key == ui::kKeyCtrlLeft ? -step_ : step_));
        break;
      default:
        // HandleEvent passes on eight keys, so only Ctrl+Up and Ctrl+Down are left for this
        // branch.
        bits = kBitBottom;
        rect.height = Clamped(int64_t{rect.height} + (key == ui::kKeyCtrlUp ? -step_ : step_));
        break;
    }
    MoveOrResize(target, rect, bits);
  };
  step(selected->element);
  for (const HandleBox& box : secondaries_) {
    if (box.target) step(*box.target);
  }
  // Unlike DragEnd, this does not call DropMovedControls: a control moved by keys stays in its
  // band's list wherever it goes.
  Relayout();
  MarkChanged();
  mergeArrows_ = true;
  return false;
}

}  // namespace velmor::canvas
