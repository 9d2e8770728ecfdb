// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/qt/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>
#include <QAction>
#include <algorithm>
#include <set>

#include "platform/ui/qt/input.h"
#include "platform/ui/qt/widgets.h"

namespace velmor::ui::qt {
namespace {

// Holds back the repaints of a page whose every control is about to change
// (a zoom, a new font), then repaints the page once. Qt repaints each
// control marked on its own and, for each, walks the siblings above it:
// quadratic in the controls of a page.
class OneRepaint {
 public:
  explicit OneRepaint(QWidget* page) : page_(page && page->updatesEnabled() ? page : nullptr) {
    if (page_) page_->setUpdatesEnabled(false);
  }
  ~OneRepaint() {
    if (!page_) return;
    // Qt's own way back marks every control again; only the page is marked,
    // and the parts inside a control (a text field's view and scroll bars),
    // which the page's repaint leaves where they were.
    const QList<QWidget*> inside = page_->findChildren<QWidget*>();
    for (QWidget* child : inside) child->setAttribute(Qt::WA_UpdatesDisabled, false);
    page_->setUpdatesEnabled(true);
    for (QWidget* child : inside)
      if (child->parentWidget() != page_) child->update();
  }
  OneRepaint(const OneRepaint&) = delete;
  OneRepaint& operator=(const OneRepaint&) = delete;

 private:
  QWidget* page_;
};

// Closing by the window system (title bar, Alt+F4, Esc in a dialog) becomes
// a kCloseWindow event; only QtWindow::Close() really closes.
class MainFrame : public QMainWindow {
 public:
  std::function<void()> onCloseRequest;
  bool closing = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (closing) return event->accept();
    event->ignore();
    if (onCloseRequest) onCloseRequest();
  }
};

// A main window's page: what is drawn on it beside the controls.
class PageArea : public QWidget {
 public:
  std::function<void(QPainter&)> paintOver;
  std::function<QString(QPoint)> tipAt;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!paintOver) return;
    QPainter painter(this);
    paintOver(painter);
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip && tipAt) {
      auto* help = static_cast<QHelpEvent*>(event);
      const QString tip = tipAt(help->pos());
      if (tip.isEmpty()) QToolTip::hideText();
      else QToolTip::showText(help->globalPos(), tip, this);
      return true;
    }
    return QWidget::event(event);
  }
};

// A status bar zone. A text cut at the zone's edge is read whole in the
// zone's tool tip, wrapped.
class StatusZone : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return QLabel::event(event);
    const QString shown = text();
    if (fontMetrics().horizontalAdvance(shown) <= contentsRect().width()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), "<p>" + shown.toHtmlEscaped() + "</p>", this);
    }
    return true;
  }
};

// Needs two overrides where MainFrame needs one: Esc reaches a QDialog through reject(), the title
// bar through closeEvent().
class DialogFrame : public QDialog {
 public:
  std::function<void()> onCloseRequest;
  bool closing = false;

  void reject() override {
    if (closing) return QDialog::reject();
    if (onCloseRequest) onCloseRequest();
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (closing) return event->accept();
    event->ignore();
    if (onCloseRequest) onCloseRequest();
  }
};

Measure MeasureOf(Unit unit) {
  switch (unit) {
    case Unit::kThousandths: return Measure::kThousandths;
    case Unit::kMillimetres: return Measure::kMillimetres;
    case Unit::kDialogUnits: return Measure::kDialogUnits;
  }
  // Reached only by a value outside the enumeration, which is then measured in dialog units.
  return Measure::kDialogUnits;
}

}  // namespace

