// SPDX-License-Identifier: Apache-2.0
// Controls of a QtWindow: creation, placement, attributes and the signals
// that become toolkit events.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QMainWindow>
#include <QPainter>
#include <algorithm>
#include <limits>

#include "platform/ui/qt/icons.h"
#include "platform/ui/qt/input.h"
#include "platform/ui/qt/widgets.h"
#include "platform/ui/qt/window.h"

namespace velmor::ui::qt {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Qt's own margin round the text of a multi-line field, at 100 %.
constexpr double kTextMargin = 4;

bool InToolbar(ControlKind parentKind) { return parentKind == ControlKind::kToolbar; }

// Pictures like "@n6", "@n-10.2": numbers only.
bool NumericPicture(const std::string& picture) {
  return picture.size() >= 2 && picture[0] == '@' && (picture[1] == 'n' || picture[1] == 'N');
}

// "@s32": at most that many characters; 0 = no such limit.
int StringPictureLength(const std::string& picture) {
  if (picture.size() < 3 || picture[0] != '@' || (picture[1] != 's' && picture[1] != 'S')) return 0;
  // Reading starts after "@s" and stops at the first character that is no digit, so "@s20x" gives
  // 20. No digits or a negative number give 0.
  return std::max(0, std::atoi(picture.c_str() + 2));
}

bool IsNumber(const QString& text) {
  const QString bare = text.trimmed();
  if (bare.isEmpty()) return true;
  bool ok = false;
  bare.toDouble(&ok);
  return ok;
}

}  // namespace

// Every control outside a tool bar becomes a direct child of the client area, even one inside a
// group, option or tab. Coordinates thus share one origin, but Qt does not hide or disable such
// controls along with their logical parent; EffectivelyVisible and EffectivelyEnabled do that
// through the control numbers.
QWidget* QtWindow::ContainerWidget(const Control& control) const {
  if (const Control* parent = Find(control.def.parent); parent && parent->def.kind == ControlKind::kToolbar) {
    return parent->widget;
  }
  return client_;
}

