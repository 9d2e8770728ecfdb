// SPDX-License-Identifier: Apache-2.0
#include "dialogs/report_properties.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "platform/table/record.h"
#include "platform/ui/procedures.h"
#include "platform/ui/toolkit.h"
#include "store/contents.h"
#include "store/tables.h"
#include "support/catalogue.h"
#include "support/checked_open.h"

namespace velmor::dialogs {
namespace {

// These texts are both list items and the dialog's internal state. IsInch recognises inches by the
// leading '1', so the first character must stay as it is.
constexpr const char* kInchText = "1/1000 inch";
constexpr const char* kMillimetreText = "Millimeter";
constexpr const char* kPortraitText = "Portrait";
// OrientationTextOf tests stored texts for a leading 'L', in step with this text.
constexpr const char* kLandscapeText = "Landscape";
constexpr const char* kFontDialogTitle = "Select report font";
// Largest number that fits the six-digit pictures set in Spin.
constexpr int kMeasureMax = 999999;
constexpr size_t kFontNameBytes = 64;
// The dialog converts between its two units with a round factor, not 25.4.
constexpr int kUnitFactor = 40;

// Definition passes 0 as the parent of the sheet and the buttons, so control numbers start at 1.
enum Control : int {
  kSheet = 1,
  kTab,
  kPaperGroup,
  kPaperTypePrompt,
  kPaperType,
  kUnitPrompt,
  kUnitList,
  kOrientationPrompt,
  kOrientationList,
  kPaperWidthPrompt,
  kPaperWidth,
  kPaperHeightPrompt,
  kPaperHeight,
  kDetailGroup,
  kLeftPrompt,
  kLeft,
  kTopPrompt,
  kTop,
  kDetailWidthPrompt,
  kDetailWidth,
  kDetailHeightPrompt,
  kDetailHeight,
  kFontButton,
  kOkButton,
  kCancelButton,
  kHelpButton,
};

// One choice of the paper list. LoadPaperList has already reduced scale and orientation to the
// dialog's own texts, so ChoosePaper can assign them directly.
struct PaperRow {
  std::string name;  // blank = free paper
  int32_t width = 0;
  int32_t height = 0;
  std::string scale;        // kInchText or kMillimetreText
  std::string orientation;  // kPortraitText or kLandscapeText
};

// The empty test must come first, since front() on an empty string is undefined. Empty text counts
// as millimetres.
bool IsInch(const std::string& unitText) { return !unitText.empty() && unitText.front() == '1'; }

// Stored texts other than the two of each list would show nothing in the list
// and return a unit letter that reads back as the other unit; they are read
// by the same first-character rule that resets the detail area.
std::string UnitTextOf(const std::string& scale) { return IsInch(scale) ? kInchText : kMillimetreText; }
// Empty text and anything not starting with a capital 'L' give portrait, so "landscape" in lower
// case does too.
std::string OrientationTextOf(const std::string& text) {
  return !text.empty() && text.front() == 'L' ? kLandscapeText : kPortraitText;
}

// The free paper row comes first and is there even when the table has no rows or its key cannot be
// set. Run relies on this when it selects row 1. Stored papers follow in FORMATKEY order.
std::vector<PaperRow> LoadPaperList(store::StoreTable<store::PaperFor>& paperFor) {
  std::vector<PaperRow> rows{{"", 8500, 11700, kInchText, kPortraitText}};
  if (paperFor.SetKey(store::PaperFor::FORMATKEY) != 0) return rows;
  while (paperFor.Next() == 0) {
    auto record = paperFor.RECORD();
    rows.push_back({record.FORMATNAME(), record.PAPERWIDTH(), record.PAPERHEIGHT(),
                    UnitTextOf(record.PAPERSCALE()), OrientationTextOf(record.PAPERORIENTATION())});
  }
  return rows;
}

// Builds one item per row in the same order, so that a selected row number minus 1 is the index
// into rows.
std::string ItemsOf(const std::vector<PaperRow>& rows) {
  std::string items;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string name = rows[i].name;
    std::replace(name.begin(), name.end(), '|', '/');  // "|" would split the row in two
    // Tests the index, not whether items is empty: the first name is blank, so rows "" and "A4"
    // must give "|A4". Without that leading bar, A4 would become row 1 and each choice would pick
    // the wrong paper.
    if (i > 0) items += '|';
    items += name;
  }
  return items;
}

// Rounds to the nearest millimetre, halves away from zero: 8500 gives 8520 / 40 = 213, and 11700
// (292.5) gives 293. Negative values are negated first because integer division truncates toward
// zero. The 64-bit value keeps the addition and the negation from overflowing.
int32_t ToMillimetres(int32_t thousandths) {
  int64_t value = thousandths;
  int64_t half = kUnitFactor / 2;
  return static_cast<int32_t>(value >= 0 ? (value + half) / kUnitFactor : -((-value + half) / kUnitFactor));
}

// Multiplies in 64 bits and clamps, since anything above 53687091 would overflow 32 bits. Going to
// millimetres and back can shift a value: 8500 becomes 213, then 8520.
int32_t ToThousandths(int32_t millimetres) {
  int64_t value = static_cast<int64_t>(millimetres) * kUnitFactor;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string Text(const char* key) { return support::Texts().Text(key, support::Place::kReportProperties); }

// Holds the edited copy and the window. The constructor reduces the record's letters to list
// texts: a unit other than 'M' becomes inches, an orientation other than 'L' portrait.
class Dialog {
 public:
  explicit Dialog(const ReportPropertyRecord& record)
      : values_(record),
        unitText_(record.unit == 'M' ? kMillimetreText : kInchText),
        orientationText_(record.orientation == 'L' ? kLandscapeText : kPortraitText),
        rememberedUnit_(unitText_) {}

  // Runs the window; true when the user pressed OK.
  bool Run(const std::vector<PaperRow>& rows);
  // The record as handed back after OK.
  ReportPropertyRecord Result() const;

 private:
  ui::WindowDef Definition() const;
  void Handle(const ui::Event& event);
  void ChoosePaper();
  void ChangeUnit();
  void TakeSpin(int control);
  void ChooseFont();
  void RecomputeLimits();
  void ShowValues();
  // Maps a measure's control number to its field in values_, or null for other controls. Handle
  // also uses the null to tell spins from the rest.
  int32_t* ValueOf(int control);

  ReportPropertyRecord values_;
  std::string unitText_;
  std::string orientationText_;
  // Unit in which the six measures in values_ are currently expressed; ChangeUnit converts only
  // when the choice differs from it. It is initialised from unitText_, so it must stay declared
  // after it.
  std::string rememberedUnit_;
  // Blank means free paper, whose size the user may edit; a named paper locks both size spins.
  std::string paperName_;
  // Borrowed from the caller of Run, so the rows must outlive the event loop.
  const std::vector<PaperRow>* rows_ = nullptr;
  std::unique_ptr<ui::Window> window_;
  // Stays false unless OK is pressed, so closing the window in other ways counts as cancelling.
  bool accepted_ = false;
};

ui::ControlDef Prompt(int number, int x, int y, const char* key, int parent) {
  return ui::ControlDef{ui::ControlKind::kPrompt, number, "", x, y, -1, -1, Text(key), parent, {}, {}};
}

// Up to six digits; the paper width alone shows blank for 0.
ui::ControlDef Spin(int number, const char* useName, int x, int y, int low, int parent, bool blankZero = false) {
  ui::ControlDef def{ui::ControlKind::kSpin, number, useName, x, y, 50, 12, "", parent, {}, {}};
  // The low bounds passed in (0 for margins, 1 for sizes) match those in RecomputeLimits. The high
  // bound is only a start value for the four detail spins, which RecomputeLimits narrows; the
  // paper size spins keep it.
  return def.With(ui::Prop::kRangeLow, low).With(ui::Prop::kRangeHigh, kMeasureMax).With(ui::Prop::kStep, 1)
      .With(ui::Prop::kPicture, std::string(blankZero ? "@n6b" : "@n6"));
}

// All buttons share y 190, just below the sheet, which ends at 4 + 180 = 184. The last one, at x
// 236 and 50 wide, ends at 286, level with the sheet's right edge.
ui::ControlDef Button(int number, const char* useName, int x, const char* textKey, const char* tipKey) {
  ui::ControlDef def{ui::ControlKind::kButton, number, useName, x, 190, 50, 14, Text(textKey), 0, {}, {}};
  return def.With(ui::Prop::kTip, Text(tipKey));
}

ui::WindowDef Dialog::Definition() const {
  using ui::ControlDef;
  using ui::ControlKind;
  using ui::Prop;
  ui::WindowDef def;
  def.name = "REPORTPROPORTIES";
  def.title = Text("CaptionReportProporties");
  def.helpTopic = Text("HelpReportProperties");
  def.unit = ui::Unit::kDialogUnits;
  def.width = 290;
  def.height = 212;
  auto& c = def.controls;
  c.push_back(ControlDef{ControlKind::kSheet, kSheet, "?Sheet", 4, 4, 282, 180, "", 0, {}, {}});
  c.push_back(ControlDef{ControlKind::kTab, kTab, "?Tab", 4, 16, 282, 168, def.title, kSheet, {}, {}});
  c.push_back(ControlDef{ControlKind::kGroup, kPaperGroup, "?PaperGroup", 10, 22, 270, 74, Text("TextsPaper"), kTab, {}, {}}
                  .With(Prop::kBoxed, 1));
  c.push_back(Prompt(kPaperTypePrompt, 18, 34, "TextsPapertype", kTab));
  // Has no items yet; Run fills them in once the window is open.
  c.push_back(ControlDef{ControlKind::kDropList, kPaperType, "?PaperType", 90, 32, 180, 12, "", kTab, {}, {}});
  c.push_back(Prompt(kUnitPrompt, 18, 50, "TextsUnit", kTab));
  // The item order is fixed: ShowValues and ChangeUnit treat row 1 as inches and row 2 as
  // millimetres.
  c.push_back(ControlDef{ControlKind::kDropList, kUnitList, "?Unit", 90, 48, 80, 12, "", kTab, {}, {}}
                  .With(Prop::kItems, std::string(kInchText) + "|" + kMillimetreText));
  c.push_back(Prompt(kOrientationPrompt, 18, 66, "TextsOrientation", kTab));
  // Here too the order matters: row 2 is landscape in both ShowValues and Handle.
  c.push_back(ControlDef{ControlKind::kDropList, kOrientationList, "?Orientation", 90, 64, 80, 12, "", kTab, {}, {}}
                  .With(Prop::kItems, std::string(kPortraitText) + "|" + kLandscapeText));
  c.push_back(Prompt(kPaperWidthPrompt, 18, 82, "TextsWidth", kTab));
  c.push_back(Spin(kPaperWidth, "?PaperWidth", 90, 80, 1, kTab, true));
  c.push_back(Prompt(kPaperHeightPrompt, 150, 82, "TextsHeight", kTab));
  c.push_back(Spin(kPaperHeight, "?PaperHeight", 210, 80, 1, kTab));
  c.push_back(ControlDef{ControlKind::kGroup, kDetailGroup, "?DetailGroup", 10, 102, 270, 60,
                         Text("TextsDetailArea"), kTab, {}, {}}
                  .With(Prop::kBoxed, 1));
  c.push_back(Prompt(kLeftPrompt, 18, 116, "TextsLeftMargin", kTab));
  c.push_back(Spin(kLeft, "?LeftMargin", 90, 114, 0, kTab));
  c.push_back(Prompt(kTopPrompt, 150, 116, "TextsTopMargin", kTab));
  c.push_back(Spin(kTop, "?TopMargin", 210, 114, 0, kTab));
  c.push_back(Prompt(kDetailWidthPrompt, 18, 134, "TextsWidth", kTab));
  c.push_back(Spin(kDetailWidth, "?DetailWidth", 90, 132, 1, kTab));
  c.push_back(Prompt(kDetailHeightPrompt, 150, 134, "TextsHeight", kTab));
  c.push_back(Spin(kDetailHeight, "?DetailHeight", 210, 132, 1, kTab));
  c.push_back(Button(kFontButton, "?Font", 4, "ButtonReportFont", "ButtonReportFontTip"));
  c.push_back(Button(kOkButton, "?Ok", 124, "TextButtonOk", "TipButtonOk").With(Prop::kDefault, 1));
  c.push_back(Button(kCancelButton, "?Cancel", 180, "TextButtonCancel", "TipButtonCancel"));
  // Handle has no branch for this button; its help action comes from the standard-action property.
  c.push_back(Button(kHelpButton, "?Help", 236, "TextButtonHelp", "TipButtonHelp")
                  .With(Prop::kStd, static_cast<int>(ui::kStdHelpWindow)));
  return def;
}

bool Dialog::Run(const std::vector<PaperRow>& rows) {
  rows_ = &rows;
  window_ = ui::CurrentToolkit().OpenWindow(Definition());
  // Without a window nothing was edited, and the caller reports a cancel.
  if (!window_) return false;
  window_->SetText(kPaperType, ui::Prop::kItems, ItemsOf(rows));
  window_->SetInt(kPaperType, ui::Prop::kSelected, 1);  // the paper name is blank: the free paper row
  // The bounds follow the paper only once a paper, a unit or a paper size is
  // taken; until then the spins keep their full ranges.
  ShowValues();
  window_->Select(kPaperType);
  while (std::optional<ui::Event> event = window_->Accept()) Handle(*event);
  window_.reset();
  return accepted_;
}

int32_t* Dialog::ValueOf(int control) {
  switch (control) {
    case kPaperWidth: return &values_.paperWidth;
    case kPaperHeight: return &values_.paperHeight;
    case kLeft: return &values_.detailLeft;
    case kTop: return &values_.detailTop;
    case kDetailWidth: return &values_.detailWidth;
    case kDetailHeight: return &values_.detailHeight;
    default: return nullptr;
  }
}

void Dialog::ShowValues() {
  for (int control : {kPaperWidth, kPaperHeight, kLeft, kTop, kDetailWidth, kDetailHeight}) {
    // ValueOf is dereferenced unchecked, so this list may name only controls it maps.
    window_->SetInt(control, ui::Prop::kValue, *ValueOf(control));
  }
  window_->SetInt(kUnitList, ui::Prop::kSelected, IsInch(unitText_) ? 1 : 2);
  window_->SetInt(kOrientationList, ui::Prop::kSelected, orientationText_ == kLandscapeText ? 2 : 1);
  const int fixed = paperName_.empty() ? 0 : 1;
  window_->SetInt(kPaperWidth, ui::Prop::kDisabled, fixed);
  window_->SetInt(kPaperHeight, ui::Prop::kDisabled, fixed);
  window_->Redisplay();
}

void Dialog::RecomputeLimits() {
  // Clamps the high bound to at least the low one, so a range never turns inside out: paper width
  // 8500 with left margin 9000 gives -500, which becomes 1. The differences are taken in 64 bits
  // to avoid overflow.
  auto bound = [this](int control, int low, int64_t high) {
    window_->SetInt(control, ui::Prop::kRangeHigh,
                    static_cast<int>(std::clamp<int64_t>(high, low, kMeasureMax)));
  };
  bound(kLeft, 0, values_.paperWidth);
  bound(kTop, 0, values_.paperHeight);
  // With the free paper's 8500 and a left margin of 800, the width may go up to 7700.
  bound(kDetailWidth, 1, static_cast<int64_t>(values_.paperWidth) - values_.detailLeft);
  bound(kDetailHeight, 1, static_cast<int64_t>(values_.paperHeight) - values_.detailTop);
}

void Dialog::Handle(const ui::Event& event) {
  using ui::EventKind;
  switch (event.kind) {
    case EventKind::kSelected:
      // Notes the unit in force as the list is entered, before a new choice replaces it.
      if (event.control == kUnitList) rememberedUnit_ = unitText_;
      break;
    case EventKind::kAccepted:
    case EventKind::kNewSelection:
      // Paper and unit act only on acceptance, because they rewrite other values; merely moving
      // through their rows must not do that. Orientation and the spins follow new selections as
      // well.
      if (event.control == kPaperType && event.kind == EventKind::kAccepted) ChoosePaper();
      else if (event.control == kUnitList && event.kind == EventKind::kAccepted) ChangeUnit();
      else if (event.control == kOrientationList) {
        int row = window_->GetInt(kOrientationList, ui::Prop::kSelected);
        orientationText_ = row == 2 ? kLandscapeText : kPortraitText;
      } else if (ValueOf(event.control) != nullptr) {
        TakeSpin(event.control);
      } else if (event.kind == EventKind::kAccepted && event.control == kFontButton) {
        ChooseFont();
      } else if (event.kind == EventKind::kAccepted && event.control == kOkButton) {
        accepted_ = true;
        window_->Close();
      } else if (event.kind == EventKind::kAccepted && event.control == kCancelButton) {
        accepted_ = false;
        window_->Close();
      }
      break;
    case EventKind::kCloseWindow:
    case EventKind::kCloseDown:
      window_->Close();
      break;
    default:
      break;
  }
}

void Dialog::ChoosePaper() {
  // Choosing a paper resets the whole detail area, so an event during the closing pass must not
  // reach that code and overwrite margins the user has entered.
  if (window_->InClosingPass()) return;
  int row = window_->GetInt(kPaperType, ui::Prop::kSelected);
  // Row 0 would index before the first element.
  if (row < 1 || row > static_cast<int>(rows_->size())) return;
  const PaperRow& paper = (*rows_)[static_cast<size_t>(row - 1)];
  paperName_ = paper.name;
  values_.paperWidth = paper.width;
  values_.paperHeight = paper.height;
  unitText_ = paper.scale;
  orientationText_ = paper.orientation;
  // The same margin in either unit, as 800 / 40 = 20. The free paper thus gets a detail area of
  // 8500 - 1600 = 6900 by 11700 - 1600 = 10100.
  const int32_t margin = IsInch(unitText_) ? 800 : 20;
  values_.detailLeft = margin;
  values_.detailTop = margin;
  values_.detailWidth = values_.paperWidth - 2 * margin;
  values_.detailHeight = values_.paperHeight - 2 * margin;
  // The values just loaded are already in the paper's unit; without this, accepting that unit next
  // could convert them again.
  rememberedUnit_ = unitText_;
  ShowValues();
  RecomputeLimits();
}

void Dialog::ChangeUnit() {
  int row = window_->GetInt(kUnitList, ui::Prop::kSelected);
  std::string chosen = row == 2 ? kMillimetreText : kInchText;
  unitText_ = chosen;
  // Accepting the unit already in force converts nothing, so repeated events cannot scale or round
  // the values twice.
  if (chosen != rememberedUnit_) {
    for (int control : {kPaperWidth, kPaperHeight, kLeft, kTop, kDetailWidth, kDetailHeight}) {
      int32_t* value = ValueOf(control);
      *value = IsInch(chosen) ? ToThousandths(*value) : ToMillimetres(*value);
    }
  }
  // Must follow the conversion, as it records the unit the values now have.
  rememberedUnit_ = chosen;
  ShowValues();
  RecomputeLimits();
}

// Handle calls this only for controls that ValueOf maps, hence no null test.
void Dialog::TakeSpin(int control) {
  *ValueOf(control) = window_->GetInt(control, ui::Prop::kValue);
  if (control == kPaperWidth || control == kPaperHeight) RecomputeLimits();
}

void Dialog::ChooseFont() {
  // The dialog opens on the font the report prints in. What is not set
  // prints in the report's default font, bold among it: shown as the
  // window's regular font instead, "Regular" chosen there left the style
  // unset, and the report printed bold.
  const store::PrintedFont printed = store::FontAsPrinted(values_.fontName, values_.fontStyle, values_.fontSize);
  ui::FontSpec font{printed.name, printed.size, printed.style, values_.fontColor};
  if (!ui::CurrentToolkit().FontDialog(kFontDialogTitle, font)) return;
  // The record's font name holds 64 bytes, cut at a whole UTF-8 character.
  values_.fontName = font.name.substr(0, table::Utf8FitLength(font.name, kFontNameBytes));
  values_.fontSize = static_cast<int16_t>(std::clamp(font.size, 0, static_cast<int>(INT16_MAX)));
  values_.fontStyle = static_cast<int16_t>(std::clamp(font.style, 0, static_cast<int>(INT16_MAX)));
  values_.fontColor = font.color;
}

// Copies the measures and font as they stand; only the unit and orientation need converting from
// their texts.
ReportPropertyRecord Dialog::Result() const {
  ReportPropertyRecord result = values_;
  result.unit = IsInch(unitText_) ? '1' : 'M';
  result.orientation = orientationText_ == kLandscapeText ? 'L' : 'P';
  return result;
}

// Procedure arguments are ignored; the settings travel through Shared().
VELMOR_UI_PROCEDURE("REPORTPROPORTIES", [](const std::vector<std::string>&) { ReportProporties(); });

}  // namespace

void ReportProporties() {
  Transfer& shared = Shared();
  shared.request = kRequestNone;
  shared.response = kResponseNone;
  auto& paperFor = store::Store().paperFor;
  // Must come before LoadPaperList, which reads the table.
  support::Acquire(paperFor);
  std::vector<PaperRow> rows = LoadPaperList(paperFor);
  // The dialog copies the record, so edits stay out of the shared one until OK.
  Dialog dialog(shared.report);
  bool accepted = dialog.Run(rows);
  support::Release(paperFor);
  if (accepted) shared.report = dialog.Result();
  Shared().response = accepted ? kResponseCompleted : kResponseCancelled;
}

}  // namespace velmor::dialogs
