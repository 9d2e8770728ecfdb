// SPDX-License-Identifier: Apache-2.0
// The scripted Qt toolkit: the window stack, the trace, and the answers
// given to real message boxes, pop-up menus and standard dialogs.
#include "platform/ui/qt/script.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <set>

#include "platform/ui/qt/script_driver.h"
#include "platform/ui/qt/widgets.h"
#include "platform/ui/qt/window.h"

namespace velmor::ui::qt {
namespace {

// Plays a script against real Qt windows. When a window's Accept() finds nothing queued, Idle
// takes script steps and passes them to that window's driver until an event is waiting or the
// window is closed. Boxes, pop-ups and standard dialogs go another way: the override stores the
// decided answer in a member and calls the base class, and a zero-delay timer set in RunModal or
// RunMenu presses the matching button or item once the nested event loop runs. The answer members
// are shared, so they must be set before the base call. What the dialog really returned is
// recorded, which may differ from what was decided.
QMessageBox::StandardButton StandardOf(int button) {
  switch (button) {
    case kButtonYes: return QMessageBox::Yes;
    case kButtonNo: return QMessageBox::No;
    case kButtonCancel: return QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

// The button of a dialog's button box with this role: OK, Open and Save
// accept, Cancel rejects.
QPushButton* BoxButton(QDialog& dialog, bool accept) {
  // The role is compared rather than the label, so the search works with translated or
  // platform-specific button texts. Hidden buttons are passed over because a click needs a visible
  // target.
  for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
    for (QAbstractButton* button : box->buttons()) {
      const auto role = box->buttonRole(button);
      if (accept ? role == QDialogButtonBox::AcceptRole : role == QDialogButtonBox::RejectRole) {
        if (auto* push = qobject_cast<QPushButton*>(button); push && push->isVisible()) return push;
      }
    }
  }
  return nullptr;
}

// Why a definition cannot be built, as the headless toolkit says it.
std::string UnusableReason(const WindowDef& def) {
  // Holds the numbers met so far, so a parent must be defined before its children. With control 2
  // (parent 3) listed ahead of control 3, the result is "control 2: parent missing".
  std::set<int> numbers;
  for (const ControlDef& control : def.controls) {
    if (control.number <= 0 || numbers.count(control.number)) {
      return "control " + std::to_string(control.number) + ": number not usable";
    }
    if (control.parent != 0 && !numbers.count(control.parent)) {
      return "control " + std::to_string(control.number) + ": parent missing";
    }
    numbers.insert(control.number);
  }
  // Numbers and parents are in order here, so the window failed to open for some other reason.
  return "not usable";
}

}  // namespace

ScriptedQtToolkit::ScriptedQtToolkit(Options options) : QtToolkit(options) {}

ScriptedQtToolkit::~ScriptedQtToolkit() = default;

std::unique_ptr<Window> ScriptedQtToolkit::OpenWindow(const WindowDef& def) {
  std::unique_ptr<Window> window = QtToolkit::OpenWindow(def);
  if (!window) {
    AddTrace("open " + def.name + " failed: " + UnusableReason(def));
    return nullptr;
  }
  // The cast is unchecked and relies on the base class opening QtWindow objects. The caller owns
  // the window; drivers_ and open_ keep bare pointers to it, which Closed removes.
  auto* qtWindow = static_cast<QtWindow*>(window.get());
  drivers_[qtWindow] = std::make_unique<QtWindowDriver>(*this, *qtWindow);
  open_.push_back(qtWindow);
  TraceOpened(def.name, def.title);
  return window;
}

void ScriptedQtToolkit::Closed(QtWindow* window) {
  QtToolkit::Closed(window);
  // A window without a driver leaves no trace, and a second call for the same window stops here.
  if (!drivers_.count(window)) return;
  TraceClosed(window->Name());
  std::erase(open_, window);
  drivers_.erase(window);
}

std::vector<ScriptWindowDriver*> ScriptedQtToolkit::OpenDrivers() {
  std::vector<ScriptWindowDriver*> result;
  for (QtWindow* window : open_) result.push_back(drivers_.at(window).get());
  return result;
}

void ScriptedQtToolkit::Delivered(QtWindow& window, const Event& event) {
  // Events with control 0 have no definition to look up, and an unknown control is traced with an
  // empty use name.
  const ControlDef* def = event.control != 0 ? window.DefOf(event.control) : nullptr;
  TraceEvent(window.Name(), event, def ? def->useName : std::string());
}

void ScriptedQtToolkit::Idle(QtWindow& window) {
  auto found = drivers_.find(&window);
  if (found == drivers_.end()) return QtToolkit::Idle(window);
  QtWindowDriver& driver = *found->second;
  if (!driver.activated) {
    // Keys and focus need the window active; an X server activates a new
    // window a moment after it is shown, later still on a busy machine.
    driver.activated = true;
    QWidget* top = window.TopLevel();
    QElapsedTimer waited;
    waited.start();
    if (top && !top->isActiveWindow()) top->activateWindow();
    // Gives up after 3 seconds and lets the script go on regardless. The flag is already set, so a
    // timed-out wait is not repeated at the next Idle.
    while (top && !top->isActiveWindow() && !window.IsClosed() && waited.elapsed() < 3000) {
      QCoreApplication::processEvents();
      QThread::msleep(5);
    }
  }
  for (;;) {
    // Pumping first lets the widgets finish reacting to the previous gesture before the next one
    // is sent.
    QCoreApplication::processEvents();
    // This test stands before the use of driver because Closed destroys it; after a gesture that
    // closed the window the reference would dangle.
    if (window.IsClosed() || window.HasEvents()) return;
    // Gestures left over from the current statement go before a new statement is taken.
    if (driver.RunGesture()) continue;
    // A window that is not the active one must not consume steps meant for another. It is treated
    // like one whose script has run out: it gets a close request, or is closed outright once
    // NoMoreInput says so.
    if (ActiveQtWindow() != &window || !NextStep()) {
      if (NoMoreInput(window.Name(), driver.closeRequests)) {
        window.Close();
        return;
      }
      window.Post(Event{EventKind::kCloseWindow});
      return;
    }
    ScriptStep step = TakeStep();
    // A window step usually just queues gestures in the driver; the next round of the loop starts
    // performing them.
    if (!RunGlobalStep(step)) RunWindowStep(step, driver);
  }
}

void ScriptedQtToolkit::Help(QtWindow& window, int action) {
  // The empty first entry lets the action number serve as the index: action 2 prints "search",
  // while 0 or 5 prints "?".
  static const char* const kNames[] = {"", "contents", "search", "how to use help", "window"};
  const std::string topic = action == kStdHelpWindow ? " " + ScriptQuote(window.GetText(kWindow, Prop::kHelpTopic)) : "";
  AddTrace("[" + window.Name() + "] help " + (action >= 1 && action <= 4 ? kNames[action] : "?") + topic);
}

void ScriptedQtToolkit::Beep() {
  QtToolkit::Beep();
  AddTrace("beep");
}

void ScriptedQtToolkit::SetCursor(int cursor) {
  // Compared before the base call, so that setting the cursor it already has adds nothing to the
  // trace.
  if (cursor != GetCursor()) AddTrace("cursor " + std::to_string(cursor));
  QtToolkit::SetCursor(cursor);
}

void ScriptedQtToolkit::LetTimePassFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::milliseconds(milliseconds), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

int ScriptedQtToolkit::ShowMessage(const MessageRequest& request) {
  const auto [answer, scripted] = DecideMessage(request);
  // Answer reads this from the timer while the base call below is still running the box.
  button_ = answer;
  const int pressed = QtToolkit::ShowMessage(request);
  RecordMessage(request, pressed, scripted);
  return pressed;
}

int ScriptedQtToolkit::Popup(std::string_view items, int x, int y) {
  const auto [answer, scripted] = DecidePopup(items);
  popupItem_ = answer;
  const int chosen = QtToolkit::Popup(items, x, y);
  RecordPopup(items, x, y, chosen, scripted);
  return chosen;
}

bool ScriptedQtToolkit::ColorDialog(std::string_view title, int& color) {
  // The base call may overwrite color, so the starting value is copied first for the record.
  const int initial = color;
  color_ = DecideColor();
  const bool accepted = QtToolkit::ColorDialog(title, color);
  RecordColor(title, initial, accepted ? std::optional<int>(color) : std::nullopt);
  return accepted;
}

bool ScriptedQtToolkit::FontDialog(std::string_view title, FontSpec& font) {
  const FontSpec initial = font;
  font_ = DecideFont();
  const bool accepted = QtToolkit::FontDialog(title, font);
  RecordFont(title, initial, accepted ? std::optional<FontSpec>(font) : std::nullopt);
  return accepted;
}

bool ScriptedQtToolkit::OpenFileDialog(std::string_view title, std::string& fileName, std::string_view filters) {
  const std::string initial = fileName;
  file_ = DecideFile();
  const bool accepted = QtToolkit::OpenFileDialog(title, fileName, filters);
  RecordFile("open", title, filters, initial, accepted ? std::optional<std::string>(fileName) : std::nullopt);
  return accepted;
}

bool ScriptedQtToolkit::SaveFileDialog(std::string_view title, std::string& fileName, std::string_view filters,
                                       ExistingFile existing) {
  const std::string initial = fileName;
  file_ = DecideFile();
  const bool accepted = QtToolkit::SaveFileDialog(title, fileName, filters, existing);
  RecordFile("save", title, filters, initial, accepted ? std::optional<std::string>(fileName) : std::nullopt,
             existing == ExistingFile::kAskToReplace);
  return accepted;
}

int ScriptedQtToolkit::RunModal(QDialog& dialog, Modal kind) {
  if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
    files->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog's own question about a file that exists is no box of the
    // toolkit's: a script answers the dialog, as on the headless toolkit.
    files->setOption(QFileDialog::DontConfirmOverwrite);
  }
  if (auto* colours = qobject_cast<QColorDialog*>(&dialog)) colours->setOption(QColorDialog::DontUseNativeDialog);
  // Must be queued before the base call, which does not return until the dialog is finished.
  // Passing the dialog as context drops the call if the dialog is destroyed first.
  QTimer::singleShot(0, &dialog, [this, &dialog, kind] { Answer(dialog, kind); });
  return QtToolkit::RunModal(dialog, kind);
}

void ScriptedQtToolkit::Answer(QDialog& dialog, Modal kind) {
  QWidget* press = nullptr;
  switch (kind) {
    case Modal::kMessage:
      // A box without the wanted button gives null here and ends in the reject below.
      if (auto* box = qobject_cast<QMessageBox*>(&dialog)) press = box->button(StandardOf(button_));
      break;
    case Modal::kColor:
      if (color_) static_cast<QColorDialog&>(dialog).setCurrentColor(ToQColor(*color_));
      press = BoxButton(dialog, color_.has_value());
      break;
    case Modal::kFont:
      if (font_) ChooseFont(dialog, *font_);
      press = BoxButton(dialog, font_.has_value());
      break;
    case Modal::kOpenFile:
    case Modal::kSaveFile:
      // A relative name is looked up in the dialog's directory, not the working directory, and a
      // folder does not count as a file.
      if (file_ && kind == Modal::kOpenFile &&
          !QFileInfo(static_cast<QFileDialog&>(dialog).directory(), QString::fromStdString(*file_)).isFile()) {
        // The dialog would refuse the name and wait for another.
        Fail("file \"" + *file_ + "\": the open-file dialog of the Qt toolkit takes only a file that exists");
        // Without a file the Cancel button is chosen below, so the dialog ends instead of waiting
        // for another name.
        file_.reset();
      }
      if (file_) {
        // Pasted rather than typed: typing opens the name completer,
        // which would take the click meant for the button.
        if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) name->setText(QString::fromStdString(*file_));
      }
      press = BoxButton(dialog, file_.has_value());
      break;
  }
  if (press && press->isEnabled()) {
    ClickWidget(press);
    return;
  }
  // Nothing to press (an answer the dialog cannot take): the dialog is
  // closed as Esc closes it, and the trace shows what it gave.
  dialog.reject();
}