// Creates the Qt object for the kind: a widget, an action, or both. Returns false when the parent
// cannot hold such a control, for instance a menu item outside a menu, and CreateControl then
// drops the entry.
bool QtWindow::MakeWidget(Control& control) {
  const ControlKind kind = control.def.kind;
  Control* parent = Find(control.def.parent);
  const ControlKind parentKind = parent ? parent->def.kind : ControlKind::kBox;
  QWidget* container = ContainerWidget(control);
  auto* mainFrame = dynamic_cast<QMainWindow*>(top_.data());
  switch (kind) {
    case ControlKind::kBox: control.widget = new ShapeWidget(ShapeWidget::Shape::kBox, container); break;
    case ControlKind::kRegion: control.widget = new ShapeWidget(ShapeWidget::Shape::kRegion, container); break;
    case ControlKind::kLine: control.widget = new ShapeWidget(ShapeWidget::Shape::kLine, container); break;
    case ControlKind::kImage: control.widget = new ImageWidget(container); break;
    case ControlKind::kGroup:
    case ControlKind::kOption: {
      auto* group = new QGroupBox(container);
      control.widget = group;
      if (kind == ControlKind::kOption) {
        // Owned by the group box and deleted with it. The radios cannot be grouped by their Qt
        // parent, since they are siblings of the box on the client area.
        control.radios = new QButtonGroup(group);
        control.radios->setExclusive(true);
      }
      break;
    }
    case ControlKind::kString:
    case ControlKind::kPrompt: {
      auto* label = new QLabel(container);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      control.widget = label;
      break;
    }
    case ControlKind::kEntry: control.widget = new QLineEdit(container); break;
    case ControlKind::kSpin: {
      auto* spin = new RangeSpin(container);
      // Keeps half-typed numbers from becoming the value while the user is still typing.
      spin->setKeyboardTracking(false);
      control.widget = spin;
      break;
    }
    case ControlKind::kCheck: control.widget = new QCheckBox(container); break;
    case ControlKind::kRadio: {
      auto* radio = new QRadioButton(container);
      // Radios that belong to no button group would otherwise exclude each other merely because
      // they share the client area as parent.
      radio->setAutoExclusive(false);
      if (parent && parent->radios) parent->radios->addButton(radio);
      control.widget = radio;
      break;
    }
    case ControlKind::kDropList: control.widget = new QComboBox(container); break;
    case ControlKind::kList: control.widget = new PagedList(container); break;
    case ControlKind::kButton:
      if (InToolbar(parentKind)) {
        // The tool bar makes the visible button for the action, so the action comes first. From
        // here on the action is the handle for text, icon, visibility and deletion.
        auto* toolbar = static_cast<QToolBar*>(parent->widget.data());
        control.action = toolbar->addAction(QString());
        control.widget = toolbar->widgetForAction(control.action);
      } else {
        auto* button = new QPushButton(container);
        // In a dialog Qt makes push buttons candidates for the Enter key by default. Here only the
        // one marked with kDefault should be.
        button->setAutoDefault(false);
        control.widget = button;
      }
      break;
    case ControlKind::kText: control.widget = new QPlainTextEdit(container); break;
    case ControlKind::kProgress: {
      auto* progress = new QProgressBar(container);
      progress->setTextVisible(false);
      control.widget = progress;
      break;
    }
    case ControlKind::kSheet: control.widget = new QTabWidget(container); break;
    case ControlKind::kTab: {
      auto* sheet = parent ? dynamic_cast<QTabWidget*>(parent->widget.data()) : nullptr;
      if (!sheet) return false;
      // An empty page that merely gives the tab its place in the bar. Pages are added in creation
      // order, which keeps their index equal to the position of the tab among the children of the
      // sheet.
      sheet->addTab(new QWidget, QString());
      break;
    }
    case ControlKind::kMenubar:
      // A main window has a menu bar of its own to use; any other kind of window gets one made for
      // it.
      if (mainFrame) {
        menuBar_ = mainFrame->menuBar();  // created on first use: no empty strip without menus
        control.widget = menuBar_;
      } else {
        menuBar_ = new QMenuBar(top_);
        control.widget = menuBar_;
      }
      break;
    case ControlKind::kMenu: {
      control.menu = new QMenu(top_);
      if (parent && parent->menu) parent->menu->addMenu(control.menu);
      else if (parent && parent->def.kind == ControlKind::kMenubar && menuBar_) menuBar_->addMenu(control.menu);
      else return false;
      // Lets ApplyVisibility hide and disable a menu through an action, as it does with a menu
      // item.
      control.action = control.menu->menuAction();
      break;
    }
    case ControlKind::kMenuItem:
      if (!parent || !parent->menu) return false;
      control.action = parent->menu->addAction(QString());
      break;
    case ControlKind::kSeparator:
      if (parent && parent->menu) control.action = parent->menu->addSeparator();
      else if (parent && parent->def.kind == ControlKind::kToolbar) control.action = static_cast<QToolBar*>(parent->widget.data())->addSeparator();
      else return false;
      break;
    case ControlKind::kToolbar: {
      auto* toolbar = new QToolBar(container);
      toolbar->setMovable(false);
      toolbar->setFloatable(false);
      toolbar->setIconSize(QSize(20, 20));
      if (mainFrame) {
        // This moves the tool bar from the client area to the frame, so Place leaves its geometry
        // to the frame's layout.
        mainFrame->addToolBar(Qt::TopToolBarArea, toolbar);
        toolBar_ = toolbar;
      }
      control.widget = toolbar;
      break;
    }
  }
  // Labels, spins and other plain widgets in a tool bar are tool bar widgets.
  if (InToolbar(parentKind) && kind != ControlKind::kButton && kind != ControlKind::kSeparator && control.widget) {
    // The returned action matters: Qt shows and hides a widget in a tool bar through its action,
    // and setVisible on the widget itself would not last.
    control.action = static_cast<QToolBar*>(parent->widget.data())->addWidget(control.widget);
  }
  return true;
}

