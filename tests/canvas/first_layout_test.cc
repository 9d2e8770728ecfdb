// SPDX-License-Identifier: Apache-2.0
#include "first_layout_cases.h"

namespace velmor::canvas::testing {
namespace {

TEST_F(FirstLayoutTest, FirstLayoutEqualsTheSecondOnBothUnits) { RunAllCases(); }

TEST_F(FirstLayoutTest, UnchangedLayoutAtTheMostNegativePositionsWritesNothing) {
  ExpectMostNegativePositionsLayOutWriteFree();
}

TEST_F(FirstLayoutTest, LoadingADesignWithItsOwnFontCreatesEachControlOnce) {
  ExpectLoadCreatesEachControlOnce();
}

TEST_F(FirstLayoutTest, DetailFitsTheHeightItsControlHasOnTheWindow) {
  // A 12-point String of default height at 700: its line is 208 high.
  StoreLineDesign("1", -1, 12);
  BuildAndLoad();
  int32_t lineHeight = FirstControl(4).element.windowHeight;
  EXPECT_EQ(lineHeight, 208);
  EXPECT_EQ(BandAt(4).element.windowHeight, 700 + lineHeight + 200);
  EXPECT_EQ(BandAt(5).element.windowY, 800 + 700 + lineHeight + 200);
  canvas_.ClearDesign();

  // Millimetres: a 4 mm String at 0 gives the minimum band of 20.
  StoreLineDesign("M", -1, 0);
  BuildAndLoad();
  EXPECT_EQ(FirstControl(4).element.windowHeight, 4);
  EXPECT_EQ(BandAt(4).element.windowHeight, 20);
  EXPECT_EQ(BandAt(5).element.windowY, 40);
}

}  // namespace
}  // namespace velmor::canvas::testing
