// SPDX-License-Identifier: Apache-2.0
// velmor-headless [--dir DIRECTORY] [--list] SCRIPT
//
// Runs the statements of SCRIPT ("-" = standard input) on the headless
// toolkit: "run NAME args" calls a registered procedure, whose windows then
// take the following statements as their input. Prints the trace to standard
// output. Exit codes: see kHelp.
#include <iostream>
#include <string>
#include <vector>

#include "platform/ui/headless.h"
#include "platform/ui/procedures.h"
#include "tools/cli/cli.h"
#include "tools/script_main.h"

namespace {

const velmor::tools::HelpText kHelp = {
    "velmor-headless",
    "Runs window procedures headless from a script and prints the trace.",
    {"[--dir=DIRECTORY] SCRIPT", "--list [SCRIPT]"},
    {"The statements of SCRIPT (\"-\" = standard input) drive the windows: \"run NAME args\" calls a "
     "registered procedure, whose windows then take the following statements as their input. The "
     "language is described in headless-script.md of the documentation. A procedure that ends the "
     "application ends the program with its code, after \"halt CODE TEXT\" in the trace."},
    {{"--dir DIRECTORY", "change to DIRECTORY before the script runs"},
     {"--list", "name the registered procedures"}},
    {{0, "every statement fitted"},
     {1, "the script failed: a statement did not fit or an expectation was not met"},
     {2, "the script or the directory cannot be used"}},
    {{"VELMOR_STORE", "a PostgreSQL connection string: the server store the procedures use"}},
};

int Usage(const std::string& problem) { return velmor::tools::UsageError("velmor-headless", problem); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments = velmor::tools::SplitArguments(argc, argv);
  if (auto answered = velmor::tools::AnswerHelpOrVersion(arguments, kHelp)) return *answered;
  std::string scriptPath;
  std::string directory;
  bool list = false;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg == "--dir") {
      if (i + 1 >= arguments.size()) return Usage("--dir needs a value");
      directory = arguments[++i];
    } else if (arg == "--list") {
      list = true;
    } else if (scriptPath.empty() && (arg == "-" || arg[0] != '-')) {
      scriptPath = arg;
    } else if (!scriptPath.empty()) {
      return Usage("one script only: " + arg);
    } else {
      return Usage("unknown option " + arg);
    }
  }
  if (list) {
    for (const auto& name : velmor::ui::ProcedureNames()) std::cout << name << "\n";
    if (scriptPath.empty()) return 0;
  }
  if (scriptPath.empty()) return Usage("a script is required");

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