QtWindow::QtWindow(WindowHost& host, const WindowDef& def)
    : host_(host), name_(def.name), unit_(def.unit), font_(def.font), helpTopic_(def.helpTopic) {
  std::set<int> numbers;
  for (const ControlDef& control : def.controls) {
    if (control.number <= 0 || !numbers.insert(control.number).second ||
        (control.parent != 0 && !numbers.count(control.parent))) {
      built_ = false;
      return;
    }
  }
  BuildFrame(def);
  watcher_ = std::make_unique<InputWatcher>(*this);
  scale_ = ScaleFor(unit_);
  windowX_ = def.x;
  windowY_ = def.y;
  windowWidth_ = def.width;
  windowHeight_ = def.height;
  zoneUnit_ = def.unit;
  applying_ = true;
  for (const ControlDef& control : def.controls) {
    if (!CreateControl(control)) built_ = false;
  }
  applying_ = false;
  writes_ = 0;
  if (!built_) return;
  ResizeClient();
  if (windowX_ >= 0 && windowY_ >= 0) top_->move(scale_.ToPixelsX(windowX_), scale_.ToPixelsY(windowY_));
  top_->installEventFilter(watcher_.get());
  top_->show();
  if (top_->windowHandle()) top_->windowHandle()->installEventFilter(watcher_.get());
  top_->activateWindow();
  posted_.push_back(Event{EventKind::kOpenWindow});
  host_.Opened(this);
}

QtWindow::~QtWindow() {
  if (built_ && !closed_) host_.Closed(this);
  watcher_.reset();
  controls_.clear();
  delete top_.data();
}

void QtWindow::BuildFrame(const WindowDef& def) {
  const QString title = QString::fromStdString(def.title);
  if (def.mainWindow) {
    auto* frame = new MainFrame;
    frame->onCloseRequest = [this] { Queue(Event{EventKind::kCloseWindow}); };
    scroll_ = new QScrollArea(frame);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setBackgroundRole(QPalette::Dark);
    // A frame wider than the page (the tool bar's room) shows it centred.
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* page = new PageArea;
    page->paintOver = [this](QPainter& painter) { PaintLabels(painter); };
    page->tipAt = [this](QPoint pixel) { return LabelAt(pixel); };
    client_ = page;
    // Not the scroll area's dark role: children would take light text from it.
    client_->setBackgroundRole(QPalette::Window);
    client_->setAutoFillBackground(true);
    scroll_->setWidget(client_);
    frame->setCentralWidget(scroll_);
    top_ = frame;
  } else {
    auto* dialog = new DialogFrame;
    dialog->onCloseRequest = [this] { Queue(Event{EventKind::kCloseWindow}); };
    dialog->setSizeGripEnabled(false);
    client_ = dialog;
    top_ = dialog;
  }
  top_->setWindowTitle(title);
  top_->setWindowModality(Qt::ApplicationModal);
  // The definition's font is the frame's: menu bar, tool bar and status bar
  // keep it. A window font written later goes to the client area only, the
  // controls the window's procedure draws.
  top_->setFont(WindowFont());
  frameFont_ = WindowFont();
  if (!def.statusZones.empty()) {
    statusBar_ = def.mainWindow ? static_cast<QMainWindow*>(top_.data())->statusBar() : new QStatusBar(top_);
    statusBar_->setSizeGripEnabled(false);
    for (int zoneWidth : def.statusZones) {
      auto* zone = new StatusZone(statusBar_);
      zone->setFrameShape(QFrame::StyledPanel);
      zone->setFrameShadow(QFrame::Sunken);
      zone->setProperty("velmorZoneWidth", zoneWidth);
      statusBar_->addWidget(zone, zoneWidth < 0 ? 1 : 0);
      zones_.push_back(zone);
    }
  }
}

QFont QtWindow::WindowFont() const { return QtFont(font_, QApplication::font()); }

// Qt repaints a visible page by walking, for each widget changed, every
// widget above it: a paste of thousands of controls, each with its handle
// box, cost the square of their number. Past a few hundred new controls
// before the window takes its next event the page is hidden; it shows
// again, painted once, when the window takes an event or Qt its next turn.
constexpr int kBurstControls = 500;

void QtWindow::NoteBurst() {
  if (!scroll_ || pageHidden_ || ++burst_ < kBurstControls || !client_->isVisible()) return;
  QWidget* focus = QApplication::focusWidget();
  burstFocus_ = focus && client_->isAncestorOf(focus) ? focus : nullptr;
  pageHidden_ = true;
  client_->hide();
  QTimer::singleShot(0, client_, [this] { EndBurst(); });
}

