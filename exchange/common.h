// SPDX-License-Identifier: Apache-2.0
// Small pieces the exchange procedures share: catalogue texts and the way a
// table-layer error is put into a message.
#pragma once

#include <string>
#include <string_view>

#include "platform/table/errors.h"
#include "platform/ui/toolkit.h"

namespace velmor::exchange {

// The catalogue entry's text (trailing blanks removed).
std::string Text(std::string_view key);

// "<code>, <text>" as the platform reports the error: for a file-system
// error the operating system's code and message.
std::string PlatformError(const table::Error& error);

// The catalogue text `key` clipped, one blank, then PlatformError(error).
std::string ErrorMessage(std::string_view key, const table::Error& error);

// The export file name shared by the export and import dialogs: the last one
// used since the library was loaded.
std::string& ExchangeFileName();

// Names the two export tables after path; false (nothing renamed) when the
// path is blank or holds the table separator "\!" (it would name another table).
bool NameExportTables(const std::string& path);

// Checks the file the export tables are named after before any of them is
// opened: never the store itself (also through a link), and a file whose
// schema is exactly an export file's (for export also an empty or a missing
// file, which get the tables). A file that another process holds locked is
// waited for as the checked open does. False after standard warning 30; the
// application goes on.
bool UsableExchangeFile(bool forImport);

// Shows OK message boxes.
void ShowError(const std::string& text, const std::string& caption, ui::Icon icon = ui::Icon::kNone);

// Control definitions with catalogue texts, in dialog units.
ui::ControlDef TextControl(ui::ControlKind kind, int number, const char* useName, int x, int y,
                           const char* textKey);
ui::ControlDef ButtonControl(int number, const char* useName, int x, int y, int width, const char* textKey,
                             const char* tipKey, const char* icon);

// Runs the platform's file dialog on fileName with the catalogue's file
// types, putting the working directory back afterwards; false = cancelled.
bool ChooseFile(bool save, const char* titleKey, std::string& fileName);

// Shows count in a string control (written only when it differs) and
// redraws it at once, as a counter that runs during a long copy.
void ShowCount(ui::Window& window, int control, int count);

// A whole percentage of done out of total (0 when total is 0).
int Percent(int64_t done, int64_t total);

}  // namespace velmor::exchange