bool QtWindow::CreateControl(const ControlDef& def) {
  ++writes_;
  if (def.number <= 0 || controls_.count(def.number)) return false;
  if (def.parent != 0 && !controls_.count(def.parent)) return false;
  Control& control = controls_[def.number];
  control.def = def;
  if (!MakeWidget(control)) {
    controls_.erase(def.number);
    return false;
  }
  order_.push_back(def.number);
  if (control.widget && !def.parent) NoteBurst();
  if (Control* parent = Find(def.parent)) parent->children.push_back(def.number);
  if (control.widget) {
    byWidget_[control.widget] = def.number;
    if (watcher_) watcher_->Watch(control.widget);
  }
  // A prompt names the control created after it, for its mnemonic.
  if (int previousNumber = order_.Previous(def.number)) {
    Control& previous = controls_.at(previousNumber);
    if (previous.def.kind == ControlKind::kPrompt && control.widget) {
      static_cast<QLabel*>(previous.widget.data())->setBuddy(control.widget);
    }
  }
  const bool wasApplying = applying_;
  applying_ = true;
  if (!def.text.empty()) ApplyText(control, Prop::kText, def.text);
  for (const auto& [prop, value] : def.texts) {
    control.texts[prop] = value;
    ApplyText(control, prop, value);
  }
  for (const auto& [prop, value] : def.ints) {
    if (prop == Prop::kX || prop == Prop::kY || prop == Prop::kWidth || prop == Prop::kHeight) continue;
    control.ints[prop] = value;
    ApplyInt(control, prop, value);
  }
  ApplyFont(control);
  Place(control);
  UpdateVisibility(def.number);
  ConnectSignals(control);
  applying_ = wasApplying;
  control.lastText = ReadText(control, Prop::kText);
  control.lastValue = ReadInt(control, Prop::kValue);
  if (const Control* parent = Find(def.parent); parent && parent->def.kind == ControlKind::kToolbar) KeepChromeRoom();
  return true;
}

void QtWindow::DestroyControl(int number) {
  ++writes_;
  Control* control = Find(number);
  if (!control) return;
  // Works on a copy, because each call removes its child from the list. Children have to go one by
  // one: most lie on the client area, so deleting the parent's widget would leave them standing.
  for (int child : std::vector<int>(control->children)) DestroyControl(child);
  if (Control* parent = Find(control->def.parent)) {
    auto& siblings = parent->children;
    const int index = static_cast<int>(std::find(siblings.begin(), siblings.end(), number) - siblings.begin());
    auto* sheet = dynamic_cast<QTabWidget*>(parent->widget.data());
    if (control->def.kind == ControlKind::kTab && sheet) {
      // removeTab only takes the page out and does not delete it. The index has to be found and
      // used while the number is still among the siblings.
      if (QWidget* page = sheet->widget(index)) {
        sheet->removeTab(index);
        delete page;
      }
    }
    std::erase(siblings, number);
  }
  // Before the deletion below, while the pointer used as the key still belongs to this control.
  byWidget_.erase(control->widget.data());
  if (dragSource_ == number) dragSource_ = 0;
  const ControlKind kind = control->def.kind;
  if (kind == ControlKind::kMenubar) {
    // The menu bar of a main window belongs to that window and stays; its menus have already gone
    // as children.
    if (!dynamic_cast<QMainWindow*>(top_.data())) {
      delete control->widget.data();
      menuBar_ = nullptr;
    }
  } else if (kind == ControlKind::kMenu) {
    // The action of a menu is part of the menu and goes with it, so it must not be deleted
    // separately.
    delete control->menu.data();
  } else if (kind == ControlKind::kMenuItem || kind == ControlKind::kSeparator ||
             (kind == ControlKind::kButton && control->action)) {
    delete control->action.data();  // takes its tool button along
  } else if (control->widget) {
    if (control->action) {
      // Takes the entry off the bar before its widget is deleted, so that the layout does not keep
      // a place for it.
      if (auto* toolbar = qobject_cast<QToolBar*>(ContainerWidget(*control))) toolbar->removeAction(control->action);
    }
    if (control->widget == toolBar_) toolBar_ = nullptr;
    delete control->widget.data();
  }
  order_.erase(number);
  controls_.erase(number);
}