void QtWindow::EndBurst() {
  burst_ = 0;
  if (!pageHidden_) return;
  pageHidden_ = false;
  client_->show();
  if (burstFocus_) burstFocus_->setFocus(Qt::OtherFocusReason);
  burstFocus_ = nullptr;
}

std::optional<Event> QtWindow::Accept() {
  if (closed_) return std::nullopt;
  EndBurst();
  if (pending_.active && pending_.delivered) ReplayPending(true);
  if (posted_.empty() && input_.empty()) QCoreApplication::processEvents();
  while (!closed_ && posted_.empty() && input_.empty()) {
    host_.Idle(*this);
    if (closed_ || !posted_.empty() || !input_.empty()) break;
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
  }
  if (closed_) return std::nullopt;
  std::deque<Event>& from = posted_.empty() ? input_ : posted_;
  Event event = from.front();
  from.pop_front();
  if ((event.kind == EventKind::kPrePress || event.kind == EventKind::kPreAlertKey) && pending_.active) {
    pending_.delivered = true;
  }
  host_.Delivered(*this, event);
  return event;
}

void QtWindow::Post(const Event& event) {
  posted_.push_back(event);
  if (loop_) loop_->quit();
}

// Input that arrives after closing is dropped.
void QtWindow::Queue(const Event& event) {
  if (closed_) return;
  // Only neighbours merge: move, move, press, move on one control leaves move, press, move, so the
  // order around a press is kept.
  if (event.kind == EventKind::kMouseMove && !input_.empty() && input_.back().kind == EventKind::kMouseMove &&
      input_.back().control == event.control) {
    input_.back() = event;  // only the latest position of a run of moves matters
  } else {
    input_.push_back(event);
  }
  if (loop_) loop_->quit();
}

void QtWindow::Close() {
  if (closed_) return;
  closed_ = true;
  if (loop_) loop_->quit();
  if (auto* frame = dynamic_cast<MainFrame*>(top_.data())) frame->closing = true;
  if (auto* dialog = dynamic_cast<DialogFrame*>(top_.data())) dialog->closing = true;
  if (top_) top_->hide();
  host_.Closed(this);
}

void QtWindow::AnswerPrePress(bool consumed) {
  // An answer with no question open has no effect.
  if (pending_.active) ReplayPending(consumed);
}

// Registering the same pair again replaces its pre-alert flag. Control 0 stands for the whole
// window.
void QtWindow::RegisterKey(int control, int key, bool preAlert) { keys_[{control, key}] = preAlert; }

void QtWindow::UnregisterKey(int control, int key) { keys_.erase({control, key}); }

std::optional<bool> QtWindow::Registered(int control, int key) const {
  if (auto found = RegisteredOn(control, key)) return found;
  if (auto found = keys_.find({0, key}); found != keys_.end()) return found->second;
  return std::nullopt;
}

std::optional<bool> QtWindow::RegisteredOn(int control, int key) const {
  if (auto found = keys_.find({control, key}); found != keys_.end()) return found->second;
  return std::nullopt;
}

// The pointer stays good while other controls are added or removed, as std::map does not move its
// elements; it ends when this control is erased.
QtWindow::Control* QtWindow::Find(int control) {
  auto found = controls_.find(control);
  return found == controls_.end() ? nullptr : &found->second;
}

const QtWindow::Control* QtWindow::Find(int control) const {
  auto found = controls_.find(control);
  return found == controls_.end() ? nullptr : &found->second;
}

// Climbs from the innermost widget, for example the line edit inside a spin box, to the first one
// registered for a control. Reaching the client area or the frame means the window itself, 0.
int QtWindow::ControlOfWidget(const QWidget* widget) const {
  for (; widget && widget != client_ && widget != top_; widget = widget->parentWidget()) {
    if (auto found = byWidget_.find(widget); found != byWidget_.end()) return found->second;
  }
  return 0;
}

const ControlDef* QtWindow::DefOf(int control) const {
  const Control* found = Find(control);
  return found ? &found->def : nullptr;
}

bool QtWindow::ControlVisible(int control) const {
  const Control* found = Find(control);
  if (!found) return false;
  // Qt can answer for widgets on the client area, taking their parents into account even while the
  // window is not shown. Menu entries and tool bar widgets go by our own rules instead.
  if (found->widget && found->widget->parent() == client_) return found->widget->isVisibleTo(top_);
  return EffectivelyVisible(*found);
}

