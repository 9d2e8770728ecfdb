// SPDX-License-Identifier: Apache-2.0
#include "dialogs/type_select.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/browse.h"
#include "dialogs/browse_window.h"
#include "dialogs/transfer.h"
#include "platform/ui/procedures.h"
#include "platform/ui/toolkit.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::dialogs {
namespace {

constexpr int kListLines = 10;

enum Control : int { kPrompt = 1, kList, kLocator, kSelect, kClose, kHelp };

ui::WindowDef Definition(bool selecting) {
  ui::WindowDef def;
  def.name = "SELECTREPORTTYPE";
  def.title = CatalogueText("WinCaptionSelReportType");
  def.helpTopic = CatalogueText("HelpNewReport");
  def.unit = ui::Unit::kDialogUnits;
  def.width = 200;
  def.height = 160;
  auto& c = def.controls;
  c.push_back(ui::MakeControl(ui::ControlKind::kPrompt, kPrompt, "?Prompt", 6, 6, -1, -1,
                              CatalogueText("SODReportPrompts")));
  c.push_back(BrowseListControl(kList, "?List", 6, 18, kListLines));
  c.push_back(ui::MakeControl(ui::ControlKind::kEntry, kLocator, "?Locator", 6, 128, 130, 12)
                  .With(ui::Prop::kPicture, std::string("@s32"))
                  .With(ui::Prop::kTip, std::string("Report type name")));
  c.push_back(BrowseButton(kSelect, "?Select", 144, 18, "TextButtonSelect", "TipButtonSelect")
                  .With(ui::Prop::kDefault, selecting ? 1 : 0)
                  .With(ui::Prop::kHidden, selecting ? 0 : 1)
                  .With(ui::Prop::kDisabled, selecting ? 0 : 1));
  c.push_back(BrowseButton(kClose, "?Close", 144, 38, "TextButtonClose", "TipButtonClose"));
  c.push_back(BrowseButton(kHelp, "?Help", 144, 58, "TextButtonHelp", "TipButtonHelp")
                  .With(ui::Prop::kStd, static_cast<int>(ui::kStdHelpWindow)));
  return def;
}

}  // namespace

void SelectReportType() {
  Transfer& shared = Shared();
  const bool selecting = shared.request == kRequestSelect;
  int response = kResponseCancelled;
  shared.request = kRequestNone;
  shared.response = kResponseNone;

  auto& types = store::Store().lTypes;
  support::Acquire(types);
  std::unique_ptr<ui::Window> window = ui::CurrentToolkit().OpenWindow(Definition(selecting));
  if (window) {
    window->SetInt(kList, ui::Prop::kLines, kListLines);
    bool selectOnMenu = false;
    BrowseConfig config;
    config.table = &types;
    config.window = window.get();
    config.list = kList;
    config.orders = {{store::LTypes::TypeNameKey, {}}};
    config.keyField = store::LTypes::TYPENAME;
    config.copiedFields = {store::LTypes::TYPENAME, store::LTypes::TYPENUMBER};
    config.display = [](const uint8_t* record) { return store::LTypes::Record(const_cast<uint8_t*>(record)).TYPENAME(); };
    config.locator = LocatorKind::kEntry;
    config.locatorEntry = kLocator;
    config.thumb = ThumbKind::kKeyDistribution;
    config.selecting = selecting;
    BrowseList* browse = nullptr;
    config.popup = [&](int x, int y) {
      const bool enabled = selecting && browse && browse->Rows() > 0;
      selectOnMenu = ui::CurrentToolkit().Popup(enabled ? "&Select" : "~&Select", x, y) == 1;
    };
    BrowseList list(std::move(config));
    browse = &list;

    auto select = [&] {
      list.GetCurrentRecord();
      response = kResponseCompleted;
      window->Close();
    };
    while (std::optional<ui::Event> event = window->Accept()) {
      const BrowseResult result = list.Handle(*event);
      if (list.Failed()) break;
      if (event->kind == ui::EventKind::kOpenWindow) window->Select(kList);
      if (selectOnMenu || (result == BrowseResult::kDoubleClick && selecting)) {
        selectOnMenu = false;
        select();
        continue;
      }
      if (result != BrowseResult::kIgnored) continue;
      if (event->kind == ui::EventKind::kCloseWindow || event->kind == ui::EventKind::kCloseDown) {
        window->Close();
      } else if (event->kind == ui::EventKind::kAccepted) {
        if (event->control == kSelect) {
          select();
        } else if (event->control == kClose) {
          list.GetCurrentRecord();
          response = kResponseCancelled;
          window->Close();
        }
      }
    }
    if (list.Failed()) response = kResponseCancelled;
  }
  support::Release(types);
  window.reset();
  shared.response = response;
}

VELMOR_UI_PROCEDURE("SELECTREPORTTYPE", [](const std::vector<std::string>& args) {
  // No argument means select. Text that is not a number gives 0, which opens the list for viewing
  // only.
  Shared().request = args.empty() ? kRequestSelect : std::atoi(args[0].c_str());
  SelectReportType();
});

}  // namespace velmor::dialogs
