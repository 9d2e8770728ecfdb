// Calls of the canvas's event handler and editing commands that the
// designer makes only where the canvas provides them: the window is usable
// with a canvas that draws and loads designs before it edits them, and picks
// up each editing command as soon as LayoutCanvas declares it.
//
// Each Call* returns whether the canvas had the operation.
#pragma once

#include <concepts>

#include "platform/ui/toolkit.h"

namespace velmor::shell {

// The canvas's verdict on an event: true = consumed.
template <class Canvas>
bool CallHandleEvent(Canvas& canvas, ui::Window& window, const ui::Event& event) {
  if constexpr (requires { { canvas.HandleEvent(event) } -> std::convertible_to<bool>; }) {
    return canvas.HandleEvent(event);
  } else if constexpr (requires {
                         { canvas.HandleEvent(window, event) } -> std::convertible_to<bool>;
                       }) {
    return canvas.HandleEvent(window, event);
  } else {
    (void)canvas;
    (void)window;
    (void)event;
    return false;
  }
}

#define VELMOR_SHELL_CANVAS_COMMAND(Method)                 \
  template <class Canvas>                                   \
  bool Call##Method(Canvas& canvas) {                       \
    if constexpr (requires { canvas.Method(); }) {          \
      canvas.Method();                                      \
      return true;                                          \
    } else {                                                \
      (void)canvas;                                         \
      return false;                                         \
    }                                                       \
  }

VELMOR_SHELL_CANVAS_COMMAND(BandProperties)
VELMOR_SHELL_CANVAS_COMMAND(InsertBand)
VELMOR_SHELL_CANVAS_COMMAND(DeleteBand)
VELMOR_SHELL_CANVAS_COMMAND(ControlProperties)
VELMOR_SHELL_CANVAS_COMMAND(BeginPlaceControl)
VELMOR_SHELL_CANVAS_COMMAND(DeleteControls)
VELMOR_SHELL_CANVAS_COMMAND(AlignTop)
VELMOR_SHELL_CANVAS_COMMAND(AlignBottom)
VELMOR_SHELL_CANVAS_COMMAND(AlignLeft)
VELMOR_SHELL_CANVAS_COMMAND(AlignRight)
VELMOR_SHELL_CANVAS_COMMAND(SameSize)
VELMOR_SHELL_CANVAS_COMMAND(SameHeight)
VELMOR_SHELL_CANVAS_COMMAND(SameWidth)

#undef VELMOR_SHELL_CANVAS_COMMAND

}  // namespace velmor::shell
