// SPDX-License-Identifier: Apache-2.0
// Selection by mouse and keyboard, handle drags and keyboard moves, driven
// through the event handler on the headless window.
#include "editing_fixture.h"

namespace velmor::canvas::testing {
namespace {

using Events = EditingTest;

// The cases share one design: the detail area starts at (800, 1600), so control A at (100, 200) in
// band 4 lies at (900, 1800) on the window, 1000 wide and 500 high. Its right edge is therefore
// 1900, and the second case shows that a click exactly on that edge still counts.
TEST_F(Events, ClickSelectsWhatLiesUnderTheMouse) {
  struct Case {
    int x, y;
    Hit expected;
    const char* what;
  };
  const Case cases[] = {
      {1400, 2050, {kSelectControl, 4, a_}, "a control"},
      {1900, 2050, {kSelectControl, 4, a_}, "the right edge of a control"},
      {5000, 2000, {kSelectBand, 4, 0}, "a band outside its controls"},
      {5000, 1200, {kSelectBand, 2, 0}, "the page header"},
      {5000, 5000, {kSelectDetailArea, 0, 0}, "the detail area over the greyed page form"},
      {5000, 10500, {kSelectPaper, 0, 0}, "the page form outside the detail area"},
      {400, 400, {kSelectPaper, 0, 0}, "the paper"},
      {8900, 100, {kSelectBand, 5, 0}, "outside the paper: the selection stays"},
  };
  for (const Case& c : cases) {
    // Each case starts from band 5, which none of the clicks inside the paper should select. A
    // click that did nothing would then show up as a wrong selection, and the last case, outside
    // the 8500-wide paper, can expect exactly this starting value.
    canvas_.SetSelection(kSelectBand, 5, 0);
    canvas_.ShowSelection();
    Run("click " + std::to_string(c.x) + " " + std::to_string(c.y));
    EXPECT_EQ(Selection(), c.expected) << c.what;
  }
  // Selecting is not an edit: after all these clicks the design must still count as unchanged.
  EXPECT_FALSE(canvas_.IsChanged());
  Run("click 1400 2050");
  EXPECT_EQ(window_->StatusText(2), "Box");
  // The top-left handle shares its corner with the control, so handles lie inside the outline and
  // not centred on it.
  const Element& handle = canvas_.Primary().handles[HandleBox::kTopLeft];
  EXPECT_EQ(handle.windowX, 900);
  EXPECT_EQ(handle.windowY, 1800);
}

// Both appended boxes lie at window (950, 1850), 100 x 100, wholly inside A. At (1000, 1900) all
// three contain the point: size rules out A, and between the two equal boxes the one appended
// first wins. At (1800, 1900) just A is left.
TEST_F(Events, HitTestPrefersTheSmallestThenTheEarliestControl) {
  ControlEntry small;
  small.kind = kBox;
  small.element = {0, WindowKind::kNone, 150, 250, 100, 100};
  int32_t first = canvas_.AppendControl(4, small)->element.controlNumber;
  int32_t twin = canvas_.AppendControl(4, small)->element.controlNumber;
  canvas_.Relayout();
  EXPECT_EQ(canvas_.HitTest(1000, 1900), (Hit{kSelectControl, 4, first}));
  EXPECT_NE(first, twin);
  EXPECT_EQ(canvas_.HitTest(1800, 1900), (Hit{kSelectControl, 4, a_}));
}

// A press on the control already selected must start a drag instead of selecting again. The handle
// is 70 wide and lies inside the corner, so its centre is (1865, 2265), and the release at (2165,
// 2465) adds 300 to the width and 200 to the height while the position stays.
TEST_F(Events, PressOnTheSelectionReachesTheHandleAndDragResizes) {
  Run("click 1400 2050");
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 4, a_}));
  Run("drag " + PieceAt(HandleBox::kBottomRight) + " 2165 2465");  // +300, +200
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 4, a_})) << "the press did not reselect";
  EXPECT_NE(toolkit_->TraceText().find("DragStart"), std::string::npos);
  EXPECT_EQ(DesignRect(a_), (Rect{100, 200, 1300, 700}));
  EXPECT_EQ(WindowRect(a_), (Rect{900, 1800, 1300, 700}));
  EXPECT_TRUE(canvas_.IsChanged());
  // A finished drag leaves no state behind: the flags are cleared, the frame is hidden and the
  // cursor is back to normal. A leftover flag would make the next mouse move continue a drag that
  // has ended.
  EXPECT_EQ(canvas_.DragFlags(), 0);
  EXPECT_EQ(Colour(canvas_.Primary().frame.controlNumber), kNoColour) << "frame hidden again";
  EXPECT_EQ(toolkit_->GetCursor(), ui::kCursorNormal);
  // The handles follow the new size: the right edge is now 900 + 1300 = 2200, and a handle 70 wide
  // that ends there starts at 2130.
  EXPECT_EQ(canvas_.Primary().handles[HandleBox::kBottomRight].windowX, 900 + 1300 - 70);
}

