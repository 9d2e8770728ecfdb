// SPDX-License-Identifier: Apache-2.0
// BandProporties: the modal dialog (window BANDPROPORTIES) for where one band
// is printed and how it behaves at page breaks.
//
// Reads Shared().band, clears the request and response codes, and on OK
// writes the edited values back into Shared().band (kind and name stay as
// they were) and sets the response to kResponseCompleted; on Cancel or any
// other close it leaves the record untouched and sets kResponseCancelled.
// A band that is not a detail band comes back with fixed on page 1 and no
// page breaks or kept lines. Runs on the current toolkit; registered as
// procedure "BANDPROPORTIES".
#pragma once

namespace velmor::dialogs {

void BandProporties();

}  // namespace velmor::dialogs
