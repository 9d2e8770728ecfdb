// SPDX-License-Identifier: Apache-2.0
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

#include "tests/ui_qt/qt_fixture.h"

namespace velmor::ui::qt {
namespace {

using GeometryTest = QtFixture;

struct PlacementCase {
  Unit unit;
  ControlKind kind;
  QRect units;
  QRect pixels;  // at 96 dpi, zoom 1
};

TEST_F(GeometryTest, DefinitionBecomesWidgetsAtPixelRectangles) {
  // Millimetres show the edge rule best. A box from 10 to 30 mm has its edges at 37.8 and 113.4
  // pixels, rounded to 38 and 113, so it is 75 wide. Rounding its size of 20 mm, 75.6 pixels,
  // would give 76. A line gets one pixel more in each direction: 1000 thousandths give 97, and a
  // height of 0 gives 1.
  const PlacementCase cases[] = {
      {Unit::kThousandths, ControlKind::kBox, {500, 250, 1000, 125}, {48, 24, 96, 12}},
      // Edges are rounded, not sizes: 1234 -> 118, 1567 -> 150.
      {Unit::kThousandths, ControlKind::kBox, {1234, 10, 333, 0}, {118, 1, 32, 0}},
      {Unit::kThousandths, ControlKind::kLine, {0, 0, 1000, 0}, {0, 0, 97, 1}},
      {Unit::kMillimetres, ControlKind::kBox, {10, 5, 20, 15}, {38, 19, 75, 57}},
      {Unit::kMillimetres, ControlKind::kRegion, {0, 0, 254, 100}, {0, 0, 960, 378}},
      // A region of no size still takes a press on one pixel.
      {Unit::kThousandths, ControlKind::kRegion, {1000, 1450, 2000, 0}, {96, 139, 192, 1}},
  };
  for (const PlacementCase& c : cases) {
    WindowDef def = Dialog(c.unit, 3000, 3000);
    def.controls.push_back(Def(c.kind, 5, c.units.x(), c.units.y(), c.units.width(), c.units.height()));
    auto window = Open(def);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->WidgetOf(5)->geometry(), c.pixels) << "unit " << static_cast<int>(c.unit);
    // The size reads back as defined even where the widget differs from it: the region of height 0
    // is one pixel high on screen but still answers 0.
    EXPECT_EQ(window->GetInt(5, Prop::kWidth), c.units.width());
    EXPECT_EQ(window->GetInt(5, Prop::kHeight), c.units.height());
  }
}

TEST_F(GeometryTest, ZoomScalesThePixels) {
  // Sets up the toolkit with zoom 2 at 96 dpi. It has to come before Open, since the window takes
  // its scale from the toolkit: 1000 thousandths are then 192 pixels instead of 96.
  Install(Options{2.0, 96});
  WindowDef def = Dialog(Unit::kThousandths, 2000, 2000);
  def.controls.push_back(Def(ControlKind::kBox, 1, 500, 250, 1000, 125));
  auto window = Open(def);
  EXPECT_EQ(window->WidgetOf(1)->geometry(), QRect(96, 48, 192, 24));
  EXPECT_EQ(window->Client()->size(), QSize(384, 384));
}

TEST_F(GeometryTest, PixelSizeInUnitsFollowsUnitAndZoom) {
  struct Case {
    double zoom;
    Unit unit;
    int pixel;  // units, rounded up
  };
  // One pixel is 1000 / 96 = 10.4 thousandths or 25.4 / 96 = 0.26 mm, divided by the zoom.
  // Rounding up keeps the answer at 1 or more, so a step of one pixel is never a step of nothing.
  const Case cases[] = {
      {1.0, Unit::kThousandths, 11},  // 10.4
      {2.0, Unit::kThousandths, 6},   // 5.2
      {1.0, Unit::kMillimetres, 1},   // 0.26
      {0.5, Unit::kMillimetres, 1},   // 0.53
  };
  for (const Case& c : cases) {
    Install(Options{c.zoom, 96});
    auto window = Open(Dialog(c.unit, 1000, 1000));
    EXPECT_EQ(window->PixelWidth(), c.pixel) << c.zoom;
    EXPECT_EQ(window->PixelHeight(), c.pixel) << c.zoom;
  }
  // No new Install here: the last round of the loop left zoom 0.5 in force, and the numbers below
  // depend on that.
  WindowDef def = Dialog(Unit::kMillimetres, 100, 100);
  def.controls.push_back(Def(ControlKind::kRegion, 1, 10, 10, 0, 0));
  auto window = Open(def);
  window->SetInt(kWindow, Prop::kUnit, static_cast<int>(Unit::kThousandths));
  // 1000 / (96 * 0.5) = 20.8, rounded up to 21.
  EXPECT_EQ(window->PixelHeight(), 21) << "after a unit switch, at zoom 0.5";
  EXPECT_EQ(window->GetInt(1, Prop::kWidth), 0) << "a region of no size keeps none";
  EXPECT_EQ(window->GetInt(1, Prop::kHeight), 0);
  // The window's zoom is a percentage and multiplies the toolkit's: 0.5 * 200 % = 1, so a pixel is
  // 10.4 thousandths again and rounds up to 11.
  window->SetInt(kWindow, Prop::kZoom, 200);
  EXPECT_EQ(window->PixelWidth(), 11) << "the window's own zoom counts too";
}

TEST_F(GeometryTest, WrittenPositionsReadBackWithoutDrift) {
  // A thousandth of an inch is a tenth of a pixel: converting the pixels
  // back would give 1229 for 1234, 573 for 567.
  struct Case {
    Unit unit;
    int x, y, width, height;
  };
  // The heights include 1, which in thousandths is a tenth of a pixel. It would be lost if the
  // value were recovered from the widget.
  for (const Case& c : {Case{Unit::kThousandths, 1234, 567, 891, 1}, Case{Unit::kMillimetres, 7, 3, 13, 1},
                        Case{Unit::kDialogUnits, 13, 7, 41, 3}}) {
    WindowDef def = Dialog(c.unit, 400, 400);
    def.controls.push_back(Def(ControlKind::kRegion, 9, 0, 0, 10, 10));
    auto window = Open(def);
    window->SetInt(9, Prop::kX, c.x);
    window->SetInt(9, Prop::kY, c.y);
    window->SetInt(9, Prop::kWidth, c.width);
    window->SetInt(9, Prop::kHeight, c.height);
    EXPECT_EQ(window->GetInt(9, Prop::kX), c.x);
    EXPECT_EQ(window->GetInt(9, Prop::kY), c.y);
    EXPECT_EQ(window->GetInt(9, Prop::kWidth), c.width);
    EXPECT_EQ(window->GetInt(9, Prop::kHeight), c.height);
    const UnitScale& scale = window->Scale();
    // Exact values on reading don't mean that the widget stays behind: it must sit at the pixel
    // which the scale gives for the written number.
    EXPECT_EQ(window->WidgetOf(9)->x(), scale.ToPixelsX(c.x));
    EXPECT_EQ(window->WidgetOf(9)->y(), scale.ToPixelsY(c.y));
  }
}

TEST_F(GeometryTest, DefaultSizeReadsWhatTheWidgetGot) {
  WindowDef def = Dialog(Unit::kThousandths, 4000, 2000);
  def.controls.push_back(Def(ControlKind::kString, 1, 100, 100, -1, -1, "A fairly long caption"));
  auto window = Open(def);
  QWidget* label = window->WidgetOf(1);
  EXPECT_EQ(label->size(), label->sizeHint());
  // With -1 there is no written value to return, so the width is worked out back from the label's
  // pixels.
  EXPECT_EQ(window->GetInt(1, Prop::kWidth), window->Scale().FromPixelsX(label->width()));
  EXPECT_GT(window->GetInt(1, Prop::kWidth), 500);

  window->SetInt(1, Prop::kWidth, 3000);
  // 3000 thousandths * 96 / 1000 = 288 pixels. From here the written width counts, not the
  // caption's.
  EXPECT_EQ(label->width(), 288);
  window->SetInt(1, Prop::kWidth, -1);  // back to the default size
  EXPECT_EQ(label->width(), label->sizeHint().width());
}

TEST_F(GeometryTest, DialogUnitsFollowTheWindowFont) {
  WindowDef small = Dialog(Unit::kDialogUnits, 200, 100);
  small.font = FontSpec{"", 8, 0, 0};
  small.controls.push_back(Def(ControlKind::kBox, 1, 0, 0, 100, 40));
  // Copied after the box was added, so the two definitions differ in font size only.
  WindowDef large = small;
  large.font.size = 16;
  auto first = Open(small);
  const QSize smallBox = first->WidgetOf(1)->size();
  // Closes the first window before the second opens. The box size was copied out beforehand,
  // because the widget goes with its window.
  first.reset();
  auto second = Open(large);
  const QSize largeBox = second->WidgetOf(1)->size();
  // Doubling the font should roughly double the box. Font metrics come in whole pixels and needn't
  // double exactly, so the test asks only for more than one and a half times.
  EXPECT_GT(largeBox.width(), smallBox.width() * 3 / 2);
  EXPECT_GT(largeBox.height(), smallBox.height() * 3 / 2);
  EXPECT_EQ(second->GetInt(1, Prop::kWidth), 100);
}

TEST_F(GeometryTest, UnitChangeKeepsThePixelsAndReadsInTheNewUnit) {
  WindowDef def = Dialog(Unit::kThousandths, 4000, 4000);
  def.controls.push_back(Def(ControlKind::kBox, 1, 1000, 2000, 500, 250));
  auto window = Open(def);
  const QRect before = window->WidgetOf(1)->geometry();
  window->SetInt(kWindow, Prop::kUnit, static_cast<int>(Unit::kMillimetres));
  EXPECT_EQ(window->WidgetOf(1)->geometry(), before);
  // The stored thousandths are converted, not relabelled: 96 pixels are 25.4 mm and read as 25,
  // 192 pixels are 50.8 mm and read as 51.
  EXPECT_EQ(window->GetInt(1, Prop::kX), 25);  // 96 px
  EXPECT_EQ(window->GetInt(1, Prop::kY), 51);  // 192 px
  EXPECT_EQ(window->GetInt(kWindow, Prop::kWidth), 102);
  window->SetInt(1, Prop::kX, 20);
  // Writes after the switch are taken in millimetres: 20 * 96 / 25.4 = 75.6, which rounds to 76.
  EXPECT_EQ(window->WidgetOf(1)->x(), 76);
}

TEST_F(GeometryTest, AttributesRoundTrip) {
  WindowDef def = Dialog(Unit::kDialogUnits, 300, 200);
  def.controls.push_back(Def(ControlKind::kCheck, 1, 5, 5, -1, -1, "Check"));
  def.controls.push_back(Def(ControlKind::kSpin, 2, 5, 20, 50, 12).With(Prop::kRangeLow, 1).With(Prop::kRangeHigh, 99));
  def.controls.push_back(Def(ControlKind::kDropList, 3, 5, 40, 80, 12).With(Prop::kItems, std::string("a|b|c")));
  def.controls.push_back(Def(ControlKind::kList, 4, 100, 5, 80, 60).With(Prop::kItems, std::string("r1|r2|r3|r4")));
  def.controls.push_back(Def(ControlKind::kBox, 5, 100, 80, 20, 20));
  def.controls.push_back(Def(ControlKind::kString, 6, 5, 60, 80, 10, "Label"));
  def.controls.push_back(Def(ControlKind::kEntry, 7, 5, 80, 80, 12));
  def.controls.push_back(Def(ControlKind::kProgress, 8, 5, 100, 80, 8));
  def.controls.push_back(Def(ControlKind::kText, 9, 200, 5, 80, 40));
  def.controls.push_back(Def(ControlKind::kRegion, 10, 200, 60, 10, 10));
  auto window = Open(def);

  struct IntCase {
    int control;
    Prop prop;
    int value;
  };
  const IntCase ints[] = {
      {1, Prop::kChecked, 1},        {2, Prop::kValue, 42},          {3, Prop::kSelected, 2},
      {4, Prop::kSelected, 3},       {5, Prop::kColor, 255},         {5, Prop::kFillColor, 16711680},
      {5, Prop::kRound, 1},          {6, Prop::kJustify, kJustifyRight}, {8, Prop::kValue, 30},
      {10, Prop::kCursor, kCursorSizeNwSe}, {10, Prop::kMouseMove, 1}, {6, Prop::kFontSize, 14},
      {6, Prop::kFontStyle, kFontWeightBold | kFontItalic}, {6, Prop::kFontColor, 255},
      {4, Prop::kVScroll, 1},        {4, Prop::kThumb, 60},
  };
  for (const IntCase& c : ints) {
    window->SetInt(c.control, c.prop, c.value);
    EXPECT_EQ(window->GetInt(c.control, c.prop), c.value) << PropName(c.prop) << " of " << c.control;
  }
  struct TextCase {
    int control;
    Prop prop;
    std::string value;
  };
  // The text with umlaut and sharp s is given as UTF-8 bytes. Its final "e" is a literal of its
  // own because e is a hex digit and would otherwise be read as part of the \x9f escape.
  const TextCase texts[] = {
      {7, Prop::kText, "hello"},           {6, Prop::kText, "Gr\xc3\xbc\xc3\x9f" "e"},
      {6, Prop::kTip, "a tip"},            {4, Prop::kItems, "x|y"},
      {9, Prop::kText, "two\nlines"},      {10, Prop::kDragId, "handle"},
      {6, Prop::kFontName, "Serif"},       {3, Prop::kText, "c"},
  };
  for (const TextCase& c : texts) {
    window->SetText(c.control, c.prop, c.value);
    EXPECT_EQ(window->GetText(c.control, c.prop), c.value) << PropName(c.prop) << " of " << c.control;
  }
  // The widgets show what was written.
  EXPECT_TRUE(static_cast<QCheckBox*>(window->WidgetOf(1))->isChecked());
  // The integer cases had left row 2 selected, so the 3 can only come from writing the text.
  EXPECT_EQ(window->GetInt(3, Prop::kSelected), 3);  // text "c" chose the third row
  EXPECT_EQ(window->WidgetOf(10)->cursor().shape(), Qt::SizeFDiagCursor);
  // Tested as a bit, because a QLabel's alignment also carries a vertical part.
  EXPECT_TRUE(static_cast<QLabel*>(window->WidgetOf(6))->alignment() & Qt::AlignRight);
  EXPECT_EQ(window->WidgetOf(6)->font().pointSize(), 14);
  EXPECT_TRUE(window->WidgetOf(6)->font().italic());
  // A value the program sets outside the spin's range is held as it is, as
  // on the headless toolkit; the range stays what was declared for typing.
  for (int value : {500, -1, 0}) {
    window->SetInt(2, Prop::kValue, value);
    EXPECT_EQ(window->GetInt(2, Prop::kValue), value);
    EXPECT_EQ(window->GetText(2, Prop::kText), std::to_string(value));
  }
  EXPECT_EQ(window->GetInt(2, Prop::kRangeLow), 1);
  EXPECT_EQ(window->GetInt(2, Prop::kRangeHigh), 99);
}

TEST_F(GeometryTest, HiddenAndDisabledReachTheChildren) {
  WindowDef def = Dialog(Unit::kDialogUnits, 300, 200);
  def.controls.push_back(Def(ControlKind::kGroup, 1, 5, 5, 100, 80, "Group"));
  // The last argument is the parent, so the entry belongs to group 1.
  def.controls.push_back(Def(ControlKind::kEntry, 2, 10, 20, 60, 12, "", 1));
  auto window = Open(def);
  window->SetInt(1, Prop::kHidden, 1);
  EXPECT_FALSE(window->WidgetOf(2)->isVisible());
  // Hiding the group takes the entry off the screen but doesn't change the entry's own property.
  // Otherwise showing the group again couldn't tell which children had been hidden on their own
  // account.
  EXPECT_EQ(window->GetInt(2, Prop::kHidden), 0);  // its own flag
  window->SetInt(1, Prop::kHidden, 0);
  window->SetInt(1, Prop::kDisabled, 1);
  EXPECT_TRUE(window->WidgetOf(2)->isVisible());
  EXPECT_FALSE(window->WidgetOf(2)->isEnabled());
}

TEST_F(GeometryTest, TabsShowOnlyTheControlsOfTheSelectedTab) {
  WindowDef def = Dialog(Unit::kDialogUnits, 300, 200);
  def.controls.push_back(Def(ControlKind::kSheet, 1, 5, 5, 200, 150));
  def.controls.push_back(Def(ControlKind::kTab, 2, 5, 20, 200, 135, "First", 1));
  def.controls.push_back(Def(ControlKind::kTab, 3, 5, 20, 200, 135, "Second", 1));
  // Both entries take the same place in the window, one under each tab, so only the choice of tab
  // decides which of them is seen.
  def.controls.push_back(Def(ControlKind::kEntry, 4, 10, 30, 60, 12, "", 2));
  def.controls.push_back(Def(ControlKind::kEntry, 5, 10, 30, 60, 12, "", 3));
  auto window = Open(def);
  auto* sheet = static_cast<QTabWidget*>(window->WidgetOf(1));
  EXPECT_EQ(sheet->count(), 2);
  EXPECT_EQ(sheet->tabText(1), "Second");
  EXPECT_TRUE(window->WidgetOf(4)->isVisible());
  EXPECT_FALSE(window->WidgetOf(5)->isVisible());
  // The selected tab counts from 1 in the property and from 0 in QTabWidget, so 2 here is the tab
  // at index 1.
  window->SetInt(1, Prop::kSelected, 2);
  EXPECT_FALSE(window->WidgetOf(4)->isVisible());
  EXPECT_TRUE(window->WidgetOf(5)->isVisible());
  // Controls in a tab keep window coordinates.
  EXPECT_EQ(window->GetInt(5, Prop::kX), 10);
  // The entry's Qt parent is the client area and not a tab page. Qt therefore doesn't hide it
  // along with the page, and the toolkit has to do so when the tab changes.
  EXPECT_EQ(window->WidgetOf(5)->parentWidget(), window->Client());
  // Also empties the queue, so the single event found below must come from the switch made on the
  // widget itself.
  EXPECT_TRUE(Drain(*window).empty());  // the procedure's own switch is no event
  sheet->setCurrentIndex(0);            // as a click on the first tab does
  auto events = Drain(*window);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::kNewSelection);
  EXPECT_EQ(events[0].control, 1);
  EXPECT_TRUE(window->WidgetOf(4)->isVisible());
  EXPECT_EQ(window->GetInt(1, Prop::kSelected), 1);
}

