// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/qt/qt_toolkit.h"

#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSettings>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <functional>

#include "platform/ui/qt/help_window.h"
#include "platform/ui/qt/widgets.h"
#include "platform/ui/qt/window.h"

namespace velmor::ui::qt {
namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Null when no window is open, which makes the dialog a top-level one without a parent.
QWidget* ParentWidget(QtToolkit& toolkit) {
  QtWindow* active = toolkit.ActiveQtWindow();
  return active ? active->TopLevel() : nullptr;
}

// The font part of the dialog below. As a dialog of its own it would take
// Esc, or Enter on a list of faces, to close itself and leave the window
// around it empty: it closes that window instead, and leaves Enter in its
// fields to that window's OK.
class FontPart : public QFontDialog {
 public:
  FontPart(const QFont& font, QDialog* window) : QFontDialog(font, window), window_(window) {}
  void done(int result) override { window_->done(result); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return event->ignore();
    QFontDialog::keyPressEvent(event);
  }

 private:
  QDialog* window_;
};

// The font dialog of the toolkit edits the colour too, which QFontDialog
// alone does not.
class FontAndColourDialog : public QDialog {
 public:
  FontAndColourDialog(const QString& title, const QFont& font, int colour, QWidget* parent)
      : QDialog(parent), colour_(colour) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    fonts_ = new FontPart(WithStyleName(font), this);
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts_->setWindowFlags(Qt::Widget);
    opened_ = fonts_->currentFont();
    layout->addWidget(fonts_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    colourButton_ = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    ShowColour();
    connect(colourButton_, &QPushButton::clicked, this, [this] {
      const QColor chosen = QColorDialog::getColor(ToQColor(colour_), this);
      if (chosen.isValid()) colour_ = FromQColor(chosen);
      ShowColour();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
  }
  QFont font() const { return fonts_->currentFont(); }
  // The font the dialog showed when it opened, to tell what the user changed.
  QFont opened() const { return opened_; }
  int colour() const { return colour_; }
  void SetColour(int colour) {
    colour_ = colour;
    ShowColour();
  }

 private:
  void ShowColour() {
    QPixmap swatch(16, 16);
    // A negative colour is shown as colour 0, but colour_ itself keeps the negative value.
    swatch.fill(ToQColor(std::max(0, colour_)));
    colourButton_->setIcon(QIcon(swatch));
    colourButton_->setText(tr("Colour..."));
  }
  // The dialog picks a face's style by its name; without one it may fall
  // on a wrong style (DejaVu Sans at weight 400 came up "Oblique"). The
  // style of the family nearest in slant, weight and width is named.
  static QFont WithStyleName(QFont font) {
    const QString family = font.family();
    QString best;
    long bestDistance = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
      // pointSize() is -1 for a font sized in pixels, hence the lower bound of 1.
      const QFont face = QFontDatabase::font(family, style, std::max(1, font.pointSize()));
      // AnyStretch is 0, not a real width; taken literally it would put the face 100 away from
      // normal.
      const int stretch = face.stretch() == QFont::AnyStretch ? QFont::Unstretched : face.stretch();
      // Slant outweighs everything else. For an upright font of weight 400, an upright 700 face
      // costs 10 * 300 = 3000, an oblique 400 face 100000, so the bold one would still win over
      // the oblique.
      const long distance = (face.italic() != font.italic() ? 100000L : 0L) +
                            10L * std::abs(face.weight() - font.weight()) + std::abs(stretch - QFont::Unstretched);
      // On equal distance the style listed first stays.
      if (best.isEmpty() || distance < bestDistance) {
        best = style;
        bestDistance = distance;
      }
    }
    // A family without any listed styles leaves the font as it was given.
    if (!best.isEmpty()) font.setStyleName(best);
    return font;
  }

  // This and the button are children of the dialog, so Qt deletes them with it.
  QFontDialog* fonts_;
  QFont opened_;
  QPushButton* colourButton_;
  int colour_;
};

}  // namespace

// Turns alternating names and patterns into Qt's filter syntax: the parts "Text" and "*.txt;*.log"
// become "Text (*.txt *.log)", and several filters are joined with ";;".
std::string QtFileFilter(std::string_view filters) {
  const std::vector<std::string> parts = SplitItems(filters);
  QStringList out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = QString::fromStdString(parts[i + 1]);
    patterns.replace(';', ' ');
    out << QString::fromStdString(parts[i]) + " (" + patterns + ")";
  }
  // A last part without a partner is passed on as a filter of its own, so a lone "*.txt" works
  // too.
  if (parts.size() % 2 == 1) out << QString::fromStdString(parts.back());
  return out.join(";;").toStdString();
}

