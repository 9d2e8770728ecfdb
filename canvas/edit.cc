// SPDX-License-Identifier: Apache-2.0
// Deleting bands and controls and the start of a control placement.
#include <algorithm>

#include "canvas/layout_canvas.h"
#include "platform/ui/message.h"
#include "support/catalogue.h"

namespace velmor::canvas {

void LayoutCanvas::DeleteBand() {
  if (!HasDesign()) return;
  ResetInteraction(kFullReset);
  BandEntry* band = Band(currentBand_);
  if (!band || !band->present) return;
  // Undo brings a band back, but a user may not know it holds controls
  // hidden under others or off the view: say how many go with it.
  if (!band->controls.empty()) {
    ui::MessageRequest question;
    question.text = support::Texts().Text("MsgBandDeleteControls") + "|" + Trimmed(band->name) + ": " +
                    std::to_string(band->controls.size()) + " " +
                    support::Texts().Text(band->controls.size() == 1 ? "MsgBandDeleteOne" : "MsgBandDeleteMany");
    question.caption = support::Texts().Text("MsgBandDeleteCaption");
    question.icon = ui::Icon::kQuestion;
    question.buttons = ui::Buttons::kYesNo;
    question.defaultButton = ui::kButtonNo;
    if (ui::ShowMessage(question) != ui::kButtonYes) return;
  }
  band->present = 0;
  for (ControlEntry& control : band->controls) Win().Destroy(control.element.controlNumber);
  band->controls.clear();
  SetSelection(kSelectPaper, 0, 0);
  ShowSelection();
  Relayout();
  MarkChanged();
}

void LayoutCanvas::BeginPlaceControl() {
  if (!HasDesign()) return;
  ResetInteraction(kResetPlacement | kResetSecondaries | kResetDrag);
  Win().SetCursor(ui::kCursorCross);
  placementMode_ = 1;
  Win().SetStatusText(Trimmed(support::Texts().Text("TextsPlaceNewControl")));
}

void LayoutCanvas::RemoveControl(int32_t controlNumber) {
  for (BandEntry& band : bands_) {
    auto it = std::find_if(band.controls.begin(), band.controls.end(), [&](const ControlEntry& c) {
      return c.element.controlNumber == controlNumber;
    });
    if (it == band.controls.end()) continue;
    Win().Destroy(controlNumber);
    band.controls.erase(it);
    return;
  }
}

void LayoutCanvas::DeleteControls() {
  if (!HasDesign() || !SelectedControl()) return;
  ResetInteraction(kResetCursor | kResetPlacement | kResetDrag);
  for (HandleBox& box : secondaries_) {
    // The box points at the control's element: take its number first.
    int32_t number = box.target ? box.target->controlNumber : 0;
    box.target = nullptr;
    DestroyHandles(box);
    if (number != 0) RemoveControl(number);
  }
  secondaries_.clear();
  // The primary box points at the control too; it is re-targeted below.
  primary_.target = &paper_;
  RemoveControl(currentControl_);
  SetSelection(kSelectBand, currentBand_, 0);
  ShowSelection();
  Relayout();
  MarkChanged();
}

}  // namespace velmor::canvas
