// SPDX-License-Identifier: Apache-2.0
// DesignSaveAs: the modal dialog (window DESIGNSAVEAS) that opens a stored
// design or names the open design, with the report types on the right, the
// designs of the highlighted type on the left, the design name above and a
// check box that makes the highlighted design its type's standard design.
//
// The caller sets the request code to kRequestSelect and leaves the current
// report type (and design, if any) in the LTypes and Layouts record buffers.
// On kResponseCompleted:
//   kDesignOpen:   the Layouts buffer holds the chosen design, LTypes its type;
//   kDesignSaveAs: the Layouts buffer holds the record to write the design to:
//                  either just added under the next design number, together
//                  with the records in Shared().saveAs (one transaction;
//                  saveAs.added is then set), or the existing record of that
//                  type and name that the user agreed to overwrite (the caller
//                  writes the design; saveAs.added is clear).
// kResponseCancelled: nothing chosen; the buffers may hold highlighted rows.
// Checking or clearing Default design writes the LTypes record at once.
// Layouts, Contents and LTypes are acquired through their open counters for the life
// of the window. Registered as procedure "DESIGNSAVEAS" (arguments: the mode,
// 0 or 1, and the caller's report type number).
#pragma once

namespace velmor::dialogs {

enum DesignDialogMode : int { kDesignOpen = 0, kDesignSaveAs = 1 };

void DesignSaveAs(int mode);

}  // namespace velmor::dialogs
