// SPDX-License-Identifier: Apache-2.0
// Mouse and keys of a QtWindow turned into toolkit events.
//
// A pull loop cannot ask the procedure while Qt is inside a press, so a
// press that needs an answer (pre-press, pre-alerted key) is taken out of
// Qt's hands and kept, with whatever mouse input follows it, until the
// procedure answers through AnswerPrePress (or calls Accept() again, which
// counts as "consumed"). Then the press either goes on - into our own drag
// when it hit a drag source, else back to Qt as if it had just arrived - or
// becomes an alerted key. Drags are tracked here, not with QDrag: the
// procedure moves its own frames while the button is held.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QWindow>

#include "platform/ui/qt/input.h"
#include "platform/ui/qt/window.h"

namespace velmor::ui::qt {
namespace {

int ModifierBits(Qt::KeyboardModifiers modifiers) {
  int bits = 0;
  if (modifiers & Qt::ShiftModifier) bits |= kModShift;
  if (modifiers & Qt::ControlModifier) bits |= kModCtrl;
  if (modifiers & Qt::AltModifier) bits |= kModAlt;
  return bits;
}

template <class E>
std::unique_ptr<E> Copy(const E* event) {
  return std::unique_ptr<E>(static_cast<E*>(event->clone()));
}

}  // namespace

std::pair<int, Qt::KeyboardModifiers> QtKeyOf(int key) {
  switch (key) {
    case kKeyEnter: return {Qt::Key_Return, Qt::NoModifier};
    case kKeyEsc: return {Qt::Key_Escape, Qt::NoModifier};
    case kKeyTab: return {Qt::Key_Tab, Qt::NoModifier};
    case kKeyShiftTab: return {Qt::Key_Backtab, Qt::ShiftModifier};
    case kKeyDelete: return {Qt::Key_Delete, Qt::NoModifier};
    case kKeyLeft: return {Qt::Key_Left, Qt::NoModifier};
    case kKeyRight: return {Qt::Key_Right, Qt::NoModifier};
    case kKeyUp: return {Qt::Key_Up, Qt::NoModifier};
    case kKeyDown: return {Qt::Key_Down, Qt::NoModifier};
    case kKeyCtrlLeft: return {Qt::Key_Left, Qt::ControlModifier};
    case kKeyCtrlRight: return {Qt::Key_Right, Qt::ControlModifier};
    case kKeyCtrlUp: return {Qt::Key_Up, Qt::ControlModifier};
    case kKeyCtrlDown: return {Qt::Key_Down, Qt::ControlModifier};
    case kKeyF4: return {Qt::Key_F4, Qt::NoModifier};
    case kKeyAltEnter: return {Qt::Key_Return, Qt::AltModifier};
    default: break;
  }
  if (key > kKeyCtrlShiftBase && key < kKeyCtrlShiftBase + 127) {
    return {key - kKeyCtrlShiftBase, Qt::ControlModifier | Qt::ShiftModifier};
  }
  if (key > kKeyCtrlBase && key < kKeyCtrlBase + 127) return {key - kKeyCtrlBase, Qt::ControlModifier};
  if (key > 0 && key < 0x110000) {
    const QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1);
    const QString upper = text.toUpper();
    return {upper.size() == 1 ? static_cast<int>(upper.at(0).unicode()) : static_cast<int>(Qt::Key_unknown), Qt::NoModifier};
  }
  return {Qt::Key_unknown, Qt::NoModifier};
}

int KeyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool alt = modifiers & Qt::AltModifier;
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return alt ? kKeyAltEnter : kKeyEnter;
    case Qt::Key_F4: return ctrl || alt ? kKeyNone : kKeyF4;
    case Qt::Key_Escape: return kKeyEsc;
    case Qt::Key_Backtab: return kKeyShiftTab;
    case Qt::Key_Tab: return shift ? kKeyShiftTab : kKeyTab;
    case Qt::Key_Delete: return kKeyDelete;
    case Qt::Key_Left: return ctrl ? kKeyCtrlLeft : kKeyLeft;
    case Qt::Key_Right: return ctrl ? kKeyCtrlRight : kKeyRight;
    case Qt::Key_Up: return ctrl ? kKeyCtrlUp : kKeyUp;
    case Qt::Key_Down: return ctrl ? kKeyCtrlDown : kKeyDown;
    default: break;
  }
  // Ctrl with a letter, digit or sign is named by the key, not by the
  // control character it types; Shift+digit keys come as their sign.
  if (ctrl && !alt && qtKey > ' ' && qtKey < 127) {
    return shift && qtKey >= 'A' && qtKey <= 'Z' ? CtrlShiftKey(static_cast<char>(qtKey))
                                                  : CtrlKey(static_cast<char>(qtKey));
  }
  if (ctrl || alt || text.isEmpty()) return kKeyNone;
  const char32_t code = text.toUcs4().value(0);
  if (code < 0x20 || code == 0x7f) return kKeyNone;
  return static_cast<int>(code);
}

