// The headless toolkit: window stack, message boxes, pop-ups, standard
// dialogs and the script driver.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/ui/headless_text.h"
#include "platform/ui/headless_window.h"
#include "platform/ui/procedures.h"

namespace velmor::ui {
namespace {

using headless::Lower;
using headless::ParseInt;

std::string Quote(std::string_view text) {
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

}  // namespace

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

HeadlessToolkit::HeadlessToolkit() = default;
HeadlessToolkit::~HeadlessToolkit() = default;

bool HeadlessToolkit::Queue(std::string_view script, std::string* error) {
  std::vector<ScriptStep> parsed;
  std::string message;
  if (!ParseScript(script, parsed, message)) {
    if (error) *error = message;
    return false;
  }
  for (auto& step : parsed) steps_.push_back(std::move(step));
  return true;
}

void HeadlessToolkit::QueueCall(std::function<void()> fn) {
  ScriptStep step;
  step.verb = "call";
  step.call = std::move(fn);
  steps_.push_back(std::move(step));
}

ScriptStep HeadlessToolkit::TakeStep() {
  ScriptStep step = std::move(steps_.front());
  steps_.pop_front();
  return step;
}

void HeadlessToolkit::Fail(const std::string& why) {
  failed_ = true;
  AddTrace("error: " + why);
  if (!steps_.empty()) AddTrace("error: " + std::to_string(steps_.size()) + " steps dropped");
  steps_.clear();
}

void HeadlessToolkit::AddTrace(std::string line) {
  if (sink_) sink_(line);
  trace_.push_back(std::move(line));
}

std::string HeadlessToolkit::TraceText() const {
  std::string text;
  for (const auto& line : trace_) text += line + "\n";
  return text;
}

bool HeadlessToolkit::RunGlobalStep(const ScriptStep& step) {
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
      AddTrace("  " + Quote(record.request.text) + " caption " + Quote(record.request.caption) +
               " -> " + ButtonName(record.answer));
    return true;
  }
  if (step.verb == "procedures") {
    for (const auto& name : ProcedureNames()) AddTrace("procedure " + name);
    return true;
  }
  return false;
}

bool HeadlessToolkit::RunQueued() {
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
        line += " " + Quote(step.args[i].text);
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

HeadlessWindow* HeadlessToolkit::FindWindow(std::string_view name) const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (Lower((*it)->Name()) == Lower(name)) return *it;
  return nullptr;
}

std::string HeadlessToolkit::Dump(const HeadlessWindow& window) const {
  auto geometry = [&](int control) {
    return " at " + std::to_string(window.GetInt(control, Prop::kX)) + "," +
           std::to_string(window.GetInt(control, Prop::kY)) + " size " +
           std::to_string(window.GetInt(control, Prop::kWidth)) + "x" +
           std::to_string(window.GetInt(control, Prop::kHeight));
  };
  std::string text = "window " + window.Name() + " " + Quote(window.GetText(kWindow, Prop::kText)) +
                     " unit " + UnitName(window.GetInt(kWindow, Prop::kUnit)) + geometry(kWindow) +
                     " font " + Quote(window.GetText(kWindow, Prop::kFontName)) + " " +
                     std::to_string(window.GetInt(kWindow, Prop::kFontSize)) + " " +
                     std::to_string(window.GetInt(kWindow, Prop::kFontStyle)) + " " +
                     std::to_string(window.GetInt(kWindow, Prop::kFontColor)) + " focus " +
                     std::to_string(window.FocusedControl());
  if (!window.GetText(kWindow, Prop::kHelpTopic).empty())
    text += " help " + Quote(window.GetText(kWindow, Prop::kHelpTopic));
  for (int zone = 1; zone <= window.StatusZones(); ++zone)
    text += "\n  status " + std::to_string(zone) + " " + Quote(window.StatusText(zone));
  for (int control : window.Controls()) {
    ControlKind kind = *window.Kind(control);
    text += "\n  " + std::to_string(control) + " " + ControlKindName(kind);
    if (!window.UseName(control).empty()) text += " " + window.UseName(control);
    if (window.Parent(control)) text += " in " + std::to_string(window.Parent(control));
    text += geometry(control);
    std::string caption = window.GetText(control, Prop::kText);
    if (!caption.empty()) text += " text " + Quote(caption);
    for (const auto& [prop, value] : window.StoredAttributes(control))
      text += std::string(" ") + PropName(prop) + "=" + (IsTextProp(prop) ? Quote(value) : value);
  }
  return text;
}

std::unique_ptr<Window> HeadlessToolkit::OpenWindow(const WindowDef& def) {
  auto window = std::make_unique<HeadlessWindow>(*this, def);
  std::string error;
  if (!window->Build(def, error)) {
    AddTrace("open " + def.name + " failed: " + error);
    window->Close();
    return nullptr;
  }
  stack_.push_back(window.get());
  windowsOpened_.push_back(WindowRecord{def.name, def.title, {}});
  AddTrace("open " + def.name + " " + Quote(def.title));
  return window;
}

Window* HeadlessToolkit::ActiveWindow() { return stack_.empty() ? nullptr : stack_.back(); }

void HeadlessToolkit::WindowClosed(HeadlessWindow* window) {
  auto found = std::find(stack_.begin(), stack_.end(), window);
  if (found == stack_.end()) return;
  for (auto it = windowsOpened_.rbegin(); it != windowsOpened_.rend(); ++it) {
    if (it->name == window->Name() && it->finalDump.empty()) {
      it->finalDump = Dump(*window);
      break;
    }
  }
  stack_.erase(found);
  AddTrace("close " + window->Name());
}

std::optional<ScriptStep> HeadlessToolkit::TakeAnswer(std::string_view verb) {
  // Statements that only print may stand between the event and its answer;
  // they run and do not count as the answer. A call waits for the window.
  auto global = [](const std::string& name) {
    return name == "echo" || name == "messages" || name == "procedures";
  };
  while (!steps_.empty() && global(steps_.front().verb)) {
    ScriptStep step = TakeStep();
    RunGlobalStep(step);
  }
  if (steps_.empty() || steps_.front().verb != verb) return std::nullopt;
  return TakeStep();
}

int HeadlessToolkit::ShowMessage(const MessageRequest& request) {
  MessageRecord record{request, request.defaultButton, false};
  std::vector<int> allowed;
  switch (request.buttons) {
    case Buttons::kOk:
      allowed = {kButtonOk};
      break;
    case Buttons::kYesNo:
      allowed = {kButtonYes, kButtonNo};
      break;
    case Buttons::kYesNoCancel:
      allowed = {kButtonYes, kButtonNo, kButtonCancel};
      break;
  }
  if (std::find(allowed.begin(), allowed.end(), record.answer) == allowed.end())
    record.answer = allowed.front();
  if (auto step = TakeAnswer("answer")) {
    std::string word = step->args.empty() ? "" : Lower(step->args[0].text);
    int answer = word == "ok"       ? kButtonOk
                 : word == "yes"    ? kButtonYes
                 : word == "no"     ? kButtonNo
                 : word == "cancel" ? kButtonCancel
                                    : 0;
    if (std::find(allowed.begin(), allowed.end(), answer) == allowed.end()) {
      Fail("line " + std::to_string(step->line) + ": answer " + word + " does not fit buttons " +
           ButtonsName(request.buttons));
    } else {
      record.answer = answer;
      record.scripted = true;
    }
  }
  AddTrace("message " + Quote(request.text) + " caption " + Quote(request.caption) + " icon " +
           IconName(request.icon) + " buttons " + ButtonsName(request.buttons) + " default " +
           ButtonName(request.defaultButton) + " -> " + ButtonName(record.answer) +
           (record.scripted ? "" : " (no answer queued)"));
  messages_.push_back(record);
  return record.answer;
}

int HeadlessToolkit::Popup(std::string_view items, int x, int y) {
  std::vector<std::string> choices;  // separators left out
  for (auto& item : SplitItems(items))
    if (item != "-") choices.push_back(item);
  int answer = 0;
  bool scripted = false;
  if (auto step = TakeAnswer("popup")) {
    scripted = true;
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
    } else if (index > 0 && choices[index - 1].rfind('~', 0) == 0) {
      Fail(where + "item " + std::to_string(index) + " is disabled");
    } else {
      answer = index;
    }
  }
  AddTrace("popup " + Quote(items) + " at " + std::to_string(x) + "," + std::to_string(y) + " -> " +
           std::to_string(answer) + (scripted ? "" : " (no answer queued)"));
  popups_.push_back(PopupRecord{std::string(items), x, y, answer});
  return answer;
}

