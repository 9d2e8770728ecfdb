// SPDX-License-Identifier: Apache-2.0
// The canvas's mouse editing on the Qt back end, clicked at pixel positions:
// what a user with a real screen hits, where pixel rounding moves every
// mouse position a few units off what is drawn.
#include "tests/ui_qt/canvas_fixture.h"

namespace velmor::ui::qt {
namespace {

using canvas::Hit;
using canvas::kSelectBand;
using canvas::kSelectControl;

// Thousandths of an inch at 96 dpi (one pixel is 10.4 units). The page
// header lies at (800, 500), 6700 x 2700; the page footer at (800, 10950),
// 6700 x 500, with a rule along its top as in the sample invoice.
class CanvasMouseTest : public QtCanvasTest {
 protected:
  void SetUp() override {
    QtCanvasTest::SetUp();
    AddReportType({{"Lines"}});
    StoreDesign({Settings("1", 8500, 11700, 800, 3300, 6700, 7500),
                 Band(canvas::kPageHeader, 2, "PageHeader", 800, 500, 6700, 2700),
                 Band(canvas::kPageFooter, 3, "PageFooter", 800, 10950, 6700, 500),
                 Band(canvas::kDetail, 4, "Lines", 0, 0, -1, 1000),
                 Control(canvas::kString, 2, 0, 0, 1600, 400, "Logo"),
                 Control(canvas::kLine, 2, 0, 950, 6700, 0),   // window y 1450
                 Control(canvas::kLine, 2, 3000, 1200, 0, 800),  // window x 3800
                 Control(canvas::kBox, 2, 5000, 1200, 50, 50),   // below a handle's size
                 Control(canvas::kLine, 3, 0, 0, 6700, 0),
                 Control(canvas::kString, 3, 0, 80, 6700, 160, "Bank")});
    Load();
    // The load orders a band's controls its own way: find them by shape.
    for (const canvas::ControlEntry& control : BandAt(2).controls) {
      const canvas::Element& e = control.element;
      int32_t& slot = control.kind == canvas::kString ? string_
                      : control.kind == canvas::kBox  ? small_
                      : e.height == 0                 ? across_
                                                      : down_;
      slot = e.controlNumber;
    }
  }

  const canvas::Element& ElementOf(int32_t number) { return canvas_.FindControl(number)->element; }
  // The pixel at the centre of a handle of the primary selection.
  QPoint HandlePixel(int piece) {
    const canvas::Element& handle = canvas_.Primary().handles[piece];
    return Pixel(handle.windowX + handle.windowWidth / 2, handle.windowY + handle.windowHeight / 2);
  }

  int32_t string_ = 0, across_ = 0, down_ = 0, small_ = 0;
};

// Regression: a line 0 high or wide was drawn on a pixel that reads back
// a few units off its position, so a click on it selected the band.
TEST_F(CanvasMouseTest, ClickOnTheDrawnPixelOfAThinLineSelectsIt) {
  struct Case {
    QPoint pixel;
    int32_t* control;
    const char* what;
  };
  const Case cases[] = {
      {Pixel(4000, 1450), &across_, "horizontal line"},
      {Pixel(800 + 3000, 2000), &down_, "vertical line"},
  };
  for (const Case& c : cases) {
    canvas_.SetSelection(kSelectBand, 4, 0);
    canvas_.ShowSelection();
    Click(c.pixel);
    EXPECT_EQ(Selection(), (Hit{kSelectControl, 2, *c.control})) << c.what;
  }
  ASSERT_EQ(window_->GetInt(across_, Prop::kY), 1450);
  EXPECT_NE(Qt().Scale().FromPixelsY(Pixel(4000, 1450).y()), 1450) << "the case needs pixel rounding";
}

TEST_F(CanvasMouseTest, ThinLineIsMovedByItsFrame) {
  Click(Pixel(4000, 1450));
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 2, across_}));
  const QPoint from = Pixel(4000, 1450);
  Drag(from, from + QPoint(0, 30));
  const int moved = Qt().Scale().FromPixelsY(from.y() + 30) - Qt().Scale().FromPixelsY(from.y());
  EXPECT_EQ(ElementOf(across_).y, 950 + moved);
  EXPECT_EQ(ElementOf(across_).height, 0);
  EXPECT_EQ(ElementOf(across_).width, 6700);
  EXPECT_TRUE(canvas_.IsChanged());
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 2, across_}));

  // The vertical line, sideways.
  const QPoint on = Pixel(3800, 2000);
  Click(on);
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 2, down_}));
  Drag(on, on + QPoint(30, 0));
  const int across = Qt().Scale().FromPixelsX(on.x() + 30) - Qt().Scale().FromPixelsX(on.x());
  EXPECT_EQ(ElementOf(down_).x, 3000 + across);
  EXPECT_EQ(ElementOf(down_).y, 1200);
  EXPECT_EQ(ElementOf(down_).width, 0);
}