// The handle's centre is at y 1835, so the release at 1335 asks for y 200 - 500 = -300, which
// stops at 0. The height still takes the full 500, from 500 to 1000, so the bottom edge moves from
// 700 to 1000 in the band.
TEST_F(Events, TopEdgeDragStopsAtTheBandTop) {
  Run("click 1400 2050");
  Run("drag " + PieceAt(HandleBox::kTopMiddle) + " 1400 1335");  // 500 up, band top 300 up
  EXPECT_EQ(DesignRect(a_), (Rect{100, 0, 1000, 1000}));
  EXPECT_EQ(WindowRect(a_), (Rect{900, 1600, 1000, 1000}));
}

// The start area is round and measured by the squared distance: 30 * 30 + 20 * 20 = 1300 stays
// below 40 * 40 = 1600. The release must then leave the control as it was, without marking the
// design as changed.
TEST_F(Events, DragWithinTheStartAreaChangesNothing) {
  Run("click 1400 2050");
  Run("drag " + PieceAt(HandleBox::kBottomRight) + " 1895 2285");  // 30, 20: 1300 < 1600
  EXPECT_EQ(DesignRect(a_), (Rect{100, 200, 1000, 500}));
  EXPECT_FALSE(canvas_.IsChanged());
  EXPECT_EQ(canvas_.DragFlags(), 0);
}

TEST_F(Events, MillimetreDragsStartBeyondOneMillimetre) {
  canvas_.SetUnit('M');
  // The unit switch is itself a change. Saving clears the flag, so that the checks below see only
  // what the drags do.
  canvas_.SaveDesign();
  const Rect a = WindowRect(a_);
  Run("click " + std::to_string(a.x + a.width / 2) + " " + std::to_string(a.y + a.height / 2));
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 4, a_}));
  // A right or bottom edge lies at position plus size, so one less is the last millimetre inside
  // the control. The corner is computed once and stays valid for the second drag because the first
  // one changes nothing.
  const int cornerX = a.x + a.width - 1, cornerY = a.y + a.height - 1;
  auto drag = [&](int dx, int dy) {
    Run("drag " + std::to_string(cornerX) + " " + std::to_string(cornerY) + " " +
        std::to_string(cornerX + dx) + " " + std::to_string(cornerY + dy) + " 1");
  };
  // One millimetre sideways gives a squared distance of 1, which is still inside the start area.
  // One in both directions gives 2 and starts the drag, so the limit itself does not count as
  // movement.
  drag(1, 0);
  EXPECT_EQ(WindowRect(a_), a) << "1 mm is inside the start area";
  EXPECT_FALSE(canvas_.IsChanged());
  drag(1, 1);
  EXPECT_EQ(WindowRect(a_), (Rect{a.x, a.y, a.width + 1, a.height + 1}));
  EXPECT_TRUE(canvas_.IsChanged());
}