void InputWatcher::Watch(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool InputWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched->isWindowType()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: return window_.FilterMouse(static_cast<QMouseEvent*>(event));
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        window_.tabKeyDown_ = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        return window_.FilterKey(key);
      }
      case QEvent::KeyRelease: window_.tabKeyDown_ = false; return false;
      case QEvent::Wheel: return window_.FilterWheel(static_cast<QWheelEvent*>(event));
      default: return false;
    }
  }
  if (watched == window_.top_.data()) {
    if (event->type() == QEvent::WindowActivate) {
      // Only coming back from another application counts: a dialog or box
      // of our own that closes hands the activation back without it.
      const bool returned = window_.host_.TakeApplicationReturn();
      if (window_.activatedOnce_ && returned) window_.Queue(Event{EventKind::kGainFocus});
      window_.activatedOnce_ = true;
    } else if (event->type() == QEvent::Resize && event->spontaneous() && !window_.applying_) {
      const auto& queued = window_.input_;
      if (queued.empty() || queued.back().kind != EventKind::kSized) window_.Queue(Event{EventKind::kSized});
    }
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || window_.applying_) return false;
  const int number = window_.ControlOfWidget(widget);
  const QtWindow::Control* control = window_.Find(number);
  if (!control) return false;
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave: {
      auto flag = control->ints.find(Prop::kMouseMove);
      if (flag == control->ints.end() || !flag->second || window_.dragSource_) return false;
      const bool in = event->type() == QEvent::Enter;
      if (in == (window_.hoverControl_ == number)) return false;  // a child of the same control
      window_.hoverControl_ = in ? number : 0;
      window_.Queue(Event{in ? EventKind::kMouseIn : EventKind::kMouseOut, number, kKeyNone, window_.mouseX_,
                          window_.mouseY_});
      return false;
    }
    case QEvent::FocusIn: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::MouseFocusReason &&
          reason != Qt::ShortcutFocusReason) {
        return false;
      }
      // Qt also moves the focus "by tab" when the focused widget is hidden
      // or disabled (another tab shown); that is no choice of the user's.
      if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !window_.tabKeyDown_) return false;
      // A click gives the focus on the way to what it does; only a field
      // that is clicked into is selected by it (a list row, a button, a
      // check box report what the click did instead).
      if (reason == Qt::MouseFocusReason) {
        const ControlKind kind = control->def.kind;
        if (kind != ControlKind::kEntry && kind != ControlKind::kSpin && kind != ControlKind::kText &&
            kind != ControlKind::kDropList) {
          return false;
        }
      }
      const auto& queued = window_.input_;
      if (!queued.empty() && queued.back().kind == EventKind::kSelected && queued.back().control == number) {
        return false;
      }
      window_.Queue(Event{EventKind::kSelected, number});
      return false;
    }
    case QEvent::FocusOut:
      if (control->def.kind == ControlKind::kText && static_cast<QFocusEvent*>(event)->lostFocus()) {
        const std::string now = window_.ReadText(*control, Prop::kText);
        if (now != control->lastText) {
          window_.Find(number)->lastText = now;
          window_.Queue(Event{EventKind::kAccepted, number});
        }
      }
      return false;
    default: return false;
  }
}

QPoint QtWindow::ToUnits(QPointF windowPos) const {
  const QPoint onClient = client_->mapFrom(top_, windowPos.toPoint());
  return QPoint(scale_.FromPixelsX(onClient.x()), scale_.FromPixelsY(onClient.y()));
}

int QtWindow::PixelWidth() const { return scale_.PixelUnitsX(); }
int QtWindow::PixelHeight() const { return scale_.PixelUnitsY(); }

void QtWindow::StartDrag(int control, QPoint unitPos) {
  dragSource_ = control;
  Queue(Event{EventKind::kDragStart, control, kKeyNone, unitPos.x(), unitPos.y()});
}