bool QtWindow::ControlEnabled(int control) const {
  const Control* found = Find(control);
  if (!found) return false;
  if (found->widget && found->widget->parent() == client_) return found->widget->isEnabledTo(top_);
  // A disabled action settles it; an enabled one still depends on EffectivelyEnabled().
  if (found->action && !found->action->isEnabled()) return false;
  return EffectivelyEnabled(*found);
}

std::vector<std::pair<Prop, std::string>> QtWindow::WrittenAttributes(int control) const {
  std::vector<std::pair<Prop, std::string>> result;
  const Control* found = Find(control);
  if (!found) return result;
  // The stored map only tells which attributes were written; the value is read afresh, so it may
  // differ from the one stored.
  for (const auto& [prop, value] : found->ints) result.emplace_back(prop, std::to_string(ReadInt(*found, prop)));
  for (const auto& [prop, value] : found->texts) {
    if (prop != Prop::kText) result.emplace_back(prop, ReadText(*found, prop));
  }
  return result;
}

bool QtWindow::HasEvents() const { return !posted_.empty() || !input_.empty(); }

QWidget* QtWindow::WidgetOf(int control) const {
  const Control* found = Find(control);
  // Also null once Qt has deleted the widget, because the control holds it by QPointer.
  return found ? found->widget.data() : nullptr;
}

QAction* QtWindow::ActionOf(int control) const {
  const Control* found = Find(control);
  return found ? found->action.data() : nullptr;
}

QPoint QtWindow::ToClientPixels(int x, int y) const { return QPoint(scale_.ToPixelsX(x), scale_.ToPixelsY(y)); }

std::optional<ControlKind> QtWindow::Kind(int control) const {
  const Control* found = Find(control);
  if (!found) return std::nullopt;
  return found->def.kind;
}

std::vector<int> QtWindow::Controls() const { return order_.ToVector(); }

// Ignores case and returns the first match in order_, or 0. Controls without a use name are
// skipped, so an empty name finds nothing. Each number in order_ must also be in controls_, or
// at() throws.
int QtWindow::ControlNumber(std::string_view useName) const {
  for (int number : order_) {
    const Control& control = controls_.at(number);
    if (!control.def.useName.empty() &&
        QString::fromStdString(control.def.useName).compare(QString::fromUtf8(useName.data(), useName.size()),
                                                            Qt::CaseInsensitive) == 0) {
      return number;
    }
  }
  return 0;
}

std::string QtWindow::StatusText(int zone) const {
  if (zone < 1 || zone > static_cast<int>(zones_.size())) return {};
  return zones_[zone - 1]->text().toStdString();
}