void QtWindow::ConnectSignals(Control& control) {
  const int number = control.def.number;
  QWidget* widget = control.widget;
  auto accepted = [this, number] {
    if (!applying_) Queue(Event{EventKind::kAccepted, number});
  };
  auto stdOrAccepted = [this, number] {
    const Control* self = Find(number);
    const int action = self && self->ints.count(Prop::kStd) ? self->ints.at(Prop::kStd) : kStdNone;
    if (action == kStdNone) return Queue(Event{EventKind::kAccepted, number});
    host_.Help(*this, action);
  };
  switch (control.def.kind) {
    case ControlKind::kButton:
      if (control.action) QObject::connect(control.action, &QAction::triggered, top_, stdOrAccepted);
      else QObject::connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, top_, stdOrAccepted);
      break;
    case ControlKind::kMenuItem:
      QObject::connect(control.action, &QAction::triggered, top_, stdOrAccepted);
      break;
    case ControlKind::kCheck:
      QObject::connect(static_cast<QCheckBox*>(widget), &QCheckBox::clicked, top_, [this, number](bool checked) {
        if (applying_) return;
        Note(number, Prop::kChecked, checked ? 1 : 0);
        Queue(Event{EventKind::kAccepted, number});
      });
      break;
    case ControlKind::kRadio: {
      const int option = control.def.parent;
      QObject::connect(static_cast<QRadioButton*>(widget), &QRadioButton::clicked, top_, [this, option, number] {
        if (Control* owner = Find(option)) owner->ints[Prop::kValue] = ReadInt(controls_.at(number), Prop::kValue);
        Queue(Event{EventKind::kAccepted, option ? option : number});
      });
      break;
    }
    case ControlKind::kEntry: {
      auto* edit = static_cast<QLineEdit*>(widget);
      QObject::connect(edit, &QLineEdit::editingFinished, top_, [this, number, edit] {
        Control* self = Find(number);
        if (!self || applying_ || edit->text().toStdString() == self->lastText) return;
        const std::string& picture = self->texts[Prop::kPicture];
        if (NumericPicture(picture) && !IsNumber(edit->text())) return Reject(number);
        const int length = StringPictureLength(picture);
        if (length > 0 && edit->text().toUcs4().size() > length) return Reject(number);
        self->lastText = edit->text().toStdString();
        Queue(Event{EventKind::kAccepted, number});
      });
      break;
    }
    case ControlKind::kSpin: {
      auto* spin = static_cast<RangeSpin*>(widget);
      spin->onReject = [this, number] { Reject(number); };
      spin->onAccept = [this, number, spin] {
        Control* self = Find(number);
        if (!self || applying_ || spin->value() == self->lastValue) return;
        self->lastValue = spin->value();
        Note(number, Prop::kValue, spin->value());
        Queue(Event{EventKind::kAccepted, number});
      };
      // Arrows and the wheel; typed text counts only once accepted, as
      // Accepted alone (Qt's own valueChanged fires for typed text too).
      spin->onStep = [this, number, spin] {
        if (applying_) return;
        // The step is the value's event; leaving the field later is no
        // change of its own.
        if (Control* self = Find(number)) self->lastValue = spin->value();
        Note(number, Prop::kValue, spin->value());
        Queue(Event{EventKind::kNewSelection, number});
      };
      break;
    }
    case ControlKind::kDropList:
      QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::activated, top_, [this, number](int row) {
        Note(number, Prop::kSelected, row + 1);
        Queue(Event{EventKind::kNewSelection, number});
        Queue(Event{EventKind::kAccepted, number});
      });
      break;
    case ControlKind::kList: {
      auto* list = static_cast<PagedList*>(widget);
      list->onScroll = [this, number, list](EventKind kind) {
        if (kind == EventKind::kScrollDrag) Note(number, Prop::kThumb, list->thumb());
        Queue(Event{kind, number});
      };
      // A row pressed with the mouse is a new selection even when it was
      // highlighted already; a right press says so in its key.
      list->onRowPressed = [this, number, list](int button) {
        if (applying_) return;
        Note(number, Prop::kSelected, list->currentRow() + 1);
        Queue(Event{EventKind::kNewSelection, number, button == Qt::RightButton ? kKeyMouseRight : kKeyNone,
                    mouseX_, mouseY_});
      };
      QObject::connect(list, &QListWidget::currentRowChanged, top_, [this, number, list](int row) {
        if (applying_ || list->pressing()) return;
        Note(number, Prop::kSelected, row + 1);
        Queue(Event{EventKind::kNewSelection, number});
      });
      QObject::connect(list, &QListWidget::itemActivated, top_, accepted);
      break;
    }
    case ControlKind::kSheet:
      QObject::connect(static_cast<QTabWidget*>(widget), &QTabWidget::currentChanged, top_, [this, number](int index) {
        UpdateVisibility(number);
        if (applying_) return;
        Note(number, Prop::kSelected, index + 1);
        Queue(Event{EventKind::kNewSelection, number});
      });
      break;
    default: break;
  }
}

void QtWindow::Note(int number, Prop prop, int value) {
  // What the user changed counts as set, as a write would.
  if (Control* control = Find(number)) control->ints[prop] = value;
}

