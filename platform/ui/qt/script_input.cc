// SPDX-License-Identifier: Apache-2.0
// Script statements as real input to the widgets of a QtWindow.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "platform/ui/qt/input.h"
#include "platform/ui/qt/script_driver.h"

namespace velmor::ui::qt {
namespace {

QString TextOfKey(int key) {
  // These keys carry the control character a keyboard sends with them, whatever their toolkit code
  // is.
  if (key == kKeyEnter) return QStringLiteral("\r");
  if (key == kKeyEsc) return QString(QChar(0x1b));
  if (key == kKeyTab) return QStringLiteral("\t");
  if (key > 0 && key < 0x110000) return QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1);
  return QString();
}

// Every character of text as the key a user strikes for it.
void TypeText(QWidget* window, const QString& text) {
  // Going by whole code points keeps a character outside the 16-bit range one key stroke instead
  // of two surrogate halves.
  for (const char32_t code : text.toUcs4()) {
    // A line break in the script text is struck as Enter, since a text field starts a new line on
    // that key.
    const int key = code == '\n' ? kKeyEnter : static_cast<int>(code);
    const auto [qtKey, modifiers] = QtKeyOf(key);
    SendKey(window, qtKey, modifiers, TextOfKey(key));
  }
}

}  // namespace

void SendMouse(QWidget* widget, QPoint at, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers) {
  QWidget* top = widget->window();
  QWindow* handle = top->windowHandle();
  // A widget whose top level has no native window yet cannot get window-system input, so the event
  // is dropped.
  if (!handle) return;
  // The receiver is the top-level window, so local and scene position are the same point. For a
  // widget at (40, 10) in its window, (5, 5) on the widget is sent as (45, 15).
  const QPointF local = widget->mapTo(top, at);
  QMouseEvent event(type, local, local, top->mapToGlobal(local), button, held, modifiers);
  // The window works out which widget lies under the point, as with real input. The call returns
  // after the handlers have run.
  QCoreApplication::sendEvent(handle, &event);
}