TEST_F(GeometryTest, ControlsAreCreatedAndDestroyedAtRunTime) {
  auto window = Open(Dialog(Unit::kThousandths, 4000, 4000));
  EXPECT_TRUE(window->CreateControl(Def(ControlKind::kBox, 100, 0, 0, 1000, 1000)));
  // A refused control leaves the existing ones alone. The number must be free, the parent must
  // exist, and 0 is not a valid control number.
  EXPECT_FALSE(window->CreateControl(Def(ControlKind::kString, 100, 0, 0, 100, 100)));  // number in use
  EXPECT_FALSE(window->CreateControl(Def(ControlKind::kString, 101, 0, 0, 100, 100, "", 55)));  // no parent
  EXPECT_FALSE(window->CreateControl(Def(ControlKind::kString, 0, 0, 0, 100, 100)));
  window->DestroyControl(100);
  EXPECT_FALSE(window->Kind(100));
  EXPECT_EQ(window->WidgetOf(100), nullptr);
  // Once destroyed, a number can be used again, even for another kind of control, and nothing of
  // the old box may show through.
  ASSERT_TRUE(window->CreateControl(Def(ControlKind::kString, 100, 500, 500, 1000, 200, "again")));
  EXPECT_EQ(window->Kind(100), ControlKind::kString);
  EXPECT_EQ(window->GetText(100, Prop::kText), "again");
  // The edges at 500 and 700 thousandths are pixels 48 and 67.2, so the height is 67 - 48 = 19.
  EXPECT_EQ(window->WidgetOf(100)->geometry(), QRect(48, 48, 96, 19));
  // A group takes its contents along.
  ASSERT_TRUE(window->CreateControl(Def(ControlKind::kGroup, 200, 0, 0, 2000, 2000, "G")));
  ASSERT_TRUE(window->CreateControl(Def(ControlKind::kCheck, 201, 100, 100, 800, 200, "c", 200)));
  window->DestroyControl(200);
  EXPECT_FALSE(window->Kind(201));
  // Only the string is left: destroying group 200 also removed 201 from the list of controls.
  EXPECT_EQ(window->Controls(), std::vector<int>{100});
}