void QtWindow::Reject(int number) {
  Control* control = Find(number);
  if (!control || !control->widget) return;
  host_.Beep();
  applying_ = true;
  if (auto* spin = dynamic_cast<RangeSpin*>(control->widget.data())) {
    spin->setValue(control->lastValue);
    spin->editor()->setText(spin->TextOf(control->lastValue));
  } else if (auto* edit = dynamic_cast<QLineEdit*>(control->widget.data())) {
    edit->setText(Q(control->lastText));
  }
  applying_ = false;
  control->widget->update();
  // The focus is moving away right now; take it back once Qt is done.
  QPointer<QWidget> widget = control->widget;
  QTimer::singleShot(0, widget, [widget] {
    if (widget) widget->setFocus(Qt::OtherFocusReason);
  });
  Queue(Event{EventKind::kRejected, number});
}

void QtWindow::Place(Control& control) {
  QWidget* widget = control.widget;
  const ControlDef& def = control.def;
  if (widget && control.action && def.kind != ControlKind::kButton && def.width > 0) {
    // The tool bar lines its widgets up itself; only the width is ours.
    widget->setFixedWidth(scale_.ToPixelsX(def.width));
    return;
  }
  if (!widget || widget->parent() != client_) return;
  const int extra = def.kind == ControlKind::kLine ? 1 : 0;
  const int left = scale_.ToPixelsX(def.x);
  const int top = scale_.ToPixelsY(def.y);
  const QSize hint = widget->sizeHint().isValid() ? widget->sizeHint() : QSize(16, 16);
  const int width = def.width >= 0 ? scale_.ToPixelsX(def.x + def.width) - left + extra : hint.width();
  const int height = def.height >= 0 ? scale_.ToPixelsY(def.y + def.height) - top + extra : hint.height();
  // A region is a hot spot: one of zero size (the frame around a line)
  // still takes a press on the pixel the line is drawn on.
  const int least = def.kind == ControlKind::kRegion ? 1 : 0;
  control.placed = QRect(left, top, std::max(least, width), std::max(least, height));
  widget->setGeometry(control.placed);
  if (auto* text = dynamic_cast<QPlainTextEdit*>(widget)) {
    // On the page the margin round the text is zoomed with it.
    if (scroll_) text->document()->setDocumentMargin(kTextMargin * zoom_ / 100.0);
    // A field a line or two high shows its text, not a squeezed scroll bar
    // (which keeps its screen size at every zoom).
    const double room = control.placed.height() - 2 * text->frameWidth() - 2 * text->document()->documentMargin();
    const bool roomy = room >= 3 * text->fontMetrics().height();
    text->setVerticalScrollBarPolicy(roomy ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  }
}

// Starts from the units of each definition, so repeated changes of scale do not add up rounding
// errors.
void QtWindow::PlaceAll() {
  for (int number : order_) Place(controls_.at(number));
}

int QtWindow::ReadGeometry(const Control& control, Prop prop) const {
  const ControlDef& def = control.def;
  QWidget* widget = control.widget;
  const bool placedHere = widget && widget->parent() == client_;
  if (!placedHere) {
    // Menus and tool bar entries: where the definition put them; a default
    // size is the widget's own, or nothing for a menu entry.
    if (prop == Prop::kX) return def.x;
    if (prop == Prop::kY) return def.y;
    const int given = prop == Prop::kWidth ? def.width : def.height;
    if (given >= 0) return given;
    if (!widget) return 0;
    return prop == Prop::kWidth ? scale_.FromPixelsX(widget->width()) : scale_.FromPixelsY(widget->height());
  }
  const QRect now = widget->geometry();
  // While nothing has moved the widget, the units of the definition are given back exactly.
  // Converting pixels back could change them: at 1.5 pixels a unit, rounding down, 1 becomes pixel
  // 1, which would read as 0.
  const bool untouched = now == control.placed;
  const int extra = def.kind == ControlKind::kLine ? 1 : 0;
  switch (prop) {
    case Prop::kX: return untouched ? def.x : scale_.FromPixelsX(now.x());
    case Prop::kY: return untouched ? def.y : scale_.FromPixelsY(now.y());
    case Prop::kWidth:
      // A default size has no number in the definition, so it is always measured. The extra pixel
      // Place gave a line is taken off again.
      return untouched && def.width >= 0 ? def.width : scale_.FromPixelsX(std::max(0, now.width() - extra));
    default:
      return untouched && def.height >= 0 ? def.height : scale_.FromPixelsY(std::max(0, now.height() - extra));
  }
}

// Climbs the chain of parents: one hidden ancestor is enough to hide the control, and so is a tab
// that is not the current page. The page test applies to what lies on a tab and not to the tab
// itself; otherwise tabs in the background would vanish from the bar.
bool QtWindow::EffectivelyVisible(const Control& control) const {
  auto own = control.ints.find(Prop::kHidden);
  if (own != control.ints.end() && own->second) return false;
  const Control* parent = Find(control.def.parent);
  if (!parent) return true;
  if (parent->def.kind == ControlKind::kTab) {
    const Control* sheet = Find(parent->def.parent);
    auto* tabs = sheet ? dynamic_cast<QTabWidget*>(sheet->widget.data()) : nullptr;
    if (tabs) {
      const auto& siblings = sheet->children;
      const int index = static_cast<int>(std::find(siblings.begin(), siblings.end(), parent->def.number) - siblings.begin());
      if (tabs->currentIndex() != index) return false;
    }
  }
  return EffectivelyVisible(*parent);
}

// Climbs the same chain for kDisabled but ignores the current page: a control on a tab in the
// background is out of sight, yet still enabled.
bool QtWindow::EffectivelyEnabled(const Control& control) const {
  auto own = control.ints.find(Prop::kDisabled);
  if (own != control.ints.end() && own->second) return false;
  const Control* parent = Find(control.def.parent);
  return parent ? EffectivelyEnabled(*parent) : true;
}

void QtWindow::UpdateVisibility(int number) {
  // Has to be read before anything is hidden, because Qt moves the focus away from a widget that
  // disappears.
  const int focused = FocusedControl();
  ApplyVisibility(number);
  KeepFocusUsable(focused);
}

void QtWindow::KeepFocusUsable(int focused) {
  // The focus does not rest on a control that can no longer take it: it
  // goes on to the next one in creation order that can (Qt's own move,
  // where it makes one, follows its focus chain and only when the window
  // is active).
  if (focused == 0 || (ControlVisible(focused) && ControlEnabled(focused))) return;
  const std::vector<int> order(order_.begin(), order_.end());
  const auto at = std::find(order.begin(), order.end(), focused);
  const size_t start = at == order.end() ? 0 : static_cast<size_t>(at - order.begin());
  // Starts behind the focused control and wraps around. With the order 3, 5, 8, 9 and the focus on
  // 8 it tries 9, 3, 5 and last 8 itself. Without controls the loop does not run, so the remainder
  // is never taken by zero.
  for (size_t step = 1; step <= order.size(); ++step) {
    const int number = order[(start + step) % order.size()];
    const Control& candidate = controls_.at(number);
    if (IsFocusable(candidate.def.kind) && candidate.widget && ControlVisible(number) && ControlEnabled(number)) {
      Select(number);
      return;
    }
  }
  // No control can take the focus, so it is dropped. The flag is set because losing the focus ends
  // editing, which would otherwise be reported as input.
  if (QWidget* widget = WidgetOf(focused)) {
    const bool wasApplying = applying_;
    applying_ = true;
    widget->clearFocus();
    applying_ = wasApplying;
  }
}

void QtWindow::ApplyVisibility(int number) {
  Control* control = Find(number);
  if (!control) return;
  const bool visible = EffectivelyVisible(*control);
  const bool enabled = EffectivelyEnabled(*control);
  // The action has priority over the widget, since tool bar entries and menu entries follow their
  // action.
  if (control->action) {
    control->action->setVisible(visible);
    control->action->setEnabled(enabled);
  } else if (control->widget && control->def.kind != ControlKind::kMenubar) {
    control->widget->setVisible(visible);
    control->widget->setEnabled(enabled);
  }
  if (control->def.kind == ControlKind::kTab) {
    if (Control* sheet = Find(control->def.parent)) {
      auto& siblings = sheet->children;
      const int index = static_cast<int>(std::find(siblings.begin(), siblings.end(), number) - siblings.begin());
      if (auto* tabs = dynamic_cast<QTabWidget*>(sheet->widget.data())) {
        // A hidden tab leaves the tab bar, as a hidden control leaves the window.
        tabs->setTabVisible(index, visible);
        tabs->setTabEnabled(index, enabled);
      }
    }
  }
  // Each child works out its own state from all its ancestors, so a child hidden by itself stays
  // hidden when its parent reappears.
  for (int child : control->children) ApplyVisibility(child);
}

void QtWindow::ApplyFont(Control& control) {
  if (!control.widget || control.def.kind == ControlKind::kToolbar) return;
  FontSpec spec;
  if (auto name = control.texts.find(Prop::kFontName); name != control.texts.end()) spec.name = name->second;
  if (auto size = control.ints.find(Prop::kFontSize); size != control.ints.end()) spec.size = size->second;
  if (auto style = control.ints.find(Prop::kFontStyle); style != control.ints.end()) spec.style = style->second;
  const bool own = !spec.name.empty() || spec.size > 0 || spec.style != 0;
  // Controls without a font of their own inherit the client area's, which
  // the zoom already scaled.
  const bool onPage = scroll_ && control.widget->parentWidget() == client_;
  // An empty QFont takes back an earlier font of the control and lets it inherit again. A font of
  // its own is not inherited and therefore needs the zoom applied here.
  control.widget->setFont(own ? (onPage ? Zoomed(QtFont(spec, WindowFont())) : QtFont(spec, WindowFont())) : QFont());
  QPalette palette = control.widget->palette();
  if (auto colour = control.ints.find(Prop::kFontColor); colour != control.ints.end() && colour->second >= 0) {
    const QColor ink = ToQColor(colour->second);
    // Widgets draw their text with different palette roles: labels with WindowText, input fields
    // with Text, buttons with ButtonText. Setting all of them spares a distinction by kind.
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::ButtonText, ink);
    control.widget->setPalette(palette);
  }
}