QtToolkit::QtToolkit(Options options) : options_(options) {
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // The context object of the connection: once it is deleted, the lambda, which holds this, can
    // no longer be called.
    stateWatch_ = new QObject(application);
    QObject::connect(application, &QGuiApplication::applicationStateChanged, stateWatch_,
                     [this](Qt::ApplicationState state) {
                       if (state != Qt::ApplicationActive) applicationLeft_ = true;
                     });
  }
}

// Reading clears the flag, so one return to the application is reported once, to the first window
// activated after it.
bool QtToolkit::TakeApplicationReturn() {
  const bool left = applicationLeft_;
  applicationLeft_ = false;
  return left;
}

void QtToolkit::TimerStarted(int64_t due) {
  if (timerWatch_ == nullptr) timerWatch_ = new QObject();
  const int64_t wait = std::max<int64_t>(due - ClockMs(), 0);
  QTimer::singleShot(std::chrono::milliseconds(wait), Qt::PreciseTimer, timerWatch_, [this] { RunDueTimers(); });
}

QtToolkit::~QtToolkit() {
  delete timerWatch_;
  delete stateWatch_;
  if (cursor_ != kCursorNormal && qApp) QGuiApplication::restoreOverrideCursor();
}

// A positive dpi in the options overrides the screen on both axes; 96 serves when there is no
// screen.
double QtToolkit::DpiX() const {
  if (options_.dpi > 0) return options_.dpi;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double QtToolkit::DpiY() const {
  if (options_.dpi > 0) return options_.dpi;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchY() : 96.0;
}

std::unique_ptr<Window> QtToolkit::OpenWindow(const WindowDef& def) {
  auto window = std::make_unique<QtWindow>(*this, def);
  // A window that could not be built is destroyed here, and the caller gets null.
  if (!window->Built()) return nullptr;
  return window;
}

Window* QtToolkit::ActiveWindow() { return ActiveQtWindow(); }

// Active means opened last and not yet closed, whichever window has Qt's focus. The stack does not
// own its windows.
QtWindow* QtToolkit::ActiveQtWindow() const { return stack_.empty() ? nullptr : stack_.back(); }

void QtToolkit::Opened(QtWindow* window) { stack_.push_back(window); }

// Removes the window wherever it stands, so windows need not close in reverse order.
void QtToolkit::Closed(QtWindow* window) { std::erase(stack_, window); }

void QtToolkit::Idle(QtWindow& window) {
  if (idle_) idle_(window);
}

int QtToolkit::ShowMessage(const MessageRequest& request) {
  QMessageBox box(ParentWidget(*this));
  QString text = Q(request.text);
  text.replace('|', '\n');
  box.setText(text);
  box.setWindowTitle(Q(request.caption));
  switch (request.icon) {
    case Icon::kStop: box.setIcon(QMessageBox::Critical); break;
    case Icon::kExclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::kQuestion: box.setIcon(QMessageBox::Question); break;
    case Icon::kNone: box.setIcon(QMessageBox::NoIcon); break;
  }
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
  switch (request.buttons) {
    case Buttons::kOk: buttons = {{QMessageBox::Ok, kButtonOk}}; break;
    case Buttons::kYesNo: buttons = {{QMessageBox::Yes, kButtonYes}, {QMessageBox::No, kButtonNo}}; break;
    case Buttons::kYesNoCancel:
      buttons = {{QMessageBox::Yes, kButtonYes}, {QMessageBox::No, kButtonNo}, {QMessageBox::Cancel, kButtonCancel}};
      break;
  }
  QMessageBox::StandardButtons standard;
  for (const auto& [button, code] : buttons) standard |= button;
  box.setStandardButtons(standard);
  for (size_t i = 0; i < buttons.size() && i < request.buttonTexts.size(); ++i) {
    if (!request.buttonTexts[i].empty()) box.button(buttons[i].first)->setText(Q(request.buttonTexts[i]));
  }
  for (const auto& [button, code] : buttons) {
    if (code == request.defaultButton) box.setDefaultButton(button);
  }
  // Esc gives Cancel where there is one, else No, else OK.
  const auto escape = request.buttons == Buttons::kOk      ? std::pair{QMessageBox::Ok, kButtonOk}
                      : request.buttons == Buttons::kYesNo ? std::pair{QMessageBox::No, kButtonNo}
                                                           : std::pair{QMessageBox::Cancel, kButtonCancel};
  box.setEscapeButton(escape.first);
  RunModal(box, Modal::kMessage);
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& [button, code] : buttons) {
    if (button == clicked) return code;
  }
  return escape.second;  // closed without a button
}

