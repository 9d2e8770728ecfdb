// The designer's hooks and the library procedures they default to.
#include "shell/services.h"

#include "dialogs/transfer.h"
#include "platform/context.h"
#include "platform/ui/message.h"

#if VELMOR_HAVE_EXCHANGE
#include "exchange/update.h"
#endif

namespace velmor::shell {
namespace {

// Stands in for a procedure this build does not contain: the user learns
// why nothing happens, and the caller sees a cancelled dialog.
void NotBuiltIn() {
  ui::MessageRequest request;
  request.text = "This command is not available in this build.";
  request.caption = "Report Designer";
  request.icon = ui::Icon::kExclamation;
  ui::ShowMessage(request);
  dialogs::Shared().response = dialogs::kResponseCancelled;
}

}  // namespace

Services::Services()
    : selectReportType(NotBuiltIn),
      designSaveAs([](int) { NotBuiltIn(); }),
      importDesigns(NotBuiltIn),
      exportDesigns(NotBuiltIn),
#if VELMOR_HAVE_EXCHANGE
      updateDatabase([] {
        exchange::UpdateDatabase();
        return dialogs::Shared().response != dialogs::kResponseCancelled;
      }) {
}
#else
      // Without the exchange there is no update to carry into the store.
      updateDatabase([] { return true; }) {
}
#endif

Services& DesignerServices() { return Context::Current().Get<Services>(); }

}  // namespace velmor::shell
