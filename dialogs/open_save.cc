// SPDX-License-Identifier: Apache-2.0
#include "dialogs/open_save.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/browse.h"
#include "dialogs/browse_window.h"
#include "dialogs/transfer.h"
#include "platform/ui/message.h"
#include "platform/ui/procedures.h"
#include "platform/ui/toolkit.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::dialogs {
namespace {

constexpr int kListLines = 10;

enum Control : int {
  kNamePrompt = 1,
  kName,
  kDefault,
  kDesigns,
  kTypesPrompt,
  kTypes,
  kOk,
  kCancel,
  kHelp,
};

ui::WindowDef Definition(int mode) {
  ui::WindowDef def;
  def.name = "DESIGNSAVEAS";
  def.title = CatalogueText(mode == kDesignSaveAs ? "SODSaveCaption" : "SODOpenCaption");
  def.helpTopic = def.title;
  def.unit = ui::Unit::kDialogUnits;
  def.width = 290;
  def.height = 180;
  auto& c = def.controls;
  c.push_back(ui::MakeControl(ui::ControlKind::kPrompt, kNamePrompt, "?NamePrompt", 6, 8, -1, -1,
                              CatalogueText("SODDesignPrompt")));
  c.push_back(ui::MakeControl(ui::ControlKind::kEntry, kName, "?Name", 60, 6, 130, 12)
                  .With(ui::Prop::kPicture, std::string("@s32"))
                  .With(ui::Prop::kTip, std::string("Report design name"))
                  .With(ui::Prop::kReadOnly, mode == kDesignSaveAs ? 0 : 1));
  c.push_back(ui::MakeControl(ui::ControlKind::kCheck, kDefault, "?Default", 6, 24, -1, -1,
                              CatalogueText("SODDefaultPrompt")));
  c.push_back(BrowseListControl(kDesigns, "?Designs", 6, 50, kListLines));
  c.push_back(ui::MakeControl(ui::ControlKind::kString, kTypesPrompt, "?TypesPrompt", 150, 38, -1, -1,
                              CatalogueText("SODReportPrompts")));
  c.push_back(BrowseListControl(kTypes, "?Types", 150, 50, kListLines)
                  .With(ui::Prop::kDisabled, mode == kDesignSaveAs ? 1 : 0));
  c.push_back(BrowseButton(kOk, "?Ok", 118, 160, "TextButtonOk", "TipButtonOk")
                  .With(ui::Prop::kIcon, std::string("OK"))
                  .With(ui::Prop::kDefault, 1));
  c.push_back(BrowseButton(kCancel, "?Cancel", 174, 160, "TextButtonCancel", "TipButtonCancel")
                  .With(ui::Prop::kIcon, std::string("CANCEL")));
  c.push_back(BrowseButton(kHelp, "?Help", 230, 160, "TextButtonHelp", "TipButtonHelp")
                  .With(ui::Prop::kStd, static_cast<int>(ui::kStdHelpWindow)));
  return def;
}

class Dialog {
 public:
  // callerType_ is taken from the record buffer now, since browsing the type list later loads
  // other types into it.
  explicit Dialog(int mode)
      : mode_(mode),
        types_(store::Store().lTypes),
        layouts_(store::Store().layouts),
        callerType_(store::Store().lTypes.RECORD().TYPENUMBER()) {}

  // Runs the window; the response to hand back.
  int Run(bool selecting);

 private:
  void Configure(bool selecting);
  void Handle(const ui::Event& event);
  void ShowDesign();
  void TypeSelected();
  void ChangeDefault();
  void Ok();
  void OkOpen();
  void OkSaveAs();
  void ReadBoth();
  void Finish(int response);
  void Message(const std::string& text, const char* captionKey, ui::Icon icon, ui::Buttons buttons,
               int defaultButton, int* answer = nullptr);

