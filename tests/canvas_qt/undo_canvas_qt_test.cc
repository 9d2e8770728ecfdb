// SPDX-License-Identifier: Apache-2.0
// Undo and redo give back the whole canvas on the Qt back end (offscreen),
// where a window keeps its own unit values beside the pixels.
#include "../canvas/undo_canvas_cases.h"
#include "platform/ui/qt/qt_toolkit.h"

namespace velmor::canvas::testing {
namespace {

class QtUndoCanvasTest : public UndoCanvasTest {
 protected:
  ui::Toolkit& InstallToolkit() override { return ui::qt::InstallQtToolkit(ui::qt::Options{1.0, 96}); }
};

TEST_F(QtUndoCanvasTest, UnitSwitchesSameSizeAndMovesAreUndoneToTheWholeCanvas) {
  ExpectUndoRedoGiveBackTheCanvas(KnownFaults());
}

TEST_F(QtUndoCanvasTest, SeededRunsOfEditsAreUndoneToTheWholeCanvas) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ExpectUndoRedoGiveBackTheCanvas(SeededRun(seed, 24));
  }
}

}  // namespace
}  // namespace velmor::canvas::testing
