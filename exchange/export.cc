// SPDX-License-Identifier: Apache-2.0
#include "exchange/export.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dialogs/browse.h"
#include "dialogs/transfer.h"
#include "exchange/common.h"
#include "exchange/lists.h"
#include "platform/ui/procedures.h"
#include "platform/ui/toolkit.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::exchange {
namespace {

// These numbers link the controls built in Definition to the events in Handle, so both must use
// the same names.
enum Control : int {
  kFilePrompt = 1,
  kFileName,
  kSelectFile,
  kDesignPrompt,
  kDesignName,
  kDesigns,
  kTypesPrompt,
  kTypes,
  kTag,
  kUntagAll,
  kNewFile,
  kAppend,
  kProgress,
  kCounterLabel,
  kCounter,
  kClose,
  kHelp,
};

// The two icons serve the tag buttons and also the rows of the design list, where ShowTags picks
// one per row.
constexpr const char* kTagOn = "CHECKON.ICO";
constexpr const char* kTagOff = "CHECKOFF.ICO";

ui::WindowDef Definition() {
  using ui::ControlKind;
  using ui::Prop;
  ui::WindowDef def;
  def.name = "EXPORTDESIGNS";
  def.title = Text("CaptionExportLayout");
  def.helpTopic = Text("HelpExport");
  def.unit = ui::Unit::kDialogUnits;
  def.width = 316;
  def.height = 214;
  auto& c = def.controls;
  c.push_back(TextControl(ControlKind::kString, kFilePrompt, "?FilePrompt", 8, 8, "PromptFilename"));
  c.push_back(ui::MakeControl(ControlKind::kEntry, kFileName, "?FileName", 60, 6, 226, 12)
                  .With(Prop::kPicture, std::string("@s255")));
  c.push_back(ButtonControl(kSelectFile, "?SelectFile", 290, 5, 18, nullptr, "TipButtonSelectFile", "PILNED.ICO"));
  c.push_back(TextControl(ControlKind::kPrompt, kDesignPrompt, "?DesignPrompt", 8, 26, "SODDesignPrompt"));
  // Disabled because it just displays the highlighted design's name, which ShowHighlightedDesign
  // fills in.
  c.push_back(ui::MakeControl(ControlKind::kEntry, kDesignName, "?DesignName", 60, 24, 94, 12)
                  .With(Prop::kPicture, std::string("@s32"))
                  .With(Prop::kDisabled, 1));
  c.push_back(ListControl(kDesigns, "?Designs", 8, 42));
  c.push_back(TextControl(ControlKind::kString, kTypesPrompt, "?TypesPrompt", 166, 26, "SODReportPrompts"));
  c.push_back(ListControl(kTypes, "?Types", 166, 42));
  c.push_back(ButtonControl(kTag, "?Tag", 8, 152, 70, "TextButtonTagUntag", "TipButtonTagUntag", kTagOn));
  c.push_back(ButtonControl(kUntagAll, "?UntagAll", 84, 152, 70, "TextButtonUntagAll", "TipButtonUntagAll", kTagOff));
  // New file and Append start disabled and stay so until TakeFileName accepts a name.
  c.push_back(ButtonControl(kNewFile, "?NewFile", 166, 152, 70, "TextButtonNewFile", "TipButtonNewFile", "TODISK.ICO")
                  .With(Prop::kDisabled, 1));
  c.push_back(ButtonControl(kAppend, "?Append", 242, 152, 66, "TextButtonAppend", "TipButtonAppend", "TODISK.ICO")
                  .With(Prop::kDisabled, 1));
  // The progress bar, counter label and counter stay hidden until ShowWorking reveals them for an
  // export.
  c.push_back(ui::MakeControl(ControlKind::kProgress, kProgress, "?Progress", 8, 172, 300, 8)
                  .With(Prop::kHidden, 1));
  c.push_back(TextControl(ControlKind::kString, kCounterLabel, "?CounterLabel", 8, 194, "TextExportControl")
                  .With(Prop::kHidden, 1));
  c.push_back(ui::MakeControl(ControlKind::kString, kCounter, "?Counter", 90, 194, 30, 10, "0")
                  .With(Prop::kHidden, 1));
  c.push_back(ButtonControl(kClose, "?Close", 196, 192, 54, "TextButtonClose", "TipButtonClose", "S_EXIT.ICO"));
  c.push_back(ButtonControl(kHelp, "?Help", 254, 192, 54, "TextButtonHelp", "TipButtonHelp", nullptr)
                  .With(Prop::kStd, static_cast<int>(ui::kStdHelpWindow)));
  return def;
}

class Dialog {
 public:
  // Runs the window; true when it was closed with Close.
  bool Run();

