// SPDX-License-Identifier: Apache-2.0
// The script interpreter: queue, trace, the statements that need no window,
// the checks of the window statements and the answers.
#include "platform/ui/script.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/ui/headless_text.h"
#include "platform/ui/procedures.h"

namespace velmor::ui {
namespace {

using headless::Lower;
using headless::ParseInt;

const char* IconName(Icon icon) {
  switch (icon) {
    case Icon::kStop:
      return "Stop";
    case Icon::kExclamation:
      return "Exclamation";
    case Icon::kQuestion:
      return "Question";
    case Icon::kNone:
      break;
  }
  return "None";
}

const char* ButtonsName(Buttons buttons) {
  switch (buttons) {
    case Buttons::kYesNo:
      return "YesNo";
    case Buttons::kYesNoCancel:
      return "YesNoCancel";
    case Buttons::kOk:
      break;
  }
  return "Ok";
}

const char* ButtonName(int button) {
  switch (button) {
    case kButtonOk:
      return "Ok";
    case kButtonYes:
      return "Yes";
    case kButtonNo:
      return "No";
    case kButtonCancel:
      return "Cancel";
    default:
      return "?";
  }
}

const char* UnitName(int unit) {
  switch (static_cast<Unit>(unit)) {
    case Unit::kThousandths:
      return "Thousandths";
    case Unit::kMillimetres:
      return "Millimetres";
    case Unit::kDialogUnits:
      return "DialogUnits";
  }
  return "?";
}

std::string PlainItem(std::string item) {
  if (!item.empty() && item[0] == '~') item.erase(0, 1);
  item.erase(std::remove(item.begin(), item.end(), '&'), item.end());
  return Lower(item);
}

bool SameText(std::string_view a, std::string_view b) { return PlainItem(std::string(a)) == PlainItem(std::string(b)); }

bool IsMouseKind(EventKind kind) {
  switch (kind) {
    case EventKind::kPrePress:
    case EventKind::kDragStart:
    case EventKind::kMouseMove:
    case EventKind::kDragEnd:
    case EventKind::kMouseIn:
    case EventKind::kMouseOut:
      return true;
    default:
      return false;
  }
}

bool IsMouseKey(int key) { return key >= kKeyMouseLeft && key <= kKeyCtrlMouseLeft; }

std::vector<int> AllowedButtons(Buttons buttons) {
  switch (buttons) {
    case Buttons::kYesNo:
      return {kButtonYes, kButtonNo};
    case Buttons::kYesNoCancel:
      return {kButtonYes, kButtonNo, kButtonCancel};
    case Buttons::kOk:
      break;
  }
  return {kButtonOk};
}

std::string DescribeFont(const FontSpec& spec) {
  return ScriptQuote(spec.name) + " " + std::to_string(spec.size) + " " + std::to_string(spec.style) + " " +
         std::to_string(spec.color);
}

struct ScrollName {
  const char* name;
  EventKind kind;
};
constexpr ScrollName kScrolls[] = {
    {"up", EventKind::kScrollUp},   {"down", EventKind::kScrollDown},
    {"pageup", EventKind::kPageUp}, {"pagedown", EventKind::kPageDown},
    {"top", EventKind::kScrollTop}, {"bottom", EventKind::kScrollBottom},
};

constexpr int kIdleCloseLimit = 5;

}  // namespace

std::string ScriptQuote(std::string_view text) {
  std::string result = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') result += '\\';
    if (c == '\n') {
      result += "\\n";
      continue;
    }
    result += c;
  }
  return result + "\"";
}

bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error) {
  std::vector<ScriptStep> parsed;
  int lineNumber = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    std::vector<ScriptToken> tokens;
    size_t i = 0;
    while (i < line.size()) {
      char c = line[i];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      if (c == '#') break;
      ScriptToken token;
      if (c == '"') {
        token.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char d = line[i++];
          if (d == '\\' && i < line.size()) {
            char e = line[i++];
            token.text += e == 'n' ? '\n' : e;
          } else if (d == '"') {
            closed = true;
            break;
          } else {
            token.text += d;
          }
        }
        if (!closed) {
          error = "line " + std::to_string(lineNumber) + ": unterminated quote";
          return false;
        }
      } else {
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
          token.text += line[i++];
      }
      tokens.push_back(std::move(token));
    }
    if (tokens.empty()) {
      if (end == text.size()) break;
      continue;
    }
    ScriptStep step;
    step.verb = Lower(tokens[0].text);
    step.args.assign(tokens.begin() + 1, tokens.end());
    step.line = lineNumber;
    parsed.push_back(std::move(step));
    if (end == text.size()) break;
  }
  for (auto& step : parsed) steps.push_back(std::move(step));
  return true;
}

bool ScriptInterpreter::Queue(std::string_view script, std::string* error) {
  std::vector<ScriptStep> parsed;
  std::string message;
  if (!ParseScript(script, parsed, message)) {
    if (error) *error = message;
    return false;
  }
  for (auto& step : parsed) steps_.push_back(std::move(step));
  return true;
}

void ScriptInterpreter::QueueCall(std::function<void()> fn) {
  ScriptStep step;
  step.verb = "call";
  step.call = std::move(fn);
  steps_.push_back(std::move(step));
}

ScriptStep ScriptInterpreter::TakeStep() {
  ScriptStep step = std::move(steps_.front());
  steps_.pop_front();
  return step;
}

void ScriptInterpreter::Fail(const std::string& why) {
  failed_ = true;
  AddTrace("error: " + why);
  if (!steps_.empty()) AddTrace("error: " + std::to_string(steps_.size()) + " steps dropped");
  steps_.clear();
}

void ScriptInterpreter::Refuse(std::string_view why) { Fail(current_ + " " + std::string(why)); }

void ScriptInterpreter::AddTrace(std::string line) {
  if (sink_) sink_(line);
  trace_.push_back(std::move(line));
}

std::string ScriptInterpreter::TraceText() const {
  std::string text;
  for (const auto& line : trace_) text += line + "\n";
  return text;
}

bool ScriptInterpreter::RunGlobalStep(const ScriptStep& step) {
  if (step.verb == "call") {
    if (step.call) step.call();
    return true;
  }
  if (step.verb == "echo") {
    std::string text;
    for (const auto& arg : step.args) text += (text.empty() ? "" : " ") + arg.text;
    AddTrace(text);
    return true;
  }
  if (step.verb == "messages") {
    AddTrace("messages " + std::to_string(messages_.size()));
    for (const auto& record : messages_)
      AddTrace("  " + ScriptQuote(record.request.text) + " caption " + ScriptQuote(record.request.caption) +
               " -> " + ButtonName(record.answer));
    return true;
  }
  if (step.verb == "procedures") {
    for (const auto& name : ProcedureNames()) AddTrace("procedure " + name);
    return true;
  }
  if (step.verb == "wait") {
    int milliseconds = -1;
    if (step.args.size() != 1 || !ParseInt(step.args[0].text, milliseconds) || milliseconds < 0 ||
        milliseconds > 3600000) {
      Fail("line " + std::to_string(step.line) + ": wait needs milliseconds, 0 to 3600000");
      return true;
    }
    LetTimePassFor(milliseconds);
    return true;
  }
  return false;
}

bool ScriptInterpreter::RunQueued() {
  while (!steps_.empty()) {
    ScriptStep step = TakeStep();
    if (RunGlobalStep(step)) continue;
    if (step.verb == "run") {
      if (step.args.empty()) {
        Fail("line " + std::to_string(step.line) + ": run needs a procedure name");
        break;
      }
      const Procedure* procedure = FindProcedure(step.args[0].text);
      if (!procedure) {
        Fail("line " + std::to_string(step.line) + ": no procedure " + step.args[0].text);
        break;
      }
      std::vector<std::string> args;
      std::string line = "run " + step.args[0].text;
      for (size_t i = 1; i < step.args.size(); ++i) {
        args.push_back(step.args[i].text);
        line += " " + ScriptQuote(step.args[i].text);
      }
      AddTrace(line);
      (*procedure)(args);
      AddTrace("end " + step.args[0].text);
      continue;
    }
    Fail("line " + std::to_string(step.line) + ": " + step.verb + " needs an open window");
  }
  return !failed_;
}