bool QtWindow::FilterMouse(QMouseEvent* event) {
  if (replaying_ || closed_) return false;
  const QPoint units = ToUnits(event->position());
  mouseX_ = units.x();
  mouseY_ = units.y();
  if (pending_.active && pending_.mouse) {
    pending_.later.push_back(Copy(event));
    return true;
  }
  const QEvent::Type type = event->type();
  const bool held = event->buttons() & (Qt::LeftButton | Qt::RightButton);
  if (dragSource_) {
    if (type == QEvent::MouseMove && held) {
      Queue(Event{EventKind::kMouseMove, dragSource_, kKeyNone, units.x(), units.y()});
      return true;
    }
    if (type == QEvent::MouseButtonRelease && event->button() != Qt::LeftButton) return true;
    // The release, or input that shows it went elsewhere (to a dialog opened
    // meanwhile): the drag ends here. A double click's second press ends the
    // drag it began and is then taken as a double click below.
    const int source = dragSource_;
    dragSource_ = 0;
    Queue(Event{EventKind::kDragEnd, source, kKeyNone, units.x(), units.y()});
    if (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) return true;
  }
  if (swallowRelease_) {
    if (type == QEvent::MouseButtonRelease) {
      swallowRelease_ = false;
      return true;
    }
    if (type == QEvent::MouseMove && held) return true;
    swallowRelease_ = false;
  }
  // Only the client area takes part; menu bar, tool bar and status bar
  // behave as Qt makes them.
  QWidget* hit = top_->childAt(event->position().toPoint());
  const bool onClient = hit == client_ || (hit && client_->isAncestorOf(hit)) ||
                        (!hit && client_ == top_);
  if (!onClient) return false;
  const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  const int control = press ? RegionHolding(ControlOfWidget(hit), event->position(), units) : ControlOfWidget(hit);
  const int mods = ModifierBits(event->modifiers());
  auto alert = [&](int key) {
    Queue(Event{EventKind::kAlertKey, control, key, units.x(), units.y(), mods});
    swallowRelease_ = true;
    return true;
  };
  if (type == QEvent::MouseMove) {
    const Control* found = Find(control);
    if (found && found->ints.count(Prop::kMouseMove) && found->ints.at(Prop::kMouseMove)) {
      Queue(Event{EventKind::kMouseMove, control, kKeyNone, units.x(), units.y(), mods});
    }
    return false;
  }
  if (type == QEvent::MouseButtonDblClick && event->button() == Qt::LeftButton) {
    return Registered(control, kKeyMouseLeft2) ? alert(kKeyMouseLeft2) : false;
  }
  if (type != QEvent::MouseButtonPress) return false;
  if (event->button() == Qt::RightButton) {
    return Registered(control, kKeyMouseRight) ? alert(kKeyMouseRight) : false;
  }
  if (event->button() != Qt::LeftButton) return false;
  if ((event->modifiers() & Qt::ControlModifier) && Registered(control, kKeyCtrlMouseLeft)) {
    return alert(kKeyCtrlMouseLeft);
  }
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (const auto preAlert = ctrl ? std::nullopt : Registered(control, kKeyMouseLeft)) {
    if (!*preAlert) return alert(kKeyMouseLeft);
    pending_.active = true;
    pending_.mouse = true;
    pending_.control = control;
    pending_.key = kKeyMouseLeft;
    pending_.press = Copy(event);
    pending_.later.clear();
    Queue(Event{EventKind::kPrePress, control, kKeyNone, units.x(), units.y(), mods});
    return true;
  }
  if (IsDragSource(control)) {
    StartDrag(control, units);
    return true;
  }
  return false;
}

int QtWindow::RegionHolding(int control, QPointF windowPos, QPoint units) const {
  // A region's last row or column of units can round onto the pixel below
  // or right of it, where Qt finds the widget beneath: the press goes to
  // the topmost region whose rectangle in units holds it, as on the
  // headless toolkit; it can lie no further off than the pixel beside.
  const Control* best = nullptr;
  qsizetype bestPlace = -1;
  for (const QPointF step : {QPointF(0, 0), QPointF(-1, 0), QPointF(0, -1), QPointF(-1, -1)}) {
    const Control* found = Find(ControlOfWidget(top_->childAt((windowPos + step).toPoint())));
    if (!found || found->def.kind != ControlKind::kRegion || !found->widget || found->widget->parent() != client_)
      continue;
    const ControlDef& def = found->def;
    // Half open: a region's right and bottom edges belong to what lies
    // beside it, or a neighbouring handle that only touches the point
    // would win over the one pressed.
    if (units.x() < def.x || units.x() >= def.x + std::max(1, def.width) || units.y() < def.y ||
        units.y() >= def.y + std::max(1, def.height))
      continue;
    const qsizetype place = client_->children().indexOf(found->widget.data());
    if (place > bestPlace) {
      best = found;
      bestPlace = place;
    }
  }
  return best ? best->def.number : control;
}

