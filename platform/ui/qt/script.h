// SPDX-License-Identifier: Apache-2.0
// Scripts on the Qt back end: the interpreter of platform/ui/script.h over
// real windows. Each window statement becomes real input to the real
// widgets (mouse and key events sent to the window's QWindow, as the window
// system sends them); message boxes, pop-up menus and the standard dialogs
// are answered by clicking their buttons and items; expect and dump read
// the widgets. The trace is the one velmor-headless prints.
//
//   auto& toolkit = velmor::ui::qt::InstallScriptedQtToolkit(argc, argv);
//   toolkit.Queue(text);
//   toolkit.RunQueued();
//
// A window that waits for input takes the next statement; a statement that
// is more than one gesture (a click, a drag, a menu item reached through its
// menu) is given one gesture at a time, each after the procedure has taken
// the events of the one before, as on the headless toolkit.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/script.h"

namespace velmor::ui::qt {

class QtWindowDriver;

class ScriptedQtToolkit : public QtToolkit, public ScriptInterpreter {
 public:
  explicit ScriptedQtToolkit(Options options = {});
  ~ScriptedQtToolkit() override;

  std::unique_ptr<Window> OpenWindow(const WindowDef& def) override;
  int ShowMessage(const MessageRequest& request) override;
  int Popup(std::string_view items, int x, int y) override;
  void Beep() override;
  void SetCursor(int cursor) override;
  bool ColorDialog(std::string_view title, int& color) override;
  bool FontDialog(std::string_view title, FontSpec& font) override;
  bool OpenFileDialog(std::string_view title, std::string& fileName, std::string_view filters) override;
  bool SaveFileDialog(std::string_view title, std::string& fileName, std::string_view filters,
                      ExistingFile existing) override;

  void Idle(QtWindow& window) override;
  void Closed(QtWindow* window) override;
  void Delivered(QtWindow& window, const Event& event) override;
  void Help(QtWindow& window, int action) override;

 protected:
  int RunModal(QDialog& dialog, Modal kind) override;
  QAction* RunMenu(QMenu& menu, QPoint where) override;
  std::vector<ScriptWindowDriver*> OpenDrivers() override;
  void LetTimePassFor(int milliseconds) override;

 private:
  void Answer(QDialog& dialog, Modal kind);

  std::map<QtWindow*, std::unique_ptr<QtWindowDriver>> drivers_;
  std::vector<QtWindow*> open_;  // oldest first
  // The answer decided for the box or dialog about to run.
  int button_ = 0;
  int popupItem_ = 0;
  std::optional<int> color_;
  std::optional<FontSpec> font_;
  std::optional<std::string> file_;
};

// Creates the QApplication if needed and installs a ScriptedQtToolkit as the
// current toolkit of the library context.
ScriptedQtToolkit& InstallScriptedQtToolkit(int& argc, char** argv, Options options = {});

}  // namespace velmor::ui::qt
