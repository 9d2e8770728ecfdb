// SPDX-License-Identifier: Apache-2.0
// The File commands on whole designs: New, Open, Save as, Save, Delete, and
// the steps they share.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "shell/designer.h"
#include "shell/main_window.h"
#include "shell/services.h"
#include "store/tables.h"
#include "support/catalogue.h"

namespace velmor::shell {
namespace {

std::string Text(const char* key) { return support::Texts().Text(key); }

// Clears the record buffer, fills in the key and reads by it, so a hit leaves the whole row in the
// shared buffer for the caller. Returns false when Get gives anything but zero.
bool ReadTypeRow(int32_t typeNumber) {
  auto& lTypes = store::Store().lTypes;
  lTypes.Clear();
  lTypes.RECORD().SetTYPENUMBER(typeNumber);
  return lTypes.Get(store::LTypes::TypeNumberKey) == 0;
}

bool ReadDesignRow(int32_t designNumber) {
  auto& layouts = store::Store().layouts;
  layouts.Clear();
  layouts.RECORD().SetDESIGNNUMBER(designNumber);
  return layouts.Get(store::Layouts::DesignNumberKey) == 0;
}

// Shows the code and text the table holds at this moment, as in "Error 35=" followed by the text,
// so Delete calls it before Release.
void UnexpectedError(const table::Table& table, const char* caption) {
  ui::MessageRequest request;
  request.text = "Error " + std::to_string(table.ErrorCode()) + "=" + table.ErrorText();
  request.caption = caption;
  ui::ShowMessage(request);
}

bool Completed() { return dialogs::Shared().response == dialogs::kResponseCompleted; }

}  // namespace

// Only No lets the caller go on past a changed design. Yes returns false too, because the prompt
// has then posted a save, and the New or Open that asked ends without being resumed here.
bool Designer::UnsavedCheck() {
  if (!loaded_ || !canvas_.IsChanged()) return true;
  return UnsavedPrompt() == ui::kButtonNo;
}

void Designer::StartDesign() {
  for (int number : {kMenuEdit, kMenuReport, kMenuBands, kMenuControls, kStepBox, kMenuView,
                     kItemPrintPreview}) {
    Enable(number, true);
  }
  if (loaded_) canvas_.ClearDesign();
  canvas_.BuildDesign(*window_);
  loaded_ = true;
  Enable(kItemSaveAs, true);
  Enable(kButtonSaveAs, true);
  const bool stored = currentDesign_ != 0;
  Enable(kItemSave, stored);
  Enable(kButtonSave, stored);
  Enable(kItemDelete, stored);
  Enable(kItemVersions, stored);
  Enable(kItemImport, !stored);
  Enable(kItemExport, !stored);
}

// A design never saved has no row of its own, so the type row is read and the design buffer
// cleared. With neither number set the buffers stay as they are.
void Designer::RestoreBuffers() {
  if (currentDesign_ != 0) {
    ReadDesignRow(currentDesign_);
    ReadTypeRow(currentType_);
  } else if (currentType_ != 0) {
    ReadTypeRow(currentType_);
    store::R_Design().Clear();
  }
}

void Designer::RestoreAfterCancel() {
  // A design someone else deleted meanwhile is no stored design any more:
  // the designer holds it as a new one, "Not saved", to be saved under a name.
  if (currentDesign_ != 0 && !ReadDesignRow(currentDesign_) &&
      store::Store().layouts.ErrorCode() == table::kRecordNotFound) {
    currentDesign_ = 0;
    Enable(kItemImport, true);
    Enable(kItemExport, true);
  }
  if (currentDesign_ != 0) {
    RestoreBuffers();
    for (int number : {kItemSaveAs, kItemSave, kItemDelete, kItemVersions, kButtonSaveAs, kButtonSave}) {
      Enable(number, true);
    }
    SetTitle(store::R_Design().RECORD().DESIGNNAME());
  } else if (currentType_ != 0) {
    RestoreBuffers();
    Enable(kItemSaveAs, true);
    Enable(kButtonSaveAs, true);
    for (int number : {kItemSave, kItemDelete, kItemVersions, kButtonSave}) Enable(number, false);
    SetTitle(Text("WinCaptionRDesignerNew"));
  } else {
    BecomeEmpty();
    store::R_Types().Clear();
    store::R_Design().Clear();
  }
}

void Designer::FinishNewOpen() {
  RefreshStates();
  if (!loaded_) return;
  for (int number : {kButtonReportProp, kButtonControlNew, kStepBox}) Enable(number, true);
}

// Leaves loaded_ and the canvas alone; Delete resets both before it calls this.
void Designer::BecomeEmpty() {
  currentType_ = 0;
  currentDesign_ = 0;
  SetEmptyState();
}

void Designer::New() {
  if (!UnsavedCheck()) return;
  dialogs::Shared().request = dialogs::kRequestSelect;
  DesignerServices().selectReportType();
  if (Completed()) {
    currentType_ = store::R_Types().RECORD().TYPENUMBER();
    currentDesign_ = 0;
    ReadTypeRow(currentType_);
    store::R_Design().Clear();
    StartDesign();
    canvas_.NewDesign();
    SetTitle(Text("WinCaptionRDesignerNew"));
  } else {
    RestoreAfterCancel();
  }
  FinishNewOpen();
}

void Designer::Open() {
  if (!UnsavedCheck()) return;
  dialogs::Shared().request = dialogs::kRequestSelect;
  DesignerServices().designSaveAs(kModeOpen);
  if (Completed()) {
    OpenStoredDesign(store::R_Design().RECORD().DESIGNNUMBER());
  } else {
    RestoreAfterCancel();
  }
  FinishNewOpen();
}

// Opens the stored design `designNumber` as Open does once its dialog chose
// it; false (and nothing changed) when the design has no Layouts row.
bool Designer::OpenStoredDesign(int32_t designNumber) {
  // The row is read before the members change, so after a failed read RestoreAfterCancel still
  // finds the numbers of the previous design. The type number also comes from this row.
  if (!ReadDesignRow(designNumber)) {
    RestoreAfterCancel();
    return false;
  }
  currentType_ = store::R_Design().RECORD().TYPENUMBER();
  currentDesign_ = designNumber;
  ReadTypeRow(currentType_);
  StartDesign();
  canvas_.LoadDesign();
  SetTitle(store::R_Design().RECORD().DESIGNNAME());
  return true;
}

void Designer::SaveAs() {
  if (!loaded_) return;
  dialogs::SaveAsContents& contents = dialogs::Shared().saveAs;
  contents.records = canvas_.DesignRecords();
  dialogs::Shared().request = dialogs::kRequestSelect;
  DesignerServices().designSaveAs(kModeSaveAs);
  const std::vector<store::ContentRecord> records = std::move(contents.records);
  contents.records.clear();
  if (!Completed()) {
    RestoreAfterCancel();
    return;
  }
  if (contents.added) {
    canvas_.DesignSaved(records);
  } else if (const auto result = canvas_.SaveDesign(canvas::LayoutCanvas::SaveMode::kOverwrite); !result) {
    // The design stays what it was, open and changed.
    ShowSaveError(result.error);
    RestoreAfterCancel();
    return;
  }
  currentDesign_ = store::R_Design().RECORD().DESIGNNUMBER();
  if (closeAfterSave_) {
    window_->Post(ui::Event{ui::EventKind::kCloseWindow});
  } else {
    Enable(kItemSave, true);
    Enable(kButtonSave, true);
    Enable(kItemDelete, true);
    Enable(kItemVersions, true);
  }
  Enable(kItemImport, false);
  Enable(kItemExport, false);
  SetTitle(store::R_Design().RECORD().DESIGNNAME());
}

void Designer::Save() {
  if (!loaded_ || currentDesign_ == 0) return;
  using SaveMode = canvas::LayoutCanvas::SaveMode;
  using SaveOutcome = canvas::LayoutCanvas::SaveOutcome;
  // The save writes under the number in the buffer; make sure it is ours.
  // A design someone else deleted meanwhile is saved anew under a name, not
  // as records that no design row lists.
  if (!ReadDesignRow(currentDesign_)) return SaveAs();
  auto result = canvas_.SaveDesign(SaveMode::kUnlessChangedElsewhere);
  // Handled before the general error test, because Yes replaces result with that of the second
  // save, and the test below then covers both attempts.
  if (result.outcome == SaveOutcome::kChangedElsewhere) {
    switch (ChangedElsewherePrompt()) {
      case ui::kButtonYes:
        result = canvas_.SaveDesign(SaveMode::kOverwrite);
        break;
      case ui::kButtonNo:
        return SaveAs();
      default:
        return;
    }
  }
  if (!result) return ShowSaveError(result.error);
  if (closeAfterSave_) window_->Post(ui::Event{ui::EventKind::kCloseWindow});
}

void Designer::ShowSaveError(const table::Error& error) { ShowStoreError("MsgLayoutSaveError", error); }

void Designer::ShowStoreError(const char* key, const table::Error& error) {
  ui::MessageRequest message;
  message.text = Text(key) + "||" + Text("TextError") + " " + std::to_string(error.code) + ", " + error.text;
  message.caption = Text((std::string(key) + "Caption").c_str());
  message.icon = ui::Icon::kStop;
  ui::ShowMessage(message);
}

int Designer::ChangedElsewherePrompt() {
  ui::MessageRequest question;
  question.text = Text("MsgLayoutChangedElsewhere");
  question.caption = Text("MsgLayoutChangedElsewhereCaption");
  question.icon = ui::Icon::kExclamation;
  question.buttons = ui::Buttons::kYesNoCancel;
  question.defaultButton = ui::kButtonCancel;
  return ui::ShowMessage(question);
}

void Designer::Delete() {
  // A design never saved has nothing in the store to delete.
  if (!loaded_ || currentDesign_ == 0) return;
  ui::MessageRequest question;
  question.text = Text("MsgLayoutDelete");
  question.caption = Text("MsgLayoutDeleteCaption");
  question.icon = ui::Icon::kQuestion;
  question.buttons = ui::Buttons::kYesNo;
  question.defaultButton = ui::kButtonNo;
  if (ui::ShowMessage(question) != ui::kButtonYes) return;

  // The whole delete is one change of the store: one that fails part-way
  // leaves the design whole, and open, instead of a row without contents.
  auto& lTypes = store::Store().lTypes;
  if (lTypes.BeginTransaction() != 0) return ShowStoreError("MsgLayoutDeleteError", lTypes.GetError());
  table::Error failed;
  auto note = [&failed](const table::Table& table) {
    if (failed.code == 0) failed = table.GetError();
  };
  auto clear = [this] {
    canvas_.ClearDesign();
    loaded_ = false;
  };

  lTypes.Clear();
  lTypes.RECORD().SetTYPENUMBER(currentType_);
  lTypes.Hold();
  if (lTypes.Get(store::LTypes::TypeNumberKey) != 0) {
    clear();
    UnexpectedError(lTypes, "Unexpected error 1");
    lTypes.Release();
    lTypes.RollbackTransaction();
    BecomeEmpty();
    return;
  }
  if (lTypes.RECORD().STANDARDDESIGN() == currentDesign_) {
    lTypes.RECORD().SetSTANDARDDESIGN(0);
    if (lTypes.Put() != 0) note(lTypes);
  }
  lTypes.Release();

  // Highest key first, so that reading backwards starts at the design's
  // last record and deletes from the highest sequence number down.
  auto& contents = store::Store().contents;
  contents.Clear();
  contents.RECORD().SetDESIGNNUMBER(currentDesign_);
  contents.RECORD().SetSEQUENCENUMBER(std::numeric_limits<int32_t>::max());
  contents.SetKeyAt(store::Contents::DESIGNNUMBERSEQ);
  while (failed.code == 0) {
    contents.Hold();
    const int read = contents.Previous();
    if (read != 0 || contents.RECORD().DESIGNNUMBER() != currentDesign_) {
      if (read != 0 && read != table::kRecordNotAvailable) note(contents);
      break;
    }
    if (contents.Delete() != 0) note(contents);
  }
  contents.Release();

  auto& layouts = store::Store().layouts;
  bool rowMissing = false;
  if (failed.code == 0) {
    layouts.Clear();
    layouts.RECORD().SetTYPENUMBER(currentType_);
    layouts.RECORD().SetDESIGNNUMBER(currentDesign_);
    layouts.Hold();
    if (layouts.Get(store::Layouts::DesignNumberKey) != 0) {
      rowMissing = true;
    } else if (layouts.Delete() != 0) {
      note(layouts);
    }
    layouts.Release();
  }
  if (failed.code == 0) {
    if (lTypes.CommitTransaction() != 0) note(lTypes);
  } else {
    lTypes.RollbackTransaction();
  }
  if (failed.code != 0) {
    // The buffers hold the open design's rows again for a later Save.
    RestoreBuffers();
    return ShowStoreError("MsgLayoutDeleteError", failed);
  }
  clear();
  if (rowMissing) UnexpectedError(layouts, "Unexpected error 2");

  BecomeEmpty();
  Enable(kItemImport, true);
  Enable(kItemExport, true);
}

}  // namespace velmor::shell