// While the mouse moves, just the frame shows the new size; the control keeps its own until the
// release. That is why Esc has nothing to restore, and why the release after it must not apply the
// last position.
TEST_F(Events, EscEndsAMovingDragWithoutChanges) {
  Run("click 1400 2050");
  Run("down " + PieceAt(HandleBox::kBottomRight) + "\nmove 2200 2500");
  EXPECT_NE(canvas_.DragFlags() & kBitMoving, 0);
  EXPECT_EQ(Colour(canvas_.Primary().frame.controlNumber), kBlack);
  // From the handle's centre at (1865, 2265) the move to (2200, 2500) is 335 right and 235 down,
  // and the frame shows the control's size plus exactly that.
  EXPECT_EQ(WindowRect(canvas_.Primary().frame.controlNumber),
            (Rect{900, 1800, 1000 + 335, 500 + 235}));
  EXPECT_EQ(toolkit_->GetCursor(), ui::kCursorSizeNwSe);
  Run("key Esc");
  EXPECT_EQ(consumed_, std::vector<bool>{true});
  Run("up 2200 2500");
  EXPECT_EQ(DesignRect(a_), (Rect{100, 200, 1000, 500}));
  EXPECT_FALSE(canvas_.IsChanged());

  // Without Esc the release position decides, not the last move.
  Run("down " + PieceAt(HandleBox::kBottomRight) + "\nmove 2200 2500\nup 2365 2365");
  // The release at (2365, 2365) is 500 right and 100 down of the press. Had the last move decided,
  // the size would be 1335 x 735.
  EXPECT_EQ(DesignRect(a_), (Rect{100, 200, 1500, 600}));
}

TEST_F(Events, FrameDragMovesEverySelectedControl) {
  Run("click 1400 2050\nclick 1500 2900 ctrl");  // A, then C with A as secondary
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 5, c_}));
  ASSERT_EQ(canvas_.SecondaryCount(), 1);
  // The press in the middle of C takes its frame, not a handle, so the drag moves by (200, 100)
  // without resizing. A follows by the same distance although it belongs to another band.
  Run("drag 1500 2900 1700 3000");
  EXPECT_EQ(DesignRect(c_), (Rect{500, 200, 800, 400}));
  EXPECT_EQ(DesignRect(a_), (Rect{300, 300, 1000, 500}));
  EXPECT_EQ(canvas_.SecondaryCount(), 1) << "a drag keeps the multiple selection";
  // A move to the left beyond the band edge stops every control at x = 0.
  Run("drag 1700 3000 700 3000");
  // The drag asks for 1000 to the left, from x 500 for C and 300 for A. Each control stops at 0 by
  // itself, so the distance of 200 between them is lost.
  EXPECT_EQ(DesignRect(c_).x, 0);
  EXPECT_EQ(DesignRect(a_).x, 0);
}

// A secondary's handles work like those of the selected control, and the size change, 300 by 200,
// applies to both: C grows from 800 x 400 to 1100 x 600. C also stays the selected control,
// although the press was on A.
TEST_F(Events, HandleOfASecondaryResizesTheWholeSelection) {
  Run("click 1400 2050\nclick 1500 2900 ctrl");  // C selected, A secondary
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 5, c_}));
  const Element& handle = canvas_.Secondaries()[0].handles[HandleBox::kBottomRight];
  const int hx = handle.windowX + handle.windowWidth / 2;
  const int hy = handle.windowY + handle.windowHeight / 2;
  Run("drag " + std::to_string(hx) + " " + std::to_string(hy) + " " + std::to_string(hx + 300) +
      " " + std::to_string(hy + 200));
  EXPECT_EQ(consumed_.front(), true) << "the press on a secondary goes to its handle";
  EXPECT_EQ(DesignRect(a_), (Rect{100, 200, 1300, 700}));
  EXPECT_EQ(DesignRect(c_), (Rect{300, 100, 1100, 600}));
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 5, c_}));
  EXPECT_EQ(canvas_.SecondaryCount(), 1);
}

