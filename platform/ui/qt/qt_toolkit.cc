#include "platform/ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/qt/widgets.h"
#include "platform/ui/qt/window.h"

namespace velmor::ui::qt {
namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

QWidget* ParentWidget(QtToolkit& toolkit) {
  QtWindow* active = toolkit.ActiveQtWindow();
  return active ? active->TopLevel() : nullptr;
}

// The font dialog of the toolkit edits the colour too, which QFontDialog
// alone does not.
class FontAndColourDialog : public QDialog {
 public:
  FontAndColourDialog(const QString& title, const QFont& font, int colour, QWidget* parent)
      : QDialog(parent), colour_(colour) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    fonts_ = new QFontDialog(font, this);
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts_->setWindowFlags(Qt::Widget);
    layout->addWidget(fonts_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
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
  int colour() const { return colour_; }

 private:
  void ShowColour() {
    QPixmap swatch(16, 16);
    swatch.fill(ToQColor(std::max(0, colour_)));
    colourButton_->setIcon(QIcon(swatch));
    colourButton_->setText(tr("Colour..."));
  }
  QFontDialog* fonts_;
  QPushButton* colourButton_;
  int colour_;
};

int StyleOf(const QFont& font) {
  int style = std::clamp(static_cast<int>(font.weight()), 100, 900);
  if (font.italic()) style |= kFontItalic;
  if (font.underline()) style |= kFontUnderline;
  if (font.strikeOut()) style |= kFontStrikeout;
  return style;
}

}  // namespace

int QtCursorShape(int cursor) {
  switch (cursor) {
    case kCursorWait: return Qt::WaitCursor;
    case kCursorCross: return Qt::CrossCursor;
    case kCursorSizeVertical: return Qt::SizeVerCursor;
    case kCursorSizeHorizontal: return Qt::SizeHorCursor;
    case kCursorSizeNwSe: return Qt::SizeFDiagCursor;
    case kCursorSizeNeSw: return Qt::SizeBDiagCursor;
    case kCursorMove: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

std::string QtFileFilter(std::string_view filters) {
  const std::vector<std::string> parts = SplitItems(filters);
  QStringList out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = QString::fromStdString(parts[i + 1]);
    patterns.replace(';', ' ');
    out << QString::fromStdString(parts[i]) + " (" + patterns + ")";
  }
  if (parts.size() % 2 == 1) out << QString::fromStdString(parts.back());
  return out.join(";;").toStdString();
}

QtToolkit::QtToolkit(Options options) : options_(options) {}

QtToolkit::~QtToolkit() {
  if (cursor_ != kCursorNormal && qApp) QGuiApplication::restoreOverrideCursor();
}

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
  if (!window->Built()) return nullptr;
  return window;
}

Window* QtToolkit::ActiveWindow() { return ActiveQtWindow(); }

QtWindow* QtToolkit::ActiveQtWindow() const { return stack_.empty() ? nullptr : stack_.back(); }

void QtToolkit::Opened(QtWindow* window) { stack_.push_back(window); }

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
  for (const auto& [button, code] : buttons) {
    if (code == request.defaultButton) box.setDefaultButton(button);
  }
  // Esc gives Cancel where there is one, else No, else OK.
  const auto escape = request.buttons == Buttons::kOk      ? std::pair{QMessageBox::Ok, kButtonOk}
                      : request.buttons == Buttons::kYesNo ? std::pair{QMessageBox::No, kButtonNo}
                                                           : std::pair{QMessageBox::Cancel, kButtonCancel};
  box.setEscapeButton(escape.first);
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& [button, code] : buttons) {
    if (button == clicked) return code;
  }
  return escape.second;  // closed without a button
}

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
  QPoint where = QCursor::pos();
  if (QtWindow* active = ActiveQtWindow()) where = active->Client()->mapToGlobal(active->ToClientPixels(x, y));
  QAction* chosen = menu.exec(where);
  const auto found = std::find(choices.begin(), choices.end(), chosen);
  return found == choices.end() ? 0 : static_cast<int>(found - choices.begin()) + 1;
}

void QtToolkit::Beep() {
  ++beeps_;
  QApplication::beep();
}

void QtToolkit::SetCursor(int cursor) {
  if (cursor == cursor_) return;
  if (cursor_ != kCursorNormal) QGuiApplication::restoreOverrideCursor();
  cursor_ = cursor;
  if (cursor != kCursorNormal) QGuiApplication::setOverrideCursor(static_cast<Qt::CursorShape>(QtCursorShape(cursor)));
}

bool QtToolkit::ColorDialog(std::string_view title, int& color) {
  const QColor chosen = QColorDialog::getColor(ToQColor(std::max(0, color)), ParentWidget(*this), Q(title));
  if (!chosen.isValid()) return false;
  color = FromQColor(chosen);
  return true;
}

bool QtToolkit::FontDialog(std::string_view title, FontSpec& font) {
  FontAndColourDialog dialog(Q(title), QtFont(font, QApplication::font()), font.color, ParentWidget(*this));
  if (dialog.exec() != QDialog::Accepted) return false;
  const QFont chosen = dialog.font();
  font.name = chosen.family().toStdString();
  font.size = chosen.pointSize() > 0 ? chosen.pointSize() : font.size;
  font.style = StyleOf(chosen);
  font.color = dialog.colour();
  return true;
}

bool QtToolkit::OpenFileDialog(std::string_view title, std::string& fileName, std::string_view filters) {
  const QString chosen = QFileDialog::getOpenFileName(ParentWidget(*this), Q(title), QString::fromStdString(fileName),
                                                      QString::fromStdString(QtFileFilter(filters)));
  if (chosen.isEmpty()) return false;
  fileName = chosen.toStdString();
  return true;
}

bool QtToolkit::SaveFileDialog(std::string_view title, std::string& fileName, std::string_view filters) {
  const QString chosen = QFileDialog::getSaveFileName(ParentWidget(*this), Q(title), QString::fromStdString(fileName),
                                                      QString::fromStdString(QtFileFilter(filters)));
  if (chosen.isEmpty()) return false;
  fileName = chosen.toStdString();
  return true;
}

QtToolkit& InstallQtToolkit(int& argc, char** argv, Options options) {
  // Qt's accelerated move of an opaque widget first looks at every sibling
  // above it; a lay-out that moves the tens of thousands of controls of a
  // big design would take quadratic time. A moved widget is repainted
  // instead. Read by Qt at the first move, so set before any window opens.
  if (!qEnvironmentVariableIsSet("QT_NO_FAST_MOVE")) qputenv("QT_NO_FAST_MOVE", "1");
  if (!QApplication::instance()) {
    // Lives until the process ends: windows may open in any later call.
    new QApplication(argc, argv);
  }
  // Procedures decide when the program ends; a moment between two windows
  // with none open must not quit the nested event loops.
  QApplication::setQuitOnLastWindowClosed(false);
  auto toolkit = std::make_shared<QtToolkit>(options);
  QtToolkit& ref = *toolkit;
  SetToolkit(toolkit);
  return ref;
}

QtToolkit& InstallQtToolkit(Options options) {
  // QApplication keeps references to these for its whole life.
  static int argc = 1;
  static char name[] = "velmor";
  static char* argv[] = {name, nullptr};
  return InstallQtToolkit(argc, argv, options);
}

}  // namespace velmor::ui::qt
