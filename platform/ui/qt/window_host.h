// SPDX-License-Identifier: Apache-2.0
// What a Qt window is told by, and tells, the toolkit that opened it. The
// toolkit owns the windows (qt_toolkit.h); a window knows its toolkit only
// through this interface, so the two sides do not use each other's names.
#pragma once

namespace velmor::ui {
struct Event;
}

namespace velmor::ui::qt {

class QtWindow;

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // The scale every window of the toolkit starts from.
  virtual double DpiX() const = 0;
  virtual double DpiY() const = 0;
  virtual double BaseZoom() const = 0;

  // A window built and shown, and a window closed or destroyed.
  virtual void Opened(QtWindow* window) = 0;
  virtual void Closed(QtWindow* window) = 0;
  // Accept() of a window found nothing queued.
  virtual void Idle(QtWindow& window) = 0;
  // An event Accept() hands to the procedure.
  virtual void Delivered(QtWindow& window, const Event& event) = 0;
  // A standard help action of a menu item or button.
  virtual void Help(QtWindow& window, int action) = 0;
  // A write the window refused.
  virtual void Beep() = 0;
  // True once after the application became active again, having been left
  // for another one; a window activated then has gained the focus.
  virtual bool TakeApplicationReturn() = 0;
};

}  // namespace velmor::ui::qt