// Returns the 1-based place of the chosen item, 0 if the menu was dismissed. Separators are not
// counted but disabled items are: of "Open", "-", "~Save", "Close", the last gives 3.
int QtToolkit::Popup(std::string_view items, int x, int y) {
  QMenu menu(ParentWidget(*this));
  std::vector<QAction*> choices;
  for (const std::string& item : SplitItems(items)) {
    if (item == "-") {
      menu.addSeparator();
      continue;
    }
    const bool disabled = !item.empty() && item[0] == '~';
    QAction* action = menu.addAction(QString::fromStdString(disabled ? item.substr(1) : item));
    action->setEnabled(!disabled);
    choices.push_back(action);
  }
  // Without an open window x and y have no origin, so the menu opens at the mouse pointer.
  QPoint where = QCursor::pos();
  if (QtWindow* active = ActiveQtWindow()) where = active->Client()->mapToGlobal(active->ToClientPixels(x, y));
  QAction* chosen = RunMenu(menu, where);
  const auto found = std::find(choices.begin(), choices.end(), chosen);
  return found == choices.end() ? 0 : static_cast<int>(found - choices.begin()) + 1;
}

void QtToolkit::Beep() {
  ++beeps_;
  QApplication::beep();
}

void QtToolkit::SetCursor(int cursor) {
  if (cursor == cursor_) return;
  // Qt stacks override cursors. Popping ours before pushing the next keeps at most one entry, so
  // going back to normal takes a single restore.
  if (cursor_ != kCursorNormal) QGuiApplication::restoreOverrideCursor();
  cursor_ = cursor;
  if (cursor != kCursorNormal) QGuiApplication::setOverrideCursor(static_cast<Qt::CursorShape>(QtCursorShape(cursor)));
}

bool QtToolkit::ColorDialog(std::string_view title, int& color) {
  QColorDialog dialog(ToQColor(std::max(0, color)), ParentWidget(*this));
  dialog.setWindowTitle(Q(title));
  if (RunModal(dialog, Modal::kColor) != QDialog::Accepted) return false;
  const QColor chosen = dialog.selectedColor();
  if (!chosen.isValid()) return false;
  color = FromQColor(chosen);
  return true;
}

// What the user changed in the dialog replaces that part of the font;
// the rest stays as it came, a blank name and a size or style of 0 too.
bool QtToolkit::FontDialog(std::string_view title, FontSpec& font) {
  FontAndColourDialog dialog(Q(title), QtFont(font, QApplication::font()), font.color, ParentWidget(*this));
  if (RunModal(dialog, Modal::kFont) != QDialog::Accepted) return false;
  const QFont chosen = dialog.font();
  const QFont opened = dialog.opened();
  // Names that differ only in case are the same family, so font.name keeps its spelling.
  if (chosen.family().compare(opened.family(), Qt::CaseInsensitive) != 0) font.name = chosen.family().toStdString();
  if (chosen.pointSize() != opened.pointSize() && chosen.pointSize() > 0) font.size = chosen.pointSize();
  if (chosen.weight() != opened.weight()) {
    // The low 12 bits of style hold the weight, the higher bits stay: 0x1190 (weight 400) with 700
    // chosen becomes 0x12bc.
    font.style = (font.style & ~0xfff) | std::clamp(static_cast<int>(chosen.weight()), 100, 900);
  }
  const std::pair<bool (QFont::*)() const, int> flags[] = {
      {&QFont::italic, kFontItalic}, {&QFont::underline, kFontUnderline}, {&QFont::strikeOut, kFontStrikeout}};
  for (const auto& [flag, bit] : flags) {
    if ((chosen.*flag)() != (opened.*flag)()) font.style = (chosen.*flag)() ? font.style | bit : font.style & ~bit;
  }
  // Needs no comparison: the dialog returns the original number, negative or not, if no colour was
  // picked.
  font.color = dialog.colour();
  return true;
}

