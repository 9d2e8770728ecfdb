// SPDX-License-Identifier: Apache-2.0
// The driver of one window of the scripted Qt toolkit (platform/ui/qt/
// script.h): script statements as real input, state read from the widgets.
#pragma once

#include <QPoint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/qt/window.h"
#include "platform/ui/script.h"

class QWidget;

namespace velmor::ui::qt {

// Mouse input the way the window system gives it: sent to the top-level
// QWindow of widget at a position on widget.
void SendMouse(QWidget* widget, QPoint at, QEvent::Type type, Qt::MouseButton button,
               Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void ClickWidget(QWidget* widget, QPoint at);  // press and release
void ClickWidget(QWidget* widget);             // on its middle
// A click given to the widget itself, past the window's own watch of the
// mouse (pre-press, alerted keys): what press, choose and spin do.
void ClickDirect(QWidget* widget, QPoint at);
void SendKey(QWidget* window, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = QString());

class QtWindowDriver : public ScriptWindowDriver {
 public:
  QtWindowDriver(ScriptInterpreter& script, QtWindow& window) : script_(script), window_(window) {}

  Window& Target() override { return window_; }
  bool IsVisible(int control) const override { return window_.ControlVisible(control); }
  bool IsEnabled(int control) const override { return window_.ControlEnabled(control); }
  int Parent(int control) const override;
  std::string UseName(int control) const override;
  int StatusZones() const override { return window_.StatusZoneCount(); }
  std::vector<std::pair<Prop, std::string>> StoredAttributes(int control) const override;

  void Press(int control) override;
  void AcceptControl(int control) override;
  void FocusControl(int control) override;
  void Choose(int control, int row, int child) override;
  void Type(int control, const std::string& text) override;
  void Spin(int control, bool up) override;
  void Key(int key, int control) override;
  void MouseDown(int x, int y, int modifiers) override;
  void MouseMove(int x, int y) override;
  void MouseUp(int x, int y) override;
  void DoubleClick(int x, int y) override;
  void RightClick(int x, int y) override;
  void Scroll(int control, EventKind kind) override;
  void Thumb(int control, int position) override;
  void Sized(int width, int height) override;
  void Request(EventKind kind, int control) override;

  // Runs the next gesture of the statements taken so far; false when none
  // is left.
  bool RunGesture();
  int closeRequests = 0;  // close requests for want of input
  bool activated = false;  // waited once for the window to become active

 private:
  void Then(std::function<void()> gesture) { gestures_.push_back(std::move(gesture)); }
  void Click(int control);  // on the middle of its widget, focus unchanged
  // Gives the focus back to `before` (0: takes it from `control`).
  void RestoreFocus(int before, int control);
  void PressMenuItem(int control);
  // The top-level pixel of a position in the window's unit, scrolled into
  // view first where the window scrolls.
  QPoint Reveal(int x, int y);
  void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {});

  ScriptInterpreter& script_;
  QtWindow& window_;
  std::deque<std::function<void()>> gestures_;
  Qt::MouseButtons held_ = Qt::NoButton;
  Qt::KeyboardModifiers heldModifiers_ = Qt::NoModifier;
};

}  // namespace velmor::ui::qt