  int mode_;
  store::StoreTable<store::LTypes>& types_;
  store::StoreTable<store::Layouts>& layouts_;
  int32_t callerType_;
  int32_t listedType_ = 0;  // type whose designs the left list shows
  // Starts as cancelled, so a loop that ends without Finish never reports success.
  int response_ = kResponseCancelled;
  // Declared before the lists, which keep a raw pointer to it, so that it is destroyed after them.
  std::unique_ptr<ui::Window> window_;
  std::unique_ptr<BrowseList> designs_;
  std::unique_ptr<BrowseList> typeList_;
};

// Needs window_ to be open already, because both configurations store its pointer.
void Dialog::Configure(bool selecting) {
  using store::Layouts;
  using store::LTypes;
  BrowseConfig types;
  types.table = &types_;
  types.window = window_.get();
  types.list = kTypes;
  const int32_t caller = callerType_;
  // Two orders over the same key: the first admits just the caller's type, the second has no
  // filter. SetSortOrder below counts from 1, so a save picks the first and an open the second.
  types.orders = {{LTypes::TypeNumberKey,
                   [caller](const uint8_t* record) {
                     return LTypes::Record(const_cast<uint8_t*>(record)).TYPENUMBER() == caller;
                   }},
                  {LTypes::TypeNumberKey, {}}};
  types.keyField = LTypes::TYPENUMBER;
  types.copiedFields = {LTypes::TYPENAME, LTypes::STANDARDDESIGN, LTypes::TYPENUMBER};
  types.display = [](const uint8_t* record) { return LTypes::Record(const_cast<uint8_t*>(record)).TYPENAME(); };
  types.locator = LocatorKind::kStep;
  types.selecting = selecting;
  typeList_ = std::make_unique<BrowseList>(std::move(types));
  typeList_->SetSortOrder(mode_ == kDesignSaveAs ? 1 : 2);

  BrowseConfig designs;
  designs.table = &layouts_;
  designs.window = window_.get();
  designs.list = kDesigns;
  // Reads listedType_ through this at each test, so a newly selected type takes effect on the next
  // refresh without configuring the list again.
  designs.orders = {{Layouts::DesignNumberKey, [this](const uint8_t* record) {
                       return Layouts::Record(const_cast<uint8_t*>(record)).TYPENUMBER() == listedType_;
                     }}};
  designs.keyField = Layouts::DESIGNNUMBER;
  designs.copiedFields = {Layouts::DESIGNNAME, Layouts::TYPENUMBER, Layouts::DESIGNNUMBER};
  designs.display = [](const uint8_t* record) {
    return Layouts::Record(const_cast<uint8_t*>(record)).DESIGNNAME();
  };
  designs.locator = LocatorKind::kStep;
  designs.resetValue = [this] { return static_cast<int64_t>(listedType_); };
  designs.selecting = selecting;
  designs_ = std::make_unique<BrowseList>(std::move(designs));
}

int Dialog::Run(bool selecting) {
  // The type's standard design, if it has one, is where the designs list opens.
  const int32_t standard = types_.RECORD().STANDARDDESIGN();
  if (standard > 0) {
    layouts_.RECORD().SetDESIGNNUMBER(standard);
    // If the standard design cannot be read, its name is blanked so that the name entry does not
    // show a leftover from an earlier record.
    if (layouts_.Get(store::Layouts::DesignNumberKey) != 0) layouts_.RECORD().SetDESIGNNAME("");
  }
  window_ = ui::CurrentToolkit().OpenWindow(Definition(mode_));
  if (!window_) return kResponseCancelled;
  window_->SetInt(kDesigns, ui::Prop::kLines, kListLines);
  window_->SetInt(kTypes, ui::Prop::kLines, kListLines);
  Configure(selecting);
  while (std::optional<ui::Event> event = window_->Accept()) {
    Handle(*event);
    // Checked after every event, and it overrides a response that Finish may have set during that
    // same event.
    if (typeList_->Failed() || designs_->Failed()) {
      response_ = kResponseCancelled;
      break;
    }
  }
  // The lists go before the window they point to.
  designs_.reset();
  typeList_.reset();
  window_.reset();
  return response_;
}

// Copies the design buffer to the name entry and the default box, writing just what differs. The
// row test matters for a type without designs: a design number of 0 would equal a STANDARDDESIGN
// of 0 and tick the box.
void Dialog::ShowDesign() {
  auto design = layouts_.RECORD();
  const std::string name = design.DESIGNNAME();
  if (window_->GetText(kName, ui::Prop::kText) != name) window_->SetText(kName, ui::Prop::kText, name);
  const int checked = designs_->Rows() > 0 && design.DESIGNNUMBER() == types_.RECORD().STANDARDDESIGN() ? 1 : 0;
  if (window_->GetInt(kDefault, ui::Prop::kChecked) != checked) window_->SetInt(kDefault, ui::Prop::kChecked, checked);
}

// Takes the type from the highlighted row's copy, not from the record buffer. Without a row it
// becomes 0, and the design list then matches type 0.
void Dialog::TypeSelected() {
  const uint8_t* row = typeList_->Row(typeList_->Current());
  listedType_ = row ? store::LTypes::Record(const_cast<uint8_t*>(row)).TYPENUMBER() : 0;
}

void Dialog::Handle(const ui::Event& event) {
  const BrowseResult typesResult = typeList_->Handle(event);
  if (event.kind == ui::EventKind::kOpenWindow || typesResult == BrowseResult::kNewSelection) {
    TypeSelected();
    if (typesResult == BrowseResult::kNewSelection) designs_->RefreshWindow();
  }
  if (typeList_->Failed()) return;
  const BrowseResult designsResult = designs_->Handle(event);
  if (designs_->Failed()) return;
  if (designsResult == BrowseResult::kNewSelection) ShowDesign();
  if (designsResult == BrowseResult::kDoubleClick) return Ok();
  if (typesResult != BrowseResult::kIgnored || designsResult != BrowseResult::kIgnored) return;
  switch (event.kind) {
    case ui::EventKind::kOpenWindow:
      ShowDesign();
      window_->Select(mode_ == kDesignSaveAs ? kName : kDesigns);
      return;
    case ui::EventKind::kCloseWindow:
    case ui::EventKind::kCloseDown:
      return Finish(kResponseCancelled);
    case ui::EventKind::kAccepted:
      break;
    default:
      return;
  }
  switch (event.control) {
    case kName:
      layouts_.RECORD().SetDESIGNNAME(window_->GetText(kName, ui::Prop::kText));
      return;
    case kDefault:
      return ChangeDefault();
    case kOk:
      return Ok();
    case kCancel:
      ReadBoth();
      return Finish(kResponseCancelled);
    default:
      return;
  }
}

// Loads the highlighted design and type into their record buffers for the caller. Results are
// ignored here, whereas ChangeDefault tests them.
void Dialog::ReadBoth() {
  designs_->GetCurrentRecord();
  typeList_->GetCurrentRecord();
}

// Does not leave the loop itself: it records the response and closes the window, and Run returns
// once Accept yields no more events.
void Dialog::Finish(int response) {
  response_ = response;
  window_->Close();
}

// Stores the highlighted design as its type's standard, or removes it. Ticking design 7 writes 7
// to STANDARDDESIGN and clearing the box writes 0. The tick is read first, before the records are
// fetched.
void Dialog::ChangeDefault() {
  const int checked = window_->GetInt(kDefault, ui::Prop::kChecked);
  // Without a highlighted design and type there is no record to mark, and a
  // write would land on whichever type was read last.
  if (designs_->GetCurrentRecord() != 0 || typeList_->GetCurrentRecord() != 0) {
    window_->SetInt(kDefault, ui::Prop::kChecked, 0);
    return;
  }
  types_.RECORD().SetSTANDARDDESIGN(checked ? layouts_.RECORD().DESIGNNUMBER() : 0);
  types_.Put();
  // The type rows carry a copy of STANDARDDESIGN, so the lists are refilled after the write, and
  // ShowDesign then sets the box from the buffers.
  designs_->RefillAroundCurrent();
  typeList_->RefillAroundCurrent();
  ShowDesign();
}

void Dialog::Message(const std::string& text, const char* captionKey, ui::Icon icon, ui::Buttons buttons,
                     int defaultButton, int* answer) {
  const int pressed = ui::ShowMessage({text, CatalogueText(captionKey), icon, buttons, defaultButton});
  if (answer) *answer = pressed;
}

void Dialog::Ok() {
  if (mode_ == kDesignSaveAs) OkSaveAs();
  else OkOpen();
}

// Looks the design up by the name in the buffer and the current type. If it is missing, the name
// is blanked and the window stays open; otherwise the highlighted records are loaded and the
// dialog completes.
void Dialog::OkOpen() {
  auto design = layouts_.RECORD();
  design.SetTYPENUMBER(types_.RECORD().TYPENUMBER());
  if (layouts_.Get(store::Layouts::TypeKey) != 0) {
    Message(design.DESIGNNAME() + "|" + CatalogueText("SODMsgNotExistText"), "SODMsgNotExistCapt",
            ui::Icon::kExclamation, ui::Buttons::kOk, ui::kButtonOk);
    design.SetDESIGNNAME("");
    ShowDesign();
    return;
  }
  ReadBoth();
  Finish(kResponseCompleted);
}

// Finds out whether the name is taken under the caller's type. If so, a Yes completes without
// writing anything here: the existing design is in the buffer and added stays false, which tells
// the caller it is a replacement. If not, the design is added and added becomes true.
void Dialog::OkSaveAs() {
  auto design = layouts_.RECORD();
  design.SetDESIGNNAME(window_->GetText(kName, ui::Prop::kText));
  design.SetTYPENUMBER(callerType_);
  // Kept because the lookup and the add both work on this same buffer.
  std::vector<uint8_t> typed(layouts_.Buffer(), layouts_.Buffer() + layouts_.RecordSize());
  if (layouts_.Get(store::Layouts::TypeKey) == 0) {
    // No is both the starting value and the default button, so replacing a design takes a
    // deliberate Yes.
    int answer = ui::kButtonNo;
    Message(CatalogueText("SODMsgExistText"), "SODMsgExistCapt", ui::Icon::kStop, ui::Buttons::kYesNo,
            ui::kButtonNo, &answer);
    if (answer == ui::kButtonYes) return Finish(kResponseCompleted);
    window_->Select(kName);
    return;
  }
  std::memcpy(layouts_.Buffer(), typed.data(), typed.size());
  SaveAsContents& contents = Shared().saveAs;
  // Ensures a new design has at least one content record, made from default report settings when
  // the caller supplied none.
  if (contents.records.empty()) contents.records.push_back(store::ContentRecord::Of(store::ReportSettings{}));
  // The number is taken and the row and records are added in one write
  // transaction, so a designer saving at the same moment never takes the same
  // number and nobody ever sees the row without its records.
  const table::Error error = store::AddDesign(layouts_, store::Store().contents, contents.records);
  if (error.code == 0) {
    contents.added = true;
    return Finish(kResponseCompleted);
  }
  Message(CatalogueText("SODMsgErrorAddText") + "||" + CatalogueText("TextError") + " " +
              std::to_string(error.code) + ", " + error.text,
          "SODMsgErrorAddCapt", ui::Icon::kStop, ui::Buttons::kOk, ui::kButtonOk);
  // Returns the buffer to the typed row, so the user can try again in the window, which stays
  // open.
  std::memcpy(layouts_.Buffer(), typed.data(), typed.size());
}

}  // namespace

