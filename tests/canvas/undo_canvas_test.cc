// SPDX-License-Identifier: Apache-2.0
// Undo and redo give back the whole canvas on the headless toolkit.
#include "undo_canvas_cases.h"

namespace velmor::canvas::testing {
namespace {

TEST_F(UndoCanvasTest, UnitSwitchesSameSizeAndMovesAreUndoneToTheWholeCanvas) {
  ExpectUndoRedoGiveBackTheCanvas(KnownFaults());
}

TEST_F(UndoCanvasTest, SeededRunsOfEditsAreUndoneToTheWholeCanvas) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ExpectUndoRedoGiveBackTheCanvas(SeededRun(seed, 24));
  }
}

}  // namespace
}  // namespace velmor::canvas::testing
