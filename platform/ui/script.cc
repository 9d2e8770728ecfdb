// SPDX-License-Identifier: Apache-2.0
// The script interpreter: parsing, the queue, the trace, the statements
// that need no window, and the dispatch of a window statement to its family
// (script_input.cc, script_checks.cc, script_answers.cc).
#include "platform/ui/script.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/ui/headless_text.h"
#include "platform/ui/procedures.h"
#include "platform/ui/script_steps.h"

namespace velmor::ui {
namespace {

using headless::Lower;
using headless::ParseInt;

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

// Relies on the mouse keys being numbered without gaps from kKeyMouseLeft to kKeyCtrlMouseLeft. A
// mouse key placed outside that range would lose its position in TraceEvent.
bool IsMouseKey(int key) { return key >= kKeyMouseLeft && key <= kKeyCtrlMouseLeft; }

constexpr int kIdleCloseLimit = 5;

}  // namespace

namespace scripting {

// Reduces a caption to what a script writer would type: one leading tilde goes, then all
// ampersands, then case. For example, "~&Form view" becomes "form view". A tilde further in is
// kept.
std::string PlainItem(std::string item) {
  if (!item.empty() && item[0] == '~') item.erase(0, 1);
  item.erase(std::remove(item.begin(), item.end(), '&'), item.end());
  return Lower(item);
}

// Both sides are reduced, so a script may write either "E&xit" or "exit" for the same caption.
bool SameText(std::string_view a, std::string_view b) { return PlainItem(std::string(a)) == PlainItem(std::string(b)); }

// Takes a plain int because requests and answers carry button numbers. A request may name a
// default that is no known button, and the trace then shows a question mark.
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

}  // namespace scripting

using scripting::ButtonName;
using scripting::SameText;

// Produces the form that ParseScript reads back: quotes and backslashes get a backslash and a line
// break becomes \n, so a quoted text with line breaks still fits on one trace line. Other control
// characters pass through as they are.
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

// Splits the text into lines and the lines into tokens, with the first token as the verb. Steps
// are collected in a local list and appended at the end, so a script with an error leaves the
// caller's list untouched. The error text is written only on failure.
bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error) {
  std::vector<ScriptStep> parsed;
  int lineNumber = 0;
  size_t start = 0;
  // The comparison includes the end position, so an empty script or one ending in a line break
  // still gets a last, empty line. The checks against text.size() further down then leave the
  // loop.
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
      // The cast is needed because isspace is undefined for negative char values. A carriage
      // return counts as space, so scripts with CRLF line ends parse the same.
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      // A hash starts a comment only where a new token could begin. In a#b or inside quotes it is
      // an ordinary character.
      if (c == '#') break;
      ScriptToken token;
      if (c == '"') {
        // The flag outlives the quotes because later code depends on it: a quoted 2 is a caption
        // or row text, while a bare 2 is a number. An empty pair of quotes still yields a token,
        // which is how a script passes an empty text.
        token.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char d = line[i++];
          // After a backslash, n gives a line break and any other character stands for itself, so
          // \" is a quote and \t is just t.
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
        // A bare word runs to the next space, so a quote in the middle belongs to it: ab"c d"
        // gives the two tokens ab"c and d".
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
          token.text += line[i++];
      }
      tokens.push_back(std::move(token));
    }
    if (tokens.empty()) {
      // Blank and comment lines make no step but have been counted, so the line numbers in errors
      // match the script text.
      if (end == text.size()) break;
      continue;
    }
    ScriptStep step;
    // The verb is lowered once here and the arguments keep their case, so statements that ignore
    // case must lower them themselves.
    step.verb = Lower(tokens[0].text);
    step.args.assign(tokens.begin() + 1, tokens.end());
    step.line = lineNumber;
    parsed.push_back(std::move(step));
    if (end == text.size()) break;
  }
  for (auto& step : parsed) steps.push_back(std::move(step));
  return true;
}

// Adds to whatever is already queued, or adds nothing if the script does not parse. Line numbers
// start at 1 again for each call, so errors from two queued scripts can name the same line. The
// error pointer may be null.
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

// Puts a function in the same queue as the statements, so it runs in order between the steps
// before and after it.
void ScriptInterpreter::QueueCall(std::function<void()> fn) {
  ScriptStep step;
  step.verb = "call";
  step.call = std::move(fn);
  steps_.push_back(std::move(step));
}

// The queue must not be empty. The step is moved out before it runs, so running it may add steps
// or clear the queue without touching the step in hand.
ScriptStep ScriptInterpreter::TakeStep() {
  ScriptStep step = std::move(steps_.front());
  steps_.pop_front();
  return step;
}

// Ends the script: the remaining steps are cleared, since they were written for a state that was
// not reached. The failing step has normally been taken already, so the count covers the ones
// after it; with three left, the trace says 3 steps dropped.
void ScriptInterpreter::Fail(const std::string& why) {
  failed_ = true;
  AddTrace("error: " + why);
  if (!steps_.empty()) AddTrace("error: " + std::to_string(steps_.size()) + " steps dropped");
  steps_.clear();
}

