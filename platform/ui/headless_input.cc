// SPDX-License-Identifier: Apache-2.0
// Input of a headless window: the event loop and what each script step does.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/ui/headless_text.h"
#include "platform/ui/headless_window.h"

namespace velmor::ui {
namespace {

using headless::ParseInt;

// Counts every byte except UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts as one
// character.
size_t CodePoints(std::string_view text) {
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// "@n6", "@n-10": an optional sign where the picture has one, then digits.
// "@s32": at most that many characters. Other pictures take any text.
bool FitsPicture(const std::string& picture, const std::string& text) {
  if (picture.size() < 2 || picture[0] != '@') return true;
  char type = static_cast<char>(std::tolower(static_cast<unsigned char>(picture[1])));
  std::string rest = picture.substr(2);
  bool sign = !rest.empty() && rest[0] == '-';
  if (sign) rest.erase(0, 1);
  size_t width = 0;  // 0 = no limit
  // The cap of 1u << 20 keeps a long run of digits from overflowing. Reading stops at the first
  // non-digit.
  for (size_t i = 0; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); ++i)
    width = std::min<size_t>(width * 10 + static_cast<size_t>(rest[i] - '0'), 1u << 20);
  if (type == 's') return width == 0 || CodePoints(text) <= width;
  if (type != 'n') return true;
  std::string_view body = text;
  // The minus sign is taken off before the width is compared, so "@n-3" takes "-123" but not
  // "-1234".
  if (!body.empty() && body[0] == '-') {
    if (!sign) return false;
    body.remove_prefix(1);
  }
  if (width && body.size() > width) return false;
  // Empty text passes, since all_of is true for an empty range.
  return std::all_of(body.begin(), body.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::optional<Event> HeadlessWindow::Deliver(Event event) {
  const Control* entry = Find(event.control);
  toolkit_.TraceEvent(name_, event, event.control != 0 && entry ? entry->useName : std::string());
  // Set before the program sees the event. The follow-up op queued by Press or KeyStroke reads the
  // flag on a later Accept: still set, it reports the alert key; cleared meanwhile, the input goes
  // on to the control.
  if (event.kind == EventKind::kPrePress || event.kind == EventKind::kPreAlertKey)
    prePressConsumed_ = true;
  return event;
}

// Returns one event per call, or nullopt once the window is closed. The sources are tried in a
// fixed order: the opening event, posted events, queued ops, then the next script step. A step's
// remaining ops therefore finish before another step is taken.
std::optional<Event> HeadlessWindow::Accept() {
  // Without its toolkit the window counts as closed; this comes first because the code below uses
  // toolkit_.
  if (toolkitAlive_.expired()) closed_ = true;
  while (!closed_) {
    if (!opened_) {
      opened_ = true;
      return Deliver(Event{EventKind::kOpenWindow});
    }
    if (!posted_.empty()) {
      Event event = posted_.front();
      posted_.pop_front();
      return Deliver(event);
    }
    if (!ops_.empty()) {
      // The op is taken off the queue before it runs, because it may itself push follow-ups to the
      // front. One that yields no event just lets the loop go on.
      Op op = std::move(ops_.front());
      ops_.pop_front();
      if (auto event = op()) return Deliver(*event);
      continue;
    }
    if (!toolkit_.NextStep() || toolkit_.ActiveWindow() != this) {
      if (toolkit_.NoMoreInput(name_, idleCloseRequests_)) {
        Close();
        break;
      }
      // This only asks the program to close; the window stays open until Close is called.
      return Deliver(Event{EventKind::kCloseWindow});
    }
    ScriptStep step = toolkit_.TakeStep();
    if (!toolkit_.RunGlobalStep(step)) RunStep(step);
  }
  return std::nullopt;
}

// closed_ is set before the toolkit is told, so a nested call returns at once. The liveness test
// keeps a window that outlives its toolkit from calling into it.
void HeadlessWindow::Close() {
  if (closed_) return;
  closed_ = true;
  if (!toolkitAlive_.expired()) toolkit_.WindowClosed(this);
}

void HeadlessWindow::RegisterKey(int control, int key, bool preAlert) {
  (preAlert ? preAlerted_ : alerted_).insert({control, key});
}

void HeadlessWindow::UnregisterKey(int control, int key) {
  alerted_.erase({control, key});
  preAlerted_.erase({control, key});
}

bool HeadlessWindow::KeyRegistered(int control, int key, bool preAlert) const {
  const auto& keys = preAlert ? preAlerted_ : alerted_;
  if (keys.count({control, key})) return true;
  const Control* field = Find(control);
  return keys.count({kWindow, key}) && !(field && FieldKeepsKey(field->kind, key));
}

// Carries the mouse position at the moment of the call, also when the event is for a key.
Event HeadlessWindow::MouseEvent(EventKind kind, int control, int key) const {
  Event event{kind, control, key, mouseX_, mouseY_, 0};
  if (key == kKeyCtrlMouseLeft) event.modifiers = kModCtrl;
  return event;
}

// The event is built when the op runs, so it carries the mouse position of that time.
void HeadlessWindow::Emit(EventKind kind, int control, int key) {
  EmitOp([this, kind, control, key]() -> std::optional<Event> {
    return MouseEvent(kind, control, key);
  });
}

void HeadlessWindow::Activate(int control) {
  Control* entry = Find(control);
  if (!entry) return;
  switch (entry->kind) {
    case ControlKind::kButton:
    case ControlKind::kMenuItem: {
      int action = GetInt(control, Prop::kStd);
      if (action != kStdNone) {
        static const char* const kNames[] = {"", "contents", "search", "how to use help", "window"};
        std::string topic = action == kStdHelpWindow ? " \"" + helpTopic_ + "\"" : "";
        toolkit_.AddTrace("[" + name_ + "] help " +
                          (action >= 1 && action <= 4 ? kNames[action] : "?") + topic);
        return;
      }
      Emit(EventKind::kAccepted, control);
      return;
    }
    case ControlKind::kCheck:
      entry->ints[Prop::kChecked] = GetInt(control, Prop::kChecked) ? 0 : 1;
      focus_ = control;
      Emit(EventKind::kAccepted, control);
      return;
    case ControlKind::kRadio:
      focus_ = control;
      NoteRadioFocus();
      if (Control* option = Find(entry->parent)) {
        option->ints[Prop::kValue] = GetInt(control, Prop::kValue);
        Emit(EventKind::kAccepted, option->number);
      } else {
        Emit(EventKind::kAccepted, control);
      }
      return;
    case ControlKind::kTab:
      if (Control* sheet = Find(entry->parent); sheet && sheet->kind == ControlKind::kSheet) {
        int index = 0;
        for (int number : order_) {
          const Control& sibling = controls_.at(number);
          if (sibling.parent == sheet->number && sibling.kind == ControlKind::kTab) ++index;
          if (number == control) break;
        }
        sheet->ints[Prop::kSelected] = index;
        KeepFocusUsable();
        Emit(EventKind::kNewSelection, sheet->number);
      }
      return;
    case ControlKind::kEntry:
    case ControlKind::kSpin:
    case ControlKind::kText:
    case ControlKind::kDropList:
    case ControlKind::kList:
      if (focus_ != control) {
        focus_ = control;
        textSelected_ = 0;
        Emit(EventKind::kSelected, control);
      }
      return;
    default:
      return;
  }
}

// The refused text was never stored, so the control keeps its earlier value.
void HeadlessWindow::Reject(int control) {
  toolkit_.Beep();
  Redisplay(control);
  focus_ = control;
  Emit(EventKind::kRejected, control);
}

void HeadlessWindow::TypeInto(int control, const std::string& text) {
  Control* entry = Find(control);
  switch (entry->kind) {
    case ControlKind::kEntry:
    case ControlKind::kText:
      if (GetInt(control, Prop::kReadOnly) ||
          !FitsPicture(GetText(control, Prop::kPicture), text)) {
        Reject(control);
        return;
      }
      entry->texts[Prop::kText] = text;
      break;
    case ControlKind::kSpin: {
      int value = 0;
      int low = GetInt(control, Prop::kRangeLow), high = GetInt(control, Prop::kRangeHigh);
      bool ranged = entry->ints.count(Prop::kRangeLow) || entry->ints.count(Prop::kRangeHigh);
      bool blankZero = text.empty();
      if ((!blankZero && !ParseInt(text, value)) || (ranged && (value < low || value > high))) {
        Reject(control);
        return;
      }
      entry->ints[Prop::kValue] = value;
      break;
    }
    case ControlKind::kDropList: {
      auto items = SplitItems(GetText(control, Prop::kItems));
      auto found = std::find(items.begin(), items.end(), text);
      if (found == items.end()) {
        Reject(control);
        return;
      }
      SetSelectedRow(*entry, static_cast<int>(found - items.begin()) + 1);
      break;
    }
    default:
      entry->texts[Prop::kText] = text;
      break;
  }
  // The field is left and chosen again, its text selected.
  focus_ = 0;
  TakeFocus(control);
  Emit(EventKind::kAccepted, control);
}

void HeadlessWindow::Press(int x, int y, int modifiers) {
  // The control is looked up when the op runs, after earlier ops have had their effect.
  EmitOp([this, x, y, modifiers]() -> std::optional<Event> {
    mouseX_ = x;
    mouseY_ = y;
    int control = ControlAt(x, y);
    // Forgets an earlier press. When an alert key takes this one, it stays 0 and the release makes
    // no click.
    pressControl_ = 0;
    if (modifiers & kModCtrl) {
      if (KeyRegistered(control, kKeyCtrlMouseLeft, false))
        return MouseEvent(EventKind::kAlertKey, control, kKeyCtrlMouseLeft);
      PressReachesControl(control);
      return std::nullopt;
    }
    if (KeyRegistered(control, kKeyMouseLeft, true)) {
      // Goes to the front so that the press is settled before later ops, such as the release, run.
      // The control is the one found at the press, not looked up again.
      ops_.push_front([this, control]() -> std::optional<Event> {
        if (!prePressConsumed_) return MouseEvent(EventKind::kAlertKey, control, kKeyMouseLeft);
        PressReachesControl(control);
        return std::nullopt;
      });
      return MouseEvent(EventKind::kPrePress, control, kKeyNone);
    }
    if (KeyRegistered(control, kKeyMouseLeft, false))
      return MouseEvent(EventKind::kAlertKey, control, kKeyMouseLeft);
    PressReachesControl(control);
    return std::nullopt;
  });
}

// A control with a drag id starts a drag and leaves pressControl_ alone, so the release ends the
// drag instead of clicking. Otherwise the control is remembered for Release to compare.
void HeadlessWindow::PressReachesControl(int control) {
  if (control != 0 && IsEnabled(control) && !GetText(control, Prop::kDragId).empty()) {
    dragSource_ = control;
    ops_.push_front([this, control]() -> std::optional<Event> {
      return MouseEvent(EventKind::kDragStart, control, kKeyNone);
    });
    return;
  }
  pressControl_ = control;
}

void HeadlessWindow::MoveMouse(int x, int y) {
  EmitOp([this, x, y]() -> std::optional<Event> {
    mouseX_ = x;
    mouseY_ = y;
    // During a drag the source gets all the moves, and hover_ stays as it was.
    if (dragSource_) return MouseEvent(EventKind::kMouseMove, dragSource_, kKeyNone);
    int control = ControlAt(x, y);
    auto reports = [this](int number) { return number != 0 && GetInt(number, Prop::kMouseMove); };
    std::vector<Event> events;
    if (control != hover_) {
      if (reports(hover_)) events.push_back(MouseEvent(EventKind::kMouseOut, hover_, kKeyNone));
      if (reports(control)) events.push_back(MouseEvent(EventKind::kMouseIn, control, kKeyNone));
      hover_ = control;
    }
    if (reports(control)) events.push_back(MouseEvent(EventKind::kMouseMove, control, kKeyNone));
    if (events.empty()) return std::nullopt;
    // An op returns a single event, so the first is returned and the others are pushed in reverse
    // to come out in order. Moving from control 3 to 5, both reporting, gives kMouseOut for 3,
    // then kMouseIn and kMouseMove for 5. The loop needs at least one event, hence the test above.
    for (auto it = events.rbegin(); it + 1 != events.rend(); ++it) {
      Event event = *it;
      ops_.push_front([event]() -> std::optional<Event> { return event; });
    }
    return events.front();
  });
}

void HeadlessWindow::Release(int x, int y) {
  EmitOp([this, x, y]() -> std::optional<Event> {
    mouseX_ = x;
    mouseY_ = y;
    if (dragSource_) {
      // The event names the control the drag began on, not the one under the mouse; clearing the
      // source ends the drag.
      int source = std::exchange(dragSource_, 0);
      return MouseEvent(EventKind::kDragEnd, source, kKeyNone);
    }
    int pressed = std::exchange(pressControl_, 0);
    // A click needs press and release on the same control.
    if (pressed != 0 && ControlAt(x, y) == pressed) ClickDefault(pressed, x, y);
    return std::nullopt;
  });
}

void HeadlessWindow::ClickDefault(int control, int /*x*/, int y) {
  Control* entry = Find(control);
  if (!entry || !IsEnabled(control)) return;
  if (entry->kind == ControlKind::kList) {
    // Rows count from 1. At 8 points a line is about 139 thousandths high, so a click 300 below
    // the list's top gives 2 + 1 = 3.
    int row = static_cast<int>((FromUnit(y) - entry->y) / HeadlessLineHeight(FontSize(*entry))) + 1;
    focus_ = control;
    SetSelectedRow(*entry, row);
    ops_.push_front([this, control]() -> std::optional<Event> {
      return MouseEvent(EventKind::kNewSelection, control, kKeyNone);
    });
    return;
  }
  // Activation events go first, ahead of the rest of the step.
  std::deque<Op> rest;
  rest.swap(ops_);
  Activate(control);
  for (auto& op : rest) ops_.push_back(std::move(op));
}

// Follows the order of a plain press: pre-alert first, then alert, and the key's own effect only
// when neither takes it.
void HeadlessWindow::KeyStroke(int key, int control) {
  EmitOp([this, key, control]() -> std::optional<Event> {
    if (KeyRegistered(control, key, true)) {
      ops_.push_front([this, key, control]() -> std::optional<Event> {
        if (!prePressConsumed_) return MouseEvent(EventKind::kAlertKey, control, key);
        KeyDefault(key, control);
        return std::nullopt;
      });
      return MouseEvent(EventKind::kPreAlertKey, control, key);
    }
    if (KeyRegistered(control, key, false)) return MouseEvent(EventKind::kAlertKey, control, key);
    KeyDefault(key, control);
    return std::nullopt;
  });
}

void HeadlessWindow::KeyDefault(int key, int control) {
  std::deque<Op> rest;
  rest.swap(ops_);
  Control* entry = Find(control);
  if (key == kKeyEnter) {
    int target = 0;
    if (entry && entry->kind != ControlKind::kButton && IsFocusable(entry->kind)) {
      Emit(EventKind::kAccepted, control);
    } else if (entry && entry->kind == ControlKind::kButton) {
      target = control;
    } else {
      for (int number : order_)
        if (controls_.at(number).kind == ControlKind::kButton && GetInt(number, Prop::kDefault) &&
            IsVisible(number) && IsEnabled(number))
          target = number;
    }
    if (target) Activate(target);
  } else if (key == kKeyEsc && !mainWindow_) {
    // Esc asks a dialog to close, as its close box does.
    EmitOp([]() -> std::optional<Event> { return Event{EventKind::kCloseWindow}; });
  } else if (key == kKeyTab || key == kKeyShiftTab) {
    std::vector<int> stops;
    for (int number : order_)
      if (IsTabStop(number)) stops.push_back(number);
    if (!stops.empty()) {
      auto at = std::find(stops.begin(), stops.end(), control);
      int index = at == stops.end() ? -1 : static_cast<int>(at - stops.begin());
      int size = static_cast<int>(stops.size());
      index = key == kKeyTab ? (index + 1) % size : (index <= 0 ? size - 1 : index - 1);
      TakeFocus(stops[index]);
      Emit(EventKind::kSelected, focus_);
    }
  } else if ((key == kKeyUp || key == kKeyDown) && entry &&
             (entry->kind == ControlKind::kList || entry->kind == ControlKind::kDropList)) {
    int row = GetInt(control, Prop::kSelected) + (key == kKeyDown ? 1 : -1);
    if (row >= 1 && row <= ItemCount(*entry)) {
      SetSelectedRow(*entry, row);
      Emit(EventKind::kNewSelection, control);
    } else if (entry->kind == ControlKind::kList) {
      // Past the first or last row a list asks for the next rows, as a
      // click on its scroll bar's arrow does.
      Emit(key == kKeyDown ? EventKind::kScrollDown : EventKind::kScrollUp, control);
    }
  } else if (key > 0 && key < 0x110000 && entry && !GetInt(control, Prop::kReadOnly) &&
             (entry->kind == ControlKind::kEntry || entry->kind == ControlKind::kText)) {
    std::string& text = entry->texts[Prop::kText];
    if (textSelected_ == control) text.clear();
    textSelected_ = 0;
    if (key < 0x80) text += static_cast<char>(key);
  }
  for (auto& op : rest) ops_.push_back(std::move(op));
}

}  // namespace velmor::ui
