// SPDX-License-Identifier: Apache-2.0
#include "dialogs/band_properties.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "platform/ui/procedures.h"
#include "platform/ui/toolkit.h"
#include "support/catalogue.h"

namespace velmor::dialogs {
namespace {

// The one kind that keeps the Options frame; Run shortens the dialog for every other value.
constexpr int16_t kDetailKind = 7;
constexpr int kMeasureMax = 999999;
constexpr int kOptionDefault = 1;  // Default or Full
constexpr int kOptionFixed = 0;

// Heights in dialog units; a band that is not a detail band loses the
// Options frame and the dialog shrinks by its height.
constexpr int kWindowHeight = 209;
constexpr int kTabHeight = 183;
constexpr int kButtonY = 191;
// The three short values are each 60 less than the full ones, which keeps the spacing: the sheet
// starts at 4 and ends at 187 or 127, and the buttons follow 4 units below at 191 or 131.
constexpr int kShortWindowHeight = 149;
constexpr int kShortTabHeight = 123;
constexpr int kShortButtonY = 131;

// Order matters within each measure: AddMeasure numbers the two radios and the spin as option + 1,
// + 2 and + 3. With kLeftOption at 4, the default radio is 5, the fixed radio 6 and kLeftSpin 7,
// so nothing may be inserted between them.
enum Control : int {
  kSheet = 1,
  kTab,
  kPositionGroup,
  kLeftOption,
  kLeftDefault,
  kLeftFixed,
  kLeftSpin,
  kTopOption,
  kTopDefault,
  kTopFixed,
  kTopSpin,
  kWidthOption,
  kWidthFull,
  kWidthFixed,
  kWidthSpin,
  kHeightOption,
  kHeightDefault,
  kHeightFixed,
  kHeightSpin,
  kOptionsGroup,
  kFixedOnPage,
  kPageBefore,
  kPageAfter,
  kWidowGroup,
  kWithPriorPrompt,
  kWithPrior,
  kWithNextPrompt,
  kWithNext,
  kOkButton,
  kCancelButton,
  kHelpButton,
};

// One of the four measures: its option and its spin.
struct Measure {
  int option;
  int spin;
};
// Load and TakeResult pick entries by index, so the order left, top, width, height must stay as it
// is.
constexpr Measure kMeasures[] = {
    {kLeftOption, kLeftSpin}, {kTopOption, kTopSpin}, {kWidthOption, kWidthSpin}, {kHeightOption, kHeightSpin}};

std::string Text(const char* key) { return support::Texts().Text(key); }

// The default radio is named after its caption: "?WidthFull", "?TopMarginDefault".
void AddMeasure(std::vector<ui::ControlDef>& c, int option, const char* useName, int y, const char* captionKey,
                const char* defaultKey, const char* defaultName) {
  using ui::ControlKind;
  using ui::MakeControl;
  using ui::Prop;
  std::string name = useName;
  c.push_back(MakeControl(ControlKind::kOption, option, "?" + name, 12, y, 250, 24, Text(captionKey), kTab));
  // A radio's value is what its option holds while that radio is chosen; the rest of the dialog
  // reads and sets the option and never asks the radios.
  c.push_back(MakeControl(ControlKind::kRadio, option + 1, "?" + name + defaultName, 18, y + 8, 60, 10,
                          Text(defaultKey), option)
                  .With(Prop::kValue, kOptionDefault));
  c.push_back(MakeControl(ControlKind::kRadio, option + 2, "?" + name + "Fixed", 84, y + 8, 60, 10,
                          Text("TextsFixed"), option)
                  .With(Prop::kValue, kOptionFixed));
  // The spin belongs to the tab and not to the option, so ApplyEnabling can disable it separately.
  // Its six-digit picture matches the upper limit of 999999.
  c.push_back(MakeControl(ControlKind::kSpin, option + 3, "?" + name + "Value", 150, y + 7, 60, 12, "", kTab)
                  .With(Prop::kRangeLow, 0)
                  .With(Prop::kRangeHigh, kMeasureMax)
                  .With(Prop::kStep, 1)
                  .With(Prop::kPicture, std::string("@n6b")));
}

// Lays out the full-height form for a detail band; ShortenForPageBand changes the opened window
// for the other kinds.
ui::WindowDef Definition(const std::string& bandName) {
  using ui::ControlKind;
  using ui::MakeControl;
  using ui::Prop;
  ui::WindowDef def;
  def.name = "BANDPROPORTIES";
  def.title = Text("CaptionBandProporties") + " (" + bandName + ")";
  def.helpTopic = Text("HelpBandProperties");
  def.unit = ui::Unit::kDialogUnits;
  def.width = 280;
  def.height = kWindowHeight;
  auto& c = def.controls;
  c.push_back(MakeControl(ControlKind::kSheet, kSheet, "?Sheet", 4, 4, 272, kTabHeight));
  c.push_back(MakeControl(ControlKind::kTab, kTab, "?Tab", 4, 16, 272, kTabHeight - 12,
                          Text("CaptionBandProporties"), kSheet));
  c.push_back(MakeControl(ControlKind::kGroup, kPositionGroup, "?PositionGroup", 8, 20, 264, 108,
                          Text("TextsPosition"), kTab)
                  .With(Prop::kBoxed, 1));
  AddMeasure(c, kLeftOption, "LeftMargin", 28, "TextsLeftMargin", "TextsDefault", "Default");
  AddMeasure(c, kTopOption, "TopMargin", 52, "TextsTopMargin", "TextsDefault", "Default");
  AddMeasure(c, kWidthOption, "Width", 76, "TextsWidth", "TextsFull", "Full");
  AddMeasure(c, kHeightOption, "Height", 100, "TextsHeight", "TextsDefault", "Default");
  c.push_back(MakeControl(ControlKind::kGroup, kOptionsGroup, "?OptionsGroup", 8, 130, 264, 54,
                          Text("TextsOptions"), kTab)
                  .With(Prop::kBoxed, 1));
  c.push_back(MakeControl(ControlKind::kCheck, kFixedOnPage, "?FixedOnPage", 14, 140, 90, 10,
                          Text("TextsFixedOnPage"), kOptionsGroup));
  c.push_back(MakeControl(ControlKind::kCheck, kPageBefore, "?PageBefore", 14, 154, 90, 10,
                          Text("TextsPageBefore"), kOptionsGroup));
  c.push_back(MakeControl(ControlKind::kCheck, kPageAfter, "?PageAfter", 14, 168, 90, 10,
                          Text("TextsPageAfter"), kOptionsGroup));
  c.push_back(MakeControl(ControlKind::kGroup, kWidowGroup, "?WidowGroup", 120, 136, 146, 44,
                          Text("TextsWidowOrphan"), kOptionsGroup)
                  .With(Prop::kBoxed, 1));
  c.push_back(MakeControl(ControlKind::kPrompt, kWithPriorPrompt, "?WithPriorPrompt", 126, 150, -1, -1,
                          Text("TextsWithPrior"), kWidowGroup));
  c.push_back(MakeControl(ControlKind::kEntry, kWithPrior, "?WithPrior", 200, 148, 20, 12, "", kWidowGroup)
                  .With(Prop::kPicture, std::string("@n1b")));
  c.push_back(MakeControl(ControlKind::kPrompt, kWithNextPrompt, "?WithNextPrompt", 126, 166, -1, -1,
                          Text("TextsWithNext"), kWidowGroup));
  c.push_back(MakeControl(ControlKind::kEntry, kWithNext, "?WithNext", 200, 164, 20, 12, "", kWidowGroup)
                  .With(Prop::kPicture, std::string("@n1b")));
  auto button = [&](int number, const char* useName, int x, const char* textKey, const char* tipKey) {
    c.push_back(MakeControl(ControlKind::kButton, number, useName, x, kButtonY, 50, 14, Text(textKey))
                    .With(Prop::kTip, Text(tipKey)));
  };
  button(kOkButton, "?Ok", 114, "TextButtonOk", "TipButtonOk");
  // c.back() is the button just added, so this line must directly follow the OK button's call; the
  // same holds for the help button below.
  c.back().With(Prop::kDefault, 1);
  button(kCancelButton, "?Cancel", 170, "TextButtonCancel", "TipButtonCancel");
  button(kHelpButton, "?Help", 226, "TextButtonHelp", "TipButtonHelp");
  // Help works through this standard action, which is why Handle has no branch for the button.
  c.back().With(Prop::kStd, static_cast<int>(ui::kStdHelpWindow));
  return def;
}

// Zero is shown as an empty field, and Count turns an empty field back into 0.
std::string CountText(int count) { return count == 0 ? std::string() : std::to_string(count); }

// Runs the window once for one band. record_ keeps the values as they came in, and result_ is
// filled only when OK is accepted, so Result() is meaningful only after Run() has returned true.
class Dialog {
 public:
  explicit Dialog(const BandPropertyRecord& record) : record_(record) {}

