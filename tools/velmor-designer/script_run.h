// SPDX-License-Identifier: Apache-2.0
// velmor-designer --script FILE [--dir D]: the statements of FILE ("-" =
// standard input) run on the Qt back end as real input; the trace, the exit
// status and the halt line are those of velmor-headless.
#pragma once

#include <string>

#include "platform/ui/qt/qt_toolkit.h"

int RunScript(const std::string& scriptPath, const std::string& directory, velmor::ui::qt::Options options,
              int& argc, char** argv);