namespace {

// Shared by the open and save dialogs, which pass their modal call as run. fileName is written
// only when a file was chosen.
bool RunFileDialog(QtToolkit& toolkit, QFileDialog& dialog, std::string& fileName,
                   const std::function<int(QDialog&)>& run) {
  if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString chosen = dialog.selectedFiles().first();
  if (chosen.isEmpty()) return false;
  fileName = ChosenFileName(chosen.toStdString(), toolkit.WorkingDirectory());
  return true;
}

}  // namespace

bool QtToolkit::OpenFileDialog(std::string_view title, std::string& fileName, std::string_view filters) {
  QFileDialog dialog(ParentWidget(*this), Q(title), QString::fromStdString(fileName),
                     QString::fromStdString(QtFileFilter(filters)));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return RunFileDialog(*this, dialog, fileName, [this](QDialog& d) { return RunModal(d, Modal::kOpenFile); });
}

void QtToolkit::SetClipboard(const std::string& mimeType, const std::string& data,
                             const std::string& text) {
  // Both formats go into one object because setMimeData replaces the whole clipboard content; a
  // second call would drop the first format.
  auto* mime = new QMimeData;
  mime->setData(QString::fromStdString(mimeType), QByteArray::fromStdString(data));
  mime->setText(QString::fromStdString(text));
  QGuiApplication::clipboard()->setMimeData(mime);  // the clipboard owns it
}

std::string QtToolkit::ClipboardData(const std::string& mimeType) const {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  const QString format = QString::fromStdString(mimeType);
  // A missing format and an empty one look the same to the caller: an empty string.
  if (!mime || !mime->hasFormat(format)) return {};
  return mime->data(format).toStdString();
}

std::string QtToolkit::ClipboardText() const { return QGuiApplication::clipboard()->text().toStdString(); }

bool QtToolkit::SaveFileDialog(std::string_view title, std::string& fileName, std::string_view filters,
                               ExistingFile existing) {
  QFileDialog dialog(ParentWidget(*this), Q(title), QString::fromStdString(fileName),
                     QString::fromStdString(QtFileFilter(filters)));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (existing == ExistingFile::kTake) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  return RunFileDialog(*this, dialog, fileName, [this](QDialog& d) { return RunModal(d, Modal::kSaveFile); });
}

// Blocks in a nested event loop until the dialog closes. The kind of dialog makes no difference
// here.
int QtToolkit::RunModal(QDialog& dialog, Modal) { return dialog.exec(); }

// fontDialog must be the dialog FontDialog built, since the cast is unchecked. The opening font is
// not updated, so FontDialog treats what is set here as the user's change.
void QtToolkit::ChooseFont(QDialog& fontDialog, const FontSpec& font) {
  auto& dialog = static_cast<FontAndColourDialog&>(fontDialog);
  if (auto* fonts = dialog.findChild<QFontDialog*>()) fonts->setCurrentFont(QtFont(font, QApplication::font()));
  dialog.SetColour(font.color);
}

// Null when the menu is dismissed, which Popup turns into 0.
QAction* QtToolkit::RunMenu(QMenu& menu, QPoint where) { return menu.exec(where); }

void QtToolkit::Help(QtWindow& window, int action) {
  const std::string topic = window.GetText(kWindow, Prop::kHelpTopic);
  if (!helpDocument().markdown.empty()) {
    ShowHelpWindow(window.TopLevel(), helpDocument(), action, topic);
    return;
  }
  MessageRequest help;
  help.caption = "Help";
  // Only the window help action names the topic, and only if there is one.
  help.text = action == kStdHelpWindow && !topic.empty() ? "Help on: " + topic : std::string("Help is not installed.");
  ShowMessage(help);
}

// Files below the working directory get a relative name, others an absolute one. With /home/work,
// /home/work/data/a.txt becomes data/a.txt, while /home/other/a.txt stays absolute because its
// relative form starts with "../".
std::string ChosenFileName(const std::string& path, const std::string& workingDirectory) {
  const QFileInfo file(QString::fromStdString(path));
  if (workingDirectory.empty()) return file.absoluteFilePath().toStdString();
  const QDir here(QString::fromStdString(workingDirectory));
  const QString relative = here.relativeFilePath(file.absoluteFilePath());
  if (relative.isEmpty() || relative.startsWith("../") || relative == ".." || QDir::isAbsolutePath(relative))
    return file.absoluteFilePath().toStdString();
  return relative.toStdString();
}