// The request is read before it is cleared, as it decides whether the lists are in selecting mode.
// A mode other than kDesignSaveAs is treated as kDesignOpen. The response is written last, after
// the tables are released.
void DesignSaveAs(int mode) {
  Transfer& shared = Shared();
  const bool selecting = shared.request == kRequestSelect;
  shared.request = kRequestNone;
  shared.response = kResponseNone;
  mode = mode == kDesignSaveAs ? kDesignSaveAs : kDesignOpen;
  shared.saveAs.added = false;
  auto& tables = store::Store();
  support::Acquire(tables.contents);
  support::Acquire(tables.layouts);
  support::Acquire(tables.lTypes);
  const int response = Dialog(mode).Run(selecting);
  support::Release(tables.contents);
  support::Release(tables.layouts);
  support::Release(tables.lTypes);
  shared.response = response;
}

// Arguments are the mode and then a type number, both optional. The type buffer is cleared first
// so that no earlier type is taken for the caller's, and the type is loaded before DesignSaveAs
// because Dialog reads it on construction. atoi turns text that is not a number into 0.
VELMOR_UI_PROCEDURE("DESIGNSAVEAS", [](const std::vector<std::string>& args) {
  const int mode = args.empty() ? kDesignOpen : std::atoi(args[0].c_str());
  auto& types = store::Store().lTypes;
  types.Clear();
  if (args.size() > 1) {
    support::Acquire(types);
    types.RECORD().SetTYPENUMBER(std::atoi(args[1].c_str()));
    types.Get(store::LTypes::TypeNumberKey);
    support::Release(types);
  }
  Shared().request = kRequestSelect;
  DesignSaveAs(mode);
});

}  // namespace velmor::dialogs