bool QtWindow::FilterKey(QKeyEvent* event) {
  if (replaying_ || closed_ || pending_.active) return false;
  const int key = KeyCodeOf(event->key(), event->modifiers(), event->text());
  if (key == kKeyNone) return false;
  const int control = FocusedControl();
  const Control* field = Find(control);
  const auto preAlert = field && FieldKeepsKey(field->def.kind, key) ? RegisteredOn(control, key)
                                                                      : Registered(control, key);
  if (!preAlert) return key == kKeyEnter && EnterAccepts(control, event);
  // The key code already says Ctrl or Shift (CtrlRight, ShiftTab); a key
  // event carries no modifier bits of its own, as on the headless toolkit.
  const int mods = 0;
  if (*preAlert) {
    pending_.active = true;
    pending_.mouse = false;
    pending_.control = control;
    pending_.key = key;
    pending_.keyEvent = Copy(event);
    Queue(Event{EventKind::kPreAlertKey, control, key, mouseX_, mouseY_, mods});
    return true;
  }
  Queue(Event{EventKind::kAlertKey, control, key, mouseX_, mouseY_, mods});
  return true;
}

bool QtWindow::FilterWheel(QWheelEvent* event) {
  // Only Ctrl+wheel is ours (zoom); the plain wheel scrolls as Qt does it.
  if (replaying_ || closed_ || pending_.active || !(event->modifiers() & Qt::ControlModifier)) return false;
  const int delta = event->angleDelta().y();
  if (delta == 0) return false;
  const int key = delta > 0 ? kKeyCtrlWheelUp : kKeyCtrlWheelDown;
  const int control = FocusedControl();
  if (!Registered(control, key)) return false;
  Queue(Event{EventKind::kAlertKey, control, key, mouseX_, mouseY_, 0});
  return true;
}

bool QtWindow::EnterAccepts(int number, QKeyEvent* event) {
  // Enter accepts the field that has the focus; only where no field has it
  // does the default button take it. The field sees the key first, so that
  // its own checks run.
  const Control* control = Find(number);
  if (!control || !control->widget) return false;
  // A button that has the focus is pressed by Enter, as by Space: Cancel
  // reached with Tab cancels. Qt would press the default button instead.
  if (control->def.kind == ControlKind::kButton) {
    auto* button = qobject_cast<QAbstractButton*>(control->widget);
    if (!button) return false;
    if (button->isEnabled() && button->isVisible()) button->click();
    return true;
  }
  switch (control->def.kind) {
    case ControlKind::kEntry:
    case ControlKind::kSpin:
    case ControlKind::kDropList:
    case ControlKind::kList:
    case ControlKind::kCheck:
    case ControlKind::kRadio: break;
    default: return false;
  }
  const size_t queued = input_.size();
  QWidget* target = control->widget;
  if (control->def.kind == ControlKind::kEntry || control->def.kind == ControlKind::kSpin) {
    // Straight to the field: an ignored key sent through the application
    // would travel on to the dialog and press its default button.
    static_cast<QObject*>(target)->event(event);
  }
  if (input_.size() == queued) Queue(Event{EventKind::kAccepted, number});
  return true;
}

void QtWindow::ReplayPending(bool consumed) {
  Pending pending = std::move(pending_);
  pending_ = Pending{};
  if (!pending.mouse) {
    if (!consumed) {
      Queue(Event{EventKind::kAlertKey, pending.control, pending.key, mouseX_, mouseY_, 0});
      return;
    }
    replaying_ = true;
    if (QWindow* handle = top_->windowHandle()) QCoreApplication::sendEvent(handle, pending.keyEvent.get());
    replaying_ = false;
    return;
  }
  const QPoint at = ToUnits(pending.press->position());
  QWindow* handle = top_->windowHandle();
  auto toQt = [this, handle](QMouseEvent* event) {
    if (!handle) return;
    replaying_ = true;
    QCoreApplication::sendEvent(handle, event);
    replaying_ = false;
  };
  if (!consumed) {
    Queue(Event{EventKind::kAlertKey, pending.control, kKeyMouseLeft, at.x(), at.y(),
                ModifierBits(pending.press->modifiers())});
    swallowRelease_ = true;
  } else if (IsDragSource(pending.control)) {
    StartDrag(pending.control, at);
  } else {
    toQt(pending.press.get());
  }
  // What came after the press (the second press of a double click among
  // it) is judged now, as if it had just arrived.
  for (const auto& later : pending.later) {
    if (!FilterMouse(later.get())) toQt(later.get());
  }
}

bool QtWindow::IsDragSource(int control) const {
  const Control* found = Find(control);
  if (!found) return false;
  auto id = found->texts.find(Prop::kDragId);
  return id != found->texts.end() && !QString::fromStdString(id->second).trimmed().isEmpty() &&
         EffectivelyVisible(*found) && EffectivelyEnabled(*found);
}

}  // namespace velmor::ui::qt
