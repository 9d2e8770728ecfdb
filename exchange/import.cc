// SPDX-License-Identifier: Apache-2.0
#include "exchange/import.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/browse.h"
#include "dialogs/transfer.h"
#include "exchange/common.h"
#include "exchange/lists.h"
#include "platform/ui/procedures.h"
#include "platform/ui/toolkit.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/catalogue.h"
#include "support/checked_open.h"
#include "support/warnings.h"

namespace velmor::exchange {
namespace {

enum Control : int {
  kFilePrompt = 1,
  kFileName,
  kNewNamePrompt,
  kNewName,
  kDesigns,
  kTypesPrompt,
  kTypes,
  kImport,
  kCounterLabel,
  kCounter,
  kClose,
  kHelp,
};

ui::WindowDef Definition() {
  using ui::ControlKind;
  using ui::Prop;
  ui::WindowDef def;
  def.name = "IMPORTDESIGNS";
  def.title = Text("CaptionImportLayout");
  def.helpTopic = Text("HelpImport");
  def.unit = ui::Unit::kDialogUnits;
  def.width = 316;
  def.height = 196;
  auto& c = def.controls;
  c.push_back(TextControl(ControlKind::kString, kFilePrompt, "?FilePrompt", 8, 8, "PromptFilename"));
  // Disabled because the file is already chosen and open; the entry shows which one it is.
  c.push_back(ui::MakeControl(ControlKind::kEntry, kFileName, "?FileName", 60, 6, 248, 12)
                  .With(Prop::kPicture, std::string("@s255"))
                  .With(Prop::kDisabled, 1));
  c.push_back(TextControl(ControlKind::kPrompt, kNewNamePrompt, "?NewNamePrompt", 8, 26, "ImportNewDesignName"));
  c.push_back(ui::MakeControl(ControlKind::kEntry, kNewName, "?NewName", 80, 24, 134, 12)
                  .With(Prop::kPicture, std::string("@s32")));
  c.push_back(ListControl(kDesigns, "?Designs", 8, 58));
  c.push_back(TextControl(ControlKind::kString, kTypesPrompt, "?TypesPrompt", 166, 44, "SODReportPrompts"));
  c.push_back(ListControl(kTypes, "?Types", 166, 58));
  c.push_back(ButtonControl(kImport, "?Import", 8, 170, 60, "TextButtonImport", "TipButtonImport", "FROMDISK.ICO"));
  c.push_back(TextControl(ControlKind::kString, kCounterLabel, "?CounterLabel", 76, 173, "TextImportControl")
                  .With(Prop::kHidden, 1));
  c.push_back(ui::MakeControl(ControlKind::kString, kCounter, "?Counter", 150, 173, 30, 10, "0")
                  .With(Prop::kHidden, 1));
  c.push_back(ButtonControl(kClose, "?Close", 196, 170, 54, "TextButtonClose", "TipButtonClose", "S_EXIT.ICO"));
  c.push_back(ButtonControl(kHelp, "?Help", 254, 170, 54, "TextButtonHelp", "TipButtonHelp", nullptr)
                  .With(Prop::kStd, static_cast<int>(ui::kStdHelpWindow)));
  return def;
}

class Dialog {
 public:
  // The name is kept for display alone; the export tables already point at the file.
  explicit Dialog(std::string fileName) : fileName_(std::move(fileName)) {}
  // Runs the window; true when it was closed with Close.
  bool Run();

 private:
  void Handle(const ui::Event& event);
  void BlankNewName();
  void Import();
  // Adds the design and its contents under a new number; the error of the
  // read or write that failed, code 0 when all went in.
  table::Error Copy(const std::string& name);

