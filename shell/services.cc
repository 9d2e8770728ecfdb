// SPDX-License-Identifier: Apache-2.0
// The designer's hooks and the library procedures they default to.
#include "shell/services.h"

#include "dialogs/transfer.h"
#include "platform/context.h"
#include "platform/ui/message.h"

#if VELMOR_HAVE_DIALOGS_TYPE_SELECT
#include "dialogs/type_select.h"
#endif
#if VELMOR_HAVE_DIALOGS_OPEN_SAVE
#include "dialogs/open_save.h"
#endif
#if VELMOR_HAVE_EXCHANGE_UPDATE
#include "exchange/update.h"
#endif
#if VELMOR_HAVE_EXCHANGE_EXPORT
#include "exchange/export.h"
#endif
#if VELMOR_HAVE_EXCHANGE_IMPORT
#include "exchange/import.h"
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
      // Without the exchange there is no update to carry into the store.
      updateDatabase([] { return true; }) {
#if VELMOR_HAVE_DIALOGS_TYPE_SELECT
  selectReportType = dialogs::SelectReportType;
#endif
#if VELMOR_HAVE_DIALOGS_OPEN_SAVE
  designSaveAs = dialogs::DesignSaveAs;
#endif
#if VELMOR_HAVE_EXCHANGE_EXPORT
  exportDesigns = exchange::ExportDesigns;
#endif
#if VELMOR_HAVE_EXCHANGE_IMPORT
  importDesigns = exchange::ImportDesigns;
#endif
#if VELMOR_HAVE_EXCHANGE_UPDATE
  updateDatabase = [] {
    exchange::UpdateDatabase();
    return dialogs::Shared().response != dialogs::kResponseCancelled;
  };
#endif
}

Services& DesignerServices() { return Context::Current().Get<Services>(); }

}  // namespace velmor::shell
