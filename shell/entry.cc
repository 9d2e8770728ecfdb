// SPDX-License-Identifier: Apache-2.0
// THEREPORTDESIGNER, the designer's exported entry, THEREPORTDESIGNEROPEN,
// the same with a stored design opened at once, and their registration as
// the window procedures "THEREPORTDESIGNER" and "designer".
//
//   designer [DESIGN-NUMBER]
//
// With a design number the designer opens that stored design at once, as if
// it had been chosen with File, Open.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/procedures.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/toolkit.h"
#include "shell/designer.h"
#include "support/host_warnings.h"
#include "velmor/velmor.h"

namespace {

void CannotOpen(const std::string& why) {
  std::fprintf(stderr, "velmor: %s; the designer was not opened\n", why.c_str());
  velmor::support::RecordHostWarning("the designer was not opened: " + why);
}

// 0 once the designer ran, 1 when it could not open its windows.
int32_t RunForHost(int32_t openDesign) {
  // The host's QApplication ends as the host set it once the designer is
  // closed, whoever made it.
  velmor::ui::qt::HostQuitSetting hostQuit;
  // A host that chose no toolkit gets real windows; scripts and tests have
  // chosen the headless one before they call.
  if (!velmor::ui::ToolkitChosen()) {
    // Qt would end the process at the first window, or at the application
    // object without a display.
    if (!velmor::ui::qt::CanOpenWindows()) {
      CannotOpen("the designer needs a QApplication for its windows, but this program made a "
                 "QGuiApplication or QCoreApplication");
      return 1;
    }
    if (!velmor::ui::qt::DisplayReachable()) {
      CannotOpen("the designer needs a display, and none is set (DISPLAY, WAYLAND_DISPLAY or "
                 "QT_QPA_PLATFORM)");
      return 1;
    }
    velmor::ui::qt::Options options;
    options.settings = velmor::ui::qt::Options::Settings::kApplication;
    velmor::ui::qt::InstallQtToolkit(options);
  }
  velmor::shell::Designer designer;
  designer.Run(openDesign);
  return 0;
}

}  // namespace

extern "C" VELMOR_EXPORT void THEREPORTDESIGNER(void) { RunForHost(0); }

extern "C" VELMOR_EXPORT void THEREPORTDESIGNEROPEN(int32_t designNumber) {
  RunForHost(designNumber > 0 ? designNumber : 0);
}

extern "C" VELMOR_EXPORT int32_t VelmorRunDesigner(int32_t designNumber) {
  return RunForHost(designNumber > 0 ? designNumber : 0);
}

namespace velmor::shell {
namespace {

void RunDesignerProcedure(const std::vector<std::string>& args) {
  int32_t design = 0;
  if (!args.empty()) {
    char* end = nullptr;
    const long number = std::strtol(args[0].c_str(), &end, 10);
    if (end != args[0].c_str() && *end == '\0' && number > 0 && number <= INT32_MAX) {
      design = static_cast<int32_t>(number);
    }
  }
  Designer designer;
  designer.Run(design);
}

}  // namespace

VELMOR_UI_PROCEDURE("THEREPORTDESIGNER", [](const std::vector<std::string>&) {
  THEREPORTDESIGNER();
});
VELMOR_UI_PROCEDURE("designer", RunDesignerProcedure);

}  // namespace velmor::shell
