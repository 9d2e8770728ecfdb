#include "script_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/halt.h"
#include "platform/ui/qt/script.h"

int RunScript(const std::string& scriptPath, const std::string& directory, velmor::ui::qt::Options options,
              int& argc, char** argv) {
  std::stringstream script;
  if (scriptPath == "-") {
    script << std::cin.rdbuf();
  } else {
    std::ifstream file(scriptPath);
    if (!file) {
      std::cerr << "velmor-designer: cannot read " << scriptPath << "\n";
      return 2;
    }
    script << file.rdbuf();
  }
  auto& toolkit = velmor::ui::qt::InstallScriptedQtToolkit(argc, argv, options);
  if (!directory.empty() && !toolkit.SetWorkingDirectory(directory)) {
    std::cerr << "velmor-designer: cannot change to " << directory << "\n";
    return 2;
  }
  std::string error;
  if (!toolkit.Queue(script.str(), &error)) {
    std::cerr << "velmor-designer: " << scriptPath << ": " << error << "\n";
    return 2;
  }
  toolkit.SetTraceSink([](const std::string& line) { std::cout << line << std::endl; });
  // A halt ends the run; the trace up to it is already out.
  velmor::platform::SetHaltHandler([](int code, const std::string& text) {
    std::cout << "halt " << code << " " << text << std::endl;
    std::_Exit(code);
  });
  const bool ok = toolkit.RunQueued();
  std::cout.flush();
  // Windows a procedure left open die with the process, not with the
  // toolkit that traced them.
  std::_Exit(ok ? 0 : 1);
}
