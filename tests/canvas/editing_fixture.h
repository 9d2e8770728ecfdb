// SPDX-License-Identifier: Apache-2.0
// A loaded design for the editing tests, and a driver that feeds a headless
// script to the canvas's event handler the way the designer window does.
//
// Page (thousandths of an inch): detail area at (800, 1600), 6900 wide.
//   band 2 PageHeader  window (800, 800, 6900, 800), no controls
//   band 4 Lines       window (800, 1600, 6900, 1000)
//     A  box (900, 1800, 1000, 500)    design (100, 200)
//     B  box (2800, 1800, 500, 300)    design (2000, 200)
//   band 5 Totals      window (800, 2600, 6900, 1000)
//     C  box (1100, 2700, 800, 400)    design (300, 100)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "canvas_fixture.h"

namespace velmor::canvas::testing {

class EditingTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AddReportType({{"Lines"}, {"Totals"}});
    StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
                 Band(kPageForm, 1, "PageForm", 800, 800, -1, -1),
                 Band(kPageHeader, 2, "PageHeader", 800, 800, -1, -1),
                 Band(kDetail, 4, "Lines", 0, 0, -1, 1000),
                 Band(kDetail, 5, "Totals", 0, 0, -1, 1000),
                 Control(kBox, 4, 100, 200, 1000, 500), Control(kBox, 4, 2000, 200, 500, 300),
                 Control(kBox, 5, 300, 100, 800, 400)});
    BuildAndLoad();
    auto it = BandAt(4).controls.begin();
    a_ = it->element.controlNumber;
    b_ = (++it)->element.controlNumber;
    c_ = FirstControl(5).element.controlNumber;
  }

  // Feeds the script to the canvas, event by event, and records what the
  // handler answered. Stops at the end of the script.
  void Run(const std::string& script) {
    consumed_.clear();
    ASSERT_TRUE(toolkit_->Queue(script + "\ngainfocus\n"));
    while (std::optional<ui::Event> event = window_->Accept()) {
      if (event->kind == ui::EventKind::kGainFocus ||
          event->kind == ui::EventKind::kCloseWindow) {
        break;
      }
      if (event->kind == ui::EventKind::kOpenWindow) continue;
      consumed_.push_back(canvas_.HandleEvent(*event));
    }
    ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  }

  // Feeds the script as the designer does: each event is one edit between
  // BeginEdit and EndEdit, so that each change becomes a step.
  void EditSteps(const std::string& script) {
    ASSERT_TRUE(toolkit_->Queue(script + "\ngainfocus\n"));
    while (std::optional<ui::Event> event = window_->Accept()) {
      if (event->kind == ui::EventKind::kGainFocus || event->kind == ui::EventKind::kCloseWindow) break;
      if (event->kind == ui::EventKind::kOpenWindow) continue;
      canvas_.BeginEdit();
      canvas_.HandleEvent(*event);
      canvas_.EndEdit();
    }
    ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  }

  // A Field "AMOUNT" ("Amount") of the report type, offered by `bands`
  // (AllFields band bits).
  void OfferAmountIn(uint8_t bands) {
    auto& tables = store::Store();
    support::Acquire(tables.allFields);
    support::Acquire(tables.fonTypes);
    tables.allFields.Clear();
    tables.allFields.RECORD().SetFIELDNUMBER(1);
    tables.allFields.RECORD().SetUSERFIELDNAME("Amount");
    tables.allFields.RECORD().SetFIELDNAME("AMOUNT");
    tables.allFields.RECORD().SetFIELDTYPE(store::AllFields::kFieldBit);
    tables.allFields.RECORD().SetBAND(bands);
    ASSERT_EQ(tables.allFields.Add(), 0) << tables.allFields.ErrorText();
    tables.fonTypes.Clear();
    tables.fonTypes.RECORD().SetTYPENUMBER(kType);
    tables.fonTypes.RECORD().SetFIELDNUMBER(1);
    ASSERT_EQ(tables.fonTypes.Add(), 0) << tables.fonTypes.ErrorText();
    support::Release(tables.fonTypes);
    support::Release(tables.allFields);
  }

  // Adds an "Amount" Field control 900 x 200 at (x, y) of a band and selects
  // it; returns its number.
  int32_t SelectNewAmount(int band, int32_t x, int32_t y) {
    ControlEntry amount;
    amount.kind = kField;
    amount.userFieldName = "Amount";
    amount.fieldName = "AMOUNT";
    amount.text = "@N10.2";
    amount.element = {0, WindowKind::kNone, x, y, 900, 200};
    const int32_t number = canvas_.AppendControl(band, amount)->element.controlNumber;
    canvas_.Relayout();
    canvas_.SetSelection(kSelectControl, band, number);
    canvas_.ShowSelection();
    return number;
  }

  const ControlEntry& Control(int32_t number) {
    const ControlEntry* control = canvas_.FindControl(number);
    EXPECT_NE(control, nullptr);
    return *control;
  }
  using CanvasTest::Control;

  Rect DesignRect(int32_t number) {
    const Element& e = Control(number).element;
    return {e.x, e.y, e.width, e.height};
  }
  Rect ElementWindowRect(int32_t number) {
    const Element& e = Control(number).element;
    return {e.windowX, e.windowY, e.windowWidth, e.windowHeight};
  }
  Hit Selection() const { return {canvas_.SelectionState(), canvas_.CurrentBandIndex(),
                                  canvas_.CurrentControlNumber()}; }

  // Centre of a handle piece of the primary selection.
  std::string PieceAt(int piece) const {
    const Element& handle = canvas_.Primary().handles[piece];
    return std::to_string(handle.windowX + handle.windowWidth / 2) + " " +
           std::to_string(handle.windowY + handle.windowHeight / 2);
  }

  int32_t a_ = 0, b_ = 0, c_ = 0;
  std::vector<bool> consumed_;
};

}  // namespace velmor::canvas::testing
