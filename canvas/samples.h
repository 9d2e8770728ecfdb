// SPDX-License-Identifier: Apache-2.0
// Sample text of a Field control: what the canvas shows in place of the host's
// value, derived from the control's picture (its text).
//
// Contract: SampleText takes the control's text and user field name as stored
// (blank-padded or not) and returns at most 256 characters; when the picture
// yields a blank sample it returns the user field name without trailing
// blanks. Never fails, never reads outside its arguments; plain C++.
#pragma once

#include <string>
#include <string_view>

namespace canvas {

std::string SampleText(std::string_view controlText, std::string_view userFieldName);

}  // namespace canvas
