// SPDX-License-Identifier: Apache-2.0
// What the standard help actions of a window show: one Markdown document
// and, per window help topic, the heading of its section.
//
// The application registers it with Toolkit::SetHelpDocument; a back end
// without a document says that help is not installed.
#pragma once

#include <map>
#include <string>

namespace velmor::ui {

struct HelpDocument {
  std::string markdown;                       // empty = no help installed
  std::map<std::string, std::string> topics;  // window help topic -> heading text
  std::string usingHelpHeading;               // section for "how to use help"
  std::string caption = "Help";               // title of the help window
  std::string findLabel = "Find";             // label of its search box
};

}  // namespace velmor::ui
