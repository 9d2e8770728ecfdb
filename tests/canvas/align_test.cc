// SPDX-License-Identifier: Apache-2.0
// Alignment and sizing of a multiple selection to the selected control.
#include "editing_fixture.h"

namespace velmor::canvas::testing {
namespace {

using Align = EditingTest;

TEST_F(Align, EdgesLineUpInWindowPositionsAcrossBands) {
  // C (band 5) selected at window (1100, 2700, 800, 400); A (band 4) at
  // (900, 1800, 1000, 500) is the secondary.
  struct Case {
    void (LayoutCanvas::*command)();
    Rect window;
    const char* what;
  };
  // The commands act on the same control in turn, so each result builds on the one before.
  // AlignRight brings x back to 900, and the last two change only y.
  const Case cases[] = {
      {&LayoutCanvas::AlignLeft, {1100, 1800, 1000, 500}, "left: x 1100"},
      {&LayoutCanvas::AlignRight, {900, 1800, 1000, 500}, "right: 1100 + 800 - 1000"},
      {&LayoutCanvas::AlignBottom, {900, 2600, 1000, 500}, "bottom: 2700 + 400 - 500"},
      {&LayoutCanvas::AlignTop, {900, 2700, 1000, 500}, "top: y 2700"},
  };
  // The control clicked last, with ctrl, becomes the reference; the one selected before it becomes
  // the secondary that moves.
  Run("click 1400 2050\nclick 1500 2900 ctrl");
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 5, c_}));
  for (const Case& c : cases) {
    (canvas_.*c.command)();
    EXPECT_EQ(WindowRect(a_), c.window) << c.what;
    // Band 4 begins at window (800, 1600) and design positions count from there: aligned left, A
    // has x 1100 - 800 = 300.
    EXPECT_EQ(DesignRect(a_).x, c.window.x - 800) << c.what;
    EXPECT_EQ(DesignRect(a_).y, c.window.y - 1600) << c.what;
  }
  EXPECT_EQ(WindowRect(c_), (Rect{1100, 2700, 800, 400})) << "the reference never moves";
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 5, c_}));
  EXPECT_EQ(canvas_.SecondaryCount(), 1);
  EXPECT_TRUE(canvas_.IsChanged());
}

// Band 5 begins at window y 2600, so reaching A's 1800 would need a design y of -800. The position
// stops at 0 and C lands at 2600.
TEST_F(Align, AlignTopStopsAtTheTopOfTheTargetsBand) {
  Run("click 1500 2900\nclick 1400 2050 ctrl");  // A selected (y 1800), C secondary
  canvas_.AlignTop();
  EXPECT_EQ(DesignRect(c_), (Rect{300, 0, 800, 400}));
  EXPECT_EQ(WindowRect(c_).y, 2600);
}

TEST_F(Align, SameSizeGivesTheReferencesActualSize) {
  ControlEntry label;
  label.kind = kString;
  label.text = "Total";
  // A width and height of -1 stand for the default size, so the true size is known only from the
  // window after Relayout.
  label.element = {0, WindowKind::kNone, 2000, 100, -1, -1};
  int32_t s = canvas_.AppendControl(5, label)->element.controlNumber;
  canvas_.Relayout();
  const Rect actual = WindowRect(s);
  ASSERT_GT(actual.width, 0);
  Run("click 1400 2050\nclick " + std::to_string(actual.x + 5) + " " +
      std::to_string(actual.y + 5) + " ctrl");
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 5, s}));

  canvas_.SameWidth();
  EXPECT_EQ(DesignRect(a_), (Rect{100, 200, actual.width, 500}));
  canvas_.SameHeight();
  EXPECT_EQ(DesignRect(a_), (Rect{100, 200, actual.width, actual.height}));
  EXPECT_EQ(WindowRect(a_), (Rect{900, 1800, actual.width, actual.height}));
  canvas_.SameSize();
  EXPECT_EQ(DesignRect(s), (Rect{2000, 100, -1, -1})) << "the reference keeps its default size";
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 5, s}));
  ASSERT_EQ(canvas_.SecondaryCount(), 1);
  // Secondaries point at the control's own element, so the addresses are compared.
  EXPECT_EQ(canvas_.Secondaries()[0].target, &Control(a_).element);
}

// With a single selection the commands must neither move it nor mark the design as changed.
TEST_F(Align, WithoutASecondaryNothingChanges) {
  Run("click 1400 2050");
  canvas_.AlignLeft();
  canvas_.SameSize();
  EXPECT_FALSE(canvas_.IsChanged());
  EXPECT_EQ(DesignRect(a_), (Rect{100, 200, 1000, 500}));
}

}  // namespace
}  // namespace velmor::canvas::testing
