// velmor-headless [--dir DIRECTORY] [--list] SCRIPT
//
// Runs the statements of SCRIPT ("-" = standard input) on the headless
// toolkit: "run NAME args" calls a registered procedure, whose windows then
// take the following statements as their input. Prints the trace to standard
// output. Exit status: 0 when every statement fitted, 1 when the script
// failed (a statement that did not fit, an expectation not met), 2 for a
// usage or file error, the halt code when a procedure ended the application.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/halt.h"
#include "platform/ui/headless.h"
#include "platform/ui/procedures.h"

namespace {

int Usage() {
  std::cerr << "usage: velmor-headless [--dir DIRECTORY] [--list] SCRIPT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scriptPath;
  std::string directory;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) {
      directory = argv[++i];
    } else if (arg == "--list") {
      list = true;
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (scriptPath.empty() && (arg == "-" || arg[0] != '-')) {
      scriptPath = arg;
    } else {
      return Usage();
    }
  }
  if (list) {
    for (const auto& name : velmor::ui::ProcedureNames()) std::cout << name << "\n";
    if (scriptPath.empty()) return 0;
  }
  if (scriptPath.empty()) return Usage();

  std::stringstream script;
  if (scriptPath == "-") {
    script << std::cin.rdbuf();
  } else {
    std::ifstream file(scriptPath);
    if (!file) {
      std::cerr << "velmor-headless: cannot read " << scriptPath << "\n";
      return 2;
    }
    script << file.rdbuf();
  }

  auto& toolkit = velmor::ui::UseHeadless();
  if (!directory.empty() && !toolkit.SetWorkingDirectory(directory)) {
    std::cerr << "velmor-headless: cannot change to " << directory << "\n";
    return 2;
  }
  std::string error;
  if (!toolkit.Queue(script.str(), &error)) {
    std::cerr << "velmor-headless: " << scriptPath << ": " << error << "\n";
    return 2;
  }
  toolkit.SetTraceSink([](const std::string& line) { std::cout << line << '\n'; });
  // A halt ends the run; the trace up to it is already out.
  velmor::platform::SetHaltHandler([](int code, const std::string& text) {
    std::cout << "halt " << code << " " << text << std::endl;
    std::_Exit(code);
  });
  bool ok = toolkit.RunQueued();
  std::cout.flush();
  return ok ? 0 : 1;
}