void QtWindow::SetStatusText(int zone, std::string_view text) {
  // Counted even when the zone does not exist.
  ++writes_;
  if (zone < 1 || zone > static_cast<int>(zones_.size())) return;
  // Zones are numbered from 1 outside and from 0 in the vector.
  zones_[zone - 1]->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

int QtWindow::ReadWindowInt(Prop prop) const {
  switch (prop) {
    case Prop::kX: return top_->isVisible() ? scale_.FromPixelsX(top_->x()) : windowX_;
    case Prop::kY: return top_->isVisible() ? scale_.FromPixelsY(top_->y()) : windowY_;
    case Prop::kWidth:
      return client_->width() == placedClient_.width() ? windowWidth_ : scale_.FromPixelsX(client_->width());
    case Prop::kHeight:
      return client_->height() == placedClient_.height() ? windowHeight_ : scale_.FromPixelsY(client_->height());
    case Prop::kFontStyle: return font_.style;
    case Prop::kFontSize: return font_.size;
    case Prop::kFontColor: return font_.color;
    case Prop::kUnit: return static_cast<int>(unit_);
    case Prop::kCursor: return top_->property("velmorCursor").toInt();
    case Prop::kZoom: return zoom_;
    case Prop::kViewWidth:
    case Prop::kViewHeight: {
      // The page area less the room of its scroll bars (a page fitted to
      // one side scrolls along the other), as it would hold units at zoom 100.
      QSize pixels = client_->size();
      if (scroll_) {
        pixels = scroll_->maximumViewportSize() - QSize(scroll_->verticalScrollBar()->sizeHint().width(),
                                                        scroll_->horizontalScrollBar()->sizeHint().height());
      }
      const UnitScale actual(MeasureOf(unit_), host_.DpiX(), host_.DpiY(), host_.BaseZoom(),
                             WindowFont());
      return prop == Prop::kViewWidth ? actual.FromPixelsX(pixels.width()) : actual.FromPixelsY(pixels.height());
    }
    default: return 0;
  }
}

void QtWindow::WriteWindowInt(Prop prop, int value) {
  switch (prop) {
    case Prop::kX:
    case Prop::kY:
      (prop == Prop::kX ? windowX_ : windowY_) = value;
      // A negative coordinate is kept as written, but the frame is placed at 0 on that axis.
      top_->move(scale_.ToPixelsX(std::max(0, windowX_)), scale_.ToPixelsY(std::max(0, windowY_)));
      break;
    case Prop::kWidth:
    case Prop::kHeight:
      (prop == Prop::kWidth ? windowWidth_ : windowHeight_) = std::max(0, value);
      ResizeClient();
      break;
    case Prop::kFontStyle:
    case Prop::kFontSize:
    case Prop::kFontColor:
      (prop == Prop::kFontStyle ? font_.style : prop == Prop::kFontSize ? font_.size : font_.color) = value;
      client_->setFont(WindowFont());
      // Replaces the plain font just set with the zoomed one on a main window's page; a dialog
      // keeps the plain one.
      ApplyZoomFont();
      if (prop == Prop::kFontColor) {
        QPalette palette = client_->palette();
        palette.setColor(QPalette::WindowText, ToQColor(value));
        client_->setPalette(palette);
      } else if (unit_ == Unit::kDialogUnits) {
        // The size of a dialog unit comes from the window font, so the controls have to be placed
        // again. Other units do not depend on the font.
        RescaleUnits(unit_);
      }
      break;
    case Prop::kUnit:
      // Takes kDialogUnits as the highest value: a unit declared after it would be refused here.
      if (value >= 0 && value <= static_cast<int>(Unit::kDialogUnits)) RescaleUnits(static_cast<Unit>(value));
      break;
    case Prop::kZoom: SetZoom(value); break;
    case Prop::kCursor:
      // The number is kept as a property because the cursor shape set below is a converted value;
      // ReadWindowInt() returns the number.
      top_->setProperty("velmorCursor", value);
      top_->setCursor(static_cast<Qt::CursorShape>(QtCursorShape(value)));
      break;
    default: break;
  }
}

void QtWindow::WriteWindowText(Prop prop, const std::string& value) {
  if (prop == Prop::kText) top_->setWindowTitle(QString::fromStdString(value));
  if (prop == Prop::kHelpTopic) helpTopic_ = value;
  if (prop == Prop::kFontName) {
    font_.name = value;
    client_->setFont(WindowFont());
    ApplyZoomFont();
    if (unit_ == Unit::kDialogUnits) RescaleUnits(unit_);
  }
}

double QtWindow::Zoom() const { return host_.BaseZoom() * zoom_ / 100.0; }

UnitScale QtWindow::ScaleFor(Unit unit) const {
  return UnitScale(MeasureOf(unit), host_.DpiX(), host_.DpiY(), Zoom(), WindowFont());
}

// A QFont is sized in points or in pixels, and the measure not in use reads -1. At 150 percent 10
// points become 15; at 50 percent 11 pixels become 6, rounded and never below 1.
QFont QtWindow::Zoomed(QFont font) const {
  if (zoom_ == 100) return font;
  const double factor = zoom_ / 100.0;
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * factor);
  } else if (font.pixelSize() > 0) {
    font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * factor + 0.5)));
  }
  return font;
}

void QtWindow::ApplyZoomFont() {
  // A dialog's client area is the dialog itself, whose font sets the size of
  // a dialog unit; only a main window's page takes the zoomed font.
  if (!scroll_) return;
  client_->setFont(Zoomed(WindowFont()));
}