// Regression: the handles of a control smaller than a handle lie outside
// it; a press on one selected the band instead of starting the resize.
TEST_F(CanvasMouseTest, HandlesOfSmallControlsResize) {
  Click(Pixel(5800, 1725));
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 2, small_}));
  // Every handle of a box 50 x 50 reaches out of it; just below the box the
  // top-middle handle lies uppermost.
  const QPoint below = Pixel(5825, 1700 + 50 + 14);
  Drag(below, below - QPoint(0, 20));
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 2, small_}));
  EXPECT_LT(ElementOf(small_).y, 1200 - 150);
  EXPECT_GT(ElementOf(small_).height, 50 + 150);
  EXPECT_EQ(ElementOf(small_).width, 50);

  // The end of the horizontal line: its right-middle handle lies half
  // outside the line and lengthens it.
  Click(Pixel(4000, 1450));
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 2, across_}));
  const QPoint end = HandlePixel(canvas::HandleBox::kRightMiddle) + QPoint(0, -2);
  Drag(end, end + QPoint(20, 0));
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 2, across_}));
  EXPECT_GT(ElementOf(across_).width, 6700 + 150);
  EXPECT_EQ(ElementOf(across_).height, 0);
}

// Regression: the band's own top-left handle lies over its first control;
// a press on it selected the control instead of resizing the band.
TEST_F(CanvasMouseTest, BandHandleOverItsControlDragsTheBand) {
  Click(Pixel(6000, 3000));
  ASSERT_EQ(Selection(), (Hit{kSelectBand, 2, 0}));
  const QPoint corner = HandlePixel(canvas::HandleBox::kTopLeft);
  Drag(corner, corner + QPoint(0, 20));
  EXPECT_EQ(Selection(), (Hit{kSelectBand, 2, 0}));
  EXPECT_GT(BandAt(2).element.y, 500 + 150);
  EXPECT_EQ(BandAt(2).element.y + BandAt(2).element.height, 500 + 2700) << "the bottom stays";
  EXPECT_EQ(ElementOf(string_).y, 0);
}

// Regression: dragging a selected band by its frame grew it from the top.
TEST_F(CanvasMouseTest, FrameDragMovesABand) {
  Click(Pixel(4000, 11420));
  ASSERT_EQ(Selection(), (Hit{kSelectBand, 3, 0}));
  const QPoint from = Pixel(4000, 11420);
  Drag(from, from - QPoint(0, 50));
  const int moved = Qt().Scale().FromPixelsY(from.y()) - Qt().Scale().FromPixelsY(from.y() - 50);
  EXPECT_EQ(BandAt(3).element.y, 10950 - moved);
  EXPECT_EQ(BandAt(3).element.height, 500);
  EXPECT_EQ(Selection(), (Hit{kSelectBand, 3, 0}));
}

}  // namespace
}  // namespace velmor::ui::qt
