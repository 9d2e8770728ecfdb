// SPDX-License-Identifier: Apache-2.0
// Script statements of the mouse and keys: presses, choices, typing, spins,
// keys, clicks and drags, scrolls, and the window requests (close, sized,
// post), checked here and handed to the back end's driver.
#include <algorithm>

#include "platform/ui/headless_text.h"
#include "platform/ui/script.h"
#include "platform/ui/script_steps.h"

namespace velmor::ui {
namespace {

using headless::Lower;
using headless::ParseInt;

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

std::string ScriptInterpreter::ChooseRow(const ScriptStep& step, int control, ScriptWindowDriver& driver) {
  const Window& window = driver.Target();
  const ControlKind kind = *window.Kind(control);
  const ScriptToken& row = step.args[1];
  std::vector<std::string> choices;
  std::vector<int> numbers;  // children chosen among, for options and sheets
  if (kind == ControlKind::kOption || kind == ControlKind::kSheet) {
    ControlKind child = kind == ControlKind::kOption ? ControlKind::kRadio : ControlKind::kTab;
    for (int number : window.Controls()) {
      if (driver.Parent(number) == control && window.Kind(number) == child) {
        numbers.push_back(number);
        choices.push_back(window.GetText(number, Prop::kText));
      }
    }
  } else if (kind == ControlKind::kList || kind == ControlKind::kDropList) {
    choices = SplitItems(window.GetText(control, Prop::kItems));
  } else {
    return "choose: control " + std::to_string(control) + " is a " + ControlKindName(kind);
  }
  int index = 0;
  if (row.quoted || !ParseInt(row.text, index)) {
    index = 0;
    for (size_t i = 0; i < choices.size(); ++i)
      if (scripting::SameText(choices[i], row.text)) {
        index = static_cast<int>(i) + 1;
        break;
      }
  }
  if (index < 1 || index > static_cast<int>(choices.size()))
    return "choose: no row " + row.text + " in control " + std::to_string(control);
  const int child = numbers.empty() ? 0 : numbers[index - 1];
  // A hidden tab or a disabled radio cannot be chosen, any more than pressed.
  if (child && !NeedUsable(step, child, driver)) return std::string();
  driver.Choose(control, index, child);
  return std::string();
}

bool ScriptInterpreter::RunInputStep(const ScriptStep& step, ScriptWindowDriver& driver) {
  Window& window = driver.Target();
  const std::string& verb = step.verb;
  // fail: the statement was this family's all the same.
  auto fail = [&](const std::string& why) {
    StepFail(step, why);
    return true;
  };
  auto number = [&](size_t index, int& value) { return StepNumber(step, index, value); };
  auto modifiers = [&](size_t from) {
    int bits = 0;
    for (size_t i = from; i < step.args.size(); ++i) {
      std::string word = Lower(step.args[i].text);
      if (word == "ctrl") bits |= kModCtrl;
      if (word == "shift") bits |= kModShift;
    }
    return bits;
  };
  auto usable = [&](size_t index) { return UsableTarget(step, index, driver); };

  if (verb == "press" || verb == "accept" || verb == "focus") {
    int control = usable(0);
    if (!control) return true;
    if (verb == "press") driver.Press(control);
    if (verb == "accept") driver.AcceptControl(control);
    if (verb == "focus") driver.FocusControl(control);
    return true;
  }
  if (verb == "choose") {
    int control = usable(0);
    if (!control) return true;
    if (step.args.size() < 2) return fail("choose needs a row");
    std::string error = ChooseRow(step, control, driver);
    if (!error.empty()) fail(error);
    return true;
  }
  if (verb == "type" || verb == "set") {
    int control = usable(0);
    if (!control) return true;
    driver.Type(control, step.args.size() > 1 ? step.args[1].text : std::string());
    return true;
  }
  if (verb == "spin") {
    int control = usable(0);
    if (!control) return true;
    std::string direction = step.args.size() > 1 ? Lower(step.args[1].text) : "";
    if (window.Kind(control) != ControlKind::kSpin || (direction != "up" && direction != "down"))
      return fail("spin needs a spin box and up or down");
    driver.Spin(control, direction == "up");
    return true;
  }
  if (verb == "key") {
    if (step.args.empty()) return fail("key needs a key name");
    auto key = KeyFromName(step.args[0].text);
    if (!key) return fail("unknown key " + step.args[0].text);
    int control = 0;
    if (step.args.size() > 1 && !(control = usable(1))) return true;
    driver.Key(*key, control);
    return true;
  }
  if (verb == "click" || verb == "down" || verb == "up" || verb == "move" || verb == "dclick" ||
      verb == "rclick") {
    int x = 0, y = 0;
    if (!number(0, x) || !number(1, y)) return true;
    if (verb == "click" || verb == "down") driver.MouseDown(x, y, modifiers(2));
    if (verb == "click" || verb == "up") driver.MouseUp(x, y);
    if (verb == "move") driver.MouseMove(x, y);
    if (verb == "dclick") driver.DoubleClick(x, y);
    if (verb == "rclick") driver.RightClick(x, y);
    return true;
  }
  if (verb == "drag") {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, moves = 4;
    if (!number(0, x1) || !number(1, y1) || !number(2, x2) || !number(3, y2)) return true;
    if (step.args.size() > 4 && !number(4, moves)) return true;
    moves = std::max(moves, 1);
    driver.MouseDown(x1, y1, 0);
    for (int i = 1; i <= moves; ++i) driver.MouseMove(x1 + (x2 - x1) * i / moves, y1 + (y2 - y1) * i / moves);
    driver.MouseUp(x2, y2);
    return true;
  }
  if (verb == "scroll" || verb == "thumb") {
    int control = usable(0);
    if (!control) return true;
    if (step.args.size() < 2) return fail(verb + " needs a direction or a position");
    if (verb == "thumb") {
      int position = 0;
      if (!number(1, position)) return true;
      driver.Thumb(control, std::clamp(position, 0, 100));
      return true;
    }
    for (const auto& scroll : kScrolls)
      if (Lower(step.args[1].text) == scroll.name) {
        driver.Scroll(control, scroll.kind);
        return true;
      }
    return fail("unknown scroll direction " + step.args[1].text);
  }
  if (verb == "close" || verb == "closedown" || verb == "gainfocus") {
    driver.Request(verb == "close"       ? EventKind::kCloseWindow
                   : verb == "closedown" ? EventKind::kCloseDown
                                         : EventKind::kGainFocus,
                   kWindow);
    return true;
  }
  if (verb == "sized") {
    int width = 0, height = 0;
    if (!number(0, width) || !number(1, height)) return true;
    driver.Sized(width, height);
    return true;
  }
  if (verb == "post") {
    if (step.args.empty()) return fail("post needs an event name");
    EventKind kind = EventKind::kNone;
    for (int i = 0; i <= static_cast<int>(EventKind::kMouseOut); ++i)
      if (Lower(EventKindName(static_cast<EventKind>(i))) == Lower(step.args[0].text))
        kind = static_cast<EventKind>(i);
    if (kind == EventKind::kNone) return fail("unknown event " + step.args[0].text);
    int control = step.args.size() > 1 ? ResolveTarget(step, 1, driver) : kWindow;
    if (step.args.size() > 1 && control == 0) return true;
    driver.Request(kind, control);
    return true;
  }
  return false;
}

}  // namespace velmor::ui
