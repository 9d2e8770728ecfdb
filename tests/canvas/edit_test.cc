// SPDX-License-Identifier: Apache-2.0
// Inserting, deleting and editing bands and controls through their dialogs.
#include "editing_fixture.h"
#include "support/catalogue.h"

namespace velmor::canvas::testing {
namespace {

using Edit = EditingTest;

// Of the bands in this view the design lacks only the page footer, band 3, so that is the sole
// item. A and C are selected beforehand to show that the new band replaces the primary and the
// secondary selection alike.
TEST_F(Edit, InsertBandOffersOnlyTheBandsOfTheView) {
  Run("click 1400 2050\nclick 1500 2900 ctrl");
  toolkit_->Queue(
      "window SELECTBAND\nexpect ?BandList Items \"PageFooter\"\npress ?Ok\n");
  canvas_.InsertBand();
  ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_EQ(BandAt(3).present, 1);
  EXPECT_EQ(Selection(), (Hit{kSelectBand, 3, 0}));
  EXPECT_EQ(canvas_.SecondaryCount(), 0);
  EXPECT_EQ(Hidden(BandAt(3).element.controlNumber), 0);
  EXPECT_TRUE(canvas_.IsChanged());

  // Every band of the band view is present: no dialog at all.
  EXPECT_FALSE(canvas_.CanInsertBand());
  // The count of windows opened so far shows whether the second call opened a dialog.
  size_t windows = toolkit_->WindowsOpened().size();
  canvas_.InsertBand();
  EXPECT_EQ(toolkit_->WindowsOpened().size(), windows);
}

// A band holding controls goes only when the user says so, told how many
// controls go with it; an empty band goes without a question.
TEST_F(Edit, DeletingABandWithControlsAsksFirstNamingHowMany) {
  Run("click 5000 1700");  // the Lines band, holding A and B
  ASSERT_EQ(Selection(), (Hit{kSelectBand, 4, 0}));
  toolkit_->Queue("answer no\n");
  canvas_.DeleteBand();
  ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_NE(toolkit_->TraceText().find("Lines: 2 controls"), std::string::npos) << toolkit_->TraceText();
  EXPECT_EQ(BandAt(4).present, 1);
  EXPECT_EQ(BandAt(4).controls.size(), 2u);
  EXPECT_FALSE(canvas_.IsChanged());

  toolkit_->Queue("answer yes\n");
  canvas_.BeginEdit();
  canvas_.DeleteBand();
  canvas_.EndEdit();
  ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_EQ(BandAt(4).present, 0);
  canvas_.Undo();
  EXPECT_EQ(BandAt(4).present, 1);
  EXPECT_EQ(BandAt(4).controls.size(), 2u);

  // The page header holds nothing: no question to answer.
  Run("click 5000 1000");
  ASSERT_EQ(Selection(), (Hit{kSelectBand, 2, 0}));
  canvas_.DeleteBand();
  ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_EQ(BandAt(2).present, 0);
}

TEST_F(Edit, DeletedPageFormComesBackEmptyWhereItWas) {
  ControlEntry line;
  line.kind = kLine;
  line.element = {0, WindowKind::kNone, 100, 100, 500, 0};
  int32_t number = canvas_.AppendControl(1, line)->element.controlNumber;
  canvas_.SetView('F');
  Run("click 5000 5000");
  ASSERT_EQ(Selection(), (Hit{kSelectBand, 1, 0}));
  Run("key Delete\nanswer yes");  // it holds the line
  EXPECT_EQ(BandAt(1).present, 0);
  EXPECT_TRUE(BandAt(1).controls.empty());
  EXPECT_FALSE(window_->Kind(number).has_value());
  EXPECT_EQ(Hidden(BandAt(1).element.controlNumber), 1);
  EXPECT_EQ(Selection(), (Hit{kSelectPaper, 0, 0}));

  toolkit_->Queue("window SELECTBAND\nexpect ?BandList Items \"PageForm\"\npress ?Ok\n");
  canvas_.InsertBand();
  ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_EQ(BandAt(1).present, 1);
  EXPECT_TRUE(BandAt(1).controls.empty());
  EXPECT_EQ(BandAt(1).element.x, 800);
  EXPECT_EQ(BandAt(1).element.y, 800);
}

TEST_F(Edit, CancelledBandSelectionChangesNothing) {
  toolkit_->Queue("window SELECTBAND\npress ?Cancel\n");
  canvas_.InsertBand();
  EXPECT_EQ(BandAt(3).present, 0);
  EXPECT_FALSE(canvas_.IsChanged());
}

TEST_F(Edit, EnterOnABandEditsItsProperties) {
  Run("click 5000 2000");
  // The commands after Enter go to the dialog, which opens while the canvas is still handling the
  // key.
  Run("key Enter\nwindow BANDPROPORTIES\nset ?HeightValue 1500\npress ?PageBefore\npress ?Ok");
  ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_EQ(BandAt(4).element.height, 1500);
  EXPECT_EQ(BandAt(4).pageBefore, 1);
  EXPECT_EQ(BandAt(4).name, "Lines");
  EXPECT_EQ(BandAt(5).element.windowY, 1600 + 1500) << "the next detail moved down";
  EXPECT_TRUE(canvas_.IsChanged());

  // Saving clears the changed flag, so the last check speaks for the cancelled dialog alone.
  canvas_.SaveDesign();
  toolkit_->Queue("window BANDPROPORTIES\nset ?HeightValue 900\npress ?Cancel\n");
  canvas_.BandProperties();
  EXPECT_EQ(BandAt(4).element.height, 1500);
  EXPECT_FALSE(canvas_.IsChanged());
}

TEST_F(Edit, DeleteRemovesTheSelectedAndTheSecondaryControls) {
  Run("click 1400 2050\nclick 2900 1850 ctrl\nclick 1500 2900 ctrl");
  // The control clicked last is the primary one; A and B have become secondaries.
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 5, c_}));
  ASSERT_EQ(canvas_.SecondaryCount(), 2);
  // Collected before Delete, since the list is empty afterwards and the window must still be asked
  // whether the frames are gone.
  std::vector<int32_t> boxes;
  for (const HandleBox& box : canvas_.Secondaries()) boxes.push_back(box.frame.controlNumber);
  Run("key Delete");
  EXPECT_TRUE(BandAt(4).controls.empty());
  EXPECT_TRUE(BandAt(5).controls.empty());
  for (int32_t number : {a_, b_, c_}) EXPECT_FALSE(window_->Kind(number).has_value()) << number;
  for (int32_t number : boxes) EXPECT_FALSE(window_->Kind(number).has_value()) << number;
  // The selection falls back to the band of the primary control, not to Lines, where the other two
  // lay.
  EXPECT_EQ(Selection(), (Hit{kSelectBand, 5, 0}));
  EXPECT_EQ(canvas_.SecondaryCount(), 0);
  EXPECT_EQ(window_->StatusText(2), "Band: Totals");
  EXPECT_TRUE(canvas_.IsChanged());
}