void QtWindow::SetZoom(int percent) {
  percent = std::clamp(percent, kZoomMin, kZoomMax);
  if (percent == zoom_) return;
  // Keep the point under the middle of the view where it was. Along a side
  // the whole page shows on, that is the page's middle: the page is centred
  // or at the top there, so the view's middle may lie beside it.
  QPointF middle(0.5, 0.5);
  if (scroll_) {
    const QSize view = scroll_->viewport()->size();
    const QPoint onPage = client_->mapFrom(scroll_->viewport(), QPoint(view.width() / 2, view.height() / 2));
    if (client_->width() > view.width()) middle.setX(double(onPage.x()) / client_->width());
    if (client_->height() > view.height()) middle.setY(double(onPage.y()) / client_->height());
  }
  zoom_ = percent;
  scale_ = ScaleFor(unit_);
  const bool wasApplying = applying_;
  applying_ = true;
  {
    OneRepaint once(scroll_ ? client_ : nullptr);
    ApplyZoomFont();
    for (auto& [number, control] : controls_) {
      if (!control.widget || control.widget->parentWidget() != client_) continue;
      ApplyFont(control);
      if (control.ints.count(Prop::kGridStep)) ApplyGrid(control);
    }
    PlaceAll();
    ResizeClient(false);
  }
  applying_ = wasApplying;
  if (scroll_) {
    const QSize view = scroll_->viewport()->size();
    scroll_->horizontalScrollBar()->setValue(static_cast<int>(middle.x() * client_->width() - view.width() / 2.0));
    scroll_->verticalScrollBar()->setValue(static_cast<int>(middle.y() * client_->height() - view.height() / 2.0));
  }
}

void QtWindow::ResizeClient(bool fitFrame) {
  const QSize pixels(scale_.ToPixelsX(windowWidth_), scale_.ToPixelsY(windowHeight_));
  placedClient_ = pixels;
  // Zone widths keep the unit of the definition: a page unit chosen later
  // must not shrink the status bar to a sliver.
  const UnitScale zoneScale(MeasureOf(zoneUnit_), host_.DpiX(), host_.DpiY(), host_.BaseZoom(),
                            frameFont_);
  for (size_t i = 0; i < zones_.size(); ++i) {
    const int zoneWidth = zones_[i]->property("velmorZoneWidth").toInt();
    if (zoneWidth >= 0) zones_[i]->setFixedWidth(zoneScale.ToPixelsX(zoneWidth));
  }
  if (!scroll_) {
    top_->setFixedSize(pixels);
    return;
  }
  client_->resize(pixels);
  if (!fitFrame) return;
  // Without a page the frame is menu, tool and status bar only: a hidden
  // scroll area leaves no empty strip between them.
  const bool page = pixels.height() > 0;
  client_->setVisible(page);
  scroll_->setVisible(page);
  KeepChromeRoom();
  top_->setMaximumHeight(page ? QWIDGETSIZE_MAX : ChromeHeight());
  // The frame fits the page where the screen allows; beyond, the page scrolls.
  QSize wanted(pixels.width(), page ? pixels.height() + ChromeHeight() : ChromeHeight());
  if (const QScreen* screen = top_->screen()) {
    const QSize room = screen->availableGeometry().size() - QSize(16, 48);
    // Where the page scrolls one way, that scroll bar must not take the
    // room the page needs the other way.
    const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    if (page && wanted.height() > room.height()) wanted.rwidth() += bar;
    if (page && wanted.width() > room.width()) wanted.rheight() += bar;
    wanted = wanted.boundedTo(room);
  }
  wanted = wanted.expandedTo(top_->minimumSize());
  top_->resize(wanted);
}

// Adds up size hints rather than actual heights, so it also works before the window has been laid
// out. A bar that does not exist adds nothing.
int QtWindow::ChromeHeight() const {
  int chrome = menuBar_ ? menuBar_->sizeHint().height() : 0;
  if (toolBar_) chrome += toolBar_->sizeHint().height();
  if (statusBar_) chrome += statusBar_->sizeHint().height();
  return chrome;
}

