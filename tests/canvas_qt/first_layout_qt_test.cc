// SPDX-License-Identifier: Apache-2.0
// The canvas on the Qt back end (offscreen), where default sizes come from
// real font metrics.
#include "../canvas/first_layout_cases.h"
#include "platform/ui/qt/qt_toolkit.h"

namespace velmor::canvas::testing {
namespace {

class QtFirstLayoutTest : public FirstLayoutTest {
 protected:
  ui::Toolkit& InstallToolkit() override {
    return ui::qt::InstallQtToolkit(ui::qt::Options{1.0, 96});
  }
};

TEST_F(QtFirstLayoutTest, FirstLayoutEqualsTheSecondOnBothUnits) { RunAllCases(); }

TEST_F(QtFirstLayoutTest, UnchangedLayoutAtTheMostNegativePositionsWritesNothing) {
  ExpectMostNegativePositionsLayOutWriteFree();
}

TEST_F(QtFirstLayoutTest, LoadingADesignWithItsOwnFontCreatesEachControlOnce) {
  ExpectLoadCreatesEachControlOnce();
}

}  // namespace
}  // namespace velmor::canvas::testing
