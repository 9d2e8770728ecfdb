// SPDX-License-Identifier: Apache-2.0
// One run of the designer: the state of a THEREPORTDESIGNER call, its main
// window's event loop, the command states, context menus, the
// unsaved-changes prompt and the commands on whole designs.
//
// Lifetime: Run() does everything from the catalogue to the closed window;
// the object is used for one run. The store tables are acquired through
// their open counters for the life of the window and released in the same
// order afterwards. Thread safety: none; the user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "canvas/layout_canvas.h"
#include "platform/table/errors.h"
#include "platform/ui/toolkit.h"
#include "shell/recovery_keeper.h"

namespace velmor::shell {

class Designer {
 public:
  Designer() = default;
  Designer(const Designer&) = delete;
  Designer& operator=(const Designer&) = delete;

  // Runs the designer until its window closes. A non-zero `openDesign`
  // opens that stored design as soon as the window is open, as File Open
  // would (used by drivers and screenshots).
  void Run(int32_t openDesign = 0);

 private:
  // Event loop (designer.cc).
  void Loop();
  bool HandleWindowEvent(const ui::Event& event);
  void RunCommand(int command);
  void RunCanvasCommand(int command);
  void ContextMenu(int x, int y);
  void StepAccepted();
  void StepBy(int direction);  // the Step box up (1) or down (-1) by its step
  bool CanRun(int command) const;
  // The View menu and its keys (view_commands.cc).
  static bool IsViewCommand(int control);
  void RegisterViewKeys();
  void RunViewCommand(int command);
  void LoadViewSettings();
  void ShowPrintPreview();
  // Shows the unsaved-changes prompt; returns the button. Yes posts the
  // save (Save for a stored design, Save as for a new one).
  int UnsavedPrompt();

  // Command states (designer.cc).
  void Enable(int control, bool enabled);
  void RefreshStates();
  // The edit history's step for the input just handled, and the Edit menu.
  void RefreshEditStates();
  void SetEmptyState();
  void SetTitle(const std::string& designName);

  // File commands (file_commands.cc).
  bool UnsavedCheck();  // true: go on with New or Open
  void New();
  void Open();
  void SaveAs();
  void Save();
  // The failed-save message with the store's error code and text; the design
  // stays open and changed.
  void ShowSaveError(const table::Error& error);
  // A failure of the store in a message from the catalogue text `key` (its
  // caption is `key` followed by "Caption") with the error code and text.
  void ShowStoreError(const char* key, const table::Error& error);
  // Another writer saved the design since it was loaded: Yes overwrite, No
  // save as a new design, Cancel neither.
  int ChangedElsewherePrompt();
  void Delete();
  // File → Versions… (versions_commands.cc).
  void ShowVersions();
  void StartDesign();
  void RestoreAfterCancel();
  // Reads the open design's rows back into the shared buffers, which any
  // dialog moving through the tables leaves elsewhere.
  void RestoreBuffers();
  void FinishNewOpen();
  void BecomeEmpty();
  bool OpenStoredDesign(int32_t designNumber);

  // Recovery of unsaved work (recovery_commands.cc). At the start: offers
  // each design a designer that is gone left unsaved; true when one was
  // recovered (it is open, changed).
  bool OfferRecovery();
  bool Recover(const RecoveryFile& file);
  // After every input: the recovery file follows the open design.
  void NoteForRecovery();

  std::unique_ptr<ui::Window> window_;
  canvas::LayoutCanvas canvas_;
  int32_t currentType_ = 0;    // R_T:TYPENUMBER being designed; 0 = none
  int32_t currentDesign_ = 0;  // R_D:DESIGNNUMBER open; 0 = none or never saved
  bool loaded_ = false;
  bool closeAfterSave_ = false;
  int32_t step_ = 0;  // copy of the canvas's step shown in the Step box
  RecoveryKeeper recovery_;
};

}  // namespace velmor::shell
