// SPDX-License-Identifier: Apache-2.0
// A stable plain-text description of a canvas and its window controls, for
// traces and regression checks: the settings, the paper, the detail area,
// every band and control with its control number, kind, design and window
// rectangle and the attributes its window control has set, the handle
// boxes, the selection and the status text.
#pragma once

#include <string>

#include "canvas/layout_canvas.h"

namespace velmor::canvas {

// Lines end in "\n". REQUIRES: `window` is the canvas's window.
std::string DumpCanvas(const LayoutCanvas& canvas, const ui::Window& window);

}  // namespace velmor::canvas