void HeadlessToolkit::Beep() {
  ++beeps_;
  AddTrace("beep");
}

void HeadlessToolkit::SetCursor(int cursor) {
  if (cursor != cursor_) AddTrace("cursor " + std::to_string(cursor));
  cursor_ = cursor;
}

bool HeadlessToolkit::ColorDialog(std::string_view title, int& color) {
  DialogRecord record{"color", std::string(title), {}, std::to_string(color), false, {}};
  if (auto step = TakeAnswer("color")) {
    int value = 0;
    if (!step->args.empty() && ParseInt(step->args[0].text, value)) {
      color = value;
      record.accepted = true;
    } else if (step->args.empty() || Lower(step->args[0].text) != "cancel") {
      Fail("line " + std::to_string(step->line) + ": color needs a number or cancel");
    }
  }
  record.result = std::to_string(color);
  AddTrace("color-dialog " + Quote(title) + " " + record.initial + " -> " +
           (record.accepted ? record.result : "cancel"));
  dialogs_.push_back(record);
  return record.accepted;
}

bool HeadlessToolkit::FontDialog(std::string_view title, FontSpec& font) {
  auto describe = [](const FontSpec& spec) {
    return Quote(spec.name) + " " + std::to_string(spec.size) + " " + std::to_string(spec.style) +
           " " + std::to_string(spec.color);
  };
  DialogRecord record{"font", std::string(title), {}, describe(font), false, {}};
  if (auto step = TakeAnswer("font")) {
    FontSpec chosen;
    bool cancel =
        !step->args.empty() && !step->args[0].quoted && Lower(step->args[0].text) == "cancel";
    if (!cancel) {
      bool ok = step->args.size() == 4 && ParseInt(step->args[1].text, chosen.size) &&
                ParseInt(step->args[2].text, chosen.style) &&
                ParseInt(step->args[3].text, chosen.color);
      if (ok) {
        chosen.name = step->args[0].text;
        font = chosen;
        record.accepted = true;
      } else {
        Fail("line " + std::to_string(step->line) +
             ": font needs \"name\" size style color, or cancel");
      }
    }
  }
  record.result = describe(font);
  AddTrace("font-dialog " + Quote(title) + " " + record.initial + " -> " +
           (record.accepted ? record.result : "cancel"));
  dialogs_.push_back(record);
  return record.accepted;
}

bool HeadlessToolkit::FileDialog(const char* kind, std::string_view title, std::string& fileName,
                                 std::string_view filters) {
  DialogRecord record{kind, std::string(title), std::string(filters), fileName, false, {}};
  if (auto step = TakeAnswer("file")) {
    bool cancel =
        step->args.empty() || (!step->args[0].quoted && Lower(step->args[0].text) == "cancel");
    if (!cancel) {
      fileName = step->args[0].text;
      record.accepted = true;
    }
  }
  record.result = fileName;
  AddTrace(std::string(kind) + "-dialog " + Quote(title) + " filters " + Quote(filters) + " " +
           Quote(record.initial) + " -> " + (record.accepted ? Quote(fileName) : "cancel"));
  dialogs_.push_back(record);
  return record.accepted;
}

bool HeadlessToolkit::OpenFileDialog(std::string_view title, std::string& fileName,
                                     std::string_view filters) {
  return FileDialog("open", title, fileName, filters);
}

bool HeadlessToolkit::SaveFileDialog(std::string_view title, std::string& fileName,
                                     std::string_view filters) {
  return FileDialog("save", title, fileName, filters);
}

}  // namespace velmor::ui