  bool Run();
  BandPropertyRecord Result() const { return result_; }

 private:
  void Load();
  void ShortenForPageBand();
  void ApplyEnabling();
  void Handle(const ui::Event& event);
  void TakeResult();
  int Count(int control) const;

  BandPropertyRecord record_;
  BandPropertyRecord result_;
  std::unique_ptr<ui::Window> window_;
  // Stays false unless OK is accepted, so each other way of closing counts as a cancel.
  bool accepted_ = false;
};

// The order of the steps matters: ShortenForPageBand overwrites values that Load has set, and
// ApplyEnabling must come last because it derives the state of the spins from the options both
// have set. A window that does not open gives false, the same as a cancel.
bool Dialog::Run() {
  window_ = ui::CurrentToolkit().OpenWindow(Definition(record_.name));
  if (!window_) return false;
  Load();
  if (record_.kind != kDetailKind) ShortenForPageBand();
  ApplyEnabling();
  window_->Select(kLeftDefault);
  while (std::optional<ui::Event> event = window_->Accept()) Handle(*event);
  // The window can go now because TakeResult has already copied the controls into result_ while
  // handling OK.
  window_.reset();
  return accepted_;
}

void Dialog::Load() {
  auto load = [this](const Measure& measure, bool fixed, int32_t value) {
    window_->SetInt(measure.option, ui::Prop::kValue, fixed ? kOptionFixed : kOptionDefault);
    window_->SetInt(measure.spin, ui::Prop::kValue, fixed ? value : 0);
  };
  // Margins and sizes mark the default differently: 0 for a margin, a negative number for a size.
  // An x of 250 loads as Fixed with 250 and an x of 0 as Default, whereas a width of 0 loads as
  // Fixed with 0 and only a width such as -1 loads as Full.
  load(kMeasures[0], record_.x > 0, record_.x);
  load(kMeasures[1], record_.y > 0, record_.y);
  load(kMeasures[2], record_.width >= 0, record_.width);
  load(kMeasures[3], record_.height >= 0, record_.height);
  window_->SetInt(kFixedOnPage, ui::Prop::kChecked, record_.fixedOnPage ? 1 : 0);
  window_->SetInt(kPageBefore, ui::Prop::kChecked, record_.pageBefore ? 1 : 0);
  window_->SetInt(kPageAfter, ui::Prop::kChecked, record_.pageAfter ? 1 : 0);
  // The field takes one digit, so a stored 12 is shown as 9 and comes back as 9 after OK.
  // Comparing as int also keeps the uint8_t from being handled as a character.
  window_->SetText(kWithPrior, ui::Prop::kText, CountText(std::min<int>(record_.withPrior, 9)));
  window_->SetText(kWithNext, ui::Prop::kText, CountText(std::min<int>(record_.withNext, 9)));
}

// Page form, header and footer: no page-break options, and their margins are
// always fixed values.
void Dialog::ShortenForPageBand() {
  for (int control : {kOptionsGroup, kFixedOnPage, kPageBefore, kPageAfter, kWidowGroup, kWithPriorPrompt,
                      kWithPrior, kWithNextPrompt, kWithNext}) {
    window_->SetInt(control, ui::Prop::kHidden, 1);
    window_->SetInt(control, ui::Prop::kDisabled, 1);
  }
  window_->SetInt(kSheet, ui::Prop::kHeight, kShortTabHeight);
  // The tab starts 12 units below the sheet, so it is 12 shorter here too, as in Definition.
  window_->SetInt(kTab, ui::Prop::kHeight, kShortTabHeight - 12);
  for (int button : {kOkButton, kCancelButton, kHelpButton}) window_->SetInt(button, ui::Prop::kY, kShortButtonY);
  window_->SetInt(ui::kWindow, ui::Prop::kHeight, kShortWindowHeight);
  // A margin of 0 was loaded as Default; it now becomes Fixed with 0. The option is locked, but
  // ApplyEnabling then finds it Fixed and leaves the spin open for editing.
  for (int option : {kLeftOption, kTopOption}) {
    window_->SetInt(option, ui::Prop::kValue, kOptionFixed);
    window_->SetInt(option, ui::Prop::kDisabled, 1);
  }
  // TakeResult reads these controls even though they are hidden, so the values set here are the
  // ones that reach the result.
  window_->SetInt(kFixedOnPage, ui::Prop::kChecked, 1);
  window_->SetInt(kPageBefore, ui::Prop::kChecked, 0);
  window_->SetInt(kPageAfter, ui::Prop::kChecked, 0);
  window_->SetText(kWithPrior, ui::Prop::kText, "");
  window_->SetText(kWithNext, ui::Prop::kText, "");
}

void Dialog::ApplyEnabling() {
  for (const Measure& measure : kMeasures) {
    bool fixed = window_->GetInt(measure.option, ui::Prop::kValue) == kOptionFixed;
    window_->SetInt(measure.spin, ui::Prop::kDisabled, fixed ? 0 : 1);
    // The number is dropped and not remembered: going from Fixed with 250 to Default and back to
    // Fixed shows 0.
    if (!fixed) window_->SetInt(measure.spin, ui::Prop::kValue, 0);
  }
  window_->Redisplay();
}

void Dialog::Handle(const ui::Event& event) {
  switch (event.kind) {
    case ui::EventKind::kAccepted:
      if (event.control == kLeftOption || event.control == kTopOption || event.control == kWidthOption ||
          event.control == kHeightOption) {
        ApplyEnabling();
      } else if (event.control == kOkButton) {
        TakeResult();
        accepted_ = true;
        window_->Close();
      } else if (event.control == kCancelButton) {
        accepted_ = false;
        window_->Close();
      }
      break;
    case ui::EventKind::kCloseWindow:
    case ui::EventKind::kCloseDown:
      // accepted_ is left as it stands, so closing the window this way does not undo an OK that
      // was accepted before.
      window_->Close();
      break;
    default:
      break;
  }
}

// Gives 0 to 9, which fits the record's uint8_t. Text that is not exactly one digit counts as 0:
// "7" gives 7, while an empty field or "12" gives 0.
int Dialog::Count(int control) const {
  std::string text = window_->GetText(control, ui::Prop::kText);
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return 0;
  return text[0] - '0';
}

void Dialog::TakeResult() {
  // The reverse of Load: a fixed measure gives its spin's number, any other the value that Load
  // recognises as the default.
  auto value = [this](const Measure& measure, int32_t whenDefault) {
    return window_->GetInt(measure.option, ui::Prop::kValue) == kOptionFixed
               ? window_->GetInt(measure.spin, ui::Prop::kValue)
               : whenDefault;
  };
  // Starting from the original record carries over the fields that the dialog does not edit.
  result_ = record_;
  result_.x = value(kMeasures[0], 0);
  result_.y = value(kMeasures[1], 0);
  // The default must be -1 here, since Load would show a 0 as a fixed size.
  result_.width = value(kMeasures[2], -1);
  result_.height = value(kMeasures[3], -1);
  result_.fixedOnPage = window_->GetInt(kFixedOnPage, ui::Prop::kChecked) ? 1 : 0;
  result_.pageBefore = window_->GetInt(kPageBefore, ui::Prop::kChecked) ? 1 : 0;
  result_.pageAfter = window_->GetInt(kPageAfter, ui::Prop::kChecked) ? 1 : 0;
  result_.withPrior = static_cast<uint8_t>(Count(kWithPrior));
  result_.withNext = static_cast<uint8_t>(Count(kWithNext));
}

// Arguments are ignored; the band to edit is taken from the shared record.
VELMOR_UI_PROCEDURE("BANDPROPORTIES", [](const std::vector<std::string>&) { BandProporties(); });

}  // namespace

void BandProporties() {
  Transfer& shared = Shared();
  shared.request = kRequestNone;
  shared.response = kResponseNone;
  // The dialog works on its own copy, so edits reach the shared band only through the assignment
  // after OK.
  Dialog dialog(shared.band);
  bool accepted = dialog.Run();
  if (accepted) Shared().band = dialog.Result();
  Shared().response = accepted ? kResponseCompleted : kResponseCancelled;
}

}  // namespace velmor::dialogs
