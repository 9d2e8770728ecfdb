// SPDX-License-Identifier: Apache-2.0
// The designer's start, event loop, context menus and command states; the
// commands on whole designs are in file_commands.cc.
#include "shell/designer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shell/help.h"
#include "shell/main_window.h"
#include "shell/services.h"
#include "store/open.h"
#include "store/tables.h"
#include "support/catalogue.h"

namespace velmor::shell {
namespace {

std::string Text(const char* key) { return support::Texts().Text(key); }

bool IsPressOnPage(const ui::Event& event) {
  if (event.kind == ui::EventKind::kPrePress) return true;
  return event.kind == ui::EventKind::kAlertKey &&
         (event.key == ui::kKeyMouseLeft || event.key == ui::kKeyCtrlMouseLeft ||
          event.key == ui::kKeyMouseLeft2 || event.key == ui::kKeyMouseRight);
}

// A separator has no key, and ContextMenu leaves it out when it matches the popup's answer to a
// command.
struct PopupItem {
  int command;  // 0 = separator
  const char* key;
};

}  // namespace

void Designer::Run(int32_t openDesign) {
  support::FillCatalogue();
  ui::CurrentToolkit().SetHelpDocument(DesignerHelp());
  if (!DesignerServices().updateDatabase()) {
    ui::MessageRequest request;
    request.text = Text("MsgImportFailure");
    request.caption = Text("MsgCapImportError");
    request.icon = ui::Icon::kStop;
    ui::ShowMessage(request);
    return;
  }
  store::AcquireStoreTables();
  window_ = ui::CurrentToolkit().OpenWindow(MainWindowDef());
  if (window_) {
    window_->SetInt(kToolbarTail, ui::Prop::kX,
                    window_->GetInt(kButtonHelp, ui::Prop::kX) +
                        window_->GetInt(kButtonHelp, ui::Prop::kWidth) + 1);
    window_->RegisterKey(ui::kWindow, ui::kKeyMouseRight);
    for (int key : ShortcutKeys()) window_->RegisterKey(ui::kWindow, key);
    RegisterViewKeys();
    LoadViewSettings();
    step_ = canvas_.GetStep();
    if (openDesign != 0) {
      // A design asked for by the caller comes first; what is left to
      // recover is offered at the next plain start.
      recovery_.Start(StoreIdentity());
      OpenStoredDesign(openDesign);
      FinishNewOpen();
    } else {
      OfferRecovery();
    }
    Loop();
    // The window closed: its design was saved, or its changes discarded.
    recovery_.Remove();
  }
  store::ReleaseStoreTables();
  if (loaded_) canvas_.ClearDesign();
  loaded_ = false;
  ui::CurrentToolkit().SetCursor(ui::kCursorNormal);
  window_.reset();
}

void Designer::Loop() {
  while (std::optional<ui::Event> event = window_->Accept()) {
    if (event->kind == ui::EventKind::kAlertKey && !loaded_ && CommandOfKey(event->key) == 0) continue;
    // Whatever this event changes in the design becomes one step of the
    // edit history (RefreshStates ends it).
    if (loaded_) canvas_.BeginEdit();
    // A press on the page takes the keys back from the Step box, so that
    // the arrows, Delete and Tab work on the selection again; what was typed
    // into the box counts before the press refreshes the box from the canvas.
    if (IsPressOnPage(*event) && window_->FocusedControl() == kStepBox) {
      window_->Select(ui::kWindow);
      StepAccepted();
    }
    if (loaded_ && event->control != kStepBox) {
      if (canvas_.HandleEvent(*event)) {
        canvas_.EndEdit();
        NoteForRecovery();
        continue;
      }
      RefreshStates();
    }
    HandleWindowEvent(*event);
    RefreshEditStates();
    NoteForRecovery();
  }
}

bool Designer::HandleWindowEvent(const ui::Event& event) {
  switch (event.kind) {
    case ui::EventKind::kAlertKey:
      // Up and Down are the page's keys, also while the Step box has the
      // focus; there they step the box as its arrow buttons do.
      if (event.control == kStepBox && (event.key == ui::kKeyUp || event.key == ui::kKeyDown)) {
        StepBy(event.key == ui::kKeyUp ? 1 : -1);
        return true;
      }
      // Enter takes the step typed into the box and gives the keys back to
      // the page, as a press on the page does.
      if (event.control == kStepBox && event.key == ui::kKeyEnter) {
        window_->Select(ui::kWindow);
        StepAccepted();
        return true;
      }
      if (event.key == ui::kKeyMouseRight && loaded_) ContextMenu(event.x, event.y);
      if (const int command = CommandOfKey(event.key); command != 0 && CanRun(command)) {
        RunCommand(command);
      }
      if (const int command = ViewCommandOfKey(event.key); command != 0) RunViewCommand(command);
      return true;
    case ui::EventKind::kCloseWindow:
    case ui::EventKind::kCloseDown:
      if (loaded_ && canvas_.IsChanged()) {
        const int answer = UnsavedPrompt();
        if (answer == ui::kButtonYes) closeAfterSave_ = true;
        if (answer != ui::kButtonNo) return true;
      }
      window_->Close();
      return true;
    case ui::EventKind::kOpenWindow:
    case ui::EventKind::kGainFocus:
    case ui::EventKind::kSized:
      window_->Redisplay();
      return true;
    case ui::EventKind::kRejected:
      // The toolkit has beeped already; the field is shown and chosen again.
      window_->Redisplay(event.control);
      window_->Select(event.control);
      return true;
    case ui::EventKind::kNewSelection:
      if (event.control == kStepBox) StepAccepted();
      return true;
    case ui::EventKind::kAccepted:
      if (event.control == kStepBox) {
        StepAccepted();
      } else if (const int command = CommandOfButton(event.control); command != 0) {
        window_->Post(ui::Event{ui::EventKind::kAccepted, command});
      } else if ((event.control >= kItemNew && event.control <= kItemSameWidth) ||
                 IsEditCommand(event.control) || event.control == kItemVersions) {
        RunCommand(event.control);
      } else if (IsViewCommand(event.control)) {
        RunViewCommand(event.control);
      }
      return true;
    default:
      return false;
  }
}

// A shortcut runs its command only where the menu item could be chosen.
bool Designer::CanRun(int command) const {
  // SetEmptyState disables the Edit menu but not the items in it, so the menu's own flag has to be
  // checked as well.
  if (IsEditCommand(command) && window_->GetInt(kMenuEdit, ui::Prop::kDisabled)) return false;
  return window_->GetInt(command, ui::Prop::kDisabled) == 0;
}

void Designer::StepBy(int direction) {
  if (!loaded_) return;
  const int value = window_->GetInt(kStepBox, ui::Prop::kValue) +
                    direction * window_->GetInt(kStepBox, ui::Prop::kStep);
  window_->SetInt(kStepBox, ui::Prop::kValue,
                  std::clamp(value, window_->GetInt(kStepBox, ui::Prop::kRangeLow),
                             window_->GetInt(kStepBox, ui::Prop::kRangeHigh)));
  StepAccepted();
}

void Designer::StepAccepted() {
  if (!loaded_) return;
  const int value = window_->GetInt(kStepBox, ui::Prop::kValue);
  // Values outside 1 to 9999, such as 0 or 10000, are ignored. The canvas keeps its step, and
  // RefreshStates later writes that step back into the box.
  if (value < 1 || value > 9999) return;
  canvas_.SetStep(value);
  step_ = value;
}

void Designer::RunCommand(int command) {
  switch (command) {
    case kItemNew:
      New();
      return;
    case kItemOpen:
      Open();
      return;
    case kItemSaveAs:
      SaveAs();
      return;
    case kItemSave:
      Save();
      return;
    case kItemDelete:
      Delete();
      return;
    case kItemVersions:
      ShowVersions();
      return;
    case kItemImport:
    case kItemExport:
      if (command == kItemImport) {
        DesignerServices().importDesigns();
      } else {
        DesignerServices().exportDesigns();
      }
      // Both dialogs browse the report types and designs; a new design's
      // later Save as must still see its own report type.
      RestoreBuffers();
      window_->Redisplay();
      return;
    case kItemExit:
      window_->Post(ui::Event{ui::EventKind::kCloseWindow});
      return;
    default:
      if (!loaded_) return;
      RunCanvasCommand(command);
      RefreshStates();
      return;
  }
}

void Designer::RunCanvasCommand(int command) {
  switch (command) {
    case kItemReportProp:
      canvas_.ReportProperties();
      break;
    case kItemScaleInch:
      // The unit and view codes set here come back from UnitCode() and ViewCode(), where
      // RefreshStates tests for 'M' and 'B'.
      canvas_.SetUnit('1');
      break;
    case kItemScaleMM:
      canvas_.SetUnit('M');
      break;
    case kItemBandView:
      canvas_.SetView('B');
      break;
    case kItemFormView:
      canvas_.SetView('F');
      break;
    case kItemBandProp:
      canvas_.BandProperties();
      break;
    case kItemInsBand:
      canvas_.InsertBand();
      break;
    case kItemDelBand:
      canvas_.DeleteBand();
      break;
    case kItemControlProp:
      canvas_.ControlProperties();
      break;
    case kItemInsControl:
      canvas_.BeginPlaceControl();
      break;
    case kItemDelControl:
      canvas_.DeleteControls();
      break;
    case kItemAlignTop:
      canvas_.AlignTop();
      break;
    case kItemAlignBottom:
      canvas_.AlignBottom();
      break;
    case kItemAlignLeft:
      canvas_.AlignLeft();
      break;
    case kItemAlignRight:
      canvas_.AlignRight();
      break;
    case kItemSameSize:
      canvas_.SameSize();
      break;
    case kItemSameHeight:
      canvas_.SameHeight();
      break;
    case kItemSameWidth:
      canvas_.SameWidth();
      break;
    case kItemUndo:
      canvas_.Undo();
      break;
    case kItemRedo:
      canvas_.Redo();
      break;
    case kItemCut:
      canvas_.Cut();
      break;
    case kItemCopy:
      canvas_.Copy();
      break;
    case kItemPaste:
      canvas_.Paste();
      break;
    case kItemDuplicate:
      canvas_.Duplicate();
      break;
    default:
      break;
  }
}

// Builds a popup for what is selected, runs the chosen command and refreshes the states. A
// selected control takes precedence over a selected band, and with neither the report's own
// commands are offered.
void Designer::ContextMenu(int x, int y) {
  std::vector<PopupItem> items;
  if (canvas_.IsControlSelected()) {
    items = {{kItemControlProp, "DesignerItemControlProp"},
             {kItemInsControl, "DesignerItemInsControl"},
             {kItemDelControl, "DesignerItemDelControl"},
             {0, nullptr},
             {kItemAlignTop, "DesignerItemAlignTop"},
             {kItemAlignBottom, "DesignerItemAlignBottom"},
             {kItemAlignLeft, "DesignerItemAlignLeft"},
             {kItemAlignRight, "DesignerItemAlignRight"},
             {0, nullptr},
             {kItemSameSize, "DesignerItemSameSize"},
             {kItemSameHeight, "DesignerItemSameHeight"},
             {kItemSameWidth, "DesignerItemSameWidth"}};
  } else if (canvas_.IsBandSelected()) {
    items = {{kItemBandProp, "DesignerItemBandProp"},
             {kItemInsBand, "DesignerItemInsBand"},
             {kItemDelBand, "DesignerItemDelBand"},
             {0, nullptr},
             {kItemInsControl, "DesignerItemInsControl"}};
  } else {
    items = {{kItemReportProp, "DesignerItemReportProp"},
             {0, nullptr},
             {kItemScaleInch, "DesignerItemScaleInch"},
             {kItemScaleMM, "DesignerItemScaleMM"},
             {0, nullptr},
             {kItemBandView, "DesignerItemBandView"},
             {kItemFormView, "DesignerItemFormView"},
             {0, nullptr},
             {kItemInsBand, "DesignerItemInsBand"}};
  }
  // Each item is enabled exactly as its twin in the menus, whose states
  // the loop refreshed before handing on the click.
  std::string menu;
  // Holds the commands in popup order without the separators, which the popup's answer does not
  // count. In the band menu, answer 4 picks commands[3], kItemInsControl, although a separator
  // stands before it in the text.
  std::vector<int> commands;
  for (const PopupItem& item : items) {
    if (!menu.empty()) menu += '|';
    if (item.command == 0) {
      menu += '-';
      continue;
    }
    // The '~' in front of an item's text marks it as disabled.
    if (window_->GetInt(item.command, ui::Prop::kDisabled)) menu += '~';
    menu += Text(item.key);
    commands.push_back(item.command);
  }
  const int chosen = ui::CurrentToolkit().Popup(menu, x, y);
  // An answer outside the list means that nothing was chosen.
  if (chosen >= 1 && chosen <= static_cast<int>(commands.size())) {
    RunCommand(commands[chosen - 1]);
  }
  RefreshStates();
}

// Asks about unsaved changes and returns the button pressed. For Yes it only posts the save
// command, so the design is not yet saved when this returns.
int Designer::UnsavedPrompt() {
  ui::MessageRequest request;
  request.text = Text("MsgLayoutNotSaved");
  request.caption = Text("MsgLayoutNotSavedCaption");
  request.icon = ui::Icon::kQuestion;
  request.buttons = ui::Buttons::kYesNoCancel;
  request.defaultButton = ui::kButtonYes;
  const int answer = ui::ShowMessage(request);
  if (answer == ui::kButtonYes) {
    // A current design number of 0 means there is no stored design to overwrite, so Save as is
    // posted instead.
    window_->Post(ui::Event{ui::EventKind::kAccepted, currentDesign_ != 0 ? kItemSave : kItemSaveAs});
  }
  return answer;
}

void Designer::Enable(int control, bool enabled) {
  const int disabled = enabled ? 0 : 1;
  // The property is written only when it differs, since the refresh functions call this for many
  // controls on nearly every event.
  if (window_->GetInt(control, ui::Prop::kDisabled) != disabled) {
    window_->SetInt(control, ui::Prop::kDisabled, disabled);
  }
}

void Designer::RefreshEditStates() {
  if (!loaded_) return;
  // The open step has to end first, so that CanUndo below takes the latest change into account.
  canvas_.EndEdit();
  Enable(kItemUndo, canvas_.CanUndo());
  Enable(kButtonUndo, canvas_.CanUndo());
  Enable(kItemRedo, canvas_.CanRedo());
  Enable(kButtonRedo, canvas_.CanRedo());
  const bool control = canvas_.IsControlSelected();
  for (int number : {kItemCut, kItemCopy, kItemDuplicate}) Enable(number, control);
  // Paste is offered with just a band selected too, while cut, copy and duplicate need a control.
  Enable(kItemPaste, control || canvas_.IsBandSelected());
}

// Brings the step box, menu items and toolbar buttons in line with the canvas. Through
// RefreshEditStates it also ends the current edit step.
void Designer::RefreshStates() {
  if (!loaded_) return;
  RefreshEditStates();
  step_ = canvas_.GetStep();
  if (window_->GetInt(kStepBox, ui::Prop::kValue) != step_) {
    window_->SetInt(kStepBox, ui::Prop::kValue, step_);
  }
  window_->Redisplay(kStepBox);
  const bool millimetres = canvas_.UnitCode() == 'M';
  // The box's arrows move by 1 in millimetres and by 40 in the other unit.
  const int stepBy = millimetres ? 1 : 40;
  if (window_->GetInt(kStepBox, ui::Prop::kStep) != stepBy) {
    window_->SetInt(kStepBox, ui::Prop::kStep, stepBy);
  }
  // The item for the unit or view already in use is disabled, so only the other one can be chosen.
  Enable(kItemScaleInch, millimetres);
  Enable(kItemScaleMM, !millimetres);
  const bool bandView = canvas_.ViewCode() == 'B';
  Enable(kItemBandView, !bandView);
  Enable(kButtonBandView, !bandView);
  Enable(kItemFormView, bandView);
  Enable(kButtonFormView, bandView);
  const bool band = canvas_.IsBandSelected();
  for (int control : {kItemBandProp, kItemDelBand, kButtonBandProp, kButtonBandDelete}) {
    Enable(control, band);
  }
  const bool control = canvas_.IsControlSelected();
  for (int number : {kItemControlProp, kItemDelControl, kButtonControlProp, kButtonControlDelete}) {
    Enable(number, control);
  }
  // Aligning and sizing need at least one secondary control besides the main selection.
  const bool group = canvas_.SecondaryCount() > 0;
  // Both loops rely on consecutive numbers, so a new control numbered inside either range would be
  // switched along with them.
  for (int number = kItemAlignTop; number <= kItemSameWidth; ++number) Enable(number, group);
  for (int number = kButtonAlignLeft; number <= kButtonSameWidth; ++number) Enable(number, group);
  const bool insertBand = canvas_.CanInsertBand();
  Enable(kItemInsBand, insertBand);
  Enable(kButtonBandNew, insertBand);
}

void Designer::SetEmptyState() {
  for (int number : {kItemSaveAs, kItemSave, kItemDelete, kItemVersions, kMenuEdit, kMenuReport, kMenuBands,
                     kMenuControls, kButtonSave, kStepBox, kButtonUndo, kButtonRedo, kMenuView,
                     kItemPrintPreview}) {
    Enable(number, false);
  }
  for (int number = kButtonAlignLeft; number <= kButtonSameWidth; ++number) Enable(number, false);
  for (int number = kButtonSaveAs; number <= kButtonControlNew; ++number) Enable(number, false);
  // Import and export work on the store while no stored design is open.
  Enable(kItemImport, true);
  Enable(kItemExport, true);
  // Without a page nothing is zoomed; the empty frame keeps its size.
  if (window_->GetInt(ui::kWindow, ui::Prop::kZoom) != 100) window_->SetInt(ui::kWindow, ui::Prop::kZoom, 100);
  window_->SetInt(ui::kWindow, ui::Prop::kUnit, static_cast<int>(ui::Unit::kDialogUnits));
  window_->SetInt(ui::kWindow, ui::Prop::kWidth, kEmptyWidth);
  window_->SetInt(ui::kWindow, ui::Prop::kHeight, kEmptyHeight);
  window_->SetText(ui::kWindow, ui::Prop::kText, "Report Designer");
}

// The type name comes from the R_Types record buffer, so the design's report type must be the
// current row. Type "Invoices" and design "Standard" give "Report Designer (Invoices / Standard)".
void Designer::SetTitle(const std::string& designName) {
  window_->SetText(ui::kWindow, ui::Prop::kText,
                   "Report Designer (" + store::R_Types().RECORD().TYPENAME() + " / " +
                       designName + ")");
}

}  // namespace velmor::shell