TEST_F(GeometryTest, UnusableDefinitionOpensNoWindow) {
  WindowDef def = Dialog(Unit::kDialogUnits, 100, 100);
  def.controls.push_back(Def(ControlKind::kBox, 1, 0, 0, 10, 10));
  def.controls.push_back(Def(ControlKind::kBox, 1, 0, 0, 10, 10));
  EXPECT_EQ(toolkit_->OpenWindow(def), nullptr);
  // Takes the duplicate away first, so the second refusal can only be due to the entry's missing
  // parent, number 7.
  def.controls.pop_back();
  def.controls.push_back(Def(ControlKind::kEntry, 2, 0, 0, 10, 10, "", 7));
  EXPECT_EQ(toolkit_->OpenWindow(def), nullptr);
  // A refused definition must not leave a half-built window behind as the active one.
  EXPECT_EQ(toolkit_->ActiveWindow(), nullptr);
}

TEST_F(GeometryTest, WritesAreCounted) {
  WindowDef def = Dialog(Unit::kThousandths, 1000, 1000);
  def.controls.push_back(Def(ControlKind::kBox, 1, 0, 0, 100, 100));
  auto window = Open(def);
  // Building the controls from the definition doesn't count as writing.
  EXPECT_EQ(window->WriteCount(), 0);
  // The box is already at 0, yet this counts: calls are counted, not changes. With the tip that
  // makes 2, and the read below adds nothing.
  window->SetInt(1, Prop::kX, 0);
  window->SetText(1, Prop::kTip, "t");
  window->GetInt(1, Prop::kX);
  EXPECT_EQ(window->WriteCount(), 2);
}

}  // namespace
}  // namespace velmor::ui::qt
