// SPDX-License-Identifier: Apache-2.0
// ImportDesigns: the dialog (window IMPORTDESIGNS) that copies designs, one
// at a time and with all their contents records, from an export file into
// the store. The file is chosen first with the open-file dialog; cancelling
// it ends the procedure without a window.
//
// An imported design always gets a new number (the store's highest plus 1)
// and keeps the report type number of the export file; its name is the typed
// new name, or the exported name when that is blank. A name that already
// exists for the report type is refused with a message. A design is added
// with all its contents as one change of the store: when any write fails the
// store is left as it was and the failure is reported.
//
// The shared export file name is blanked before the file dialog. The chosen
// file is opened read only (a change that a killed writer left half done in
// it is first rolled back by SQLite, as any open would), and only when it is exactly an export file (see
// UsableExchangeFile): the store itself, a file that is not a table file, one
// with anything else in it, one without both export tables, one with values
// of another type, or one that another process holds locked shows standard
// warning 30 and ends the procedure (the application goes on). A design
// without contents records is not imported: the failure is reported and
// nothing is added. Leaves dialogs::Shared().response kResponseCompleted when
// closed with Close, kResponseCancelled otherwise. Acquires E_Content and
// E_Design of the file (read only), Contents, Layouts and LTypes (checked
// open) for the life of the window. Registered as procedure "IMPORTDESIGNS".
#pragma once

namespace velmor::exchange {

// Fixed text of the message shown when a design could not be imported.
inline constexpr const char* kImportFailedText = "Could not import the design, error: ";

void ImportDesigns();

}  // namespace velmor::exchange