namespace {

// Qt paints the overlapping children of a widget through one recursion per
// child; a page of 50,000 controls needs some 10 MB of stack, more than
// the usual 8 MB. The main thread's stack grows on demand up to the soft
// limit, so raising that limit (never above the hard one) is enough.
void AllowDeepPaintRecursion() {
  // 256 * 2^20 bytes, that is 256 MB.
  constexpr rlim_t kWanted = rlim_t{256} << 20;
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= kWanted) {
    return;
  }
  // With a hard limit of 64 MB the soft limit becomes 64 MB; with an unlimited one, 256 MB. If the
  // call below fails, the old limit simply stays.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kWanted : std::min(kWanted, limit.rlim_max);
  setrlimit(RLIMIT_STACK, &limit);
}

}  // namespace

namespace {

// Opened anew for each read or write; the QSettings destructor writes out pending changes, so a
// value is stored by the time WriteSetting returns.
std::unique_ptr<QSettings> OpenSettings(const Options& options) {
  if (options.settings == Options::Settings::kFile) {
    return std::make_unique<QSettings>(QString::fromStdString(options.settingsFile), QSettings::IniFormat);
  }
  const QString organisation = QCoreApplication::organizationName();
  // QSettings needs an organisation name to find its store, so an unset one gets a fixed name.
  return std::make_unique<QSettings>(organisation.isEmpty() ? QStringLiteral("Velmor") : organisation,
                                     QCoreApplication::applicationName());
}

}  // namespace

std::optional<std::string> QtToolkit::ReadSetting(std::string_view key) const {
  if (options_.settings == Options::Settings::kMemory) return Toolkit::ReadSetting(key);
  const auto settings = OpenSettings(options_);
  const QVariant value = settings->value(QString::fromUtf8(key.data(), static_cast<int>(key.size())));
  // Tells a key that was never stored from one stored with an empty value.
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

void QtToolkit::WriteSetting(std::string_view key, std::string_view value) {
  if (options_.settings == Options::Settings::kMemory) return Toolkit::WriteSetting(key, value);
  const auto settings = OpenSettings(options_);
  settings->setValue(QString::fromUtf8(key.data(), static_cast<int>(key.size())),
                     QString::fromUtf8(value.data(), static_cast<int>(value.size())));
}

QtToolkit& InstallQtToolkit(int& argc, char** argv, Options options) {
  // Qt's accelerated move of an opaque widget first looks at every sibling
  // above it; a lay-out that moves the tens of thousands of controls of a
  // big design would take quadratic time. A moved widget is repainted
  // instead. Read by Qt at the first move, so set before any window opens.
  if (!qEnvironmentVariableIsSet("QT_NO_FAST_MOVE")) qputenv("QT_NO_FAST_MOVE", "1");
  AllowDeepPaintRecursion();
  // An application the host has already created is used as it is, and argc and argv are then
  // ignored.
  if (!QApplication::instance()) {
    // Lives until the process ends: windows may open in any later call.
    new QApplication(argc, argv);
  }
  // Procedures decide when the program ends; a moment between two windows
  // with none open must not quit the nested event loops.
  QApplication::setQuitOnLastWindowClosed(false);
  // Only after the application exists: the constructor connects to its state changes and would
  // otherwise never notice a return from another application.
  auto toolkit = std::make_shared<QtToolkit>(options);
  QtToolkit& ref = *toolkit;
  SetToolkit(toolkit);
  return ref;
}

bool CanOpenWindows() {
  QCoreApplication* application = QCoreApplication::instance();
  return application == nullptr || qobject_cast<QApplication*>(application) != nullptr;
}

// Saves the host's setting before switching it off, and the destructor puts it back. Create it
// before InstallQtToolkit, which switches the setting off too; afterwards only false would be
// saved.
HostQuitSetting::HostQuitSetting() : quitOnLastWindowClosed_(QApplication::quitOnLastWindowClosed()) {
  QApplication::setQuitOnLastWindowClosed(false);
}

HostQuitSetting::~HostQuitSetting() { QApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed_); }

QtToolkit& InstallQtToolkit(Options options) {
  // QApplication keeps references to these for its whole life.
  static int argc = 1;
  // A writable array, because argv takes pointers to non-const char and a string literal is const.
  static char name[] = "velmor";
  static char* argv[] = {name, nullptr};
  return InstallQtToolkit(argc, argv, options);
}

}  // namespace velmor::ui::qt