// Regression: the hit test wanted the mouse exactly on a line 0 high, and
// the handles of a control smaller than a handle lay outside what counted
// as the control, so neither could be dragged.
TEST_F(Events, ThinAndSmallControlsTakeTheMouseWithinAPixel) {
  ControlEntry line;
  line.kind = kLine;
  line.element = {0, WindowKind::kNone, 3000, 600, 2000, 0};  // window y 2200
  const int32_t across = canvas_.AppendControl(4, line)->element.controlNumber;
  ControlEntry dot;
  dot.kind = kBox;
  dot.element = {0, WindowKind::kNone, 5500, 100, 20, 20};  // window (6300, 1700)
  const int32_t small = canvas_.AppendControl(4, dot)->element.controlNumber;
  canvas_.Relayout();
  // The tolerance is one pixel, converted to design units. The clicks below at 2201 and 2202 test
  // its limit only because a pixel is one unit high here.
  ASSERT_EQ(window_->PixelHeight(), 1) << "the headless window has no pixels";

  Run("click 4000 2201");
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 4, across})) << "one pixel below the line";
  Run("click 5000 2000\nclick 4000 2202");
  EXPECT_EQ(Selection(), (Hit{kSelectBand, 4, 0})) << "two pixels below it";
  // The click at 2199 tests the tolerance above the line and selects it again, since the click
  // before went to the band. The drag then moves it 300 down, from y 600 to 900.
  Run("click 4000 2199\ndrag 4000 2200 4000 2500");
  EXPECT_EQ(DesignRect(across), (Rect{3000, 900, 2000, 0})) << "moved by its frame";

  Run("click 6310 1710");
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 4, small}));
  // The handles of a box 20 x 20 overlap and reach 50 beyond it; left of
  // the box the right-middle handle lies uppermost.
  const Element& handle = canvas_.Primary().handles[HandleBox::kRightMiddle];
  // The handle spans 6250 to 6320, so its centre is 6285, 15 left of the box and beyond the
  // one-pixel tolerance. The press there can reach the control only through its handle, which is
  // the case tested.
  ASSERT_LT(handle.windowX + handle.windowWidth / 2, 6300 - 1);
  Run("drag " + PieceAt(HandleBox::kRightMiddle) + " 6585 1710");  // 300 right
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 4, small})) << "the press went to the handle";
  EXPECT_EQ(DesignRect(small), (Rect{5500, 100, 20 + 300, 20}));
}

// Regression: a band's own handle over one of its controls selected the
// control instead of starting the band's drag.
TEST_F(Events, BandHandleOverItsControlDragsTheBand) {
  ControlEntry corner;
  corner.kind = kBox;
  corner.element = {0, WindowKind::kNone, 0, 0, 400, 300};
  const int32_t under = canvas_.AppendControl(4, corner)->element.controlNumber;
  canvas_.Relayout();
  Run("click 5000 2000");
  ASSERT_EQ(Selection(), (Hit{kSelectBand, 4, 0}));
  // This drag does not cross the control; it makes the band 300 higher. The next one is the case
  // tested: the top-left handle's centre (835, 1635) lies inside the box, which covers 800 to 1200
  // across and 1600 to 1900 down.
  Run("drag " + PieceAt(HandleBox::kBottomLeft) + " 835 2865");  // 300 down, the band's bottom-left
  Run("drag " + PieceAt(HandleBox::kTopLeft) + " 1035 1635");    // 200 right
  EXPECT_EQ(Selection(), (Hit{kSelectBand, 4, 0}));
  EXPECT_EQ(BandAt(4).element.x, 200);
  EXPECT_EQ(BandAt(4).element.height, 1300);
  // A control's position is relative to its band, so moving and sizing the band leaves the design
  // values of the control alone.
  EXPECT_EQ(DesignRect(under), (Rect{0, 0, 400, 300}));
}

// The frame of a selected band moves it; its top-middle handle sizes it
// from the top.
TEST_F(Events, BandFrameMovesAndTopHandleSizes) {
  Run("click 5000 1200");
  ASSERT_EQ(Selection(), (Hit{kSelectBand, 2, 0}));
  // The move is 300 up, from y 800 to 500. Moving must not replace the stored height of -1 by the
  // 800 it stands for on the window; otherwise the band would lose its default height.
  Run("drag 5000 1200 5000 900");
  EXPECT_EQ(BandAt(2).element.y, 500);
  EXPECT_EQ(BandAt(2).element.height, -1) << "a default height stays default";
  EXPECT_EQ(WindowRect(BandAt(2).element.controlNumber), (Rect{800, 500, 6900, 800}));
  Run("drag " + PieceAt(HandleBox::kTopMiddle) + " 4285 335");  // 200 up
  EXPECT_EQ(BandAt(2).element.y, 300);
  // Sizing does need a real height: the 800 shown on the window plus the 200 of the drag is stored
  // in place of -1.
  EXPECT_EQ(BandAt(2).element.height, 1000);
}

