// SPDX-License-Identifier: Apache-2.0
// ReportProporties: the modal dialog (window REPORTPROPORTIES) for the paper,
// unit, orientation, detail area and default font of the open design.
//
// Reads Shared().report, clears the request and response codes, and on OK
// writes the edited values back into Shared().report and sets the response
// to kResponseCompleted; on Cancel or any other close it leaves the record
// untouched and sets kResponseCancelled. PaperFor is acquired through its
// open counter and the checked open for the life of the window (a table that
// cannot be opened ends the application there, see support/checked_open.h).
// Runs on the current toolkit; registered as procedure "REPORTPROPORTIES".
#pragma once

namespace velmor::dialogs {

void ReportProporties();

}  // namespace velmor::dialogs
