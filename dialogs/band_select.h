// SPDX-License-Identifier: Apache-2.0
// SelectBand: the modal dialog (window SELECTBAND) that picks one name out of
// a "|"-separated list of band names.
//
// On OK `bandList` becomes the chosen name, cut to 32 bytes and padded with
// blanks to the length `bandList` had, and the shared response
// is kResponseCompleted; a blank result means nothing was chosen. On Cancel or
// any other close `bandList` is left byte for byte as it was and the response
// is kResponseCancelled. Only the names within the first 512 bytes of the list
// are shown. Runs on the current toolkit; registered as procedure
// "SELECTBAND" (its argument is the list).
#pragma once

#include <string>

namespace velmor::dialogs {

void SelectBand(std::string& bandList);

}  // namespace velmor::dialogs