void ScriptInterpreter::TraceOpened(const std::string& name, const std::string& title) {
  AddTrace("open " + name + " " + ScriptQuote(title));
}

void ScriptInterpreter::TraceClosed(const std::string& name) { AddTrace("close " + name); }

void ScriptInterpreter::TraceEvent(const std::string& window, const Event& event, const std::string& useName) {
  std::string line = "[" + window + "] " + EventKindName(event.kind);
  if (event.control != 0) {
    line += " " + std::to_string(event.control);
    if (!useName.empty()) line += " " + useName;
  }
  if (event.key != kKeyNone) line += std::string(" key ") + KeyName(event.key);
  if (IsMouseKind(event.kind) || IsMouseKey(event.key))
    line += " at " + std::to_string(event.x) + "," + std::to_string(event.y);
  if (event.modifiers & kModCtrl) line += " +ctrl";
  if (event.modifiers & kModShift) line += " +shift";
  AddTrace(line);
}

bool ScriptInterpreter::NoMoreInput(const std::string& window, int& requests) {
  if (++requests > kIdleCloseLimit) {
    AddTrace("[" + window + "] still open after " + std::to_string(kIdleCloseLimit) + " close requests: closed");
    return true;
  }
  AddTrace("[" + window + "] no more input");
  return false;
}

std::string ScriptInterpreter::Dump(const ScriptWindowDriver& driver) const {
  const Window& window = driver.Target();
  auto geometry = [&](int control) {
    return " at " + std::to_string(window.GetInt(control, Prop::kX)) + "," +
           std::to_string(window.GetInt(control, Prop::kY)) + " size " +
           std::to_string(window.GetInt(control, Prop::kWidth)) + "x" +
           std::to_string(window.GetInt(control, Prop::kHeight));
  };
  std::string text = "window " + window.Name() + " " + ScriptQuote(window.GetText(kWindow, Prop::kText)) +
                     " unit " + UnitName(window.GetInt(kWindow, Prop::kUnit)) + geometry(kWindow) + " font " +
                     ScriptQuote(window.GetText(kWindow, Prop::kFontName)) + " " +
                     std::to_string(window.GetInt(kWindow, Prop::kFontSize)) + " " +
                     std::to_string(window.GetInt(kWindow, Prop::kFontStyle)) + " " +
                     std::to_string(window.GetInt(kWindow, Prop::kFontColor)) + " focus " +
                     std::to_string(window.FocusedControl());
  if (!window.GetText(kWindow, Prop::kHelpTopic).empty())
    text += " help " + ScriptQuote(window.GetText(kWindow, Prop::kHelpTopic));
  if (const int zoom = window.GetInt(kWindow, Prop::kZoom); zoom != 100 && zoom != 0) text += " zoom " + std::to_string(zoom);
  for (int zone = 1; zone <= driver.StatusZones(); ++zone)
    text += "\n  status " + std::to_string(zone) + " " + ScriptQuote(window.StatusText(zone));
  for (int control : window.Controls()) {
    ControlKind kind = *window.Kind(control);
    text += "\n  " + std::to_string(control) + " " + ControlKindName(kind);
    if (!driver.UseName(control).empty()) text += " " + driver.UseName(control);
    if (driver.Parent(control)) text += " in " + std::to_string(driver.Parent(control));
    text += geometry(control);
    std::string caption = window.GetText(control, Prop::kText);
    if (!caption.empty()) text += " text " + ScriptQuote(caption);
    for (const auto& [prop, value] : driver.StoredAttributes(control)) {
      if (IsDisplayOnly(prop)) continue;
      text += std::string(" ") + PropName(prop) + "=" + (IsTextProp(prop) ? ScriptQuote(value) : value);
    }
  }
  return text;
}

