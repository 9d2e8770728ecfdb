// SPDX-License-Identifier: Apache-2.0
// The script language of docs/headless-script.md, above the toolkit
// interface: parsing, the queue of statements, the trace, the statements
// that need no window, the checks of every window statement, the decoding
// of answers and the lines they leave in the trace.
//
// A back end supplies the driver: ScriptWindowDriver turns a window
// statement into that back end's input (headless: events in memory; Qt: real
// mouse and key events on the widgets) and reports the state of its own
// controls for dumps. Because both back ends go through this one
// interpreter, a trace is the same text whichever of them ran the script.
//
// Adding a statement: decode it in the family it belongs to (mouse and keys:
// RunInputStep in script_input.cc; checks and dumps: RunCheckStep in
// script_checks.cc; answers: script_answers.cc) and give ScriptWindowDriver
// a member for what it does; a back end that cannot do it refuses it with
// Refuse(), which names the statement in the error.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/toolkit.h"

namespace velmor::ui {

// One statement of a script.
struct ScriptToken {
  std::string text;
  bool quoted = false;
};
struct ScriptStep {
  std::string verb;  // lower case
  std::vector<ScriptToken> args;
  int line = 0;
  std::function<void()> call;  // verb "call": run from C++
};

// Parses script text; on a syntax error returns false with the message
// ("line N: ...") in error.
bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error);

struct MessageRecord {
  MessageRequest request;
  int answer = 0;
  bool scripted = false;  // false = nothing queued, the default button was taken
};

struct PopupRecord {
  std::string items;
  int x = 0;
  int y = 0;
  int answer = 0;
};

struct DialogRecord {
  std::string kind;  // "color", "font", "open", "save"
  std::string title;
  std::string filters;  // file dialogs
  std::string initial;  // value passed in, as text
  bool accepted = false;
  std::string result;  // value handed back, as text
  bool asksToReplace = false;  // save: a file that exists is asked about first
};

// What the interpreter needs of one open window of a back end.
class ScriptWindowDriver {
 public:
  virtual ~ScriptWindowDriver() = default;

  virtual Window& Target() = 0;
  const Window& Target() const { return const_cast<ScriptWindowDriver*>(this)->Target(); }

  // --- state, read from the back end's own controls ---
  virtual bool IsVisible(int control) const = 0;  // through containers and tabs
  virtual bool IsEnabled(int control) const = 0;
  virtual int Parent(int control) const = 0;
  virtual std::string UseName(int control) const = 0;
  virtual int StatusZones() const = 0;
  // The attributes written to a control (its text excepted), each as it
  // reads back now, sorted by attribute.
  virtual std::vector<std::pair<Prop, std::string>> StoredAttributes(int control) const = 0;

  // --- input; the control is usable (visible, enabled) ---
  virtual void Press(int control) = 0;
  virtual void AcceptControl(int control) = 0;  // accept T
  virtual void FocusControl(int control) = 0;   // focus T
  // choose: row is 1-based and in range; for options and sheets, radio/tab
  // is the chosen child (else 0).
  virtual void Choose(int control, int row, int child) = 0;
  virtual void Type(int control, const std::string& text) = 0;
  virtual void Spin(int control, bool up) = 0;  // a spin box
  virtual void Key(int key, int control) = 0;   // control 0: the focused one
  virtual void MouseDown(int x, int y, int modifiers) = 0;
  virtual void MouseMove(int x, int y) = 0;
  virtual void MouseUp(int x, int y) = 0;
  virtual void DoubleClick(int x, int y) = 0;
  virtual void RightClick(int x, int y) = 0;
  virtual void Scroll(int control, EventKind kind) = 0;
  virtual void Thumb(int control, int position) = 0;
  virtual void Sized(int width, int height) = 0;
  // close, closedown, gainfocus and post: the event itself (control 0 = the window).
  virtual void Request(EventKind kind, int control) = 0;
};

class ScriptInterpreter {
 public:
  virtual ~ScriptInterpreter() = default;

  // --- the queue ---
  // Appends steps; false (and nothing appended) on a syntax error.
  bool Queue(std::string_view script, std::string* error = nullptr);
  // Appends a step that runs fn when the active window reaches it.
  void QueueCall(std::function<void()> fn);
  size_t PendingSteps() const { return steps_.size(); }
  const ScriptStep* NextStep() const { return steps_.empty() ? nullptr : &steps_.front(); }
  ScriptStep TakeStep();
  // Runs the queued steps outside any window: "run NAME args" calls a
  // registered procedure, "echo", "messages" and "procedures" print; steps
  // that need a window fail. Returns false when the run failed.
  bool RunQueued();
  // Runs a step that needs no window (echo, messages, procedures, call, wait);
  // false if the step is not one of them.
  bool RunGlobalStep(const ScriptStep& step);
  // Runs a window statement on the active window's driver.
  void RunWindowStep(const ScriptStep& step, ScriptWindowDriver& window);
  bool Failed() const { return failed_; }
  // Reports a failure in the trace and drops the remaining steps.
  void Fail(const std::string& why);
  // The window statement being run cannot be carried out on this back end.
  void Refuse(std::string_view why);