void QtWindow::ApplyGrid(Control& control) {
  auto* shape = dynamic_cast<ShapeWidget*>(control.widget.data());
  if (!shape) return;
  const auto step = control.ints.find(Prop::kGridStep);
  // A step never set or below zero gives 0 in both directions.
  const int units = step == control.ints.end() ? 0 : std::max(0, step->second);
  shape->SetGrid(units * scale_.pixelsPerUnitX(), units * scale_.pixelsPerUnitY());
}

void QtWindow::ApplyColours(Control& control) {
  auto colour = control.ints.find(Prop::kColor);
  const bool transparent = control.ints.count(Prop::kTransparent) && control.ints.at(Prop::kTransparent);
  if (control.def.kind == ControlKind::kGroup || control.def.kind == ControlKind::kOption) {
    QPalette palette = control.widget->palette();
    // A group is filled only with a real colour, and kTransparent overrides that colour without
    // removing it; clearing the flag later brings the fill back.
    const bool filled = colour != control.ints.end() && colour->second >= 0 && !transparent;
    if (filled) palette.setColor(QPalette::Window, ToQColor(colour->second));
    control.widget->setPalette(palette);
    control.widget->setAutoFillBackground(filled);
  } else if (control.def.kind == ControlKind::kString || control.def.kind == ControlKind::kPrompt ||
             control.def.kind == ControlKind::kCheck || control.def.kind == ControlKind::kRadio) {
    // Labels, checks and radios are filled only when kTransparent was explicitly set to 0. If it
    // was never written, they let the background through.
    control.widget->setAutoFillBackground(!transparent && control.ints.count(Prop::kTransparent));
  }
}

