// SPDX-License-Identifier: Apache-2.0
// ExportDesigns: the dialog (window EXPORTDESIGNS) that writes tagged designs
// with all their contents records into an export file, the tables
// "<path>\!E_Design" and "<path>\!E_Content" of a file the user names.
//
// The user tags designs of any report types (the tags survive switching the
// type), names the file in the entry or through the save-file dialog, and
// presses New file (the two tables created afresh) or Append. Designs go out
// in ascending design-number order with the numbers they have in the store.
// A design whose record or contents cannot all be written is reported with
// the table layer's error and left out of the file whole; the others go on.
//
// Leaves dialogs::Shared().response kResponseCompleted when closed with Close,
// kResponseCancelled otherwise. Acquires Contents, Layouts and LTypes for the
// life of the window (checked open). Registered as procedure "EXPORTDESIGNS".
#pragma once

namespace velmor::exchange {

void ExportDesigns();

}  // namespace velmor::exchange
