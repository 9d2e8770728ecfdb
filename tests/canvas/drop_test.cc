// SPDX-License-Identifier: Apache-2.0
// A control moved over another band goes into it when the band offers its
// field; otherwise, and when dropped beside every band, it comes back
// inside its own band.
#include "editing_fixture.h"

namespace velmor::canvas::testing {
namespace {

class Drop : public EditingTest {
 protected:
  int BandOf(int32_t number) {
    int band = 0;
    canvas_.FindControl(number, &band);
    return band;
  }
};

TEST_F(Drop, AControlDroppedOnAnotherBandMovesIntoItAndUndoBringsItBack) {
  Run("click 1400 2050");
  const auto before = canvas_.DesignRecords();
  canvas_.BeginEdit();
  Run("drag 1400 2050 1600 2950");  // A's top-left from (900, 1800) to (1100, 2700)
  canvas_.EndEdit();
  EXPECT_EQ(BandOf(a_), 5);
  EXPECT_EQ(DesignRect(a_), (Rect{300, 100, 1000, 500})) << "relative to the Totals band";
  EXPECT_EQ(WindowRect(a_).y, 2700);
  EXPECT_EQ(Selection(), (Hit{kSelectControl, 5, a_}));
  EXPECT_EQ(window_->StatusText(2), "Box");
  // Saved, it belongs to the band it lies in.
  int saved = 0;
  for (const store::ContentRecord& record : canvas_.DesignRecords()) {
    if (record.recordType == 'C' && store::DecodeControl(record.data).left == 300) {
      saved = store::DecodeControl(record.data).bandIndex;
    }
  }
  EXPECT_EQ(saved, 5);
  canvas_.Undo();
  EXPECT_EQ(canvas_.DesignRecords(), before);
}

TEST_F(Drop, AMultipleSelectionGoesEachControlByItsOwnCorner) {
  // A and B move down by 900: A's corner lands in Totals, B's too.
  Run("click 1400 2050\nclick 2900 1850 ctrl\ndrag 2900 1850 2900 2750");
  EXPECT_EQ(BandOf(a_), 5);
  EXPECT_EQ(BandOf(b_), 5);
  EXPECT_TRUE(BandAt(4).controls.empty());
  EXPECT_EQ(canvas_.SecondaryCount(), 1);
}

TEST_F(Drop, ABandThatDoesNotOfferTheFieldKeepsTheControlOutInItsOwnBand) {
  OfferAmountIn(store::AllFields::kPageHeaderBit);
  const int32_t number = SelectNewAmount(2, 3000, 100);
  // From the page header (800..1600) down into Lines, which does not offer
  // it: back against the header's bottom edge (800 - 200).
  Run("drag 4250 1000 4250 2000");
  EXPECT_EQ(BandOf(number), 2);
  EXPECT_EQ(DesignRect(number), (Rect{3000, 600, 900, 200}));
  EXPECT_EQ(WindowRect(number).y, 1400);
}

// An image that shows a file is bound to no field: the field it showed
// before its file was named stays in its record, but no band refuses it for
// that, neither a drop nor a paste.
TEST_F(Drop, AnImageShowingAFileGoesIntoABandThatDoesNotOfferItsOldField) {
  OfferAmountIn(store::AllFields::kPageHeaderBit);
  ControlEntry photo;
  photo.kind = kImage;
  photo.userFieldName = "Amount";
  photo.fieldName = "AMOUNT";
  photo.text = "photo.png";
  photo.element = {0, WindowKind::kNone, 3000, 100, 900, 200};
  const int32_t number = canvas_.AppendControl(2, photo)->element.controlNumber;
  canvas_.Relayout();
  canvas_.SetSelection(kSelectControl, 2, number);
  canvas_.ShowSelection();
  Run("drag 4250 1000 4250 2000");
  EXPECT_EQ(BandOf(number), 4);

  const std::string copied = canvas_.SelectionJson();
  canvas_.SetSelection(kSelectBand, 5, 0);
  ASSERT_TRUE(canvas_.PasteJson(copied));
  EXPECT_EQ(BandAt(5).controls.size(), 2u);
  EXPECT_TRUE(toolkit_->Messages().empty()) << toolkit_->Messages().front().request.text;
}

TEST_F(Drop, DroppedBesideEveryBandItStaysInsideItsOwn) {
  Run("click 1400 2050\ndrag 1400 2050 8300 2050");  // A's corner at 7800, right of the page
  EXPECT_EQ(BandOf(a_), 4);
  EXPECT_EQ(DesignRect(a_), (Rect{5900, 200, 1000, 500})) << "against the right edge: 6900 - 1000";
  // A move that keeps the corner inside the band is not touched.
  Run("drag 7300 2050 7200 2300");
  EXPECT_EQ(DesignRect(a_), (Rect{5800, 450, 1000, 500}));
}

}  // namespace
}  // namespace velmor::canvas::testing
