// SPDX-License-Identifier: Apache-2.0
// The toolbar and button icons of the Qt back end, drawn with QPainter.
//
// Icons are named as the window definitions name them ("FILSAVE.ICO",
// case-insensitive, the extension optional). An unknown name gives a null
// QIcon, so a definition that names a file we do not draw shows text only.
// Requires a QGuiApplication.
#pragma once

#include <QIcon>
#include <string_view>
#include <vector>

namespace velmor::ui::qt {

QIcon DrawnIcon(std::string_view name);

// The names DrawnIcon knows, upper case without extension ("FILSAVE").
const std::vector<std::string_view>& DrawnIconNames();

}  // namespace velmor::ui::qt
