// SPDX-License-Identifier: Apache-2.0
#include "script_run.h"

#include <cstdlib>
#include <iostream>

#include "platform/ui/qt/script.h"
#include "shell/recovery_file.h"
#include "tools/script_main.h"

int RunScript(const std::string& scriptPath, const std::string& directory, velmor::ui::qt::Options options,
              int& argc, char** argv) {
  const std::optional<std::string> script = velmor::tools::ReadScript("velmor-designer", scriptPath);
  if (!script) return 2;
  auto& toolkit = velmor::ui::qt::InstallScriptedQtToolkit(argc, argv, options);
  if (int failed = velmor::tools::QueueScript(toolkit, "velmor-designer", scriptPath, *script, directory)) {
    return failed;
  }
  // A script's recovery files stay in its directory, never among the user's.
  velmor::shell::SetRecoveryDirectory(toolkit.WorkingDirectory());
  const bool ok = toolkit.RunQueued();
  std::cout.flush();
  // Windows a procedure left open die with the process, not with the
  // toolkit that traced them.
  std::_Exit(ok ? 0 : 1);
}
