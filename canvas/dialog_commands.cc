// SPDX-License-Identifier: Apache-2.0
// The band and control commands that go through a dialog: insert band,
// band properties, placing a new control and control properties.
#include <algorithm>

#include "canvas/layout_canvas.h"
#include "dialogs/band_properties.h"
#include "dialogs/band_select.h"
#include "dialogs/control_properties.h"
#include "dialogs/transfer.h"
#include "support/catalogue.h"

namespace velmor::canvas {
namespace {

constexpr size_t kBandListLength = 500;  // characters

// Gives each band kind its own bit for the dialog's bandClass; a kind not listed counts as detail,
// 8.
uint8_t BandClassBit(int16_t bandKind) {
  switch (bandKind) {
    case kPageForm:
      return 1;
    case kPageHeader:
      return 2;
    case kPageFooter:
      return 4;
    default:
      return 8;
  }
}

// Every negative size is reduced to the one marker -1; zero is kept as a real size.
int32_t SizeOf(int32_t value) { return value < 0 ? -1 : value; }

}  // namespace

// Offers the absent bands of the current view in a dialog and marks the chosen one present. The
// bands already exist in bands_, so inserting only sets a flag and no entry moves.
void LayoutCanvas::InsertBand() {
  if (!HasDesign()) return;
  const bool bandView = viewCode_ != 'F';
  // In view 'F' only band 1 can be inserted, in the other view only bands from 2 up. Band indexes
  // count from 1, hence the - 1 on each access to bands_.
  auto insertable = [&](int index) {
    return !bands_[index - 1].present && (bandView ? index >= 2 : index == 1);
  };
  std::string list;
  for (int index = 1; index <= static_cast<int>(bands_.size()); ++index) {
    if (!insertable(index)) continue;
    std::string name = Trimmed(bands_[index - 1].name);
    // Names are joined with a bar, so "Header" and "Footer" become "Header|Footer".
    list = list.empty() ? name : Trimmed(list) + "|" + name;
  }
  if (list.empty()) return;
  // The list is a fixed text of the record format; names beyond it are cut,
  // at a whole character.
  list = support::CutToLength(list, kBandListLength);

  ResetInteraction(kFullReset);
  dialogs::SelectBand(list);
  // The dialog gives its answer in the same string that carried the list in. The response has to
  // be tested as well, since without a completed one the text is no choice.
  std::string chosen = Trimmed(list);
  if (dialogs::Shared().response == dialogs::kResponseCompleted && !chosen.empty()) {
    // The first band of that name that can be inserted: a present band that
    // happens to share the name must not hide it.
    for (int index = 1; index <= static_cast<int>(bands_.size()); ++index) {
      if (!insertable(index) || Trimmed(bands_[index - 1].name) != chosen) continue;
      bands_[index - 1].present = 1;
      SetSelection(kSelectBand, index, 0);
      ShowSelection();
      Relayout();
      MarkChanged();
      return;
    }
  }
  ShowSelection();
}

// Works on the current band and stops when it is not present. Kind and name are passed to the
// dialog but not read back, so this command cannot change them.
void LayoutCanvas::BandProperties() {
  if (!HasDesign()) return;
  ResetInteraction(kFullReset);
  BandEntry* band = Band(currentBand_);
  if (!band || !band->present) return;
  SetSelection(kSelectBand, currentBand_, 0);
  ShowSelection();

  dialogs::Transfer& shared = dialogs::Shared();
  dialogs::BandPropertyRecord& record = shared.band;
  record.x = band->element.x;
  record.y = band->element.y;
  record.width = band->element.width;
  record.height = band->element.height;
  record.kind = band->kind;
  record.name = band->name;
  record.fixedOnPage = band->fixedOnPage;
  record.pageBefore = band->pageBefore;
  record.pageAfter = band->pageAfter;
  record.withPrior = band->firstKeepTogether;
  record.withNext = band->secondKeepTogether;
  dialogs::BandProporties();
  if (shared.response != dialogs::kResponseCompleted) return;

  // Positions and sizes treat negatives differently: an x of -5 becomes 0, a width of -5 becomes
  // -1.
  band->element.x = std::max(0, record.x);
  band->element.y = std::max(0, record.y);
  band->element.width = SizeOf(record.width);
  band->element.height = SizeOf(record.height);
  band->fixedOnPage = record.fixedOnPage;
  band->pageBefore = record.pageBefore;
  band->pageAfter = record.pageAfter;
  band->firstKeepTogether = record.withPrior;
  band->secondKeepTogether = record.withNext;
  Relayout();
  MarkChanged();
}

// Copies the control into the shared record, runs the dialog and copies the result back. The
// caller must set the shared request to insert or change beforehand. On false the control is
// untouched; on true the caller still has to place it and lay out the page.
bool LayoutCanvas::ControlExchange(ControlEntry& control, int16_t bandKind, bool inserting) {
  dialogs::Transfer& shared = dialogs::Shared();
  dialogs::ControlPropertyRecord& record = shared.control;
  const Element& element = control.element;
  record.x = element.x;
  record.y = element.y;
  // A new control has no size yet, so both sizes go in as -1 whatever the entry holds.
  record.width = inserting ? -1 : element.width;
  record.height = inserting ? -1 : element.height;
  record.fieldDisplayName = control.userFieldName;
  record.fieldName = control.fieldName;
  record.type = control.kind;
  record.bandClass = BandClassBit(bandKind);
  record.justification = control.justification;
  record.resizeToFit = control.resize;
  record.text = control.text;
  record.transparent = control.transparent;
  record.lineColor = control.lineColour;
  record.fillColor = control.fillColour;
  record.roundCorners = control.roundCorners;
  record.fontName = control.fontName;
  record.fontStyle = control.fontStyle;
  record.fontSize = control.fontSize;
  record.fontColor = control.fontColour;
  dialogs::ControlProporties();
  if (shared.response != dialogs::kResponseCompleted) return false;

  control.element.x = std::max(0, record.x);
  control.element.y = std::max(0, record.y);
  control.element.width = SizeOf(record.width);
  control.element.height = SizeOf(record.height);
  control.userFieldName = record.fieldDisplayName;
  control.fieldName = record.fieldName;
  // The dialog may return another kind, which is why CompareControl is asked below whether the
  // existing window control still fits.
  control.kind = record.type;
  control.justification = record.justification;
  control.resize = record.resizeToFit;
  control.text = record.text;
  control.transparent = record.transparent;
  control.lineColour = record.lineColor;
  control.fillColour = record.fillColor;
  control.roundCorners = record.roundCorners;
  control.fontName = record.fontName;
  control.fontStyle = record.fontStyle;
  control.fontSize = record.fontSize;
  control.fontColour = record.fontColor;
  // A comma in a Field's picture would be read as a field separator.
  if (control.kind == kField) {
    if (size_t comma = control.text.find(','); comma != std::string::npos) {
      control.text[comma] = '`';
    }
  }
  // When inserting, the entry has no number and no window control yet; PlaceNewControl creates
  // them after this returns.
  if (!inserting) {
    switch (CompareControl(control)) {
      case ControlDiff::kKindDiffers:
        CreateControlWindow(control);
        break;
      case ControlDiff::kAttributeDiffers:
        ApplyControlProperties(control);
        break;
      case ControlDiff::kUpToDate:
        break;
    }
  }
  return true;
}

// Takes a point in window coordinates, finds the band under it and adds a control there once the
// dialog is completed. A point outside any band only resets the interaction.
void LayoutCanvas::PlaceNewControl(int32_t mx, int32_t my) {
  ResetInteraction(kFullReset);
  Hit hit = HitTest(mx, my);
  BandEntry* band = Band(hit.bandIndex);
  if ((hit.state != kSelectBand && hit.state != kSelectControl) || !band) {
    ShowSelection();
    return;
  }
  // Done before the dialog, so that a cancelled insert leaves the clicked band selected.
  SetSelection(kSelectBand, hit.bandIndex, 0);
  dialogs::Shared().request = dialogs::kRequestInsert;
  ControlEntry entry;
  // Elements are stored relative to their band: a click at 2500 on a band that starts at 500 gives
  // x = 2000. The subtraction is done in 64 bits and then limited to the coordinate range.
  entry.element.x = Clamped(int64_t{mx} - band->element.windowX);
  entry.element.y = Clamped(int64_t{my} - band->element.windowY);
  if (!ControlExchange(entry, band->kind, true)) {
    ShowSelection();
    return;
  }
  // The entry joins the band only now, so a cancelled dialog leaves no half-made control and uses
  // up no number.
  ControlEntry& control = band->controls.emplace_back(std::move(entry));
  // The number must be set before CreateControlWindow, because the window control is filed under
  // it.
  control.element.controlNumber = nextControlNumber_++;
  CreateControlWindow(control);
  ApplyControlProperties(control);
  PlaceElement(control.element, band->element.windowX, band->element.windowY, control.element.x,
               control.element.y, control.element.width, control.element.height, 0, 0);
  // Unhidden last, after its attributes and position are set.
  Win().Set(control.element.controlNumber, ui::Prop::kHidden, 0);
  SetSelection(kSelectControl, hit.bandIndex, control.element.controlNumber);
  ShowSelection();
  Relayout();
  MarkChanged();
}

void LayoutCanvas::ControlProperties() {
  if (!HasDesign()) return;
  ResetInteraction(kFullReset);
  int32_t number = currentControl_;
  int32_t bandIndex = currentBand_;
  BandEntry* band = Band(bandIndex);
  int foundBand = 0;
  ControlEntry* found = FindControl(number, &foundBand);
  // Besides being selected, the control must lie in the current band, because that band's kind and
  // window origin are used below.
  if (selectionState_ != kSelectControl || !band || !found || foundBand != bandIndex) return;
  ControlEntry& control = *found;
  SetSelection(kSelectControl, bandIndex, number);
  ShowSelection();
  dialogs::Shared().request = dialogs::kRequestChange;
  if (!ControlExchange(control, band->kind, false)) return;
  // The dialog changed only the position within the band; the band's window origin is passed along
  // to place the control on the window.
  PlaceElement(control.element, band->element.windowX, band->element.windowY, control.element.x,
               control.element.y, control.element.width, control.element.height, 0, 0);
  Win().Set(number, ui::Prop::kHidden, 0);
  Relayout();
  MarkChanged();
}

}  // namespace velmor::canvas
