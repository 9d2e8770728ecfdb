// SPDX-License-Identifier: Apache-2.0
// The Qt 6 Widgets back end of the window toolkit.
//
//   velmor::ui::qt::InstallQtToolkit(argc, argv);  // before any window opens
//
// creates the QApplication when there is none (it lives until the process
// ends), installs the back end as the current toolkit (which also routes
// ui::ShowMessage to real message boxes) and returns it.
//
// Accept() of a window runs a nested Qt event loop until the window has an
// event to give. Windows are application-modal and nest. Window units are
// converted to pixels at the screen's resolution (or Options::dpi) times
// Options::zoom.
//
// The idle hook is for programs that drive the toolkit (screenshots): it is
// called when an Accept() would block because nothing is queued.
#pragma once

#include <functional>
#include <string>
#include <memory>
#include <vector>

#include <QPoint>

#include "platform/ui/qt/window_host.h"
#include "platform/ui/toolkit.h"

class QDialog;
class QObject;
class QMenu;
class QAction;
class QWidget;

namespace velmor::ui::qt {

class QtWindow;

struct Options {
  double zoom = 1.0;
  double dpi = 0;  // 0 = the screen's logical resolution
  // Where ReadSetting/WriteSetting keep the user's settings: kMemory for the
  // life of the toolkit (tests, scripts, screenshots), kApplication in
  // QSettings under the application's organisation and name (organisation
  // "Velmor" when the application has none), kFile in the INI file
  // settingsFile.
  enum class Settings { kMemory, kApplication, kFile };
  Settings settings = Settings::kMemory;
  std::string settingsFile{};  // {} keeps Options{zoom, dpi} free of a missing-initializer warning
};

class QtToolkit : public Toolkit, public WindowHost {
 public:
  explicit QtToolkit(Options options = {});
  ~QtToolkit() override;

  const char* BackEndName() const override { return "qt"; }
  std::unique_ptr<Window> OpenWindow(const WindowDef& def) override;
  Window* ActiveWindow() override;
  int ShowMessage(const MessageRequest& request) override;
  int Popup(std::string_view items, int x, int y) override;
  void Beep() override;  // of the toolkit and of its windows
  void SetCursor(int cursor) override;
  int GetCursor() const override { return cursor_; }
  bool ColorDialog(std::string_view title, int& color) override;
  bool FontDialog(std::string_view title, FontSpec& font) override;
  bool OpenFileDialog(std::string_view title, std::string& fileName,
                      std::string_view filters) override;
  bool SaveFileDialog(std::string_view title, std::string& fileName, std::string_view filters,
                      ExistingFile existing) override;
  void SetClipboard(const std::string& mimeType, const std::string& data,
                    const std::string& text) override;
  std::string ClipboardData(const std::string& mimeType) const override;
  std::string ClipboardText() const override;
  std::optional<std::string> ReadSetting(std::string_view key) const override;
  void WriteSetting(std::string_view key, std::string_view value) override;

  const Options& options() const { return options_; }
  double DpiX() const override;
  double DpiY() const override;
  double BaseZoom() const override { return options_.zoom; }
  int BeepCount() const { return beeps_; }
  QtWindow* ActiveQtWindow() const;

  using IdleHook = std::function<void(QtWindow& window)>;
  void SetIdleHook(IdleHook hook) { idle_ = std::move(hook); }

  // --- WindowHost: what the windows tell the toolkit ---
  void Idle(QtWindow& window) override;
  void Opened(QtWindow* window) override;
  void Closed(QtWindow* window) override;
  void Delivered(QtWindow& /*window*/, const Event& /*event*/) override {}
  void Help(QtWindow& window, int action) override;
  bool TakeApplicationReturn() override;

 protected:
  // Every message box, standard dialog and pop-up menu runs through these,
  // so that a driver can answer it the way a user would.
  enum class Modal { kMessage, kColor, kFont, kOpenFile, kSaveFile };
  virtual int RunModal(QDialog& dialog, Modal kind);
  virtual QAction* RunMenu(QMenu& menu, QPoint where);
  // Sets the typeface, size, style and colour of a font dialog FontDialog runs.
  static void ChooseFont(QDialog& fontDialog, const FontSpec& font);
  // A Qt timer wakes the event loop for each toolkit timer.
  void TimerStarted(int64_t due) override;

 private:
  Options options_;
  std::vector<QtWindow*> stack_;
  IdleHook idle_;
  int cursor_ = kCursorNormal;
  int beeps_ = 0;
  bool applicationLeft_ = false;
  QObject* stateWatch_ = nullptr;  // receives the application's state changes
  QObject* timerWatch_ = nullptr;  // context of the Qt timers; gone with the toolkit
};

// Creates the QApplication if needed and installs a QtToolkit as the
// current toolkit of the library context.
QtToolkit& InstallQtToolkit(int& argc, char** argv, Options options = {});
// The same for a caller without command line (a host calling the library):
// a QApplication it creates gets the program name "velmor".
QtToolkit& InstallQtToolkit(Options options = {});

// False when the process has an application object that is no QApplication
// (a host's QGuiApplication): no window can open in it.
bool CanOpenWindows();

// Whether a QApplication made now would find a display for its platform
// (QT_QPA_PLATFORM, or Qt's default of X11 or Wayland): Qt ends the process
// when it finds none. A local X server or compositor must answer on its
// socket; a remote X display is trusted. True while an application object
// exists.
bool DisplayReachable();

// While it lives, closing the last window of a procedure does not end the
// application (see InstallQtToolkit); then the host's own setting comes
// back, so that a host window closed later ends the host as before.
class HostQuitSetting {
 public:
  HostQuitSetting();
  ~HostQuitSetting();
  HostQuitSetting(const HostQuitSetting&) = delete;
  HostQuitSetting& operator=(const HostQuitSetting&) = delete;

 private:
  bool quitOnLastWindowClosed_;
};

// Qt file dialog filter "Text (*.txt);;All (*.*)" from "Text|*.txt|All|*.*".
std::string QtFileFilter(std::string_view filters);

// A file chosen in a file dialog as the caller gets it: a file in the
// working directory or below it relative to it ("logo.png",
// "images/logo.png": as the headless dialog and the stored designs name it,
// so a store moved with its images keeps working), any other by its full path.
std::string ChosenFileName(const std::string& path, const std::string& workingDirectory);

}  // namespace velmor::ui::qt