 private:
  void Handle(const ui::Event& event);
  void ShowHighlightedDesign();
  void ShowTags();
  void ToggleTag();
  void UntagAll();
  void TakeFileName(const std::string& path);
  void Export(bool newFile);
  bool ExportDesign(int32_t number);
  void ShowWorking(bool working);

  std::unique_ptr<ui::Window> window_;
  std::optional<TypeAndDesignLists> lists_;
  std::set<int32_t> tags_;
  table::Error createError_;  // of the tables New file could not make
  // Set by the Close button alone; closing the window in another way leaves it false, which
  // ExportDesigns reports as cancelled.
  bool closedWithClose_ = false;
};

bool Dialog::Run() {
  window_ = ui::CurrentToolkit().OpenWindow(Definition());
  if (!window_) return false;
  window_->SetText(kFileName, ui::Prop::kText, ExchangeFileName());
  lists_.emplace(*window_, kTypes, kDesigns, store::R_Design(), store::Layouts::DesignNumberKey);
  while (std::optional<ui::Event> event = window_->Accept()) {
    Handle(*event);
    // A list that failed ends the dialog by closing the window; the loop itself stops when Accept
    // has no more events.
    if (lists_->Failed()) window_->Close();
  }
  // The lists refer to the window, so they must go first.
  lists_.reset();
  window_.reset();
  return closedWithClose_;
}

void Dialog::Handle(const ui::Event& event) {
  using ui::EventKind;
  // The lists see the event first, and what they handle goes no further. After a list event the
  // name and icons are rebuilt, since the highlight or the rows may have changed. A double click
  // leaves that to ToggleTag.
  switch (lists_->Handle(event)) {
    case ListEvent::kDesignDoubleClick:
      ToggleTag();
      return;
    case ListEvent::kDesignSelected:
    case ListEvent::kTypeChanged:
    case ListEvent::kTypeAccepted:
    case ListEvent::kHandled:
      ShowHighlightedDesign();
      ShowTags();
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
    case kFileName: TakeFileName(window_->GetText(kFileName, ui::Prop::kText)); break;
    case kSelectFile: {
      std::string path = window_->GetText(kFileName, ui::Prop::kText);
      if (ChooseFile(/*save=*/true, "FileDialogExport", path)) {
        window_->SetText(kFileName, ui::Prop::kText, path);
        // A name picked in the dialog takes the same path as one accepted in the entry, so the
        // buttons follow it as well.
        TakeFileName(path);
      }
      break;
    }
    case kTag: ToggleTag(); break;
    case kUntagAll: UntagAll(); break;
    case kNewFile: Export(/*newFile=*/true); break;
    case kAppend: Export(/*newFile=*/false); break;
    case kClose:
      closedWithClose_ = true;
      window_->Close();
      break;
    default: break;
  }
}

void Dialog::ShowHighlightedDesign() {
  // With no rows the buffer holds no highlighted design, so the name is shown blank.
  const std::string name = lists_->designs().Rows() > 0 ? store::R_Design().RECORD().DESIGNNAME() : std::string();
  if (window_->GetText(kDesignName, ui::Prop::kText) != name) window_->SetText(kDesignName, ui::Prop::kText, name);
}

void Dialog::ShowTags() {
  const dialogs::BrowseList& designs = lists_->designs();
  // One icon per visible row, joined by bars. Three rows with the middle one tagged give
  // "CHECKOFF.ICO|CHECKON.ICO|CHECKOFF.ICO".
  std::string icons;
  for (int row = 1; row <= designs.Rows(); ++row) {
    if (row > 1) icons += '|';
    // The record view wants writable bytes while the row is const; the view is used here for
    // reading only.
    store::Layouts::Record record(const_cast<uint8_t*>(designs.Row(row)));
    icons += tags_.count(record.DESIGNNUMBER()) ? kTagOn : kTagOff;
  }
  if (window_->GetText(kDesigns, ui::Prop::kItemIcons) != icons) window_->SetText(kDesigns, ui::Prop::kItemIcons, icons);
}

void Dialog::ToggleTag() {
  dialogs::BrowseList& designs = lists_->designs();
  // Reading the current record fills the buffer that the number is taken from below, so a failed
  // read must not tag anything.
  if (designs.Rows() == 0 || designs.GetCurrentRecord() != 0) return;
  const int32_t number = store::R_Design().RECORD().DESIGNNUMBER();
  // The erase reports 0 when the number was not tagged, and then it is inserted; otherwise the
  // erase itself was the untagging.
  if (!tags_.erase(number)) tags_.insert(number);
  ShowTags();
  // Moves the highlight down one design, so repeated presses tag one design after another. The
  // rows can shift with it, hence the second ShowTags.
  designs.Handle(ui::Event{ui::EventKind::kScrollDown, kDesigns});
  ShowTags();
  ShowHighlightedDesign();
}

void Dialog::UntagAll() {
  tags_.clear();
  ShowTags();
}

// A name that cannot be used disables the buttons again, so that they never
// write to a file other than the one the entry shows.
void Dialog::TakeFileName(const std::string& path) {
  const bool usable = NameExportTables(path);
  // An unusable name leaves the remembered one in place.
  if (usable) ExchangeFileName() = path;
  for (int button : {kNewFile, kAppend}) window_->SetInt(button, ui::Prop::kDisabled, usable ? 0 : 1);
}


void Dialog::ShowWorking(bool working) {
  ui::CurrentToolkit().SetCursor(working ? ui::kCursorWait : ui::kCursorNormal);
  if (working) window_->SetInt(kProgress, ui::Prop::kValue, 0);
  for (int control : {kProgress, kCounterLabel, kCounter}) window_->SetInt(control, ui::Prop::kHidden, working ? 0 : 1);
  // An export runs inside one event, so the window is redrawn here instead of waiting for the
  // loop.
  window_->Redisplay();
}

// Writes one design and its contents as one change of the export file, so
// that a design is in the file whole or not at all. The design is read first,
// as one moment of the store, so that a save by someone else meanwhile does
// not mix into it, nor keep that save waiting while the file is written.
// False after reporting, or when the design is gone.
bool Dialog::ExportDesign(int32_t number) {
  store::ExportTables& file = store::Export();
  auto& layouts = store::R_Design();
  auto& contents = store::Store().contents;
  auto report = [](const table::Error& error) {
    ShowError(ErrorMessage("MsgCanNotExport", error), Text("MsgCanNotExportCaption"));
    return false;
  };

  std::vector<std::vector<uint8_t>> rows;
  layouts.BeginReading();
  layouts.Clear();
  layouts.RECORD().SetDESIGNNUMBER(number);
  const bool found = layouts.Get(store::Layouts::DesignNumberKey) == 0;
  int read = table::kRecordNotAvailable;
  if (found) {
    contents.Clear();
    contents.RECORD().SetDESIGNNUMBER(number);
    contents.RECORD().SetSEQUENCENUMBER(INT32_MIN);
    read = contents.SetKeyAt(store::Contents::DESIGNNUMBERSEQ);
    while (read == 0 && (read = contents.Next()) == 0 && contents.RECORD().DESIGNNUMBER() == number) {
      rows.emplace_back(contents.Buffer(), contents.Buffer() + contents.RecordSize());
    }
  }
  const table::Error readError = contents.GetError();
  layouts.EndReading();
  if (!found) return false;  // deleted meanwhile
  if (read != 0 && read != table::kRecordNotAvailable) return report(readError);

  // A table that could not be opened reports why, not merely that it is
  // closed: when New file could not make it, the reason it could not.
  for (table::Table* t : {static_cast<table::Table*>(&file.design), static_cast<table::Table*>(&file.content)}) {
    if (!t->IsOpen()) return report(createError_.code != 0 ? createError_ : t->GetError());
  }
  if (file.design.BeginTransaction() != 0) return report(file.design.GetError());
  auto fail = [&](const table::Error& error) {
    const table::Error kept = error;
    file.design.RollbackTransaction();
    return report(kept);
  };

  file.design.Clear();
  auto out = file.design.RECORD();
  auto in = layouts.RECORD();
  out.SetDESIGNNUMBER(in.DESIGNNUMBER());
  out.SetTYPENUMBER(in.TYPENUMBER());
  out.SetDESIGNNAME(in.DESIGNNAME());
  if (file.design.Add() != 0) return fail(file.design.GetError());

  int count = 0;
  ShowCount(*window_, kCounter, count);
  for (const std::vector<uint8_t>& row : rows) {
    ShowCount(*window_, kCounter, ++count);
    file.content.Clear();
    std::memcpy(file.content.Buffer(), row.data(), file.content.RecordSize());
    if (file.content.Add() != 0) return fail(file.content.GetError());
  }
  if (file.design.CommitTransaction() != 0) return report(file.design.GetError());
  return true;
}

void Dialog::Export(bool newFile) {
  if (tags_.empty()) {
    ShowError(Text("MsgNoDesignSelected"), Text("MsgNoDesignSelectedCaption"));
    return;
  }
  store::ExportTables& file = store::Export();
  // Nothing is written to a file that is not ours to write.
  if (!UsableExchangeFile(/*forImport=*/false)) return;
  ShowWorking(true);
  createError_ = {};
  if (newFile) {
    // Failures here surface on the first design.
    if (file.design.Create() != 0) {
      createError_ = file.design.GetError();
    } else if (file.content.Create() != 0) {
      createError_ = file.content.GetError();
    }
  }
  file.design.Open(table::OpenMode::kDenyWrite);
  file.content.Open(table::OpenMode::kDenyWrite);

  const std::vector<int32_t> numbers(tags_.begin(), tags_.end());
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (!ExportDesign(numbers[i])) continue;
    window_->SetInt(kProgress, ui::Prop::kValue, Percent(static_cast<int64_t>(i) + 1, static_cast<int64_t>(numbers.size())));
    window_->Redisplay(kProgress);
  }
  const bool opened = file.design.IsOpen() && file.content.IsOpen();
  const int closedContent = file.content.Close();
  const int closedDesign = file.design.Close();
  if (opened && (closedContent != 0 || closedDesign != 0)) {
    ShowError(ErrorMessage("MsgCanNotExport", closedContent != 0 ? file.content.GetError() : file.design.GetError()),
              Text("MsgCanNotExportCaption"));
  }
  tags_.clear();
  lists_->designs().RefillAroundCurrent();
  ShowTags();
  ShowHighlightedDesign();
  ShowWorking(false);
}

VELMOR_UI_PROCEDURE("EXPORTDESIGNS", [](const std::vector<std::string>&) { ExportDesigns(); });

}  // namespace

void ExportDesigns() {
  dialogs::Shared().response = dialogs::kResponseNone;
  store::StoreTables& s = store::Store();
  support::Acquire(s.contents);
  support::Acquire(s.layouts);
  support::Acquire(s.lTypes);
  Dialog dialog;
  // Run has destroyed its lists and window by the time it returns, so the tables can be released
  // after it.
  const bool closed = dialog.Run();
  support::Release(s.contents);
  support::Release(s.layouts);
  support::Release(s.lTypes);
  dialogs::Shared().response = closed ? dialogs::kResponseCompleted : dialogs::kResponseCancelled;
}

}  // namespace velmor::exchange
