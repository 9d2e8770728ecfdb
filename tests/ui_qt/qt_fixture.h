// SPDX-License-Identifier: Apache-2.0
// A fresh library context with the Qt back end at 96 dpi, and helpers that
// feed a window mouse and key input the way the window system does (sent to
// its QWindow, before any widget sees it).
//
// Accept() on a window with nothing queued would wait for the user; the
// fixture's idle hook posts an event of kind kNone instead, so Drain() stops.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <memory>
#include <vector>

#include "platform/context.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/qt/window.h"

namespace velmor::ui::qt {

// Mouse input at a pixel position on the client area.
inline void SendMouse(QtWindow& window, QEvent::Type type, QPoint clientPixels,
                      Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* top = window.TopLevel();
  const QPointF local = window.Client()->mapTo(top, clientPixels);
  const QPointF global = top->mapToGlobal(local);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                : type == QEvent::MouseMove        ? Qt::MouseButtons(Qt::LeftButton)
                                                                   : Qt::MouseButtons(button);
  QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
  QCoreApplication::sendEvent(top->windowHandle(), &event);
}

class QtFixture : public ::testing::Test {
 protected:
  void SetUp() override { Install(Options{1.0, 96}); }

  // A fresh context with a Qt toolkit of these options.
  void Install(Options options) {
    Context::Reset();
    toolkit_ = &InstallQtToolkit(options);
    toolkit_->SetIdleHook([](QtWindow& window) { window.Post(Event{EventKind::kNone}); });
  }
  void TearDown() override { Context::Reset(); }

  // Opens the window and takes its kOpenWindow event.
  std::unique_ptr<QtWindow> Open(const WindowDef& def) {
    std::unique_ptr<Window> window = toolkit_->OpenWindow(def);
    if (!window) return nullptr;
    std::unique_ptr<QtWindow> qtWindow(static_cast<QtWindow*>(window.release()));
    auto first = qtWindow->Accept();
    EXPECT_TRUE(first && first->kind == EventKind::kOpenWindow);
    return qtWindow;
  }

  // Every event up to the point where the window would wait.
  static std::vector<Event> Drain(QtWindow& window) {
    std::vector<Event> events;
    while (auto event = window.Accept()) {
      if (event->kind == EventKind::kNone) break;
      events.push_back(*event);
    }
    return events;
  }

  static void Mouse(QtWindow& window, QEvent::Type type, QPoint clientPixels, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendMouse(window, type, clientPixels, button, modifiers);
  }

  // A click on the middle of a control.
  static void Click(QtWindow& window, int control) {
    const QPoint centre = window.WidgetOf(control)->geometry().center();
    Mouse(window, QEvent::MouseButtonPress, centre);
    Mouse(window, QEvent::MouseButtonRelease, centre);
  }

  static void Key(QtWindow& window, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  const QString& text = QString()) {
    QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
    QCoreApplication::sendEvent(window.TopLevel()->windowHandle(), &event);
  }

  static ControlDef Def(ControlKind kind, int number, int x, int y, int width, int height, std::string text = {},
                        int parent = 0) {
    ControlDef def;
    def.kind = kind;
    def.number = number;
    def.x = x;
    def.y = y;
    def.width = width;
    def.height = height;
    def.text = std::move(text);
    def.parent = parent;
    return def;
  }

  static WindowDef Dialog(Unit unit, int width, int height) {
    WindowDef def;
    def.name = "TESTWINDOW";
    def.title = "Test";
    def.unit = unit;
    def.width = width;
    def.height = height;
    return def;
  }

  QtToolkit* toolkit_ = nullptr;
};

}  // namespace velmor::ui::qt