  // --- the trace ---
  const std::vector<std::string>& Trace() const { return trace_; }
  std::string TraceText() const;  // lines joined with "\n", ending in "\n"
  void AddTrace(std::string line);
  // Also hands every trace line to sink as it is written (a program prints
  // as it goes, so a procedure that never returns still shows how far it got).
  void SetTraceSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
  void TraceOpened(const std::string& name, const std::string& title);
  void TraceClosed(const std::string& name);
  void TraceEvent(const std::string& window, const Event& event, const std::string& useName);
  std::string Dump(const ScriptWindowDriver& window) const;
  // A window waiting with nothing left for it: true = it is to be closed by
  // force, false = it receives a close request (requests counts them).
  bool NoMoreInput(const std::string& window, int& requests);

  // --- answers: Decide* takes the queued answer if there is one, Record*
  // traces what the box or dialog really gave ---
  const std::vector<MessageRecord>& Messages() const { return messages_; }
  const std::vector<PopupRecord>& Popups() const { return popups_; }
  const std::vector<DialogRecord>& Dialogs() const { return dialogs_; }
  // The button to press, and whether it came from the script.
  std::pair<int, bool> DecideMessage(const MessageRequest& request);
  void RecordMessage(const MessageRequest& request, int answer, bool scripted);
  std::pair<int, bool> DecidePopup(std::string_view items);  // 0 = nothing
  void RecordPopup(std::string_view items, int x, int y, int answer, bool scripted);
  std::optional<int> DecideColor();  // nullopt = cancel
  void RecordColor(std::string_view title, int initial, std::optional<int> chosen);
  std::optional<FontSpec> DecideFont();
  void RecordFont(std::string_view title, const FontSpec& initial, std::optional<FontSpec> chosen);
  std::optional<std::string> DecideFile();
  void RecordFile(const char* kind, std::string_view title, std::string_view filters,
                  const std::string& initial, std::optional<std::string> chosen, bool asksToReplace = false);

 protected:
  // The open windows, oldest first, for "dump NAME" and "dump all".
  virtual std::vector<ScriptWindowDriver*> OpenDrivers() = 0;
  // "wait MS": real time passes, with the toolkit's events and timers
  // processed (the headless clock moves on by as much).
  virtual void LetTimePassFor(int milliseconds) = 0;

 private:
  // Takes the next step if its verb is `verb`; nullopt otherwise.
  std::optional<ScriptStep> TakeAnswer(std::string_view verb);
  // The families of window statements; each returns false for a statement
  // that is not its own, true once it ran or failed it.
  bool RunInputStep(const ScriptStep& step, ScriptWindowDriver& window);
  bool RunCheckStep(const ScriptStep& step, ScriptWindowDriver& window);
  bool RunAnswerOutOfTurn(const ScriptStep& step);  // an answer no box or dialog asked for
  // Fails the run with "line N: why".
  void StepFail(const ScriptStep& step, const std::string& why);
  // Argument index as a number; fails the run if it is none.
  bool StepNumber(const ScriptStep& step, size_t index, int& value);
  // The control argument index names, if usable (visible, enabled); else 0, the run failed.
  int UsableTarget(const ScriptStep& step, size_t index, ScriptWindowDriver& window);
  int ResolveTarget(const ScriptStep& step, size_t index, ScriptWindowDriver& window);
  bool NeedUsable(const ScriptStep& step, int control, ScriptWindowDriver& window);
  std::string ChooseRow(const ScriptStep& step, int control, ScriptWindowDriver& window);

  std::deque<ScriptStep> steps_;
  std::vector<std::string> trace_;
  std::vector<MessageRecord> messages_;
  std::vector<PopupRecord> popups_;
  std::vector<DialogRecord> dialogs_;
  bool failed_ = false;
  std::string current_;  // "line N: verb" of the window statement being run
  std::function<void(const std::string&)> sink_;
};

// Quoted as the trace writes texts: "..." with \" \\ and \n.
std::string ScriptQuote(std::string_view text);

}  // namespace velmor::ui
