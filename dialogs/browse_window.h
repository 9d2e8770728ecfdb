// SPDX-License-Identifier: Apache-2.0
// Pieces the selection dialogs share: control definitions with catalogue
// texts, and the event loop step that re-reads a list's highlighted record
// before a button acts.
#pragma once

#include <string>

#include "platform/ui/toolkit.h"

namespace velmor::dialogs {

// The catalogue text of key.
std::string CatalogueText(const char* key);

// A push button with a catalogue text and tool tip, in dialog units.
ui::ControlDef BrowseButton(int number, const char* useName, int x, int y, const char* textKey,
                            const char* tipKey);

// A one-column list of 32 characters with a vertical scroll bar.
ui::ControlDef BrowseListControl(int number, const char* useName, int x, int y, int lines);

}  // namespace velmor::dialogs
