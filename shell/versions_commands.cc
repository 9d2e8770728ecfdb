// SPDX-License-Identifier: Apache-2.0
// File → Versions: the open design's saved versions, newest first, paged
// like the other lists; each can be previewed, restored (as a save, so a
// restore is undone by restoring what it replaced) or saved as a new design.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/browse.h"
#include "dialogs/browse_window.h"
#include "dialogs/transfer.h"
#include "preview/preview.h"
#include "shell/designer.h"
#include "shell/main_window.h"
#include "shell/services.h"
#include "store/design.h"
#include "store/tables.h"
#include "store/versions.h"
#include "support/catalogue.h"

namespace velmor::shell {
namespace {

constexpr int kListLines = 12;

enum VersionsControl : int { kVersionsList = 1, kPreview, kRestore, kSaveAsNew, kClose, kHelp };

std::string Text(const char* key) { return support::Texts().Text(key); }

ui::WindowDef VersionsWindow(const std::string& designName) {
  ui::WindowDef def;
  def.name = "DESIGNVERSIONS";
  def.title = Text("VersionsCaption") + " " + designName;
  def.helpTopic = Text("HelpVersions");
  def.unit = ui::Unit::kDialogUnits;
  def.width = 330;
  def.height = 170;
  ui::ControlDef list = dialogs::BrowseListControl(kVersionsList, "?List", 6, 6, kListLines);
  list.width = 250;
  def.controls.push_back(list);
  def.controls.push_back(dialogs::BrowseButton(kPreview, "?Preview", 262, 6, "VersionsPreview", "VersionsPreviewTip"));
  def.controls.push_back(dialogs::BrowseButton(kRestore, "?Restore", 262, 26, "VersionsRestore", "VersionsRestoreTip"));
  def.controls.push_back(
      dialogs::BrowseButton(kSaveAsNew, "?SaveAsNew", 262, 46, "VersionsSaveAsNew", "VersionsSaveAsNewTip"));
  def.controls.push_back(dialogs::BrowseButton(kClose, "?Close", 262, 76, "TextButtonClose", "TipButtonClose"));
  def.controls.push_back(dialogs::BrowseButton(kHelp, "?Help", 262, 96, "TextButtonHelp", "TipButtonHelp")
                             .With(ui::Prop::kStd, static_cast<int>(ui::kStdHelpWindow)));
  return def;
}

std::string VersionLine(const uint8_t* record) {
  const store::VersionHeads::Record head(const_cast<uint8_t*>(record));
  const int controls = head.CONTROLS();
  return Text("VersionsVersion") + " " + std::to_string(head.VERSIONNUMBER()) + ": " + head.KEPTAT() + " UTC, " +
         head.LOGIN() + "@" + head.HOST() + ", " + std::to_string(controls) + " " +
         Text(controls == 1 ? "VersionsControl" : "VersionsControls") +
         (head.KIND() == "R" ? " (" + Text("VersionsRestored") + ")" : "");
}

}  // namespace

void Designer::ShowVersions() {
  if (!loaded_ || currentDesign_ == 0) return;
  const int32_t design = currentDesign_;
  const std::string designName = store::R_Design().RECORD().DESIGNNAME();
  store::VersionTables tables(store::Store().contents);
  if (const table::Error error = tables.Open(); error.code != 0) {
    return ShowStoreError("MsgVersionsError", error);
  }
  std::unique_ptr<ui::Window> window = ui::CurrentToolkit().OpenWindow(VersionsWindow(designName));
  if (!window) return;
  window->SetInt(kVersionsList, ui::Prop::kLines, kListLines);
  dialogs::BrowseConfig config;
  config.table = &tables.heads;
  config.window = window.get();
  config.list = kVersionsList;
  config.orders = {{store::VersionHeads::NewestFirstKey, [design](const uint8_t* record) {
                      return store::VersionHeads::Record(const_cast<uint8_t*>(record)).DESIGNNUMBER() == design;
                    }}};
  config.keyField = store::VersionHeads::NEWESTFIRST;
  config.copiedFields = {store::VersionHeads::DESIGNNUMBER, store::VersionHeads::VERSIONNUMBER};
  config.display = VersionLine;
  // The first refresh starts at the design's newest row, not at the table's first.
  config.selecting = true;
  tables.heads.Clear();
  tables.heads.RECORD().SetDESIGNNUMBER(design);
  tables.heads.RECORD().SetNEWESTFIRST(INT32_MIN);
  dialogs::BrowseList list(std::move(config));

  // The version highlighted, read whole; nullopt (after a message) when none is or it cannot be read.
  auto chosen = [&]() -> std::optional<std::pair<int32_t, std::vector<store::ContentRecord>>> {
    if (list.Rows() == 0 || list.GetCurrentRecord() != 0) return std::nullopt;
    const int32_t version = tables.heads.RECORD().VERSIONNUMBER();
    std::vector<store::ContentRecord> records;
    if (const table::Error error = store::ReadVersion(tables, design, version, records); error.code != 0) {
      ShowStoreError("MsgVersionsError", error);
      return std::nullopt;
    }
    return std::pair{version, std::move(records)};
  };

  while (std::optional<ui::Event> event = window->Accept()) {
    const dialogs::BrowseResult result = list.Handle(*event);
    if (list.Failed()) break;
    if (event->kind == ui::EventKind::kOpenWindow) window->Select(kVersionsList);
    if (result != dialogs::BrowseResult::kIgnored && result != dialogs::BrowseResult::kDoubleClick) continue;
    const int pressed = result == dialogs::BrowseResult::kDoubleClick ? kPreview
                        : event->kind == ui::EventKind::kAccepted ? event->control
                                                                  : 0;
    if (event->kind == ui::EventKind::kCloseWindow || event->kind == ui::EventKind::kCloseDown || pressed == kClose) {
      window->Close();
    } else if (pressed == kPreview) {
      if (auto version = chosen()) {
        preview::PreviewRequest request;
        request.typeNumber = currentType_;
        request.designNumber = design;
        request.designName = designName + " (" + Text("VersionsVersion") + " " + std::to_string(version->first) + ")";
        request.records = std::move(version->second);
        request.dataDir = ui::CurrentToolkit().WorkingDirectory();
        preview::RunPreviewWindow(request);
        RestoreBuffers();
      }
    } else if (pressed == kRestore) {
      auto version = chosen();
      if (!version) continue;
      ui::MessageRequest question;
      question.text = Text("MsgVersionsRestore") + (canvas_.IsChanged() ? "||" + Text("MsgVersionsRestoreChanged") : "");
      question.caption = Text("MsgVersionsRestoreCaption");
      question.icon = ui::Icon::kQuestion;
      question.buttons = ui::Buttons::kYesNo;
      question.defaultButton = ui::kButtonNo;
      if (ui::ShowMessage(question) != ui::kButtonYes) continue;
      tables.heads.Close();
      tables.data.Close();
      const table::Error error = store::RestoreVersion(store::Store().contents, design, version->first);
      window->Close();
      if (error.code != 0) {
        ShowStoreError("MsgVersionsError", error);
        break;
      }
      // The restored design is the stored one now: opened afresh, unchanged.
      OpenStoredDesign(design);
      FinishNewOpen();
    } else if (pressed == kSaveAsNew) {
      auto version = chosen();
      if (!version) continue;
      dialogs::SaveAsContents& contents = dialogs::Shared().saveAs;
      contents.records = version->second;
      dialogs::Shared().request = dialogs::kRequestSelect;
      DesignerServices().designSaveAs(kModeSaveAs);
      contents.records.clear();
      if (dialogs::Shared().response == dialogs::kResponseCompleted && !contents.added) {
        // An existing design chosen and confirmed: it gets the version's records, as a save.
        if (const table::Error error =
                store::WriteDesign(store::Store().contents, store::R_Design().RECORD().DESIGNNUMBER(), version->second);
            error.code != 0) {
          ShowSaveError(error);
        }
      }
      // The open design stays the one open; the dialog moved the buffers.
      RestoreBuffers();
      list.RefillAroundCurrent();
    }
  }
  window.reset();
  RestoreBuffers();
}

}  // namespace velmor::shell
