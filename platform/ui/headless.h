// SPDX-License-Identifier: Apache-2.0
// The headless back end of the window toolkit: every window and control in
// memory, deterministic text metrics, and all input (events, message-box
// answers, pop-up choices, standard-dialog results) from a script.
//
// Typical test:
//   velmor::Context::Reset();
//   auto& tk = velmor::ui::UseHeadless();
//   tk.Queue("window SELECTBAND\nchoose ?List 2\npress ?Ok\n");
//   SelectBand(names);
//   EXPECT_EQ(tk.Messages().size(), 0u);
//
// The script language is described in docs/headless-script.md. Steps are
// consumed in order by the active window's Accept(); answer steps (answer,
// popup, color, font, file) by the message box, pop-up or dialog that is
// shown while they are next. With nothing left for the active window,
// Accept() returns kCloseWindow and the trace says so; a window that ignores
// five such requests is closed by force, so a loop never hangs. A message box
// without a queued answer takes its default button, a pop-up returns 0 and a
// standard dialog is cancelled. A step that does not fit (a missing control,
// a window other than the one named, an answer nobody asked for) is reported
// in the trace, marks the run as failed and drops the rest of the script.
//
// Geometry is kept in thousandths of an inch internally and read back
// rounded in the window's unit; a dialog unit is 1/64 inch. Text metrics:
// a character is half the font size wide, a line 1.25 times the font size
// high (8 points when neither the control nor the window sets a size).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/script.h"
#include "platform/ui/toolkit.h"

namespace velmor::ui {

class HeadlessWindow;

struct WindowRecord {
  std::string name;
  std::string title;      // at opening
  std::string finalDump;  // Dump() when it closed
};

class HeadlessToolkit : public Toolkit, public ScriptInterpreter {
 public:
  HeadlessToolkit();
  ~HeadlessToolkit() override;

  // The script: Queue, QueueCall, RunQueued, Trace, Messages ... come from
  // ScriptInterpreter (platform/ui/script.h).

  // --- what happened ---
  const std::vector<WindowRecord>& WindowsOpened() const { return windowsOpened_; }
  int BeepCount() const { return beeps_; }
  std::vector<HeadlessWindow*> OpenWindows() const { return stack_; }  // oldest first
  HeadlessWindow* FindWindow(std::string_view name) const;             // newest open one
  using ScriptInterpreter::Dump;

  // --- Toolkit ---
  const char* BackEndName() const override { return "headless"; }
  std::unique_ptr<Window> OpenWindow(const WindowDef& def) override;
  Window* ActiveWindow() override;
  int ShowMessage(const MessageRequest& request) override;
  int Popup(std::string_view items, int x, int y) override;
  void Beep() override;
  void SetCursor(int cursor) override;
  int GetCursor() const override { return cursor_; }
  bool ColorDialog(std::string_view title, int& color) override;
  bool FontDialog(std::string_view title, FontSpec& font) override;
  bool OpenFileDialog(std::string_view title, std::string& fileName,
                      std::string_view filters) override;
  bool SaveFileDialog(std::string_view title, std::string& fileName, std::string_view filters,
                      ExistingFile existing) override;

  // The clock stands still until time is let pass; then the timers due run.
  int64_t ClockMs() const override { return clock_; }
  void LetTimePass(int milliseconds);

  // --- used by HeadlessWindow ---
  // Expires when the toolkit is destroyed, so that a window outliving it
  // (a test fixture resetting the context first) neither reports to it nor
  // waits for input.
  std::weak_ptr<void> Liveness() const { return alive_; }
  void WindowClosed(HeadlessWindow* window);

 protected:
  std::vector<ScriptWindowDriver*> OpenDrivers() override;
  void LetTimePassFor(int milliseconds) override;

 private:
  bool FileDialog(const char* kind, std::string_view title, std::string& fileName,
                  std::string_view filters, bool asksToReplace = false);

  std::vector<WindowRecord> windowsOpened_;
  std::vector<HeadlessWindow*> stack_;
  int beeps_ = 0;
  int cursor_ = kCursorNormal;
  int64_t clock_ = 0;
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

// The current toolkit as a headless one: the current one when it is
// headless, else a fresh headless toolkit is installed.
HeadlessToolkit& UseHeadless();

// Deterministic metrics, thousandths of an inch.
double HeadlessCharWidth(int fontSize);
double HeadlessLineHeight(int fontSize);
double UnitToThousandths(Unit unit, double value);
double ThousandthsToUnit(Unit unit, double value);

}  // namespace velmor::ui
