// SPDX-License-Identifier: Apache-2.0
// velmor-headless [--dir DIRECTORY] [--list] SCRIPT
//
// Runs the statements of SCRIPT ("-" = standard input) on the headless
// toolkit: "run NAME args" calls a registered procedure, whose windows then
// take the following statements as their input. Prints the trace to standard
// output. Exit status: 0 when every statement fitted, 1 when the script
// failed (a statement that did not fit, an expectation not met), 2 for a
// usage or file error, the halt code when a procedure ended the application.
#include <iostream>
#include <string>

#include "platform/ui/headless.h"
#include "platform/ui/procedures.h"
#include "tools/script_main.h"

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

  const std::optional<std::string> script = velmor::tools::ReadScript("velmor-headless", scriptPath);
  if (!script) return 2;
  auto& toolkit = velmor::ui::UseHeadless();
  if (int failed = velmor::tools::QueueScript(toolkit, "velmor-headless", scriptPath, *script, directory)) {
    return failed;
  }
  bool ok = toolkit.RunQueued();
  std::cout.flush();
  return ok ? 0 : 1;
}