void QtWindow::KeepChromeRoom() {
  if (!scroll_) return;
  // Never narrower than the tool bar and menu bar need: an overflowing tool
  // bar hides its last buttons (and the Step box) behind a chevron.
  int needed = 0;
  if (toolBar_) needed = std::max(needed, toolBar_->sizeHint().width());
  if (menuBar_) needed = std::max(needed, menuBar_->sizeHint().width());
  // The screen limits the need: bars asking for 1500 pixels on a screen with 1280 available get
  // 1264.
  if (const QScreen* screen = top_->screen()) needed = std::min(needed, screen->availableGeometry().width() - 16);
  top_->setMinimumWidth(std::max(0, needed));
}

void QtWindow::ShowWholePage() {
  if (!scroll_) return;
  KeepChromeRoom();
  if (!scroll_->isVisible()) {
    // There is no page to show, so the frame shrinks to the least height its layout allows.
    top_->resize(top_->width(), top_->minimumSizeHint().height());
    QCoreApplication::processEvents();
    return;
  }
  for (int round = 0; round < 3; ++round) {
    // Scroll bars come and go with the size, so fit until nothing is left.
    const QSize missing = client_->size() - scroll_->viewport()->size();
    if (missing.isNull()) return;
    const QSize before = top_->size();
    top_->resize(top_->size() + missing);
    // Lets the new layout take effect, so that the next round measures the real viewport.
    QCoreApplication::processEvents();
    if (top_->size() == before) return;  // held by the minimum width
  }
}

void QtWindow::RescaleUnits(Unit unit) {
  const UnitScale next = ScaleFor(unit);
  if (unit != unit_) {
    // The pixels stay where they are; the unit values are taken from them.
    for (auto& [number, control] : controls_) {
      ControlDef& def = control.def;
      if (!control.widget || def.kind == ControlKind::kMenu || def.kind == ControlKind::kMenuItem) continue;
      def.x = next.FromPixelsX(control.placed.x());
      def.y = next.FromPixelsY(control.placed.y());
      const int lineExtra = def.kind == ControlKind::kLine ? 1 : 0;
      // A region of no size keeps none: its pixel is only there to be pressed.
      if (def.width > 0 || (def.width == 0 && def.kind != ControlKind::kRegion))
        def.width = next.FromPixelsX(control.placed.width() - lineExtra);
      if (def.height > 0 || (def.height == 0 && def.kind != ControlKind::kRegion))
        def.height = next.FromPixelsY(control.placed.height() - lineExtra);
    }
    windowWidth_ = next.FromPixelsX(placedClient_.width());
    windowHeight_ = next.FromPixelsY(placedClient_.height());
    unit_ = unit;
    scale_ = next;
    for (auto& [number, control] : controls_) {
      if (control.ints.count(Prop::kGridStep)) ApplyGrid(control);
    }
    return;
  }
  // Same unit, other font: dialog units change size, so everything moves.
  scale_ = next;
  OneRepaint once(scroll_ ? client_ : nullptr);
  PlaceAll();
  ResizeClient();
}

void QtWindow::Select(int control) {
  if (control == kWindow) {
    // The window itself: no field keeps the focus. A field left so is
    // accepted or rejected as any focus out would do it.
    if (QWidget* focus = top_->focusWidget()) focus->clearFocus();
    return;
  }
  QWidget* widget = WidgetOf(control);
  if (!widget) return;
  applying_ = true;
  widget->setFocus(Qt::OtherFocusReason);
  applying_ = false;
  // An entry chosen by the program has its text selected, as one reached
  // with Tab: typing replaces the name Save layout As proposes.
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
}

int QtWindow::FocusedControl() const {
  // The window's own focus widget: the application's is null while the
  // window is not active.
  QWidget* focus = top_->focusWidget();
  // 0 means either that nothing has the focus or that the focus is on a widget belonging to no
  // control.
  return focus ? ControlOfWidget(focus) : 0;
}

// Only schedules the painting, which happens when Qt next handles events. A number without a
// widget is ignored.
void QtWindow::Redisplay(int control) {
  if (control == 0) {
    top_->update();
    return;
  }
  if (QWidget* widget = WidgetOf(control)) widget->update();
}

}  // namespace velmor::ui::qt
