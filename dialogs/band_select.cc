// SPDX-License-Identifier: Apache-2.0
#include "dialogs/band_select.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "platform/ui/headless.h"
#include "platform/ui/procedures.h"
#include "platform/ui/toolkit.h"
#include "support/catalogue.h"

namespace velmor::dialogs {
namespace {

constexpr size_t kListLength = 512;
constexpr size_t kNameLength = 32;

enum Control : int { kBandList = 1, kPrompt, kOkButton, kCancelButton };

std::string Text(const char* key) { return support::Texts().Text(key); }

ui::WindowDef Definition(const std::string& items) {
  using ui::ControlKind;
  using ui::MakeControl;
  using ui::Prop;
  ui::WindowDef def;
  def.name = "SELECTBAND";
  def.title = Text("CaptionSelectNewBand");
  def.helpTopic = Text("HelpSelectBand");
  def.unit = ui::Unit::kDialogUnits;
  def.width = 150;
  def.height = 120;
  auto& c = def.controls;
  c.push_back(MakeControl(ControlKind::kPrompt, kPrompt, "?Prompt", 6, 4, -1, -1, Text("TextsSelectBand")));
  c.push_back(MakeControl(ControlKind::kList, kBandList, "?BandList", 6, 16, 138, 80)
                  .With(Prop::kItems, items)
                  .With(Prop::kVScroll, 1));
  c.push_back(MakeControl(ControlKind::kButton, kOkButton, "?Ok", 38, 102, 50, 14, Text("TextButtonOk"))
                  .With(Prop::kTip, Text("TipButtonOk"))
                  .With(Prop::kIcon, std::string("OK.ICO"))
                  .With(Prop::kDefault, 1));
  c.push_back(MakeControl(ControlKind::kButton, kCancelButton, "?Cancel", 94, 102, 50, 14,
                          Text("TextButtonCancel"))
                  .With(Prop::kTip, Text("TipButtonCancel"))
                  .With(Prop::kIcon, std::string("CANCEL.ICO")));
  return def;
}

// The highlighted row's name, "" when no row is highlighted.
std::string Highlighted(const ui::Window& window, const std::vector<std::string>& rows) {
  int row = window.GetInt(kBandList, ui::Prop::kSelected);
  // Rows count from 1, and 0 or a number past the end means that there is no name to return.
  if (row < 1 || row > static_cast<int>(rows.size())) return "";
  return rows[static_cast<size_t>(row - 1)];
}

// Runs the window; the chosen name after OK, nullopt otherwise.
std::optional<std::string> Run(const std::string& items) {
  std::unique_ptr<ui::Window> window = ui::CurrentToolkit().OpenWindow(Definition(items));
  if (!window) return std::nullopt;
  // Split from the same string that fills the list control, so that row numbers in the window
  // match indexes here.
  const std::vector<std::string> rows = ui::SplitItems(items);
  std::string selection;
  bool accepted = false;
  while (std::optional<ui::Event> event = window->Accept()) {
    switch (event->kind) {
      case ui::EventKind::kOpenWindow:
        window->Select(kBandList);
        // The first row is highlighted at opening, so OK without any further choice returns the
        // first name.
        if (!rows.empty()) window->SetInt(kBandList, ui::Prop::kSelected, 1);
        selection = Highlighted(*window, rows);
        break;
      case ui::EventKind::kNewSelection:
      case ui::EventKind::kAccepted:
        if (event->control == kBandList) {
          // selection follows the highlight on each list event; OK does not read the list again
          // but uses the last value stored here.
          selection = Highlighted(*window, rows);
        } else if (event->kind == ui::EventKind::kAccepted && event->control == kOkButton) {
          accepted = true;
          window->Close();
        } else if (event->kind == ui::EventKind::kAccepted && event->control == kCancelButton) {
          accepted = false;
          window->Close();
        }
        break;
      case ui::EventKind::kCloseWindow:
      case ui::EventKind::kCloseDown:
        window->Close();
        break;
      default:
        break;
    }
  }
  if (!accepted) return std::nullopt;
  // May be empty if no row was highlighted; SelectBand still treats that as a completed choice,
  // because only nullopt means cancelled.
  return selection;
}

VELMOR_UI_PROCEDURE("SELECTBAND", [](const std::vector<std::string>& args) {
  std::string list;
  // Rebuilds the list from separate arguments: "A" and "B" become "A|B".
  for (size_t i = 0; i < args.size(); ++i) list += (i > 0 ? "|" : "") + args[i];
  SelectBand(list);
  // A driver sees the name that came back in the trace.
  if (auto* headless = dynamic_cast<ui::HeadlessToolkit*>(&ui::CurrentToolkit())) {
    headless->AddTrace("SELECTBAND -> \"" + list + "\" response " + std::to_string(Shared().response));
  }
});

}  // namespace

void SelectBand(std::string& bandList) {
  Transfer& shared = Shared();
  shared.request = kRequestNone;
  shared.response = kResponseNone;
  // Only the first 512 characters are offered, so names beyond them do not appear.
  std::optional<std::string> chosen = Run(support::CutToLength(bandList, kListLength));
  if (chosen) {
    std::string name = support::CutToLength(*chosen, kNameLength);
    // Pads with blanks to the length the string had on entry: choosing "Detail" from
    // "Header|Detail" gives "Detail" and 7 blanks, 13 characters in all. Callers that compare the
    // name must allow for these trailing blanks.
    if (name.size() < bandList.size()) name.append(bandList.size() - name.size(), ' ');
    bandList = name;
  }
  Shared().response = chosen ? kResponseCompleted : kResponseCancelled;
}

}  // namespace velmor::dialogs
