// SPDX-License-Identifier: Apache-2.0
// The order of a band's controls: edits that change no order keep both the
// list (what is saved) and the drawing order of the window controls in step.
#include <algorithm>
#include <functional>

#include "editing_fixture.h"

namespace velmor::canvas::testing {
namespace {

class ControlOrder : public EditingTest {
 protected:
  std::vector<int32_t> ListOrder(int band) const {
    std::vector<int32_t> numbers;
    for (const ControlEntry& c : BandAt(band).controls) numbers.push_back(c.element.controlNumber);
    return numbers;
  }
  // The band's window controls from the bottom of the drawing up.
  std::vector<int32_t> DrawingOrder(int band) const {
    const std::vector<int32_t> list = ListOrder(band);
    std::vector<int32_t> drawn;
    for (int number : window_->Controls()) {
      if (std::find(list.begin(), list.end(), number) != list.end()) drawn.push_back(number);
    }
    return drawn;
  }
};

// Regression: a control whose window was created again for a new kind (or
// a new report font, or by undo and redo) was drawn over the controls after it in the band, so the
// designer showed an order that was neither saved nor shown after reopening.
TEST_F(ControlOrder, KindAndFontChangesUndoAndRedoKeepTheListAndTheDrawingOrder) {
  const std::vector<int32_t> order{a_, b_};
  ASSERT_EQ(ListOrder(4), order);
  EditSteps("click 1400 2050");
  struct Edit {
    const char* name;
    std::function<void()> run;
    uint8_t kindOfA;
  };
  const std::vector<Edit> edits{
      {"kind change", [&] { EditSteps("key Enter\nwindow CONTROLPROPORTIES\nchoose ?Type \"String\"\n"
                                      "type ?Text \"Total\"\npress ?Ok"); }, kString},
      {"plain OK", [&] { EditSteps("key Enter\nwindow CONTROLPROPORTIES\npress ?Ok"); }, kString},
      {"control font", [&] { EditSteps("key Enter\nwindow CONTROLPROPORTIES\npress ?Font\n"
                                       "font \"DejaVu Serif\" 12 700 255\npress ?Ok"); }, kString},
      {"report font", [&] {
         ASSERT_TRUE(toolkit_->Queue("window REPORTPROPORTIES\npress ?Font\n"
                                     "font \"DejaVu Serif\" 14 400 0\npress ?Ok\n"));
         canvas_.BeginEdit();
         canvas_.ReportProperties();
         canvas_.EndEdit();
         EditSteps("click 1400 2050");
       }, kString},
      {"undo", [&] { canvas_.Undo(); }, kString},
      {"undo the control font and the kind", [&] { canvas_.Undo(); canvas_.Undo(); }, kBox},
      {"redo", [&] { canvas_.Redo(); }, kString},
  };
  for (const Edit& edit : edits) {
    edit.run();
    EXPECT_EQ(Control(a_).kind, edit.kindOfA) << edit.name;
    EXPECT_EQ(ListOrder(4), order) << edit.name;
    EXPECT_EQ(DrawingOrder(4), order) << edit.name;
  }

  // Saved in list order: the String first.
  ASSERT_TRUE(canvas_.SaveDesign());
  std::vector<store::ContentRecord> saved;
  ASSERT_EQ(store::ReadDesign(store::Store().contents, kDesign, saved).code, 0);
  std::sort(saved.begin(), saved.end(),
            [](const auto& x, const auto& y) { return x.sequenceNumber < y.sequenceNumber; });
  std::vector<uint8_t> savedKinds;
  for (const store::ContentRecord& record : saved) {
    if (record.recordType == 'C' && store::DecodeControl(record.data).bandIndex == 4) {
      savedKinds.push_back(record.bcType);
    }
  }
  EXPECT_EQ(savedKinds, (std::vector<uint8_t>{kString, kBox}));

  // Reopened, the controls come back grouped by kind, drawn in that order.
  canvas_.ClearDesign();
  BuildAndLoad();
  std::vector<uint8_t> loadedKinds;
  for (const ControlEntry& control : BandAt(4).controls) loadedKinds.push_back(control.kind);
  EXPECT_EQ(loadedKinds, (std::vector<uint8_t>{kBox, kString}));
  EXPECT_EQ(DrawingOrder(4), ListOrder(4));
}

// A String placed before a Box, then a new report font: only the String's
// window is created again, and it must not come to lie over the Box.
TEST_F(ControlOrder, ANewReportFontKeepsAStringBelowTheBoxPlacedAfterIt) {
  canvas_.BeginPlaceControl();
  EditSteps("click 3000 2700\nwindow CONTROLPROPORTIES\ntype ?Text \"Total\"\npress ?Ok");
  canvas_.BeginPlaceControl();
  EditSteps("click 5000 2700\nwindow CONTROLPROPORTIES\nchoose ?Type \"Box\"\npress ?Ok");
  std::vector<uint8_t> kinds;
  for (const ControlEntry& control : BandAt(5).controls) kinds.push_back(control.kind);
  ASSERT_EQ(kinds, (std::vector<uint8_t>{kBox, kString, kBox}));
  const std::vector<int32_t> order = ListOrder(5);
  ASSERT_EQ(DrawingOrder(5), order);

  ASSERT_TRUE(toolkit_->Queue("window REPORTPROPORTIES\npress ?Font\nfont \"DejaVu Serif\" 14 400 0\npress ?Ok\n"));
  canvas_.BeginEdit();
  canvas_.ReportProperties();
  canvas_.EndEdit();
  ASSERT_EQ(window_->GetText(ui::kWindow, ui::Prop::kFontName), "DejaVu Serif");
  EXPECT_EQ(ListOrder(5), order);
  EXPECT_EQ(DrawingOrder(5), order);
  canvas_.Undo();
  EXPECT_EQ(ListOrder(5), order);
  EXPECT_EQ(DrawingOrder(5), order);
}

}  // namespace
}  // namespace velmor::canvas::testing