void QtWindow::SetInt(int number, Prop prop, int value) {
  ++writes_;
  if (number == kWindow) return WriteWindowInt(prop, value);
  Control* control = Find(number);
  if (!control) return;
  control->ints[prop] = value;
  const bool wasApplying = applying_;
  applying_ = true;
  ApplyInt(*control, prop, value);
  applying_ = wasApplying;
  if (MovesLabel(*control, prop)) UpdateLabels(*control, prop);
}

void QtWindow::SetText(int number, Prop prop, std::string_view value) {
  ++writes_;
  const std::string text(value);
  if (number == kWindow) return WriteWindowText(prop, text);
  Control* control = Find(number);
  if (!control) return;
  control->texts[prop] = text;
  const bool wasApplying = applying_;
  applying_ = true;
  ApplyText(*control, prop, text);
  applying_ = wasApplying;
  if (MovesLabel(*control, prop)) UpdateLabels(*control, prop);
}

bool QtWindow::MovesLabel(const Control& control, Prop prop) const {
  if (prop == Prop::kLabel) return true;
  const auto label = control.texts.find(Prop::kLabel);
  if (label == control.texts.end() || label->second.empty()) return false;
  return prop == Prop::kLabelX || prop == Prop::kX || prop == Prop::kY || prop == Prop::kHeight ||
         prop == Prop::kHidden;
}

