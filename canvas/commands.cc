// SPDX-License-Identifier: Apache-2.0
// The report properties command.
#include "canvas/layout_canvas.h"
#include "dialogs/report_properties.h"
#include "dialogs/transfer.h"

namespace velmor::canvas {

// Passes the report's attributes to the dialog in the shared transfer record and takes them back
// only on a completed response. Otherwise the design keeps its values, but the paper stays
// selected.
void LayoutCanvas::ReportProperties() {
  if (!HasDesign()) return;
  ResetInteraction(kFullReset);
  selectionState_ = kSelectPaper;
  ShowSelection();

  dialogs::Transfer& shared = dialogs::Shared();
  dialogs::ReportPropertyRecord& record = shared.report;
  record.unit = unitCode_;
  record.orientation = orientationCode_;
  record.paperWidth = paper_.width;
  record.paperHeight = paper_.height;
  record.fontName = fontName_;
  record.fontStyle = fontStyle_;
  record.fontSize = fontSize_;
  record.fontColor = fontColour_;
  record.detailLeft = detailArea_.x;
  record.detailTop = detailArea_.y;
  record.detailWidth = detailArea_.width;
  record.detailHeight = detailArea_.height;
  dialogs::ReportProporties();
  if (shared.response != dialogs::kResponseCompleted) return;

  // Kept because the next line overwrites the unit, and the conversion below runs only when the
  // unit really changed.
  char unitBefore = unitCode_;
  // Only two codes per attribute can come out of here: a unit that is not millimetres becomes '1',
  // and an orientation other than 'L' becomes 'P'.
  unitCode_ = IsMillimetres(record.unit) ? 'M' : '1';
  orientationCode_ = record.orientation == 'L' ? 'L' : 'P';
  paper_.x = paper_.windowX = 0;
  paper_.y = paper_.windowY = 0;
  paper_.width = paper_.windowWidth = record.paperWidth;
  paper_.height = paper_.windowHeight = record.paperHeight;
  fontName_ = record.fontName;
  fontStyle_ = record.fontStyle;
  fontSize_ = record.fontSize;
  fontColour_ = record.fontColor;
  detailArea_.x = detailArea_.windowX = record.detailLeft;
  detailArea_.y = detailArea_.windowY = record.detailTop;
  // A negative size is stored as -1, so -7 becomes -1 while 0 stays 0.
  detailArea_.width = detailArea_.windowWidth = record.detailWidth < 0 ? -1 : record.detailWidth;
  detailArea_.height = detailArea_.windowHeight =
      record.detailHeight < 0 ? -1 : record.detailHeight;

  if (IsMillimetres(unitCode_) != IsMillimetres(unitBefore)) {
    // The dialog has converted the paper and the detail area already.
    bool toMillimetres = IsMillimetres(unitCode_);
    Win().SetUnit(toMillimetres);
    // Handle size, step, bands and controls are still in the old unit at this point. They must be
    // converted before Relayout, which would otherwise mix both units.
    handleSize_ = toMillimetres ? kHandleSizeMillimetres : kHandleSizeThousandths;
    step_ = toMillimetres ? StepToMillimetres(step_) : StepToThousandths(step_);
    ConvertBandsAndControls(toMillimetres);
  }
  Relayout();
  MarkChanged();
}

}  // namespace velmor::canvas
