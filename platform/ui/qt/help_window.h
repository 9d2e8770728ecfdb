// SPDX-License-Identifier: Apache-2.0
// The help window of the Qt back end: the registered help document with a
// list of its sections and a search box, opened at the section a help
// action asks for.
//
// The window is a child of the window whose help was asked for, so that it
// takes input while that (modal) window is open, and goes with it. One help
// window per parent: asking again turns the open one to the new section.
#pragma once

#include <string>

#include "platform/ui/help.h"

class QWidget;

namespace velmor::ui::qt {

// Shows `document` for the standard action `action` (kStdHelp* of
// toolkit.h); `topic` is the window's help topic for kStdHelpWindow.
// Returns the help window (owned by `parent`).
QWidget* ShowHelpWindow(QWidget* parent, const HelpDocument& document, int action,
                        const std::string& topic);

// The heading of the section the help window shows (the one its list
// highlights), "" if none.
std::string HelpWindowSection(QWidget* helpWindow);

}  // namespace velmor::ui::qt