namespace {

// Break chances inside names like "InvoiceLines" and "page_header", which
// have no spaces of their own.
QString WithBreaks(const QString& text) {
  QString broken;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (i > 0 && ((c.isUpper() && text.at(i - 1).isLower()) || text.at(i - 1) == '_')) broken += QChar(0x200b);
    broken += c;
  }
  return broken;
}

}  // namespace

// Only the strip the captions are drawn in: the page beside it stays.
void QtWindow::UpdateLabels(const Control& control, Prop prop) {
  if (prop == Prop::kLabelX) return client_->update();  // the old place too
  const auto x = control.ints.find(Prop::kLabelX);
  const int left = std::max(0, scale_.ToPixelsX(x == control.ints.end() ? 0 : x->second));
  client_->update(QRect(left, 0, std::max(0, client_->width() - left), client_->height()));
}

void QtWindow::PaintLabels(QPainter& painter) {
  struct Caption {
    int x, y, height;
    QString text;
  };
  std::vector<Caption> captions;
  for (const auto& [number, control] : controls_) {
    const auto label = control.texts.find(Prop::kLabel);
    if (label == control.texts.end() || label->second.empty() || !control.widget ||
        control.widget->parentWidget() != client_ || !EffectivelyVisible(control))
      continue;
    const auto x = control.ints.find(Prop::kLabelX);
    captions.push_back({scale_.ToPixelsX(x == control.ints.end() ? 0 : x->second) + 2, control.placed.y(),
                        control.placed.height(), QString::fromStdString(label->second)});
  }
  labels_.clear();
  if (captions.empty()) return;
  std::stable_sort(captions.begin(), captions.end(), [](const Caption& a, const Caption& b) { return a.y < b.y; });
  // Smaller than the menus' font, and zoomed with the page.
  QFont font = Zoomed(frameFont_);
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.8);
  painter.setFont(font);
  painter.setPen(QColor(96, 96, 96));
  const QFontMetrics metrics(font);
  int below = std::numeric_limits<int>::min();
  for (const Caption& caption : captions) {
    const int top = std::max(caption.y, below);
    const int room = client_->width() - caption.x - 1;
    if (room <= 0) continue;
    // Over as many lines as the band is high, else on one line, cut.
    const QString broken = WithBreaks(caption.text);
    QRect used = metrics.boundingRect(QRect(caption.x, top, room, 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, broken);
    if (used.width() <= room && used.height() <= std::max(caption.height - (top - caption.y), metrics.height())) {
      painter.drawText(QRect(caption.x, top, room, used.height()), Qt::AlignLeft | Qt::TextWordWrap, broken);
    } else {
      used = QRect(caption.x, top, room, metrics.height());
      painter.drawText(used, Qt::AlignLeft | Qt::AlignTop, metrics.elidedText(caption.text, Qt::ElideRight, room));
    }
    labels_.push_back({QRect(caption.x, top, room, used.height()), caption.text});
    below = top + used.height();
  }
}

QString QtWindow::LabelAt(QPoint pixel) const {
  for (const auto& [rect, text] : labels_)
    if (rect.contains(pixel)) return text;
  return {};
}

int QtWindow::GetInt(int number, Prop prop) const {
  if (number == kWindow) return ReadWindowInt(prop);
  const Control* control = Find(number);
  // An unknown number reads as 0, even for a colour, where an existing control without one gives
  // -1.
  return control ? ReadInt(*control, prop) : 0;
}

std::string QtWindow::GetText(int number, Prop prop) const {
  if (number == kWindow) {
    if (prop == Prop::kText) return top_->windowTitle().toStdString();
    if (prop == Prop::kHelpTopic) return helpTopic_;
    if (prop == Prop::kFontName) return font_.name;
    // Other texts of the window have no answer here and read as empty.
    return {};
  }
  const Control* control = Find(number);
  return control ? ReadText(*control, prop) : std::string();
}

}  // namespace velmor::ui::qt