void ScriptInterpreter::Refuse(std::string_view why) { Fail(current_ + " " + std::string(why)); }

// The sink sees the line first, because the next statement moves it into the trace.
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

// Runs the queue outside any window. A false result covers failures inside a procedure as well,
// because they set the same flag.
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
      // Argument 0 is the procedure name, so the procedure's own arguments start at 1.
      for (size_t i = 1; i < step.args.size(); ++i) {
        args.push_back(step.args[i].text);
        line += " " + ScriptQuote(step.args[i].text);
      }
      AddTrace(line);
      (*procedure)(args);
      AddTrace("end " + step.args[0].text);
      continue;
    }
    // Reached by window statements that come before a run or are left over once its windows have
    // closed.
    Fail("line " + std::to_string(step.line) + ": " + step.verb + " needs an open window");
  }
  return !failed_;
}

void ScriptInterpreter::TraceOpened(const std::string& name, const std::string& title) {
  AddTrace("open " + name + " " + ScriptQuote(title));
}

void ScriptInterpreter::TraceClosed(const std::string& name) { AddTrace("close " + name); }

// Writes the window name in brackets, the event name, then only the parts that apply. An event on
// the sample's OK button has 80 ?Ok after the event name.
void ScriptInterpreter::TraceEvent(const std::string& window, const Event& event, const std::string& useName) {
  std::string line = "[" + window + "] " + EventKindName(event.kind);
  if (event.control != 0) {
    line += " " + std::to_string(event.control);
    if (!useName.empty()) line += " " + useName;
  }
  if (event.key != kKeyNone) line += std::string(" key ") + KeyName(event.key);
  // Coordinates are shown for mouse events and for keys that are mouse buttons; for other events
  // they are left out.
  if (IsMouseKind(event.kind) || IsMouseKey(event.key))
    line += " at " + std::to_string(event.x) + "," + std::to_string(event.y);
  if (event.modifiers & kModCtrl) line += " +ctrl";
  if (event.modifiers & kModShift) line += " +shift";
  AddTrace(line);
}

// Counts in a variable the caller keeps for its window. The first five calls trace the lack of
// input and return false; the sixth returns true, which stops a window that refuses to close from
// holding up the run forever.
bool ScriptInterpreter::NoMoreInput(const std::string& window, int& requests) {
  if (++requests > kIdleCloseLimit) {
    AddTrace("[" + window + "] still open after " + std::to_string(kIdleCloseLimit) + " close requests: closed");
    return true;
  }
  AddTrace("[" + window + "] no more input");
  return false;
}

// Accepts a caption in quotes, a control number or another bare word, which goes to ControlNumber.
// For the sample window, both "ok" in quotes and 80 lead to the OK button. Failure is reported
// here and returned as 0, so callers must stop on 0 without reporting again.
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
      // The first match wins, so when two controls share a caption the later one has to be
      // addressed by number or name.
      if (SameText(window.GetText(candidate, Prop::kText), token.text)) {
        number = candidate;
        break;
      }
    }
  } else if (!ParseInt(token.text, number)) {
    number = window.ControlNumber(token.text);
  }
  // A caption without a match leaves the number at 0 and is caught here together with numbers that
  // do not exist.
  if (number <= 0 || !window.Kind(number)) {
    Fail("line " + std::to_string(step.line) + ": no control " +
         (token.quoted ? "\"" + token.text + "\"" : token.text) + " in " + window.Name());
    return 0;
  }
  return number;
}

// Control 0 means ResolveTarget has already failed, so it is passed on quietly. A control both
// hidden and disabled is reported as hidden.
bool ScriptInterpreter::NeedUsable(const ScriptStep& step, int control, ScriptWindowDriver& driver) {
  if (control == 0) return false;
  if (!driver.IsVisible(control) || !driver.IsEnabled(control)) {
    Fail("line " + std::to_string(step.line) + ": control " + std::to_string(control) +
         (driver.IsVisible(control) ? " is disabled" : " is hidden"));
    return false;
  }
  return true;
}

void ScriptInterpreter::RunWindowStep(const ScriptStep& step, ScriptWindowDriver& driver) {
  current_ = "line " + std::to_string(step.line) + ": " + step.verb;
  if (RunInputStep(step, driver) || RunCheckStep(step, driver) || RunAnswerOutOfTurn(step)) return;
  if (step.verb == "run") return StepFail(step, "run inside window " + driver.Target().Name());
  StepFail(step, "unknown statement " + step.verb);
}

void ScriptInterpreter::StepFail(const ScriptStep& step, const std::string& why) {
  Fail("line " + std::to_string(step.line) + ": " + why);
}

bool ScriptInterpreter::StepNumber(const ScriptStep& step, size_t index, int& value) {
  if (index < step.args.size() && ParseInt(step.args[index].text, value)) return true;
  StepFail(step, step.verb + ": argument " + std::to_string(index + 1) + " must be a number");
  return false;
}

int ScriptInterpreter::UsableTarget(const ScriptStep& step, size_t index, ScriptWindowDriver& driver) {
  const int control = ResolveTarget(step, index, driver);
  return NeedUsable(step, control, driver) ? control : 0;
}

}  // namespace velmor::ui