QAction* ScriptedQtToolkit::RunMenu(QMenu& menu, QPoint where) {
  // Separators are left out of the count: in Cut, separator, Paste, item 2 is Paste.
  QTimer::singleShot(0, &menu, [this, &menu] {
    std::vector<QAction*> items;
    for (QAction* action : menu.actions()) {
      if (!action->isSeparator()) items.push_back(action);
    }
    if (popupItem_ >= 1 && popupItem_ <= static_cast<int>(items.size())) {
      QAction* item = items[popupItem_ - 1];
      ClickWidget(&menu, menu.actionGeometry(item).center());
      // A menu still open after the click, as with a disabled item, falls through to Esc;
      // otherwise its event loop would keep waiting.
      if (!menu.isVisible()) return;
    }
    SendKey(&menu, Qt::Key_Escape);
  });
  return QtToolkit::RunMenu(menu, where);
}

ScriptedQtToolkit& InstallScriptedQtToolkit(int& argc, char** argv, Options options) {
  // QApplication keeps referring to argc and argv, so both must outlive it.
  if (!QApplication::instance()) new QApplication(argc, argv);  // lives until the process ends
  // Otherwise closing the last window would ask the application to quit, even if the program goes
  // on to open another.
  QApplication::setQuitOnLastWindowClosed(false);
  auto toolkit = std::make_shared<ScriptedQtToolkit>(options);
  // The reference owns nothing and is valid as long as the installed toolkit is kept.
  ScriptedQtToolkit& ref = *toolkit;
  SetToolkit(toolkit);
  return ref;
}

}  // namespace velmor::ui::qt
