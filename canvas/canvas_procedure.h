// The procedure "canvas" (registered for velmor-headless and
// velmor-designer): opens a stored design of a store on a canvas window,
// applies the commands given as arguments, runs the window's menu (Report
// properties, Scale 1/1000 inch, Scale millimeter, Band view, Form view,
// Save, Dump) until the window closes, and dumps the canvas (canvas/dump.h)
// to the headless trace or, on another back end, to standard output.
//
//   canvas STORE-DIR DESIGN [unit=1|unit=M] [view=B|view=F] [properties] [save] [dump]
//
// DESIGN is a design number or a design name. The working directory is
// STORE-DIR while the procedure runs and is restored afterwards.
#pragma once

#include <string>
#include <vector>

namespace velmor::canvas {

void RunCanvasProcedure(const std::vector<std::string>& args);

}  // namespace velmor::canvas