TEST_F(Edit, PlacementEndsWithEscOrAClickBesideTheBands) {
  canvas_.BeginPlaceControl();
  EXPECT_TRUE(canvas_.InPlacementMode());
  EXPECT_EQ(toolkit_->GetCursor(), ui::kCursorCross);
  EXPECT_EQ(window_->StatusText(2), "Place new control");
  Run("key Esc");
  EXPECT_EQ(consumed_, std::vector<bool>{true});
  EXPECT_FALSE(canvas_.InPlacementMode());
  EXPECT_EQ(toolkit_->GetCursor(), ui::kCursorNormal);

  canvas_.BeginPlaceControl();
  size_t windows = toolkit_->WindowsOpened().size();
  // Totals ends at 3600, while the detail area reaches down to 1600 + 8500 = 10100. The page form
  // also covers this point but does not take the click in the band view.
  Run("click 5000 5000");  // the detail area: no band
  EXPECT_FALSE(canvas_.InPlacementMode());
  EXPECT_EQ(toolkit_->WindowsOpened().size(), windows);
  EXPECT_EQ(Selection(), (Hit{kSelectPaper, 0, 0}));
  EXPECT_FALSE(canvas_.IsChanged());
}

}  // namespace
}  // namespace velmor::canvas::testing

namespace velmor::canvas::testing {
namespace {

TEST_F(Edit, PlacedControlTakesTheNextNumberOnlyWhenCompleted) {
  const int32_t next = canvas_.NextControlNumber();
  canvas_.BeginPlaceControl();
  // The click has already selected the band when the dialog is cancelled, and that selection
  // stays. No entry or window remains, and the number is free for the next placement.
  Run("click 5000 2100\nwindow CONTROLPROPORTIES\npress ?Cancel");
  EXPECT_EQ(Selection(), (Hit{kSelectBand, 4, 0}));
  EXPECT_EQ(BandAt(4).controls.size(), 2u);
  EXPECT_EQ(canvas_.NextControlNumber(), next);
  EXPECT_FALSE(window_->Kind(next).has_value());
  EXPECT_FALSE(canvas_.IsChanged());

  canvas_.BeginPlaceControl();
  // The click becomes a position inside the band: 5000 - 800 = 4200 and 2100 - 1600 = 500.
  Run("click 5000 2100\nwindow CONTROLPROPORTIES\nexpect ?Left Value \"4200\"\n"
      "type ?Text \"Hello\"\npress ?Ok");
  ASSERT_EQ(BandAt(4).controls.size(), 3u);
  const ControlEntry& added = BandAt(4).controls.back();
  EXPECT_EQ(added.element.controlNumber, next);
  EXPECT_EQ(canvas_.NextControlNumber(), next + 1);
  EXPECT_EQ(added.kind, kString);
  EXPECT_EQ(added.text, "Hello");
  EXPECT_EQ(DesignRect(next), (Rect{4200, 500, -1, -1})) << "default size stays -1";
  EXPECT_EQ(WindowRect(next).x, 5000);
  EXPECT_GT(WindowRect(next).width, 0) << "the toolkit's default size";
  EXPECT_EQ(window_->GetText(next, ui::Prop::kText), "Hello");
  EXPECT_EQ(Hidden(next), 0);
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 4, next}));
  EXPECT_TRUE(canvas_.IsChanged());

  // The new control lies below its handles: they can be dragged at once
  // (near the corner, where the bottom-right handle of this low control
  // does not overlap the right-middle one).
  const Rect placed = WindowRect(next);
  const int cornerX = placed.x + placed.width - 10, cornerY = placed.y + placed.height - 10;
  Run("drag " + std::to_string(cornerX) + " " + std::to_string(cornerY) + " " +
      std::to_string(cornerX + 200) + " " + std::to_string(cornerY + 100));
  // Resizing ends the default size: -1 gives way to the measured window size plus the drag, while
  // the opposite corner stays at (4200, 500).
  EXPECT_EQ(DesignRect(next), (Rect{4200, 500, placed.width + 200, placed.height + 100}));
}