TEST_F(Events, PaperResizesOnlyFromItsRightAndBottom) {
  const HandleBox& box = canvas_.Primary();
  ASSERT_EQ(canvas_.SelectionState(), kSelectPaper);
  // The paper's origin is fixed, so its top-left handle must ignore the press and leave the
  // changed flag alone.
  Run("drag " + PieceAt(HandleBox::kTopLeft) + " 300 300");
  EXPECT_EQ(canvas_.Paper().width, 8500) << "top-left is no drag source";
  EXPECT_FALSE(canvas_.IsChanged());
  Run("drag " + PieceAt(HandleBox::kRightMiddle) + " 8965 5850");  // +500
  EXPECT_EQ(canvas_.Paper().width, 9000);
  EXPECT_EQ(canvas_.Paper().height, 11700);
  // The window grows with the paper and keeps 700 beyond its width.
  EXPECT_EQ(window_->GetInt(ui::kWindow, ui::Prop::kWidth), 9000 + 700);
  EXPECT_EQ(box.target, &canvas_.Paper());
}

TEST_F(Events, ArrowKeysMoveAndSizeBySteps) {
  canvas_.SetStep(40);
  Run("click 1400 2050\nclick 2900 1850 ctrl");  // B selected, A secondary
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 4, b_}));
  // Three steps of 40 take B from x 2000 to 1880. A would reach -20 and stops at 0 by itself,
  // without holding B back. The four keys are not consumed, unlike the keys pressed on a band in
  // the next test.
  Run("key Left\nkey Left\nkey Left\nkey Down");
  EXPECT_EQ(DesignRect(a_), (Rect{0, 240, 1000, 500})) << "x 100 stops at 0";
  EXPECT_EQ(DesignRect(b_), (Rect{1880, 240, 500, 300}));
  EXPECT_EQ(consumed_, (std::vector<bool>{false, false, false, false}));
  Run("key CtrlRight\nkey CtrlUp");
  EXPECT_EQ(DesignRect(b_), (Rect{1880, 240, 540, 260}));
  EXPECT_EQ(WindowRect(b_), (Rect{2680, 1840, 540, 260}));
  EXPECT_TRUE(canvas_.IsChanged());

  // Ctrl+Left on a width below the step gives 0.
  Run("click 5000 2000\nclick 1100 2050");
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 4, a_}));
  // Twenty-six steps of 40 take off up to 1040, enough for the width of 1000 even after one step
  // of growth. The click on the band before it ends the multiple selection; without it a click on
  // A, a secondary, would leave B selected.
  for (int i = 0; i < 26; ++i) Run("key CtrlLeft");
  EXPECT_EQ(DesignRect(a_).width, 0);
}

TEST_F(Events, KeysThatNeedAControlAreSwallowedElsewhere) {
  Run("click 5000 2000");
  ASSERT_EQ(Selection(), (Hit{kSelectBand, 4, 0}));
  Run("key Left\nkey CtrlDown\nkey Esc");
  // The arrow keys are consumed although they have nothing to move on a band, while Esc passes
  // through because no drag is running.
  EXPECT_EQ(consumed_, (std::vector<bool>{true, true, false}));
  Run("click 400 400\nkey Delete");
  EXPECT_EQ(consumed_.back(), true);
  EXPECT_EQ(DesignRect(a_), (Rect{100, 200, 1000, 500}));
  EXPECT_FALSE(canvas_.IsChanged());
}

