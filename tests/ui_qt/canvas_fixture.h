// SPDX-License-Identifier: Apache-2.0
// The canvas on a Qt designer window at 96 dpi: a store and a report type as
// the headless canvas tests have them, the window on the Qt back end, and
// mouse input at pixel positions fed through the canvas's event handler the
// way the designer's loop does.
#pragma once

#include <QPoint>

#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/qt/window.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/ui_qt/qt_fixture.h"

namespace velmor::ui::qt {

class QtCanvasTest : public canvas::testing::CanvasTest {
 protected:
  Toolkit& InstallToolkit() override {
    qt_ = &InstallQtToolkit(Options{1.0, 96});
    qt_->SetIdleHook([](QtWindow& window) { window.Post(Event{EventKind::kNone}); });
    return *qt_;
  }
  void SetUp() override {
    CanvasTest::SetUp();
    auto first = window_->Accept();
    ASSERT_TRUE(first && first->kind == EventKind::kOpenWindow);
  }

  QtWindow& Qt() { return static_cast<QtWindow&>(*window_); }

  // Builds and loads the stored design and shows the whole page, so that
  // every pixel of it can be clicked.
  void Load() {
    BuildAndLoad();
    Qt().ShowWholePage();
    Pump();
  }

  // Client pixel on which a window-unit position is drawn.
  QPoint Pixel(int x, int y) { return Qt().ToClientPixels(x, y); }

  // Hands every queued event to the canvas, as the designer's loop does.
  void Pump() {
    while (auto event = window_->Accept()) {
      if (event->kind == EventKind::kNone) break;
      canvas_.HandleEvent(*event);
    }
  }

  void Press(QPoint at) {
    SendMouse(Qt(), QEvent::MouseButtonPress, at);
    Pump();
  }
  void Release(QPoint at) {
    SendMouse(Qt(), QEvent::MouseButtonRelease, at);
    Pump();
  }
  void Click(QPoint at) {
    Press(at);
    Release(at);
  }
  // Press, move in a few steps and release, each step pumped.
  void Drag(QPoint from, QPoint to) {
    Press(from);
    for (int step = 1; step <= 4; ++step) {
      SendMouse(Qt(), QEvent::MouseMove, from + (to - from) * step / 4);
      Pump();
    }
    Release(to);
  }

  canvas::Hit Selection() const {
    return {canvas_.SelectionState(), canvas_.CurrentBandIndex(), canvas_.CurrentControlNumber()};
  }

  QtToolkit* qt_ = nullptr;
};

}  // namespace velmor::ui::qt
