// SPDX-License-Identifier: Apache-2.0
// The procedures the designer calls on whole designs and on the store, as
// replaceable hooks: report type selection, the open and save-as dialog,
// import, export and the new-reports update.
//
// Each hook follows the calling convention of the procedure it stands for:
// the caller sets the shared request (dialogs/transfer.h) and the record
// buffers of LTypes and Layouts, and reads the shared response afterwards
// (1 completed, 2 cancelled). The hooks live in the library context; a fresh
// context holds the library's own procedures where they are built in, and
// for those that are not, a hook that says so in a message box and answers
// cancelled. Tests replace hooks to drive the designer from a known store.
#pragma once

#include <functional>

namespace velmor::shell {

enum SaveAsMode : int { kModeOpen = 0, kModeSaveAs = 1 };

struct Services {
  Services();

  std::function<void()> selectReportType;        // leaves the chosen type in R_T:RECORD
  std::function<void(int mode)> designSaveAs;    // leaves the chosen design in R_D:RECORD
  std::function<void()> importDesigns;           // no request, no result
  std::function<void()> exportDesigns;           // no request, no result
  // The new-reports update; false when it ended cancelled (the designer then
  // shows its import-failure message and ends).
  std::function<bool()> updateDatabase;
};

// The library's hooks.
Services& DesignerServices();

}  // namespace velmor::shell
