// SPDX-License-Identifier: Apache-2.0
// The script statements that act on the active headless window: each one
// becomes events in memory, handed out one by one by Accept().
#include <algorithm>
#include <climits>

#include "platform/ui/headless_window.h"

namespace velmor::ui {

void HeadlessWindow::RunStep(const ScriptStep& step) { toolkit_.RunWindowStep(step, *this); }

void HeadlessWindow::AcceptControl(int control) {
  focus_ = control;
  Emit(EventKind::kAccepted, control);
}

void HeadlessWindow::FocusControl(int control) {
  TakeFocus(control);
  Emit(EventKind::kSelected, control);
}

// A nonzero child takes precedence: it is activated and the row is ignored. Otherwise the row goes
// through SetSelectedRow, which clamps it to the item count. A drop list then queues two events,
// the new selection first and the acceptance after it, while other kinds queue just the first.
void HeadlessWindow::Choose(int control, int row, int child) {
  if (child) return Activate(child);
  Control* entry = Find(control);
  SetSelectedRow(*entry, row);
  Emit(EventKind::kNewSelection, control);
  if (entry->kind == ControlKind::kDropList) Emit(EventKind::kAccepted, control);
}

void HeadlessWindow::Spin(int control, bool up) {
  // The arrows stop at the range; a spin without one goes on.
  int value = GetInt(control, Prop::kValue);
  int increment = std::max(GetInt(control, Prop::kStep), 1);
  // The sum is made in long long, because a value near INT_MAX plus the increment would overflow
  // an int. The clamp to INT_MIN and INT_MAX further down makes the cast back exact.
  long long next = static_cast<long long>(value) + (up ? increment : -increment);
  const auto& ints = Find(control)->ints;
  if (ints.count(Prop::kRangeLow) || ints.count(Prop::kRangeHigh))
    next = std::clamp<long long>(next, GetInt(control, Prop::kRangeLow), GetInt(control, Prop::kRangeHigh));
  next = std::clamp<long long>(next, INT_MIN, INT_MAX);
  Find(control)->ints[Prop::kValue] = static_cast<int>(next);
  focus_ = control;
  Emit(EventKind::kNewSelection, control);
}

void HeadlessWindow::Key(int key, int control) {
  if (control) TakeFocus(control);
  KeyStroke(key, focus_);
}

void HeadlessWindow::Click(int x, int y, int key) {
  // EmitOp only stores this function. The hit test and the key lookup run when the operation is
  // taken from the queue, so they see the controls as they are then.
  EmitOp([this, x, y, key]() -> std::optional<Event> {
    mouseX_ = x;
    mouseY_ = y;
    int control = ControlAt(x, y);
    if (KeyRegistered(control, key, false)) return MouseEvent(EventKind::kAlertKey, control, key);
    Control* entry = Find(control);
    if (key == kKeyMouseRight && entry && entry->kind == ControlKind::kList && IsEnabled(control)) {
      // The row follows from the distance to the list's top edge. At 8 points a line is about
      // 138.9 thousandths high, so a click 300 thousandths down gives 2.16, cut to 2, plus 1: row
      // 3. A click below the last item ends on the last row through the clamp in SetSelectedRow.
      int row = static_cast<int>((FromUnit(y) - entry->y) / HeadlessLineHeight(FontSize(*entry))) + 1;
      SetSelectedRow(*entry, row);
      return MouseEvent(EventKind::kNewSelection, control, key);
    }
    return std::nullopt;
  });
}

void HeadlessWindow::Thumb(int control, int position) {
  Find(control)->ints[Prop::kThumb] = position;
  Emit(EventKind::kScrollDrag, control);
}

void HeadlessWindow::Sized(int width, int height) {
  width_ = FromUnit(width);
  height_ = FromUnit(height);
  Emit(EventKind::kSized, kWindow);
}

}  // namespace velmor::ui