TEST_F(Events, CtrlClickBuildsAndUnwindsAMultipleSelection) {
  Run("click 1400 2050\nclick 2900 1850 ctrl\nclick 1500 2900 ctrl\nclick 5000 1200 ctrl");
  // The band click is no control: a plain click, which ends the selection.
  EXPECT_EQ(Selection(), (Hit{kSelectBand, 2, 0}));
  EXPECT_EQ(canvas_.SecondaryCount(), 0);

  // Select A, then add B and C: two blue boxes, the last-added around B.
  Run("click 1400 2050\nclick 2900 1850 ctrl\nclick 1500 2900 ctrl");
  ASSERT_EQ(canvas_.SecondaryCount(), 2);
  EXPECT_EQ(canvas_.Secondaries()[0].target, &Control(a_).element);
  EXPECT_EQ(canvas_.Secondaries()[1].target, &Control(b_).element);
  // The number is kept, not a reference to the box, because the box is removed below and the check
  // there asks the window about this very handle.
  int32_t handle = canvas_.Secondaries()[1].handles[0].controlNumber;
  EXPECT_EQ(window_->GetInt(handle, ui::Prop::kFillColor), kBlue);
  EXPECT_EQ(window_->GetInt(handle, ui::Prop::kMouseMove), 1) << "full mode";

  // Ctrl+click on the selected control: the last-added becomes the selection.
  Run("click 1500 2900 ctrl");
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 4, b_}));
  EXPECT_EQ(canvas_.SecondaryCount(), 1);
  EXPECT_FALSE(window_->Kind(handle).has_value()) << "its box is gone";

  // Ctrl+click on a secondary takes it out of the selection.
  Run("click 1400 2050 ctrl");
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 4, b_}));
  EXPECT_EQ(canvas_.SecondaryCount(), 0);
  Run("click 2900 1850 ctrl");
  EXPECT_EQ(consumed_, std::vector<bool>{true}) << "nothing left to unwind";
}

TEST_F(Events, ClickOnASecondaryKeepsTheSelection) {
  Run("click 1400 2050\nclick 1500 2900 ctrl");
  // Without Ctrl a press on a secondary leaves the selection as it is, since it may be the start
  // of a drag of all selected controls.
  Run("click 1400 2050");
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 5, c_}));
  EXPECT_EQ(canvas_.SecondaryCount(), 1);
  Run("click 5000 2000");
  EXPECT_EQ(canvas_.SecondaryCount(), 0) << "a click elsewhere ends the multiple selection";
}

TEST_F(Events, TabWalksTheDesignInBothDirections) {
  // The walk starts at the paper, selected after the load, and visits each band before its
  // controls. Band 1, the page form, is left out because it is only greyed in this view. The last
  // step returns to the paper, so the backward walk can start there.
  const std::vector<Hit> forward = {
      {kSelectDetailArea, 0, 0}, {kSelectBand, 2, 0},     {kSelectBand, 4, 0},
      {kSelectControl, 4, a_},   {kSelectControl, 4, b_}, {kSelectBand, 5, 0},
      {kSelectControl, 5, c_},   {kSelectPaper, 0, 0},
  };
  for (const Hit& expected : forward) {
    Run("key Tab");
    EXPECT_EQ(Selection(), expected);
  }
  const std::vector<Hit> backward = {
      {kSelectControl, 5, c_}, {kSelectBand, 5, 0},  {kSelectControl, 4, b_},
      {kSelectControl, 4, a_}, {kSelectBand, 4, 0},  {kSelectBand, 2, 0},
      {kSelectDetailArea, 0, 0}, {kSelectPaper, 0, 0},
  };
  for (const Hit& expected : backward) {
    Run("key ShiftTab");
    EXPECT_EQ(Selection(), expected);
  }
  // Tab ends the multiple selection and goes on from C, the last control, to the paper. The
  // page-form walk below relies on starting there.
  Run("click 1400 2050\nclick 1500 2900 ctrl\nkey Tab");
  EXPECT_EQ(canvas_.SecondaryCount(), 0);

  // Page-form view: only the page form, then back to the paper.
  canvas_.SetView('F');
  Run("key Tab");
  EXPECT_EQ(Selection(), (Hit{kSelectBand, 1, 0}));
  Run("key Tab");
  EXPECT_EQ(Selection(), (Hit{kSelectPaper, 0, 0}));
  Run("key ShiftTab");
  EXPECT_EQ(Selection(), (Hit{kSelectBand, 1, 0}));
  Run("key ShiftTab");
  EXPECT_EQ(Selection(), (Hit{kSelectBand, 1, 0})) << "no band before it: stays";
}

}  // namespace
}  // namespace velmor::canvas::testing