int ScriptInterpreter::ResolveTarget(const ScriptStep& step, size_t index, ScriptWindowDriver& driver) {
  if (index >= step.args.size()) {
    Fail("line " + std::to_string(step.line) + ": " + step.verb + " needs a control");
    return 0;
  }
  const Window& window = driver.Target();
  const ScriptToken& token = step.args[index];
  int number = 0;
  if (token.quoted) {
    for (int candidate : window.Controls()) {
      if (SameText(window.GetText(candidate, Prop::kText), token.text)) {
        number = candidate;
        break;
      }
    }
  } else if (!ParseInt(token.text, number)) {
    number = window.ControlNumber(token.text);
  }
  if (number <= 0 || !window.Kind(number)) {
    Fail("line " + std::to_string(step.line) + ": no control " +
         (token.quoted ? "\"" + token.text + "\"" : token.text) + " in " + window.Name());
    return 0;
  }
  return number;
}

bool ScriptInterpreter::NeedUsable(const ScriptStep& step, int control, ScriptWindowDriver& driver) {
  if (control == 0) return false;
  if (!driver.IsVisible(control) || !driver.IsEnabled(control)) {
    Fail("line " + std::to_string(step.line) + ": control " + std::to_string(control) +
         (driver.IsVisible(control) ? " is disabled" : " is hidden"));
    return false;
  }
  return true;
}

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
      if (SameText(choices[i], row.text)) {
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

void ScriptInterpreter::RunWindowStep(const ScriptStep& step, ScriptWindowDriver& driver) {
  Window& window = driver.Target();
  const std::string& verb = step.verb;
  const std::string& name = window.Name();
  const std::string where = "line " + std::to_string(step.line) + ": ";
  current_ = where + verb;
  auto fail = [&](const std::string& why) { Fail(where + why); };
  auto number = [&](size_t index, int& value) {
    if (index < step.args.size() && ParseInt(step.args[index].text, value)) return true;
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
  auto usable = [&](size_t index) {
    int control = ResolveTarget(step, index, driver);
    return NeedUsable(step, control, driver) ? control : 0;
  };

  if (verb == "window") {
    if (step.args.empty() || Lower(step.args[0].text) != Lower(name))
      fail("expected window " + (step.args.empty() ? std::string("?") : step.args[0].text) +
           ", the active window is " + name);
    return;
  }
  if (verb == "press" || verb == "accept" || verb == "focus") {
    int control = usable(0);
    if (!control) return;
    if (verb == "press") driver.Press(control);
    if (verb == "accept") driver.AcceptControl(control);
    if (verb == "focus") driver.FocusControl(control);
    return;
  }
  if (verb == "choose") {
    int control = usable(0);
    if (!control) return;
    if (step.args.size() < 2) return fail("choose needs a row");
    std::string error = ChooseRow(step, control, driver);
    if (!error.empty()) fail(error);
    return;
  }
  if (verb == "type" || verb == "set") {
    int control = usable(0);
    if (!control) return;
    driver.Type(control, step.args.size() > 1 ? step.args[1].text : std::string());
    return;
  }
  if (verb == "spin") {
    int control = usable(0);
    if (!control) return;
    std::string direction = step.args.size() > 1 ? Lower(step.args[1].text) : "";
    if (window.Kind(control) != ControlKind::kSpin || (direction != "up" && direction != "down"))
      return fail("spin needs a spin box and up or down");
    driver.Spin(control, direction == "up");
    return;
  }
  if (verb == "key") {
    if (step.args.empty()) return fail("key needs a key name");
    auto key = KeyFromName(step.args[0].text);
    if (!key) return fail("unknown key " + step.args[0].text);
    int control = 0;
    if (step.args.size() > 1 && !(control = usable(1))) return;
    driver.Key(*key, control);
    return;
  }
  if (verb == "click" || verb == "down" || verb == "up" || verb == "move" || verb == "dclick" ||
      verb == "rclick") {
    int x = 0, y = 0;
    if (!number(0, x) || !number(1, y)) return;
    if (verb == "click" || verb == "down") driver.MouseDown(x, y, modifiers(2));
    if (verb == "click" || verb == "up") driver.MouseUp(x, y);
    if (verb == "move") driver.MouseMove(x, y);
    if (verb == "dclick") driver.DoubleClick(x, y);
    if (verb == "rclick") driver.RightClick(x, y);
    return;
  }
  if (verb == "drag") {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, moves = 4;
    if (!number(0, x1) || !number(1, y1) || !number(2, x2) || !number(3, y2)) return;
    if (step.args.size() > 4 && !number(4, moves)) return;
    moves = std::max(moves, 1);
    driver.MouseDown(x1, y1, 0);
    for (int i = 1; i <= moves; ++i) driver.MouseMove(x1 + (x2 - x1) * i / moves, y1 + (y2 - y1) * i / moves);
    driver.MouseUp(x2, y2);
    return;
  }
  if (verb == "scroll" || verb == "thumb") {
    int control = usable(0);
    if (!control) return;
    if (step.args.size() < 2) return fail(verb + " needs a direction or a position");
    if (verb == "thumb") {
      int position = 0;
      if (!number(1, position)) return;
      driver.Thumb(control, std::clamp(position, 0, 100));
      return;
    }
    for (const auto& scroll : kScrolls)
      if (Lower(step.args[1].text) == scroll.name) return driver.Scroll(control, scroll.kind);
    return fail("unknown scroll direction " + step.args[1].text);
  }
  if (verb == "close" || verb == "closedown" || verb == "gainfocus") {
    driver.Request(verb == "close"       ? EventKind::kCloseWindow
                   : verb == "closedown" ? EventKind::kCloseDown
                                         : EventKind::kGainFocus,
                   kWindow);
    return;
  }
  if (verb == "sized") {
    int width = 0, height = 0;
    if (!number(0, width) || !number(1, height)) return;
    driver.Sized(width, height);
    return;
  }
  if (verb == "post") {
    if (step.args.empty()) return fail("post needs an event name");
    EventKind kind = EventKind::kNone;
    for (int i = 0; i <= static_cast<int>(EventKind::kMouseOut); ++i)
      if (Lower(EventKindName(static_cast<EventKind>(i))) == Lower(step.args[0].text))
        kind = static_cast<EventKind>(i);
    if (kind == EventKind::kNone) return fail("unknown event " + step.args[0].text);
    int control = step.args.size() > 1 ? ResolveTarget(step, 1, driver) : kWindow;
    if (step.args.size() > 1 && control == 0) return;
    driver.Request(kind, control);
    return;
  }
  if (verb == "dump") {
    if (!step.args.empty() && Lower(step.args[0].text) == "all") {
      for (ScriptWindowDriver* open : OpenDrivers()) AddTrace(Dump(*open));
    } else if (!step.args.empty()) {
      ScriptWindowDriver* found = nullptr;
      for (ScriptWindowDriver* open : OpenDrivers())
        if (Lower(open->Target().Name()) == Lower(step.args[0].text)) found = open;
      if (!found) return fail("no open window " + step.args[0].text);
      AddTrace(Dump(*found));
    } else {
      AddTrace(Dump(driver));
    }
    return;
  }
  if (verb == "writes") {
    AddTrace("[" + name + "] writes " + std::to_string(window.WriteCount()));
    return;
  }
  if (verb == "expect") {
    if (step.args.size() < 3) return fail("expect needs a control, an attribute and a value");
    std::string actual;
    std::string what;
    if (Lower(step.args[0].text) == "status" && !step.args[0].quoted) {
      int zone = 0;
      if (!number(1, zone)) return;
      actual = window.StatusText(zone);
      what = "status " + step.args[1].text;
    } else {
      const bool ofWindow = Lower(step.args[0].text) == "window" && !step.args[0].quoted;
      int control = ofWindow ? kWindow : ResolveTarget(step, 0, driver);
      if (control == 0 && !ofWindow) return;
      auto prop = PropFromName(step.args[1].text);
      if (!prop) return fail("unknown attribute " + step.args[1].text);
      actual = IsTextProp(*prop) ? window.GetText(control, *prop) : std::to_string(window.GetInt(control, *prop));
      what = step.args[0].text + " " + PropName(*prop);
    }
    if (actual != step.args[2].text)
      return fail("expected " + what + " \"" + step.args[2].text + "\", found \"" + actual + "\"");
    AddTrace("[" + name + "] ok " + what + " \"" + actual + "\"");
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
  if (verb == "run") return fail("run inside window " + name);
  fail("unknown statement " + verb);
}

std::optional<ScriptStep> ScriptInterpreter::TakeAnswer(std::string_view verb) {
  // Statements that only print may stand between the event and its answer;
  // they run and do not count as the answer. A call waits for the window.
  auto global = [](const std::string& name) { return name == "echo" || name == "messages" || name == "procedures"; };
  while (!steps_.empty() && global(steps_.front().verb)) {
    ScriptStep step = TakeStep();
    RunGlobalStep(step);
  }
  if (steps_.empty() || steps_.front().verb != verb) return std::nullopt;
  return TakeStep();
}

std::pair<int, bool> ScriptInterpreter::DecideMessage(const MessageRequest& request) {
  const std::vector<int> allowed = AllowedButtons(request.buttons);
  int answer = request.defaultButton;
  if (std::find(allowed.begin(), allowed.end(), answer) == allowed.end()) answer = allowed.front();
  auto step = TakeAnswer("answer");
  if (!step) return {answer, false};
  std::string word = step->args.empty() ? "" : Lower(step->args[0].text);
  int chosen = word == "ok" ? kButtonOk : word == "yes" ? kButtonYes : word == "no" ? kButtonNo
                                      : word == "cancel" ? kButtonCancel
                                                         : 0;
  for (size_t i = 0; i < request.buttonTexts.size() && i < allowed.size(); ++i) {
    if (!request.buttonTexts[i].empty() && PlainItem(request.buttonTexts[i]) == word) chosen = allowed[i];
  }
  if (std::find(allowed.begin(), allowed.end(), chosen) == allowed.end()) {
    Fail("line " + std::to_string(step->line) + ": answer " + word + " does not fit buttons " +
         ButtonsName(request.buttons));
    return {answer, false};
  }
  return {chosen, true};
}

void ScriptInterpreter::RecordMessage(const MessageRequest& request, int answer, bool scripted) {
  AddTrace("message " + ScriptQuote(request.text) + " caption " + ScriptQuote(request.caption) + " icon " +
           IconName(request.icon) + " buttons " + ButtonsName(request.buttons) + " default " +
           ButtonName(request.defaultButton) + " -> " + ButtonName(answer) + (scripted ? "" : " (no answer queued)"));
  messages_.push_back(MessageRecord{request, answer, scripted});
}

std::pair<int, bool> ScriptInterpreter::DecidePopup(std::string_view items) {
  std::vector<std::string> choices;  // separators left out
  for (auto& item : SplitItems(items))
    if (item != "-") choices.push_back(item);
  auto step = TakeAnswer("popup");
  if (!step) return {0, false};
  int index = -1;
  if (step->args.empty()) {
    index = 0;
  } else if (step->args[0].quoted || !ParseInt(step->args[0].text, index)) {
    index = -1;
    for (size_t i = 0; i < choices.size(); ++i)
      if (PlainItem(choices[i]) == PlainItem(step->args[0].text)) index = static_cast<int>(i) + 1;
  }
  std::string where = "line " + std::to_string(step->line) + ": popup ";
  if (index < 0 || index > static_cast<int>(choices.size())) {
    Fail(where + "has no item " + (step->args.empty() ? "" : step->args[0].text));
    return {0, true};
  }
  if (index > 0 && choices[index - 1].rfind('~', 0) == 0) {
    Fail(where + "item " + std::to_string(index) + " is disabled");
    return {0, true};
  }
  return {index, true};
}

void ScriptInterpreter::RecordPopup(std::string_view items, int x, int y, int answer, bool scripted) {
  AddTrace("popup " + ScriptQuote(items) + " at " + std::to_string(x) + "," + std::to_string(y) + " -> " +
           std::to_string(answer) + (scripted ? "" : " (no answer queued)"));
  popups_.push_back(PopupRecord{std::string(items), x, y, answer});
}

std::optional<int> ScriptInterpreter::DecideColor() {
  auto step = TakeAnswer("color");
  if (!step) return std::nullopt;
  int value = 0;
  if (!step->args.empty() && ParseInt(step->args[0].text, value)) return value;
  if (step->args.empty() || Lower(step->args[0].text) != "cancel")
    Fail("line " + std::to_string(step->line) + ": color needs a number or cancel");
  return std::nullopt;
}

void ScriptInterpreter::RecordColor(std::string_view title, int initial, std::optional<int> chosen) {
  DialogRecord record{"color", std::string(title), {}, std::to_string(initial), chosen.has_value(),
                      std::to_string(chosen.value_or(initial))};
  AddTrace("color-dialog " + ScriptQuote(title) + " " + record.initial + " -> " +
           (record.accepted ? record.result : "cancel"));
  dialogs_.push_back(record);
}

std::optional<FontSpec> ScriptInterpreter::DecideFont() {
  auto step = TakeAnswer("font");
  if (!step) return std::nullopt;
  if (!step->args.empty() && !step->args[0].quoted && Lower(step->args[0].text) == "cancel") return std::nullopt;
  FontSpec chosen;
  if (step->args.size() == 4 && ParseInt(step->args[1].text, chosen.size) &&
      ParseInt(step->args[2].text, chosen.style) && ParseInt(step->args[3].text, chosen.color)) {
    chosen.name = step->args[0].text;
    return chosen;
  }
  Fail("line " + std::to_string(step->line) + ": font needs \"name\" size style color, or cancel");
  return std::nullopt;
}

void ScriptInterpreter::RecordFont(std::string_view title, const FontSpec& initial, std::optional<FontSpec> chosen) {
  DialogRecord record{"font", std::string(title), {}, DescribeFont(initial), chosen.has_value(),
                      DescribeFont(chosen.value_or(initial))};
  AddTrace("font-dialog " + ScriptQuote(title) + " " + record.initial + " -> " +
           (record.accepted ? record.result : "cancel"));
  dialogs_.push_back(record);
}

std::optional<std::string> ScriptInterpreter::DecideFile() {
  auto step = TakeAnswer("file");
  if (!step) return std::nullopt;
  if (step->args.empty() || (!step->args[0].quoted && Lower(step->args[0].text) == "cancel")) return std::nullopt;
  return step->args[0].text;
}

void ScriptInterpreter::RecordFile(const char* kind, std::string_view title, std::string_view filters,
                                   const std::string& initial, std::optional<std::string> chosen,
                                   bool asksToReplace) {
  DialogRecord record{kind, std::string(title), std::string(filters), initial, chosen.has_value(),
                      chosen.value_or(initial), asksToReplace};
  AddTrace(std::string(kind) + "-dialog " + ScriptQuote(title) + " filters " + ScriptQuote(filters) + " " +
           ScriptQuote(record.initial) + " -> " + (record.accepted ? ScriptQuote(record.result) : "cancel"));
  dialogs_.push_back(record);
}

}  // namespace velmor::ui
