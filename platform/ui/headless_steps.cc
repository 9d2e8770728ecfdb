// The script statements that act on the active headless window.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/ui/headless_text.h"
#include "platform/ui/headless_window.h"

namespace velmor::ui {
namespace {

using headless::Lower;

bool ToInt(const ScriptToken& token, int& value) { return headless::ParseInt(token.text, value); }

struct ScrollName {
  const char* name;
  EventKind kind;
};
constexpr ScrollName kScrolls[] = {
    {"up", EventKind::kScrollUp},   {"down", EventKind::kScrollDown},
    {"pageup", EventKind::kPageUp}, {"pagedown", EventKind::kPageDown},
    {"top", EventKind::kScrollTop}, {"bottom", EventKind::kScrollBottom},
};

}  // namespace

void HeadlessWindow::RunStep(const ScriptStep& step) {
  const std::string& verb = step.verb;
  const std::string where = "line " + std::to_string(step.line) + ": ";
  auto fail = [&](const std::string& why) { toolkit_.Fail(where + why); };
  auto number = [&](size_t index, int& value) {
    if (index < step.args.size() && ToInt(step.args[index], value)) return true;
    fail(verb + ": argument " + std::to_string(index + 1) + " must be a number");
    return false;
  };
  auto modifiers = [&](size_t from) {
    int bits = 0;
    for (size_t i = from; i < step.args.size(); ++i) {
      std::string word = Lower(step.args[i].text);
      if (word == "ctrl") bits |= kModCtrl;
      if (word == "shift") bits |= kModShift;
    }
    return bits;
  };

  if (verb == "window") {
    if (step.args.empty() || Lower(step.args[0].text) != Lower(name_))
      fail("expected window " + (step.args.empty() ? std::string("?") : step.args[0].text) +
           ", the active window is " + name_);
    return;
  }
  if (verb == "press" || verb == "accept" || verb == "focus") {
    int control = ResolveTarget(step, 0);
    if (!NeedUsable(step, control)) return;
    if (verb == "press") {
      Activate(control);
    } else if (verb == "accept") {
      focus_ = control;
      Emit(EventKind::kAccepted, control);
    } else {
      focus_ = control;
      Emit(EventKind::kSelected, control);
    }
    return;
  }
  if (verb == "choose") {
    int control = ResolveTarget(step, 0);
    if (!NeedUsable(step, control)) return;
    if (step.args.size() < 2) return fail("choose needs a row");
    std::string error = Choose(control, step.args[1]);
    if (!error.empty()) fail(error);
    return;
  }
  if (verb == "type" || verb == "set") {
    int control = ResolveTarget(step, 0);
    if (!NeedUsable(step, control)) return;
    TypeInto(control, step.args.size() > 1 ? step.args[1].text : std::string());
    return;
  }
  if (verb == "spin") {
    int control = ResolveTarget(step, 0);
    if (!NeedUsable(step, control)) return;
    std::string direction = step.args.size() > 1 ? Lower(step.args[1].text) : "";
    if (Find(control)->kind != ControlKind::kSpin || (direction != "up" && direction != "down"))
      return fail("spin needs a spin box and up or down");
    // The arrows stop at the range; a spin without one goes on.
    int value = GetInt(control, Prop::kValue);
    int increment = std::max(GetInt(control, Prop::kStep), 1);
    long long next = static_cast<long long>(value) + (direction == "up" ? increment : -increment);
    const auto& ints = Find(control)->ints;
    if (ints.count(Prop::kRangeLow) || ints.count(Prop::kRangeHigh))
      next = std::clamp<long long>(next, GetInt(control, Prop::kRangeLow),
                                   GetInt(control, Prop::kRangeHigh));
    next = std::clamp<long long>(next, INT_MIN, INT_MAX);
    Find(control)->ints[Prop::kValue] = static_cast<int>(next);
    focus_ = control;
    Emit(EventKind::kNewSelection, control);
    return;
  }
  if (verb == "key") {
    if (step.args.empty()) return fail("key needs a key name");
    auto key = KeyFromName(step.args[0].text);
    if (!key) return fail("unknown key " + step.args[0].text);
    int control = focus_;
    if (step.args.size() > 1) {
      control = ResolveTarget(step, 1);
      if (!NeedUsable(step, control)) return;
      focus_ = control;
    }
    KeyStroke(*key, control);
    return;
  }
  if (verb == "click" || verb == "down" || verb == "up" || verb == "move" || verb == "dclick" ||
      verb == "rclick") {
    int x = 0, y = 0;
    if (!number(0, x) || !number(1, y)) return;
    if (verb == "click" || verb == "down") Press(x, y, modifiers(2));
    if (verb == "click" || verb == "up") Release(x, y);
    if (verb == "move") MoveMouse(x, y);
    if (verb == "dclick" || verb == "rclick") {
      int key = verb == "dclick" ? kKeyMouseLeft2 : kKeyMouseRight;
      EmitOp([this, x, y, key]() -> std::optional<Event> {
        mouseX_ = x;
        mouseY_ = y;
        int control = ControlAt(x, y);
        if (KeyRegistered(control, key, false))
          return MouseEvent(EventKind::kAlertKey, control, key);
        Control* entry = Find(control);
        if (key == kKeyMouseRight && entry && entry->kind == ControlKind::kList &&
            IsEnabled(control)) {
          int row =
              static_cast<int>((FromUnit(y) - entry->y) / HeadlessLineHeight(FontSize(*entry))) + 1;
          SetSelectedRow(*entry, row);
          return MouseEvent(EventKind::kNewSelection, control, key);
        }
        return std::nullopt;
      });
    }
    return;
  }
  if (verb == "drag") {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, moves = 4;
    if (!number(0, x1) || !number(1, y1) || !number(2, x2) || !number(3, y2)) return;
    if (step.args.size() > 4 && !number(4, moves)) return;
    moves = std::max(moves, 1);
    Press(x1, y1, 0);
    for (int i = 1; i <= moves; ++i)
      MoveMouse(x1 + (x2 - x1) * i / moves, y1 + (y2 - y1) * i / moves);
    Release(x2, y2);
    return;
  }
  if (verb == "scroll" || verb == "thumb") {
    int control = ResolveTarget(step, 0);
    if (!NeedUsable(step, control)) return;
    if (step.args.size() < 2) return fail(verb + " needs a direction or a position");
    if (verb == "thumb") {
      int position = 0;
      if (!number(1, position)) return;
      Find(control)->ints[Prop::kThumb] = std::clamp(position, 0, 100);
      Emit(EventKind::kScrollDrag, control);
      return;
    }
    for (const auto& scroll : kScrolls)
      if (Lower(step.args[1].text) == scroll.name) return Emit(scroll.kind, control);
    return fail("unknown scroll direction " + step.args[1].text);
  }
  if (verb == "close" || verb == "closedown" || verb == "gainfocus") {
    Emit(verb == "close"       ? EventKind::kCloseWindow
         : verb == "closedown" ? EventKind::kCloseDown
                               : EventKind::kGainFocus,
         kWindow);
    return;
  }
  if (verb == "sized") {
    int width = 0, height = 0;
    if (!number(0, width) || !number(1, height)) return;
    width_ = FromUnit(width);
    height_ = FromUnit(height);
    Emit(EventKind::kSized, kWindow);
    return;
  }
  if (verb == "post") {
    if (step.args.empty()) return fail("post needs an event name");
    EventKind kind = EventKind::kNone;
    for (int i = 0; i <= static_cast<int>(EventKind::kMouseOut); ++i)
      if (Lower(EventKindName(static_cast<EventKind>(i))) == Lower(step.args[0].text))
        kind = static_cast<EventKind>(i);
    if (kind == EventKind::kNone) return fail("unknown event " + step.args[0].text);
    int control = step.args.size() > 1 ? ResolveTarget(step, 1) : kWindow;
    if (step.args.size() > 1 && control == 0) return;
    Emit(kind, control);
    return;
  }
  if (verb == "dump") {
    if (!step.args.empty() && Lower(step.args[0].text) == "all") {
      for (HeadlessWindow* window : toolkit_.OpenWindows())
        toolkit_.AddTrace(toolkit_.Dump(*window));
    } else if (!step.args.empty()) {
      HeadlessWindow* window = toolkit_.FindWindow(step.args[0].text);
      if (!window) return fail("no open window " + step.args[0].text);
      toolkit_.AddTrace(toolkit_.Dump(*window));
    } else {
      toolkit_.AddTrace(toolkit_.Dump(*this));
    }
    return;
  }
  if (verb == "writes") {
    toolkit_.AddTrace("[" + name_ + "] writes " + std::to_string(writes_));
    return;
  }
  if (verb == "expect") {
    if (step.args.size() < 3) return fail("expect needs a control, an attribute and a value");
    std::string actual;
    std::string what;
    if (Lower(step.args[0].text) == "status" && !step.args[0].quoted) {
      int zone = 0;
      if (!number(1, zone)) return;
      actual = StatusText(zone);
      what = "status " + step.args[1].text;
    } else {
      int control = Lower(step.args[0].text) == "window" && !step.args[0].quoted
                        ? kWindow
                        : ResolveTarget(step, 0);
      if (control == 0 && Lower(step.args[0].text) != "window") return;
      auto prop = PropFromName(step.args[1].text);
      if (!prop) return fail("unknown attribute " + step.args[1].text);
      actual = IsTextProp(*prop) ? GetText(control, *prop) : std::to_string(GetInt(control, *prop));
      what = step.args[0].text + " " + PropName(*prop);
    }
    if (actual != step.args[2].text)
      return fail("expected " + what + " \"" + step.args[2].text + "\", found \"" + actual + "\"");
    toolkit_.AddTrace("[" + name_ + "] ok " + what + " \"" + actual + "\"");
    return;
  }
  static const char* const kAnswers[] = {"answer", "popup", "color", "font", "file"};
  for (const char* answer : kAnswers)
    if (verb == answer)
      return fail(verb + " queued, but no " +
                  (verb == "answer"  ? "message box"
                   : verb == "popup" ? "pop-up menu"
                                     : "dialog") +
                  " was shown");
  if (verb == "run") return fail("run inside window " + name_);
  fail("unknown statement " + verb);
}

}  // namespace velmor::ui