  std::string fileName_;
  std::unique_ptr<ui::Window> window_;
  // Holds a reference to the window, so it is built after it and cleared before it in Run.
  std::optional<TypeAndDesignLists> lists_;
  bool closedWithClose_ = false;
};

bool Dialog::Run() {
  window_ = ui::CurrentToolkit().OpenWindow(Definition());
  if (!window_) return false;
  window_->SetText(kFileName, ui::Prop::kText, fileName_);
  // The design list runs over the export file's table, using the same key definition as the
  // store's Layouts.
  lists_.emplace(*window_, kTypes, kDesigns, store::Export().design, store::Layouts::TypeKey);
  while (std::optional<ui::Event> event = window_->Accept()) {
    Handle(*event);
    if (lists_->Failed()) window_->Close();
  }
  lists_.reset();
  window_.reset();
  return closedWithClose_;
}

void Dialog::Handle(const ui::Event& event) {
  using ui::EventKind;
  switch (lists_->Handle(event)) {
    case ListEvent::kTypeChanged:
    case ListEvent::kTypeAccepted:
      // A name typed while one report type was shown is not carried over to another. Selecting a
      // different design of the same type keeps it.
      BlankNewName();
      return;
    case ListEvent::kHandled:
    case ListEvent::kDesignSelected:
    case ListEvent::kDesignDoubleClick:
      return;
    case ListEvent::kIgnored:
      break;
  }
  if (event.kind == EventKind::kCloseWindow || event.kind == EventKind::kCloseDown) {
    window_->Close();
    return;
  }
  if (event.kind != EventKind::kAccepted) return;
  switch (event.control) {
    // Reached when the lists ignored the event; accepting the type list then blanks the name as
    // well.
    case kTypes: BlankNewName(); break;
    case kImport: Import(); break;
    case kClose:
      closedWithClose_ = true;
      window_->Close();
      break;
    default: break;
  }
}

void Dialog::BlankNewName() {
  // Written only when there is something to blank.
  if (!window_->GetText(kNewName, ui::Prop::kText).empty()) window_->SetText(kNewName, ui::Prop::kText, "");
}


table::Error Dialog::Copy(const std::string& name) {
  store::ExportTables& file = store::Export();
  const auto exported = file.design.RECORD();
  const int32_t exportedNumber = exported.DESIGNNUMBER();

  std::vector<store::ContentRecord> records;
  int count = 0;
  file.content.Clear();
  auto in = file.content.RECORD();
  in.SetDESIGNNUMBER(exportedNumber);
  in.SetSEQUENCENUMBER(INT32_MIN);
  int read = file.content.SetKeyAt(store::Contents::DESIGNNUMBERSEQ);
  while (read == 0 && (read = file.content.Next()) == 0 && in.DESIGNNUMBER() == exportedNumber) {
    if (records.size() == store::kMaxImportedRecords) {
      table::Error tooMany;
      tooMany.code = table::kLayoutMismatch;
      tooMany.text = "the design holds more than " + std::to_string(store::kMaxImportedControls) +
                     " controls, more than an import takes";
      return tooMany;
    }
    ShowCount(*window_, kCounter, ++count);
    store::ContentRecord record;
    record.sequenceNumber = in.SEQUENCENUMBER();
    const std::string type = in.RECORDTYPE();
    record.recordType = type.empty() ? ' ' : type[0];
    record.bcType = in.BCTYPE();
    std::memcpy(record.data.data(), in.THEDATA(), record.data.size());
    records.push_back(record);
  }
  if (read != 0 && read != table::kRecordNotAvailable) return file.content.GetError();
  // A design without contents would open blank and print nothing.
  if (records.empty()) return table::MakeError(table::kRecordNotFound, "the design has no contents records");

  // The number is taken inside the store's transaction, and a store another
  // process holds is waited for, as a save does.
  auto& layouts = store::R_Design();
  layouts.Clear();
  layouts.RECORD().SetTYPENUMBER(exported.TYPENUMBER());
  layouts.RECORD().SetDESIGNNAME(name);
  return store::AddDesignAsNumbered(layouts, store::Store().contents, records);
}

void Dialog::Import() {
  dialogs::BrowseList& designs = lists_->designs();
  lists_->types().GetCurrentRecord();
  if (designs.Rows() == 0 || designs.GetCurrentRecord() != 0) return;  // empty, or gone meanwhile

  auto& layouts = store::R_Design();
  const auto exported = store::Export().design.RECORD();
  const std::string typed = window_->GetText(kNewName, ui::Prop::kText);
  const std::string name = support::CutToLength(typed.find_first_not_of(' ') == std::string::npos
                                                    ? exported.DESIGNNAME()
                                                    : typed.substr(0, typed.find_last_not_of(' ') + 1),
                                                32);
  layouts.Clear();
  layouts.RECORD().SetTYPENUMBER(exported.TYPENUMBER());
  layouts.RECORD().SetDESIGNNAME(name);
  if (layouts.Get(store::Layouts::TypeKey) == 0) {
    ShowError(Text("MsgImpDesignExists"), exported.DESIGNNAME() + " " + Text("MsgImpDesignExistsCaption"),
              ui::Icon::kStop);
    window_->Select(kNewName);
    return;
  }

  ui::CurrentToolkit().SetCursor(ui::kCursorWait);
  ShowCount(*window_, kCounter, 0);
  window_->SetInt(kCounterLabel, ui::Prop::kHidden, 0);
  window_->SetInt(kCounter, ui::Prop::kHidden, 0);

  const table::Error error = Copy(name);

  window_->SetInt(kCounterLabel, ui::Prop::kHidden, 1);
  window_->SetInt(kCounter, ui::Prop::kHidden, 1);
  ui::CurrentToolkit().SetCursor(ui::kCursorNormal);
  if (error.code != 0) {
    ShowError(std::string(kImportFailedText) + PlatformError(error), Text("MsgCapImportError"), ui::Icon::kStop);
  }
}

// Opens a table of the export file for reading only, through its open
// counter; a failure shows warning 30 rather than ending the application.
template <class T>
bool AcquireReadOnly(T& table) {
  // Opens the table for its first user; later users just raise the counter.
  if (table.Used == 0 && table.Open(table::OpenMode::kReadOnly) != 0) {
    support::StandardWarning(support::kWarningFileAccess, table.Name());
    return false;
  }
  // Counted only after a successful open, so a caller that gets false has nothing to release.
  ++table.Used;
  return true;
}

VELMOR_UI_PROCEDURE("IMPORTDESIGNS", [](const std::vector<std::string>&) { ImportDesigns(); });

}  // namespace

void ImportDesigns() {
  // Set at the start so that the early returns below leave it as the answer.
  dialogs::Shared().response = dialogs::kResponseCancelled;
  // Blanked first, so that the export dialog does not offer an old name
  // after a cancelled import.
  ExchangeFileName().clear();
  std::string fileName;
  if (!ChooseFile(/*save=*/false, "FileDialogImport", fileName)) return;
  ExchangeFileName() = fileName;
  // The tables must be named first, because the check reads the path from them.
  if (!NameExportTables(fileName) || !UsableExchangeFile(/*forImport=*/true)) return;

  store::ExportTables& file = store::Export();
  store::StoreTables& s = store::Store();
  if (!AcquireReadOnly(file.content)) return;
  if (!AcquireReadOnly(file.design)) {
    // The contents table was acquired just before, so it is given back when the design table
    // cannot be opened.
    support::Release(file.content);
    return;
  }
  // The store's tables are acquired once both export tables are open, so the early returns above
  // have none of them to release.
  support::Acquire(s.contents);
  support::Acquire(s.layouts);
  support::Acquire(s.lTypes);
  Dialog dialog(fileName);
  const bool closed = dialog.Run();
  support::Release(file.content);
  support::Release(file.design);
  support::Release(s.contents);
  support::Release(s.layouts);
  support::Release(s.lTypes);
  dialogs::Shared().response = closed ? dialogs::kResponseCompleted : dialogs::kResponseCancelled;
}

}  // namespace velmor::exchange
