// SPDX-License-Identifier: Apache-2.0
// Text helpers shared by the script interpreter's sources.
#pragma once

#include <string>
#include <string_view>

namespace velmor::ui::scripting {

// A menu item or row as a script names it: no "~" (disabled) mark, no "&"
// accelerator marks, lower case.
std::string PlainItem(std::string item);
bool SameText(std::string_view a, std::string_view b);
// "Ok", "Yes", "No", "Cancel" for a message box button.
const char* ButtonName(int button);

}  // namespace velmor::ui::scripting
