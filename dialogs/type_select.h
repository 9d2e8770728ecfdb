// SPDX-License-Identifier: Apache-2.0
// SelectReportType: the modal dialog (window SELECTREPORTTYPE) in which the
// user chooses the report type of a new design from a browse list over
// LTypes in name order, with a locator entry.
//
// The caller sets the request code to kRequestSelect and leaves the current
// report type in the LTypes record buffer; the list opens on it. On return
// the response is kResponseCompleted with the chosen type's whole record in
// the buffer (a cleared record when the table is empty), or
// kResponseCancelled (the buffer then holds the highlighted type). LTypes is
// acquired through its open counter for the life of the window. Registered
// as procedure "SELECTREPORTTYPE" (argument: the request code, default 4).
#pragma once

namespace velmor::dialogs {

void SelectReportType();

}  // namespace velmor::dialogs
