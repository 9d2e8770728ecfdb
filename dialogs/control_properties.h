// SPDX-License-Identifier: Apache-2.0
// ControlProporties: the modal dialog (window CONTROLPROPORTIES) for every
// property of one control: type, field, text or picture or image file,
// justification, colours, rounding, font, position and size.
//
// Reads Shared().control, clears the request and response codes, and on OK
// writes the edited values back into Shared().control and sets the response
// to kResponseCompleted; on Cancel or any other close it leaves the record
// untouched and sets kResponseCancelled. The fields offered are those of the
// report type in the LTypes record buffer (R_T:TYPENUMBER) listed in FonTypes
// whose AllFields record matches the control type and the band class bit.
// AllFields, FonTypes and LTypes are acquired through their open counters for
// the life of the window. Runs on the current toolkit; registered as
// procedure "CONTROLPROPORTIES".
#pragma once

namespace velmor::dialogs {

void ControlProporties();

}  // namespace velmor::dialogs
