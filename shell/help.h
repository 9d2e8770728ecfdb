// SPDX-License-Identifier: Apache-2.0
// The designer's help: the user guide built into the library, with the
// section each window's help topic opens.
#pragma once

#include "platform/ui/help.h"

namespace velmor::shell {

// The user guide's Markdown text (generated from docs/user-guide.md).
const char* UserGuideMarkdown();

// The guide with the help topics of the catalogue (whatever texts
// velmors.ini gives them) mapped to their sections. Needs the catalogue.
ui::HelpDocument DesignerHelp();

}  // namespace velmor::shell
