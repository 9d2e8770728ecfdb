// SPDX-License-Identifier: Apache-2.0
// New designs, and loading and saving a design as contents records.
#include <list>
#include <variant>

#include "canvas/layout_canvas.h"
#include "canvas/store_io.h"
#include "platform/ui/message.h"
#include "support/catalogue.h"

namespace velmor::canvas {
namespace {

void ReportMissingBand(const char* key, int bandIndex) {
  ui::MessageRequest request;
  request.text = support::Texts().Text(key) + " " + std::to_string(bandIndex);
  request.icon = ui::Icon::kExclamation;
  ui::ShowMessage(request);
}

// An empty code becomes 'D' and is written back as "D", so a loaded design can give records that
// differ from the stored ones.
char JustificationCode(const std::string& code) { return code.empty() ? 'D' : code[0]; }

// Mirrors the band branch of FillFromRecords, where keepWithPrior and keepWithNext go back into
// firstKeepTogether and secondKeepTogether. The kind is not in this record; DesignRecords passes
// it beside it.
store::BandRecord BandRecordOf(int bandIndex, const BandEntry& band) {
  store::BandRecord record;
  record.bandIndex = static_cast<uint8_t>(bandIndex);
  record.left = band.element.x;
  record.top = band.element.y;
  record.width = band.element.width;
  record.height = band.element.height;
  record.bandName = band.name;
  record.fixedOnPage = band.fixedOnPage;
  record.pageBefore = band.pageBefore;
  record.pageAfter = band.pageAfter;
  record.keepWithPrior = band.firstKeepTogether;
  record.keepWithNext = band.secondKeepTogether;
  return record;
}

}  // namespace

// Saving and the edit history both rest on this list of fields. One left out here would be lost on
// save and on undo, and a change to it alone would make no step, because EndEdit compares records.
// ControlEntryOf must read back the same fields.
store::ControlRecord ControlRecordOf(int bandIndex, const ControlEntry& control) {
  store::ControlRecord record;
  record.bandIndex = static_cast<uint8_t>(bandIndex);
  record.left = control.element.x;
  record.top = control.element.y;
  record.width = control.element.width;
  record.height = control.element.height;
  record.userFieldName = control.userFieldName;
  record.fieldName = control.fieldName;
  record.justification = std::string(1, control.justification);
  record.resize = control.resize;
  record.text = control.text;
  record.transparent = control.transparent;
  record.lineColour = control.lineColour;
  record.fillColour = control.fillColour;
  record.roundCorners = control.roundCorners;
  record.fontName = control.fontName;
  record.fontStyle = control.fontStyle;
  record.fontSize = control.fontSize;
  record.fontColour = control.fontColour;
  return record;
}

// Leaves the control number and the window values of the element at their defaults;
// FillFromRecords sets them for a reused or a new control.
ControlEntry ControlEntryOf(uint8_t kind, const store::ControlRecord& record) {
  ControlEntry control;
  control.kind = kind;
  control.element.x = record.left;
  control.element.y = record.top;
  // Every negative size becomes -1, the mark for a default size, so -7 and -1 load alike; 0 stays
  // 0.
  control.element.width = record.width < 0 ? -1 : record.width;
  control.element.height = record.height < 0 ? -1 : record.height;
  control.userFieldName = record.userFieldName;
  control.fieldName = record.fieldName;
  control.justification = JustificationCode(record.justification);
  control.resize = record.resize;
  control.text = record.text;
  control.transparent = record.transparent;
  control.lineColour = record.lineColour;
  control.fillColour = record.fillColour;
  control.roundCorners = record.roundCorners;
  control.fontName = record.fontName;
  control.fontStyle = record.fontStyle;
  control.fontSize = record.fontSize;
  control.fontColour = record.fontColour;
  return control;
}

// Unlike a loaded design, a new one has every band of the report type present, with the values the
// bands were built with.
void LayoutCanvas::NewDesign() {
  if (!HasDesign()) return;
  for (BandEntry& band : bands_) {
    band.present = 1;
    int32_t number = band.element.controlNumber;
    Win().Set(number, ui::Prop::kColor, band.kind == kPageForm ? kLightGrey : kBlack);
    Win().Set(number, ui::Prop::kHidden, 0);
  }
  ShowFirstLayout();
}

// The paper selected and everything laid out, unchanged, with no history.
void LayoutCanvas::ShowFirstLayout() {
  // The primary handles are created once and kept, so a second load into the same built model
  // reuses them.
  if (!primary_.created) CreateHandles(primary_, paper_, kRed);
  SetHandleMode(primary_, true);
  ShowSelection();
  Relayout();
  changed_ = 0;
  // Comes last because it snapshots the model: the state after the first lay-out is what undo can
  // go back to, and its position 0 is the saved point.
  ResetHistory();
}

void LayoutCanvas::LoadDesign() {
  if (!HasDesign()) return;
  const std::vector<store::ContentRecord> stored = ReadDesignRecords();
  storedDesign_ = store::R_Design().RECORD().DESIGNNUMBER();
  // The digest is taken of the records as read, not of DesignRecords(), since loading normalises
  // negative sizes and empty justifications. A digest of the model could then differ from the
  // store's although nobody else had written.
  storedDigest_ = store::DesignDigest(stored);
  // The arrow step goes back to its default only when the unit changed; otherwise the step in use
  // stays.
  if (FillFromRecords(stored, true)) {
    step_ = IsMillimetres(unitCode_) ? StepToMillimetres(kStepThousandths) : kStepThousandths;
  }
  // Control numbers selected before the load may belong to controls the fill has removed.
  selectionState_ = kSelectPaper;
  currentBand_ = 0;
  currentControl_ = 0;
  ShowFirstLayout();
}

void LayoutCanvas::LoadRecovered(const std::vector<store::ContentRecord>& records, int32_t storedDesign,
                                 uint64_t storedDigest) {
  if (!HasDesign()) return;
  storedDesign_ = storedDesign;
  storedDigest_ = storedDigest;
  if (FillFromRecords(records, true)) {
    step_ = IsMillimetres(unitCode_) ? StepToMillimetres(kStepThousandths) : kStepThousandths;
  }
  selectionState_ = kSelectPaper;
  currentBand_ = 0;
  currentControl_ = 0;
  ShowFirstLayout();
  savedPosition_.reset();
  changed_ = 1;
}

bool LayoutCanvas::FillFromRecords(const std::vector<store::ContentRecord>& records,
                                   bool reportMissing) {
  const char unitBefore = unitCode_;
  std::vector<bool> bandLoaded(bands_.size());
  // Per band, the next of its controls a control record takes over.
  std::vector<std::list<ControlEntry>::iterator> reuse;
  bool hadControls = false;
  for (BandEntry& band : bands_) {
    reuse.push_back(band.controls.begin());
    hadControls = hadControls || !band.controls.empty();
  }
  bool fontChanged = false;
  for (const store::ContentRecord& record : records) {
    store::DecodedRecord decoded = store::Decode(record);
    if (auto* settings = std::get_if<store::ReportSettings>(&decoded)) {
      unitCode_ = settings->IsMillimetres() ? 'M' : '1';
      orientationCode_ = settings->IsLandscape() ? 'L' : 'P';
      paper_.width = settings->paperWidth;
      paper_.height = settings->paperHeight;
      detailArea_.x = settings->detailLeft;
      detailArea_.y = settings->detailTop;
      // A negative size is a default size, as everywhere in the model.
      detailArea_.width = settings->detailWidth < 0 ? -1 : settings->detailWidth;
      detailArea_.height = settings->detailHeight < 0 ? -1 : settings->detailHeight;
      fontName_ = settings->fontName;
      fontStyle_ = settings->fontStyle;
      fontSize_ = settings->fontSize;
      fontColour_ = settings->fontColour;
      // The controls that follow are created under the design's font, so
      // the first lay-out has no reason to create them all again.
      fontChanged = ApplyWindowFont() || fontChanged;
    } else if (auto* bandRecord = std::get_if<store::BandRecord>(&decoded)) {
      BandEntry* band = Band(bandRecord->bandIndex);
      if (!band) {
        if (reportMissing) ReportMissingBand("MessageBandNotFound", bandRecord->bandIndex);
        continue;
      }
      band->present = 1;
      bandLoaded[bandRecord->bandIndex - 1] = true;
      band->element.x = bandRecord->left;
      band->element.y = bandRecord->top;
      band->element.width = bandRecord->width < 0 ? -1 : bandRecord->width;
      band->element.height = bandRecord->height < 0 ? -1 : bandRecord->height;
      band->name = bandRecord->bandName;
      band->fixedOnPage = bandRecord->fixedOnPage;
      band->pageBefore = bandRecord->pageBefore;
      band->pageAfter = bandRecord->pageAfter;
      band->firstKeepTogether = bandRecord->keepWithPrior;
      band->secondKeepTogether = bandRecord->keepWithNext;
    } else if (auto* controlRecord = std::get_if<store::ControlRecord>(&decoded)) {
      BandEntry* band = Band(controlRecord->bandIndex);
      if (!band) {
        if (reportMissing) ReportMissingBand("MessageCBNotFound", controlRecord->bandIndex);
        continue;
      }
      auto& next = reuse[controlRecord->bandIndex - 1];
      ControlEntry entry = ControlEntryOf(record.bcType, *controlRecord);
      if (next != band->controls.end()) {
        // The window control stays; the lay-out re-creates or re-styles it
        // where the entry now differs.
        const Element window = next->element;
        // A size the control had that now is default: the window control
        // keeps a size written to it until told to take its default again.
        if (window.width >= 0 && entry.element.width < 0) Win().Set(window.controlNumber, ui::Prop::kWidth, -1);
        if (window.height >= 0 && entry.element.height < 0) Win().Set(window.controlNumber, ui::Prop::kHeight, -1);
        *next = std::move(entry);
        next->element.controlNumber = window.controlNumber;
        next->element.windowKind = window.windowKind;
        next->element.windowX = window.windowX;
        next->element.windowY = window.windowY;
        next->element.windowWidth = window.windowWidth;
        next->element.windowHeight = window.windowHeight;
        ++next;
        continue;
      }
      ControlEntry& control = band->controls.emplace_back(std::move(entry));
      control.element.controlNumber = nextControlNumber_++;
      CreateControlWindow(control);
      ApplyControlProperties(control);
    }
  }
  for (size_t i = 0; i < bands_.size(); ++i) {
    BandEntry& band = bands_[i];
    if (!bandLoaded[i]) band.present = 0;
    for (auto it = reuse[i]; it != band.controls.end(); ++it) Win().Destroy(it->element.controlNumber);
    band.controls.erase(reuse[i], band.controls.end());
  }
  // Text controls kept from before the font changed must take the new one.
  if (fontChanged && hadControls) RecreateTextControls();
  if (unitCode_ == unitBefore) return false;
  bool millimetres = IsMillimetres(unitCode_);
  Win().SetUnit(millimetres);
  handleSize_ = millimetres ? kHandleSizeMillimetres : kHandleSizeThousandths;
  // The bands the design does not hold still have the values they were
  // built with, in the old unit; an inserted one must land where it would
  // in a design built in this unit.
  for (size_t i = 0; i < bands_.size(); ++i) {
    if (!bandLoaded[i]) ConvertBandBox(bands_[i], millimetres);
  }
  return true;
}

// Equal models must give equal lists, because EndEdit compares them element by element to decide
// whether there is a step. The settings come first so that FillFromRecords applies the font before
// it creates controls.
std::vector<store::ContentRecord> LayoutCanvas::DesignRecords() const {
  std::vector<store::ContentRecord> records;
  store::ReportSettings settings;
  settings.unitCode = std::string(1, unitCode_);
  settings.orientationCode = std::string(1, orientationCode_);
  settings.paperWidth = paper_.width;
  settings.paperHeight = paper_.height;
  settings.detailLeft = detailArea_.x;
  settings.detailTop = detailArea_.y;
  settings.detailWidth = detailArea_.width;
  settings.detailHeight = detailArea_.height;
  settings.fontName = fontName_;
  settings.fontStyle = fontStyle_;
  settings.fontSize = fontSize_;
  settings.fontColour = fontColour_;
  records.push_back(store::ContentRecord::Of(settings));
  for (size_t i = 0; i < bands_.size(); ++i) {
    // A band that is not present is left out with its controls, but the others keep their index:
    // with bands 1 and 3 present, the records say 1 and 3, not 1 and 2.
    if (!bands_[i].present) continue;
    records.push_back(store::ContentRecord::Of(static_cast<uint8_t>(bands_[i].kind),
                                               BandRecordOf(static_cast<int>(i) + 1, bands_[i])));
  }
  for (size_t i = 0; i < bands_.size(); ++i) {
    if (!bands_[i].present) continue;
    for (const ControlEntry& control : bands_[i].controls) {
      records.push_back(store::ContentRecord::Of(
          control.kind, ControlRecordOf(static_cast<int>(i) + 1, control)));
    }
  }
  // Numbered once the list is complete. One settings record, two bands and three controls get 1, 2
  // to 3 and 4 to 6.
  for (size_t n = 0; n < records.size(); ++n)
    records[n].sequenceNumber = static_cast<int32_t>(n + 1);
  return records;
}

LayoutCanvas::SaveResult LayoutCanvas::SaveDesign(SaveMode mode) {
  if (!HasDesign()) return {SaveOutcome::kFailed, table::MakeError(table::kFileNotOpen, "no design")};
  // Built once and used for both the write and DesignSaved, so the remembered digest belongs to
  // exactly what was written.
  const std::vector<store::ContentRecord> records = DesignRecords();
  const int32_t designNumber = store::R_Design().RECORD().DESIGNNUMBER();
  // The digest only says something about the design it was taken from. Under another number, or
  // when nothing was loaded or saved yet, the write goes ahead unchecked.
  if (mode == SaveMode::kUnlessChangedElsewhere && designNumber == storedDesign_ && storedDesign_ != 0) {
    const store::DesignWrite write = WriteDesignRecordsIfUnchanged(records, storedDigest_);
    // Returns before DesignSaved, so the old digest stays and a repeated checked save compares
    // with the same state again.
    if (write.changedElsewhere) return {SaveOutcome::kChangedElsewhere, {}};
    if (write.error.code != 0) return {SaveOutcome::kFailed, write.error};
  } else if (table::Error error = WriteDesignRecords(records); error.code != 0) {
    return {SaveOutcome::kFailed, error};
  }
  DesignSaved(records);
  return {};
}

// Also reached directly by a caller that stored the records itself, so the number is read from the
// Layouts buffer rather than passed in.
void LayoutCanvas::DesignSaved(const std::vector<store::ContentRecord>& records) {
  storedDesign_ = store::R_Design().RECORD().DESIGNNUMBER();
  storedDigest_ = store::DesignDigest(records);
  // A change not yet made a step belongs before the saved point.
  EndEdit();
  changed_ = 0;
  // Read after EndEdit, which may have added a step: with position_ 4 and a pending change, the
  // step makes it 5, and 5 is the saved point. Undoing to 4 then sets the changed flag, and
  // redoing to 5 clears it.
  savedPosition_ = position_;
}

}  // namespace velmor::canvas