void ClickWidget(QWidget* widget, QPoint at) {
  // A press handler may delete the widget; the guard then turns null and no release is sent to it.
  QPointer<QWidget> guard(widget);
  // Qt lists a button as held during its own press but no longer during its release, hence the
  // different last arguments.
  SendMouse(widget, at, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  if (guard) SendMouse(widget, at, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

void ClickWidget(QWidget* widget) { ClickWidget(widget, widget->rect().center()); }

void ClickDirect(QWidget* widget, QPoint at) {
  QPointer<QWidget> guard(widget);
  QWidget* top = widget->window();
  // Here the widget itself is the receiver, so the local position stays in its own coordinates,
  // unlike in SendMouse. No hit test takes place: the click arrives even if something covers the
  // widget.
  const QPointF local = at;
  const QPointF inWindow = widget->mapTo(top, at);
  const QPointF global = widget->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, local, inWindow, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  if (!guard) return;
  QMouseEvent release(QEvent::MouseButtonRelease, local, inWindow, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

void SendKey(QWidget* window, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  // The key goes to the window containing the given widget, and Qt passes it to whatever has the
  // focus there. Callers therefore select the control first.
  QWindow* handle = window->window()->windowHandle();
  if (!handle) return;
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  QCoreApplication::sendEvent(handle, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
  QCoreApplication::sendEvent(handle, &release);
}

int QtWindowDriver::Parent(int control) const {
  const ControlDef* def = window_.DefOf(control);
  // Zero stands for no parent as well as for an unknown control, and it ends the climb in
  // PressMenuItem.
  return def ? def->parent : 0;
}

std::string QtWindowDriver::UseName(int control) const {
  const ControlDef* def = window_.DefOf(control);
  return def ? def->useName : std::string();
}

std::vector<std::pair<Prop, std::string>> QtWindowDriver::StoredAttributes(int control) const {
  // What the headless toolkit keeps as attributes: position, size and line
  // count are the geometry, a radio's check is its option's value.
  const ControlDef* def = window_.DefOf(control);
  std::vector<std::pair<Prop, std::string>> result;
  for (auto& [prop, value] : window_.WrittenAttributes(control)) {
    if (prop == Prop::kX || prop == Prop::kY || prop == Prop::kWidth || prop == Prop::kHeight ||
        prop == Prop::kLines || (prop == Prop::kChecked && def && def->kind == ControlKind::kRadio)) {
      continue;
    }
    result.emplace_back(prop, value);
  }
  // Sorted by property, so the result does not depend on the order in which the program wrote the
  // attributes.
  std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return result;
}

bool QtWindowDriver::RunGesture() {
  if (gestures_.empty()) return false;
  // Moved out and removed from the queue before it runs, so a gesture that leads back here through
  // a nested event loop meets its successor and not itself.
  std::function<void()> gesture = std::move(gestures_.front());
  gestures_.pop_front();
  gesture();
  return true;
}

QPoint QtWindowDriver::Reveal(int x, int y) {
  // The pixel is in client coordinates, so it stays right when the scrolling below moves the
  // client; SendMouse maps it to the window afterwards with the new offset.
  const QPoint pixel = window_.ToClientPixels(x, y);
  QWidget* client = window_.Client();
  // The client must be the area's own content. A scroll area that merely sits inside the window is
  // left alone.
  if (auto* area = window_.TopLevel()->findChild<QScrollArea*>(); area && area->widget() == client) {
    area->ensureVisible(pixel.x(), pixel.y(), 8, 8);
  }
  return pixel;
}

void QtWindowDriver::Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  const QPoint pixel = Reveal(x, y);
  // held_ changes before the event is sent, to match Qt's meaning of held buttons. In a left drag
  // the press and the moves report Left as held, and the release reports none.
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held_ |= button;
  if (type == QEvent::MouseButtonRelease) held_ &= ~button;
  // Qt names no causing button for a move; the held ones alone tell that it is a drag.
  SendMouse(window_.Client(), pixel, type, type == QEvent::MouseMove ? Qt::NoButton : button, held_, modifiers);
}

void QtWindowDriver::RestoreFocus(int before, int control) {
  if (before == control) return;
  // The click may have removed the earlier control. In that case the focus is just taken away from
  // the clicked one, if it still has it.
  if (before && window_.WidgetOf(before)) {
    window_.Select(before);
  } else if (QWidget* widget = window_.WidgetOf(control); widget && widget->hasFocus()) {
    widget->clearFocus();
  }
}

void QtWindowDriver::Click(int control) {
  Then([this, control] {
    // Looked up when the gesture runs, because earlier gestures may have removed the control since
    // the statement was taken.
    QWidget* widget = window_.WidgetOf(control);
    if (!widget) return;
    // Focus and kind are read before the click, whose handlers may change the focus or the
    // controls.
    const int before = window_.FocusedControl();
    const ControlKind kind = *window_.Kind(control);
    window_.Select(control);
    ClickDirect(widget, widget->rect().center());
    // A button leaves the focus where it was; a check box or radio keeps it.
    if (kind == ControlKind::kButton) RestoreFocus(before, control);
  });
}

void QtWindowDriver::PressMenuItem(int control) {
  // The menus from the menu bar down to the item: each is opened by a click
  // on its title in the one above, then the item is clicked.
  std::vector<int> path;
  // Climbs from the item to the bar, putting each step in front. Item 12 in menu 11 on bar 10
  // gives the path 10, 11, 12.
  for (int at = control; at != 0; at = Parent(at)) {
    path.insert(path.begin(), at);
    if (window_.Kind(at) == ControlKind::kMenubar) break;
  }
  // A climb that ends without meeting a menu bar, as for an item of a pop-up menu, is refused
  // before a gesture is queued.
  if (path.empty() || window_.Kind(path.front()) != ControlKind::kMenubar) {
    return script_.Refuse("reaches only items of the menu bar on the Qt toolkit");
  }
  auto* bar = qobject_cast<QMenuBar*>(window_.WidgetOf(path.front()));
  if (!bar) return script_.Refuse("finds no menu bar");
  // The bar itself needs no click, so the path 10, 11, 12 queues two gestures: 11 on the bar, then
  // 12 in the menu this opened. Idle processes events between them, which lets the menu appear.
  for (size_t i = 1; i < path.size(); ++i) {
    const int above = path[i - 1];
    const int entry = path[i];
    Then([this, bar, above, entry] {
      QAction* action = window_.ActionOf(entry);
      if (!action) return script_.Refuse("finds no menu entry " + std::to_string(entry));
      if (window_.Kind(above) == ControlKind::kMenubar) {
        ClickWidget(bar, bar->actionGeometry(action).center());
        return;
      }
      // The action's parent is the first guess, but an action can be shown in several menus; a
      // visible one that holds it takes precedence, since that is where a click can land.
      QMenu* menu = qobject_cast<QMenu*>(action->parent());
      for (QObject* owner : action->associatedObjects()) {
        if (auto* candidate = qobject_cast<QMenu*>(owner); candidate && candidate->isVisible()) menu = candidate;
      }
      if (!menu || !menu->isVisible()) return script_.Refuse("finds the menu of entry " + std::to_string(entry) + " closed");
      ClickWidget(menu, menu->actionGeometry(action).center());
    });
  }
}

void QtWindowDriver::Press(int control) {
  // The control must exist, since its kind is dereferenced here. Kinds that a press means nothing
  // to do nothing.
  const ControlKind kind = *window_.Kind(control);
  switch (kind) {
    case ControlKind::kMenuItem: return PressMenuItem(control);
    case ControlKind::kButton:
    case ControlKind::kCheck:
    case ControlKind::kRadio:
      // Checked now so that the script hears of it; Click itself just does nothing when the widget
      // has gone by the time it runs.
      if (!window_.WidgetOf(control)) return script_.Refuse("finds no widget for control " + std::to_string(control));
      return Click(control);
    case ControlKind::kTab:
      Then([this, control] {
        const int sheet = Parent(control);
        auto* tabs = qobject_cast<QTabWidget*>(window_.WidgetOf(sheet));
        if (!tabs) return script_.Refuse("finds no sheet for tab " + std::to_string(control));
        // The tab bar counts pages from 0, so the tabs of the same sheet that come earlier in
        // Controls() are counted. With tabs 6, 8 and 9 on sheet 5, tab 9 gets index 2. This holds
        // as long as pages are added in that order.
        int index = 0;
        for (int number : window_.Controls()) {
          if (number == control) break;
          if (Parent(number) == sheet && window_.Kind(number) == ControlKind::kTab) ++index;
        }
        ClickDirect(tabs->tabBar(), tabs->tabBar()->tabRect(index).center());
      });
      return;
    case ControlKind::kEntry:
    case ControlKind::kSpin:
    case ControlKind::kText:
    case ControlKind::kDropList:
    case ControlKind::kList:
      // A press on a field just moves the focus into it; a real click could also open a drop list
      // or change the row of a list.
      return FocusControl(control);
    default: return;
  }
}

void QtWindowDriver::AcceptControl(int control) {
  // Nothing a user does accepts a control without changing it; the event
  // comes as the headless toolkit gives it.
  Then([this, control] {
    // The focus moves first, so the procedure finds the control focused when it takes the event.
    window_.Select(control);
    window_.Post(Event{EventKind::kAccepted, control});
  });
}

void QtWindowDriver::FocusControl(int control) {
  // The way a prompt's hot key moves the focus.
  Then([this, control] {
    // For this focus reason a line edit selects its text, as it does on Tab; with the default
    // reason it would not.
    if (QWidget* widget = window_.WidgetOf(control)) widget->setFocus(Qt::ShortcutFocusReason);
  });
}

void QtWindowDriver::Choose(int control, int row, int child) {
  // A child is a control of its own and is pressed as such; the row then plays no part.
  if (child) return Press(child);
  const ControlKind kind = *window_.Kind(control);
  if (kind == ControlKind::kList) {
    Then([this, control, row] {
      auto* list = qobject_cast<QListWidget*>(window_.WidgetOf(control));
      // Rows count from 1 and Qt's items from 0, so row 3 is item 2. Row 0 or a row past the end
      // gives null and is refused.
      QListWidgetItem* item = list ? list->item(row - 1) : nullptr;
      if (!item) return script_.Refuse("finds no row " + std::to_string(row));
      // As on the headless toolkit, choosing a row leaves the focus where it was.
      const int before = window_.FocusedControl();
      window_.Select(control);
      // Scrolling has to come before the rectangle is read, as the rectangle is relative to the
      // visible part. The viewport, not the list, is what receives mouse events for items.
      list->scrollToItem(item);
      ClickDirect(list->viewport(), list->visualItemRect(item).center());
      RestoreFocus(before, control);
    });
    return;
  }
  // A drop list: opened, walked to the row with the keys, Enter.
  auto before = std::make_shared<int>(0);
  // The two gestures run at different times, so the earlier focus is kept in shared storage that
  // outlives this call.
  Then([this, control, before] {
    *before = window_.FocusedControl();
    window_.Select(control);
    if (auto* combo = qobject_cast<QComboBox*>(window_.WidgetOf(control))) combo->showPopup();
  });
  Then([this, control, row, before] {
    auto* combo = qobject_cast<QComboBox*>(window_.WidgetOf(control));
    // Events were processed since the previous gesture, so a list still hidden did not open, and
    // the keys would go nowhere useful.
    if (!combo || !combo->view()->isVisible()) return script_.Refuse("finds the drop list closed");
    QWidget* popup = combo->view()->window();
    // Home makes the walk independent of the current choice: row 4 takes Home and three times
    // Down, row 1 just Home. The keys go to the popup's own window, which is separate from the
    // toolkit window.
    SendKey(popup, Qt::Key_Home);
    for (int i = 1; i < row; ++i) SendKey(popup, Qt::Key_Down);
    SendKey(popup, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    RestoreFocus(*before, control);
  });
}

void QtWindowDriver::Type(int control, const std::string& text) {
  const ControlKind kind = *window_.Kind(control);
  if (kind != ControlKind::kEntry && kind != ControlKind::kSpin && kind != ControlKind::kText) {
    return script_.Refuse(std::string("takes no typed text on a ") + ControlKindName(kind) +
                          " on the Qt toolkit (a drop list is chosen from: use choose)");
  }
  // Into the field, select all, type, and leave it, so that the widget's
  // own checks run; the focus stays on the field.
  Then([this, control, text] {
    QWidget* widget = window_.WidgetOf(control);
    if (!widget) return;
    window_.Select(control);
    SendKey(widget, Qt::Key_A, Qt::ControlModifier);
    // Typing replaces what is selected; typing nothing must remove it.
    if (text.empty()) SendKey(widget, Qt::Key_Delete, Qt::NoModifier);
    TypeText(widget, QString::fromStdString(text));
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == widget || widget->isAncestorOf(focus))) {
      focus->clearFocus();
    } else {
      // A window the X server has not activated yet (activation comes
      // later, more so on a busy machine) gives the field no focus to lose:
      // it is left as a focus out would leave it.
      QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
      QCoreApplication::sendEvent(widget, &out);
    }
    if (window_.WidgetOf(control)) window_.Select(control);
  });
}

void QtWindowDriver::Spin(int control, bool up) {
  Then([this, control, up] {
    auto* spin = qobject_cast<QSpinBox*>(window_.WidgetOf(control));
    if (!spin) return;
    window_.Select(control);
    // Just the style knows where the arrows are. The option is filled by hand because the spin
    // box's own way of doing so is protected.
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.rect = spin->rect();
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = spin->hasFrame();
    // The rectangle is in the spin box's own coordinates, which is what ClickDirect expects.
    const QRect arrow = spin->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                      up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, spin);
    ClickDirect(spin, arrow.center());
  });
}

void QtWindowDriver::Key(int key, int control) {
  if (key == kKeyCtrlWheelUp || key == kKeyCtrlWheelDown) {
    // One notch of the wheel with Ctrl held, over the middle of the window.
    return Then([this, control, key] {
      if (control) window_.Select(control);
      QWidget* top = window_.TopLevel();
      QWindow* handle = top->windowHandle();
      if (!handle) return;
      const QPointF at = QPointF(top->width() / 2.0, top->height() / 2.0);
      QWheelEvent wheel(at, top->mapToGlobal(at), QPoint(), QPoint(0, key == kKeyCtrlWheelUp ? 120 : -120),
                        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(handle, &wheel);
    });
  }
  const auto [qtKey, modifiers] = QtKeyOf(key);
  if (qtKey == Qt::Key_unknown) {
    return script_.Refuse(std::string(KeyName(key)) + " is a mouse button on the Qt toolkit: use click, dclick or rclick");
  }
  Then([this, control, qtKey, modifiers, key] {
    // Only a focus that moves selects the field's text, as a Tab would.
    if (control && window_.FocusedControl() != control) window_.Select(control);
    SendKey(window_.TopLevel(), qtKey, modifiers, modifiers & Qt::ControlModifier ? QString() : TextOfKey(key));
  });
}

void QtWindowDriver::MouseDown(int x, int y, int modifiers) {
  const Qt::KeyboardModifiers mods = (modifiers & kModCtrl ? Qt::ControlModifier : Qt::NoModifier) |
                                     (modifiers & kModShift ? Qt::ShiftModifier : Qt::NoModifier);
  Then([this, x, y, mods] {
    // Moves and the release have no modifiers of their own in the script, so those of the press
    // are kept for the whole drag.
    heldModifiers_ = mods;
    Mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton, mods);
  });
}

void QtWindowDriver::MouseMove(int x, int y) {
  Then([this, x, y] { Mouse(QEvent::MouseMove, x, y, Qt::NoButton, heldModifiers_); });
}

void QtWindowDriver::MouseUp(int x, int y) {
  Then([this, x, y] {
    Mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, heldModifiers_);
    // Cleared after the release has been sent, which still has to report them; the next move then
    // starts without.
    heldModifiers_ = Qt::NoModifier;
  });
}

void QtWindowDriver::DoubleClick(int x, int y) {
  // The second press of a double click, as Qt reports it.
  Then([this, x, y] {
    Mouse(QEvent::MouseButtonDblClick, x, y, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
  });
}

void QtWindowDriver::RightClick(int x, int y) {
  Then([this, x, y] {
    Mouse(QEvent::MouseButtonPress, x, y, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, x, y, Qt::RightButton);
  });
}

void QtWindowDriver::Scroll(int control, EventKind kind) {
  // What a click on the scroll bar's arrows and page areas, or the list's
  // Ctrl+Home and Ctrl+End, set off.
  Then([this, control, kind] {
    QWidget* list = window_.WidgetOf(control);
    // A control without a widget also fails this cast and gets the same refusal.
    if (!qobject_cast<QListWidget*>(list)) return script_.Refuse("needs a list on the Qt toolkit");
    if (kind == EventKind::kScrollTop || kind == EventKind::kScrollBottom) {
      // The keys need the focus; the scroll bar they stand for takes none.
      const int before = window_.FocusedControl();
      window_.Select(control);
      // SendKey reaches the focused widget of the window, which is why the list was selected
      // first.
      SendKey(list, kind == EventKind::kScrollTop ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
      RestoreFocus(before, control);
      return;
    }
    QScrollBar* bar = nullptr;
    // Scroll bars nested deeper in the list are passed over, and if there are several direct
    // children the last one is taken.
    for (QScrollBar* candidate : list->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) bar = candidate;
    if (!bar) return script_.Refuse("finds no scroll bar");
    // Triggering the action, instead of setting a value, makes the bar emit the signals a user's
    // click would. What is not one of the three kinds named here acts as page down.
    bar->triggerAction(kind == EventKind::kScrollUp     ? QAbstractSlider::SliderSingleStepSub
                       : kind == EventKind::kScrollDown ? QAbstractSlider::SliderSingleStepAdd
                       : kind == EventKind::kPageUp     ? QAbstractSlider::SliderPageStepSub
                                                        : QAbstractSlider::SliderPageStepAdd);
  });
}

void QtWindowDriver::Thumb(int control, int position) {
  Then([this, control, position] {
    QWidget* list = window_.WidgetOf(control);
    QScrollBar* bar = nullptr;
    // A control without a widget leaves bar null and ends in the same refusal as a list without a
    // scroll bar.
    if (list) {
      for (QScrollBar* candidate : list->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) bar = candidate;
    }
    if (!bar) return script_.Refuse("finds no scroll bar");
    // The slider must be down while it moves, since Qt reports a drag just for a held slider.
    // Letting go reports its end, and on a bar without tracking this is when the value takes
    // effect. A position outside the range is brought to the nearest end.
    bar->setSliderDown(true);
    bar->setSliderPosition(position);
    bar->setSliderDown(false);
  });
}

void QtWindowDriver::Sized(int width, int height) {
  Then([this, width, height] {
    window_.SetInt(kWindow, Prop::kWidth, width);
    window_.SetInt(kWindow, Prop::kHeight, height);
    // Posted once, after both dimensions are set, so the procedure reads the final size when it
    // takes the event.
    window_.Post(Event{EventKind::kSized});
  });
}

void QtWindowDriver::Request(EventKind kind, int control) {
  Then([this, kind, control] {
    // Closing the widget sends a real close event, so the window's own handling of it runs. Other
    // requests have no such widget action here and are queued as events directly.
    if (kind == EventKind::kCloseWindow && control == kWindow) {
      window_.TopLevel()->close();  // as the title bar's close button does
      return;
    }
    window_.Post(Event{kind, control});
  });
}

}  // namespace velmor::ui::qt
