// SPDX-License-Identifier: Apache-2.0
// What velmor-headless and velmor-designer --script share: reading a script
// ("-" = standard input) and setting a scripted toolkit up to run it with
// its trace on standard output and a halt ending the run with its code.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/halt.h"

namespace velmor::tools {

// The script's text; nullopt (after a message naming `program`) when the
// file cannot be read.
inline std::optional<std::string> ReadScript(const char* program, const std::string& scriptPath) {
  std::stringstream script;
  if (scriptPath == "-") {
    script << std::cin.rdbuf();
    return script.str();
  }
  std::ifstream file(scriptPath);
  if (!file) {
    std::cerr << program << ": cannot read " << scriptPath << "\n";
    return std::nullopt;
  }
  script << file.rdbuf();
  return script.str();
}

// Changes to `directory` (when given) and queues the script on `toolkit`
// (a HeadlessToolkit or a scripted Qt toolkit). Returns 0, or 2 after a
// message for a directory or a script that is not usable.
template <class ScriptToolkit>
int QueueScript(ScriptToolkit& toolkit, const char* program, const std::string& scriptPath,
                const std::string& script, const std::string& directory) {
  if (!directory.empty() && !toolkit.SetWorkingDirectory(directory)) {
    std::cerr << program << ": cannot change to " << directory << "\n";
    return 2;
  }
  std::string error;
  if (!toolkit.Queue(script, &error)) {
    std::cerr << program << ": " << scriptPath << ": " << error << "\n";
    return 2;
  }
  toolkit.SetTraceSink([](const std::string& line) { std::cout << line << std::endl; });
  // A halt ends the run; the trace up to it is already out.
  platform::SetHaltHandler([](int code, const std::string& text) {
    std::cout << "halt " << code << " " << text << std::endl;
    std::_Exit(code);
  });
  return 0;
}

}  // namespace velmor::tools