TEST_F(Edit, DoubleClickEditsTheControlAndItsWindowKindFollows) {
  Run("click 1400 2050");
  Run("dclick 1400 2050\nwindow CONTROLPROPORTIES\nchoose ?Type \"String\"\n"
      "type ?Text \"Total\"\npress ?Ok");
  const ControlEntry& edited = Control(a_);
  EXPECT_EQ(edited.kind, kString);
  // A Box and a String need different window kinds, so the window is created again, but under the
  // same number. That keeps a_ and the selection valid.
  EXPECT_EQ(window_->Kind(a_), ui::ControlKind::kString);
  EXPECT_EQ(window_->GetText(a_, ui::Prop::kText), "Total");
  EXPECT_EQ(DesignRect(a_), (Rect{100, 200, 1000, 500}));
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 4, a_}));
  EXPECT_TRUE(canvas_.IsChanged());

  // A Field's first comma is kept as a grave accent, a second stays.
  Run("key Enter\nwindow CONTROLPROPORTIES\nchoose ?Type \"Field\"\n"
      "type ?Text \"@N10,2,3\"\npress ?Ok");
  EXPECT_EQ(Control(a_).kind, kField);
  EXPECT_EQ(Control(a_).text, "@N10`2,3");
  // A Field is also shown by a String window, so this change of kind is seen only in the entry.
  EXPECT_EQ(window_->Kind(a_), ui::ControlKind::kString);

  toolkit_->Queue("window CONTROLPROPORTIES\ntype ?Text \"Lost\"\npress ?Cancel\n");
  canvas_.ControlProperties();
  EXPECT_EQ(Control(a_).text, "@N10`2,3");
}

// Regression: the band list was cut at 500 bytes, so with non-ASCII names
// the later ones were lost and the last one split, garbled and useless.
TEST_F(CanvasTest, InsertBandListIsCutByCharactersNotBytes) {
  std::vector<DetailSpec> details;
  std::string items = "PageHeader|PageFooter";
  for (int n = 1; n <= 25; ++n) {
    // Starting at 11 keeps the number at two digits, so each name has 16 characters, 7 of them two
    // bytes long. The list then has 21 + 25 * 17 = 446 characters but 621 bytes, on either side of
    // 500.
    std::string name = "ÄÖÜäöüß-Zeile " + std::to_string(10 + n);
    details.push_back({name});
    items += "|" + name;
  }
  // Checks the test data first: with a list of 500 bytes or less, a cut by bytes would go
  // unnoticed.
  ASSERT_GT(items.size(), 500u) << "bytes";
  ASSERT_EQ(support::CutToLength(items, 500), items) << "at most 500 characters";
  AddReportType(details);
  // With no bands stored, the header, the footer and all 25 details are on offer.
  StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500)});
  BuildAndLoad();
  toolkit_->Queue("window SELECTBAND\nexpect ?BandList Items \"" + items +
                  "\"\nchoose ?BandList \"ÄÖÜäöüß-Zeile 35\"\npress ?Ok\n");
  canvas_.InsertBand();
  ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  // Details start at band 4, so the 25th is band 3 + 25 = 28.
  EXPECT_EQ(BandAt(28).present, 1) << "the last band of the list was inserted";
  EXPECT_EQ(canvas_.CurrentBandIndex(), 28);
}

}  // namespace
}  // namespace velmor::canvas::testing
