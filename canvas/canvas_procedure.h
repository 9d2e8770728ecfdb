// SPDX-License-Identifier: Apache-2.0
// The procedure "canvas" (registered for velmor-headless and
// velmor-designer): opens a stored design of a store on a canvas window,
// applies the commands given as arguments, then runs the window until it
// closes: every event goes to the canvas's event handler first (clicks,
// drags, keys), the rest to the menus Report (properties, scale, view, Save,
// Dump), Bands (properties, insert, delete) and Controls (properties,
// insert, delete, align, same size). At the end it dumps the canvas
// (canvas/dump.h) to the headless trace or, on another back end, to
// standard output.
//
//   canvas STORE-DIR DESIGN [step=N] [zoom=PERCENT] [grid] [snap] [COMMAND...]
//
// zoom= draws the page at that percentage (25 to 400); grid shows the grid
// at the step, snap snaps drags to it.
// COMMAND is one of unit=1 unit=M view=B view=F properties bandproperties
// insertband deleteband controlproperties insertcontrol deletecontrol
// align=top|bottom|left|right same=size|height|width save dump. DESIGN is
// a design number or a design name. The working directory is STORE-DIR
// while the procedure runs and is restored afterwards.
#pragma once

#include <string>
#include <vector>

namespace velmor::canvas {

void RunCanvasProcedure(const std::vector<std::string>& args);

}  // namespace velmor::canvas
