// SPDX-License-Identifier: Apache-2.0
#include "dialogs/control_properties.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/control_properties_window.h"
#include "dialogs/transfer.h"
#include "platform/ui/procedures.h"
#include "platform/ui/toolkit.h"
#include "store/contents.h"
#include "store/tables.h"
#include "support/catalogue.h"
#include "support/checked_open.h"

namespace velmor::dialogs::control_properties {
namespace {

constexpr const char* kLineColorTitle = "Select line color";
constexpr const char* kFillColorTitle = "Select fill color";
constexpr const char* kFontTitle = "Select control font";
constexpr const char* kImageTitle = "Select image file";
// Label and mask alternate, separated by "|".
constexpr const char* kImageFilters = ".BMP files|*.BMP|All files|*.*";
constexpr const char* kPageNumber = "Pagenumber";
constexpr const char* kPageNumberPicture = "@pPage <<#p";

std::string Text(const char* key) { return support::Texts().Text(key); }

// The justification list's row for a stored letter: anything but "L", "R"
// and "C" is Default.
int JustificationRow(char letter) {
  for (size_t i = 0; i < std::size(kJustifications); ++i)
    if (kJustifications[i].letter == letter) return static_cast<int>(i) + 1;
  // The fallback is the last row, so Default must stay the last entry of kJustifications.
  return static_cast<int>(std::size(kJustifications));
}

// What the type shows and which fields it offers.
struct TypeLook {
  uint8_t fieldBit;  // 0 = keeps the last one
  bool fields;
  const char* textKey;  // nullptr = no text entry
  bool browse;
  bool fieldProperties;
  bool resize;
  bool font;
  bool extra;
};

TypeLook LookOf(int type) {
  using F = store::AllFields;
  switch (type) {
    case kImage: return {F::kImageBit, true, "TextsFilename", true, false, false, false, false};
    case kBox: return {0, false, nullptr, false, false, false, false, true};
    case kLine: return {0, false, nullptr, false, false, false, false, true};
    case kGroup: return {0, false, "TextsText", false, true, false, true, false};
    case kField: return {F::kFieldBit, true, "TextsPicture", false, true, false, true, false};
    case kCheckbox: return {F::kCheckboxBit, true, "TextsText", false, true, false, true, false};
    case kTextField: return {F::kTextFieldBit, true, nullptr, false, true, true, true, false};
    case kBarcode: return {F::kFieldBit, true, "TextsBarcodeValue", false, false, false, false, true};
    default: return {0, false, "TextsText", false, true, false, true, false};  // String
  }
}

// An image of a file and a code of its own value need no field.
bool ShowsOwnText(int type) { return type == kImage || type == kBarcode; }

// Names are fixed-length texts: trailing blanks are padding, not part of the
// name.
bool SameTextNoCase(std::string_view a, std::string_view b) {
  // For a text of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an
  // empty text. "Total  " and "TOTAL" are equal.
  a = a.substr(0, a.find_last_not_of(' ') + 1);
  b = b.substr(0, b.find_last_not_of(' ') + 1);
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

struct FieldRow {
  std::string displayName;
  // 0 marks the page number row, which has no record in the field table.
  int32_t number = 0;
};

// The defaults a field brings with it.
struct FieldDefaults {
  std::string fieldName;
  char justification = 'D';
  uint8_t resizable = 0;
  std::string picture;
};

class Dialog {
 public:
  Dialog(const ControlPropertyRecord& record, int32_t reportType)
      : values_(record), reportType_(reportType) {}

  bool Run();
  ControlPropertyRecord Result() const { return values_; }

 private:
  void Load();
  void LoadBarcode();
  void TakeBarcode();
  int TypeNumber() const;  // 1..9 from the type text; 5 for a text no type has
  void ApplySizeOptions();
  void ApplyTypeRule();
  void FillFieldList();
  void ApplyFieldDefaults(bool moved);
  std::optional<FieldDefaults> FetchCurrent();
  void ShowImageFieldList();
  void UpdateSamples();
  void Handle(const ui::Event& event);
  void TypeMoved();
  void TypeAccepted();
  void FieldChosen(bool moved);
  void Browse();
  void ChooseColor(int spin, const char* title);
  void ChooseFont();
  void TakeResult();
  void Show(int control, bool shown);

  // The caller's record as copied on construction; complete again only after TakeResult.
  ControlPropertyRecord values_;
  int32_t reportType_;
  // The type is kept as its catalogue text; TypeNumber turns it back into a number.
  std::string typeText_;
  // Display name of the chosen field. FillFieldList looks for it to find the row again after the
  // list is rebuilt.
  std::string fieldValue_;
  std::vector<FieldRow> fieldRows_;
  int currentField_ = 0;  // 1-based row of fieldRows_; 0 = none
  uint8_t fieldBit_ = 0;
  std::string lastFieldName_;  // R_F:FIELDNAME of the current field
  // While the dialog opens on a control's own field, the control keeps its
  // own justification and resize setting: OK without an edit changes nothing.
  bool keepOwnSettings_ = false;
  std::unique_ptr<ui::Window> window_;
  bool accepted_ = false;
};

bool Dialog::Run() {
  window_ = ui::CurrentToolkit().OpenWindow(ControlPropertiesWindow());
  // No window counts as a cancel, so the shared record stays as it was.
  if (!window_) return false;
  Load();
  // Needs the text entry and type text from Load, and supplies the field bit that FillFieldList
  // filters by.
  ApplyTypeRule();
  keepOwnSettings_ = true;
  FillFieldList();
  // Later fills follow a choice by the user, which should bring the field's own defaults.
  keepOwnSettings_ = false;
  window_->Select(kTypeList);
  while (std::optional<ui::Event> event = window_->Accept()) Handle(*event);
  fieldRows_.clear();
  window_.reset();
  return accepted_;
}

void Dialog::Load() {
  const int type = values_.type >= kImage && values_.type <= kBarcode ? static_cast<int>(values_.type) : static_cast<int>(kString);
  typeText_ = Text(kTypeKeys[type - 1]);
  const bool usesField =
      type == kImage || type == kField || type == kCheckbox || type == kTextField || type == kBarcode;
  fieldValue_ = usesField ? values_.fieldDisplayName : std::string();
  window_->SetInt(kTypeList, ui::Prop::kSelected, type);
  window_->SetText(kTextEntry, ui::Prop::kText, values_.text);
  window_->SetInt(kTransparent, ui::Prop::kChecked, values_.transparent ? 1 : 0);
  window_->SetInt(kJustList, ui::Prop::kSelected, JustificationRow(values_.justification));
  window_->SetInt(kResize, ui::Prop::kChecked, values_.resizeToFit ? 1 : 0);
  window_->SetInt(kRoundCorners, ui::Prop::kChecked, values_.roundCorners ? 1 : 0);
  window_->SetInt(kLineColor, ui::Prop::kValue, values_.lineColor);
  window_->SetInt(kFillColor, ui::Prop::kValue, values_.fillColor);
  window_->SetInt(kLeft, ui::Prop::kValue, values_.x);
  window_->SetInt(kTop, ui::Prop::kValue, values_.y);
  window_->SetInt(kWidthOption, ui::Prop::kValue, values_.width < 0 ? kOptionDefault : kOptionFixed);
  window_->SetInt(kWidthSpin, ui::Prop::kValue, values_.width < 0 ? 0 : values_.width);
  window_->SetInt(kHeightOption, ui::Prop::kValue, values_.height < 0 ? kOptionDefault : kOptionFixed);
  window_->SetInt(kHeightSpin, ui::Prop::kValue, values_.height < 0 ? 0 : values_.height);
  LoadBarcode();
}

// A barcode keeps its settings where the record keeps them (store/contents.h);
// another kind shows the defaults, for a switch to Barcode.
void Dialog::LoadBarcode() {
  store::BarcodeSettings settings;
  if (values_.type == kBarcode) {
    store::ControlRecord record;
    record.resize = values_.resizeToFit;
    record.justification = std::string(1, values_.justification);
    record.roundCorners = values_.roundCorners;
    settings = store::BarcodeSettingsOf(record);
  }
  window_->SetInt(kSymbologyList, ui::Prop::kSelected, settings.symbology);
  int level = 2;
  for (size_t i = 0; i < std::size(kLevels); ++i)
    if (kLevels[i] == settings.errorCorrection) level = static_cast<int>(i) + 1;
  window_->SetInt(kLevelList, ui::Prop::kSelected, level);
  window_->SetInt(kRotationList, ui::Prop::kSelected, settings.rotation / 90 + 1);
  window_->SetInt(kShowText, ui::Prop::kChecked, settings.showText ? 1 : 0);
  window_->SetInt(kQuietZone, ui::Prop::kChecked, settings.quietZone ? 1 : 0);
  window_->SetInt(kCheckDigit, ui::Prop::kChecked, settings.checkDigit ? 1 : 0);
}

void Dialog::TakeBarcode() {
  store::BarcodeSettings settings;
  const int symbology = window_->GetInt(kSymbologyList, ui::Prop::kSelected);
  settings.symbology = static_cast<uint8_t>(symbology >= 1 && symbology <= store::kLastBarcodeSymbology ? symbology : 1);
  const int level = window_->GetInt(kLevelList, ui::Prop::kSelected);
  settings.errorCorrection = level >= 1 && level <= static_cast<int>(std::size(kLevels)) ? kLevels[level - 1] : 'M';
  const int rotation = window_->GetInt(kRotationList, ui::Prop::kSelected);
  settings.rotation = rotation >= 1 && rotation <= 4 ? (rotation - 1) * 90 : 0;
  settings.showText = window_->GetInt(kShowText, ui::Prop::kChecked) != 0;
  settings.quietZone = window_->GetInt(kQuietZone, ui::Prop::kChecked) != 0;
  settings.checkDigit = window_->GetInt(kCheckDigit, ui::Prop::kChecked) != 0;
  store::ControlRecord record;
  store::SetBarcodeSettings(&record, settings);
  values_.resizeToFit = record.resize;
  values_.justification = record.justification[0];
  values_.roundCorners = record.roundCorners;
}

int Dialog::TypeNumber() const {
  for (int i = 0; i < kTypeCount; ++i)
    if (Text(kTypeKeys[i]) == typeText_) return i + 1;
  return kString;
}

void Dialog::Show(int control, bool shown) {
  // Hidden and disabled change together, so a control that is not shown cannot be operated either.
  window_->SetInt(control, ui::Prop::kHidden, shown ? 0 : 1);
  window_->SetInt(control, ui::Prop::kDisabled, shown ? 0 : 1);
}

void Dialog::ApplySizeOptions() {
  for (auto [option, spin] : {std::pair{kWidthOption, kWidthSpin}, std::pair{kHeightOption, kHeightSpin}}) {
    bool fixed = window_->GetInt(option, ui::Prop::kValue) == kOptionFixed;
    window_->SetInt(spin, ui::Prop::kDisabled, fixed ? 0 : 1);
    // Default clears the number, so switching back to a fixed size starts at 0.
    if (!fixed) window_->SetInt(spin, ui::Prop::kValue, 0);
  }
}

void Dialog::ApplyTypeRule() {
  ApplySizeOptions();
  const int type = TypeNumber();
  const TypeLook look = LookOf(type);
  if (look.fieldBit != 0) fieldBit_ = look.fieldBit;
  const bool fields = look.fields && !(ShowsOwnText(type) && !window_->GetText(kTextEntry, ui::Prop::kText).empty());
  Show(kFieldPrompt, fields);
  Show(kFieldList, fields);
  Show(kTextPrompt, look.textKey != nullptr);
  Show(kTextEntry, look.textKey != nullptr);
  if (look.textKey != nullptr) window_->SetText(kTextPrompt, ui::Prop::kText, Text(look.textKey));
  Show(kBrowse, look.browse);
  for (int control : {kFieldPropGroup, kTransparent, kJustPrompt, kJustList}) Show(control, look.fieldProperties);
  Show(kResize, look.resize);
  Show(kFontButton, look.font);
  Show(kExtraTab, look.extra);
  const bool barcode = type == kBarcode;
  for (int control : {kBarcodeGroup, kSymbologyPrompt, kSymbologyList, kLevelPrompt, kLevelList, kRotationPrompt,
                      kRotationList, kShowText, kQuietZone, kCheckDigit})
    Show(control, barcode);
  if (look.extra) {
    const bool box = type == kBox;
    window_->SetText(kShapeOptionsGroup, ui::Prop::kText, box ? kBoxOptions : kLineOptions);
    window_->SetText(kBoxLineGroup, ui::Prop::kText,
                     Text(barcode ? "ControlTypeBarcode" : "TextsBoxLineProperties"));
    Show(kShapeOptionsGroup, !barcode);
    window_->SetText(kLineColorPrompt, ui::Prop::kText, Text(barcode ? "TextsBarColor" : "TextsLineColor"));
    for (int control : {kRoundCorners, kSampleBox, kFillColorPrompt, kFillColor, kFillColorBrowse, kFillSwatch})
      Show(control, box);
    Show(kSampleLine, !box && !barcode);
    Show(kNote, !barcode);
    UpdateSamples();
  }
  window_->Redisplay();
}

// Called after changes to colors or corners, so the swatches and samples follow the window's
// current values rather than the stored record.
void Dialog::UpdateSamples() {
  const int line = window_->GetInt(kLineColor, ui::Prop::kValue);
  const int fill = window_->GetInt(kFillColor, ui::Prop::kValue);
  window_->SetInt(kLineSwatch, ui::Prop::kFillColor, line);
  window_->SetInt(kFillSwatch, ui::Prop::kFillColor, fill);
  window_->SetInt(kSampleLine, ui::Prop::kColor, line);
  window_->SetInt(kSampleBox, ui::Prop::kColor, line);
  window_->SetInt(kSampleBox, ui::Prop::kFillColor, fill);
  window_->SetInt(kSampleBox, ui::Prop::kRound, window_->GetInt(kRoundCorners, ui::Prop::kChecked));
}

void Dialog::FillFieldList() {
  fieldRows_.clear();
  currentField_ = 0;
  lastFieldName_.clear();
  auto& fonTypes = store::Store().fonTypes;
  auto& allFields = store::Store().allFields;
  fonTypes.Clear();
  fonTypes.RECORD().SetTYPENUMBER(reportType_);
  fonTypes.RECORD().SetFIELDNUMBER(INT32_MIN);
  const int type = TypeNumber();
  auto match = [&](const std::string& name) {
    if (SameTextNoCase(name, fieldValue_)) currentField_ = static_cast<int>(fieldRows_.size());
  };
  if (fonTypes.SetKeyAt(store::FonTypes::TYPEKEY) == 0) {
    while (fonTypes.Next() == 0 && fonTypes.RECORD().TYPENUMBER() == reportType_) {
      allFields.Clear();
      allFields.RECORD().SetFIELDNUMBER(fonTypes.RECORD().FIELDNUMBER());
      if (allFields.Get(store::AllFields::FIELDNUMBERKEY) != 0) continue;
      auto field = allFields.RECORD();
      if ((field.FIELDTYPE() & fieldBit_) == 0 || (field.BAND() & values_.bandClass) == 0) continue;
      fieldRows_.push_back({field.USERFIELDNAME(), field.FIELDNUMBER()});
      match(fieldRows_.back().displayName);
    }
  }
  if (type == kField) {
    fieldRows_.push_back({kPageNumber, 0});
    match(kPageNumber);
  }
  std::string items;
  for (size_t i = 0; i < fieldRows_.size(); ++i) {
    std::string name = fieldRows_[i].displayName;
    std::replace(name.begin(), name.end(), '|', '/');  // "|" would split the row in two
    items += (i ? "|" : "") + name;
  }
  window_->SetText(kFieldList, ui::Prop::kItems, items);
  const bool ownField = currentField_ != 0;
  // An image that shows a file, or a code of its own value, takes no field:
  // binding the first one would change the control behind the user's back
  // (the list is hidden).
  if (!ownField && ShowsOwnText(type) && !window_->GetText(kTextEntry, ui::Prop::kText).empty()) {
    lastFieldName_ = fieldValue_.empty() ? "" : values_.fieldName;
    window_->SetInt(kFieldList, ui::Prop::kSelected, 0);
    return;
  }
  if (!ownField) keepOwnSettings_ = false;
  if (currentField_ == 0 && !fieldRows_.empty()) {
    currentField_ = 1;
    fieldValue_ = fieldRows_.front().displayName;
  }
  if (fieldRows_.empty()) fieldValue_.clear();
  window_->SetInt(kFieldList, ui::Prop::kSelected, currentField_);
  if (currentField_ != 0) ApplyFieldDefaults(false);
}

std::optional<FieldDefaults> Dialog::FetchCurrent() {
  // Row 0, no field chosen, ends here, so ApplyFieldDefaults then changes nothing.
  if (currentField_ < 1 || currentField_ > static_cast<int>(fieldRows_.size())) return std::nullopt;
  const FieldRow& row = fieldRows_[static_cast<size_t>(currentField_ - 1)];
  // The page number row has no record to read, so its defaults are fixed here: left-justified and
  // not resizable.
  if (row.number == 0 && TypeNumber() == kField) return FieldDefaults{kPageNumber, 'L', 0, kPageNumberPicture};
  auto& allFields = store::Store().allFields;
  allFields.Clear();
  allFields.RECORD().SetFIELDNUMBER(row.number);
  if (allFields.Get(store::AllFields::FIELDNUMBERKEY) != 0) return std::nullopt;
  auto field = allFields.RECORD();
  std::string justification = field.JUSTIFICATION();
  // A blank justification counts as Default.
  return FieldDefaults{field.FIELDNAME(), justification.empty() ? 'D' : justification[0], field.RESIZABLE(),
                       field.PICTURE()};
}

void Dialog::ApplyFieldDefaults(bool moved) {
  std::optional<FieldDefaults> field = FetchCurrent();
  if (!field) return;
  lastFieldName_ = field->fieldName;
  const int type = TypeNumber();
  const std::string text = window_->GetText(kTextEntry, ui::Prop::kText);
  if (type == kField && (text.empty() || text[0] != '@' || moved)) {
    window_->SetText(kTextEntry, ui::Prop::kText, field->picture);
  } else if (ShowsOwnText(type) && moved) {
    window_->SetText(kTextEntry, ui::Prop::kText, "");
  }
  if (!keepOwnSettings_) {
    window_->SetInt(kJustList, ui::Prop::kSelected, JustificationRow(field->justification));
    window_->SetInt(kResize, ui::Prop::kChecked, field->resizable ? 1 : 0);
  }
  window_->Redisplay();
}

void Dialog::ShowImageFieldList() {
  if (!ShowsOwnText(TypeNumber())) return;
  const bool blank = window_->GetText(kTextEntry, ui::Prop::kText).empty();
  Show(kFieldPrompt, blank);
  Show(kFieldList, blank);
  // An image without a file (a code without a value) shows a field: the
  // first one unless one is chosen.
  if (blank && currentField_ == 0 && !fieldRows_.empty()) {
    currentField_ = 1;
    fieldValue_ = fieldRows_.front().displayName;
    window_->SetInt(kFieldList, ui::Prop::kSelected, currentField_);
    ApplyFieldDefaults(false);
  }
}

void Dialog::TypeMoved() {
  int row = window_->GetInt(kTypeList, ui::Prop::kSelected);
  if (row >= 1 && row <= kTypeCount) typeText_ = Text(kTypeKeys[row - 1]);
  fieldValue_.clear();
  ApplyTypeRule();
  FillFieldList();
}

void Dialog::TypeAccepted() {
  int row = window_->GetInt(kTypeList, ui::Prop::kSelected);
  if (row >= 1 && row <= kTypeCount) typeText_ = Text(kTypeKeys[row - 1]);
  ApplyTypeRule();
  FillFieldList();
  ApplyFieldDefaults(false);
}

void Dialog::FieldChosen(bool moved) {
  int row = window_->GetInt(kFieldList, ui::Prop::kSelected);
  // Without a selected row the earlier field stays in force.
  if (row < 1 || row > static_cast<int>(fieldRows_.size())) return;
  currentField_ = row;
  fieldValue_ = fieldRows_[static_cast<size_t>(row - 1)].displayName;
  // moved tells a move of the selection from an accept; only a move replaces a picture or clears
  // an image's file name.
  ApplyFieldDefaults(moved);
}

void Dialog::Browse() {
  ui::Toolkit& toolkit = ui::CurrentToolkit();
  // The file dialog can change the working directory, so it is noted here and put back after
  // either outcome.
  const std::string directory = toolkit.WorkingDirectory();
  std::string fileName = window_->GetText(kTextEntry, ui::Prop::kText);
  if (toolkit.OpenFileDialog(kImageTitle, fileName, kImageFilters)) {
    // Cut to the length a control's text can have, as TakeResult does.
    window_->SetText(kTextEntry, ui::Prop::kText, support::CutToLength(fileName, kTextLength));
  }
  toolkit.SetWorkingDirectory(directory);
  ShowImageFieldList();
}

void Dialog::ChooseColor(int spin, const char* title) {
  int color = window_->GetInt(spin, ui::Prop::kValue);
  // The dialog starts on the current color; after a cancel the spin box keeps it.
  if (ui::CurrentToolkit().ColorDialog(title, color)) window_->SetInt(spin, ui::Prop::kValue, color);
  UpdateSamples();
}

void Dialog::ChooseFont() {
  ui::FontSpec font{values_.fontName, values_.fontSize, values_.fontStyle, values_.fontColor};
  if (!ui::CurrentToolkit().FontDialog(kFontTitle, font)) return;
  // The font has no control on the window, so it goes straight into values_. A later Cancel still
  // drops it, because the caller takes the result only after OK.
  values_.fontName = support::CutToLength(font.name, 64);
  // The field is 16 bits wide: a size of 40000 is held at 32767 instead of wrapping to a negative
  // number.
  values_.fontSize = static_cast<int16_t>(std::clamp(font.size, 0, static_cast<int>(INT16_MAX)));
  values_.fontStyle = static_cast<int16_t>(std::clamp(font.style, 0, static_cast<int>(INT16_MAX)));
  values_.fontColor = font.color;
}

void Dialog::Handle(const ui::Event& event) {
  using ui::EventKind;
  const bool accepted = event.kind == EventKind::kAccepted;
  const bool moved = event.kind == EventKind::kNewSelection;
  if (event.kind == EventKind::kCloseWindow || event.kind == EventKind::kCloseDown) {
    // accepted_ is still false here, so closing the window any other way counts as Cancel.
    window_->Close();
    return;
  }
  // Past this point an event is either an accept or a move of the selection, so the cases below
  // need to test just one of the two.
  if (!accepted && !moved) return;
  switch (event.control) {
    case kTypeList: accepted ? TypeAccepted() : TypeMoved(); break;
    case kFieldList: FieldChosen(moved); break;
    case kTextEntry:
      if (accepted) ShowImageFieldList();
      break;
    case kBrowse:
      if (accepted) Browse();
      break;
    case kRoundCorners:
    // The samples follow both kinds of event.
    case kLineColor:
    case kFillColor: UpdateSamples(); break;
    case kLineColorBrowse:
      if (accepted) ChooseColor(kLineColor, kLineColorTitle);
      break;
    case kFillColorBrowse:
      if (accepted) ChooseColor(kFillColor, kFillColorTitle);
      break;
    case kWidthOption:
    case kHeightOption:
      if (accepted) ApplySizeOptions();
      break;
    case kFontButton:
      if (accepted) ChooseFont();
      break;
    case kOkButton:
      if (accepted) {
        // Must come before Close, since it reads the values from the open window.
        TakeResult();
        accepted_ = true;
        window_->Close();
      }
      break;
    case kCancelButton:
      if (accepted) {
        accepted_ = false;
        window_->Close();
      }
      break;
    default: break;
  }
}

void Dialog::TakeResult() {
  auto size = [this](int option, int spin) {
    return window_->GetInt(option, ui::Prop::kValue) == kOptionDefault ? -1 : window_->GetInt(spin, ui::Prop::kValue);
  };
  values_.x = window_->GetInt(kLeft, ui::Prop::kValue);
  values_.y = window_->GetInt(kTop, ui::Prop::kValue);
  values_.width = size(kWidthOption, kWidthSpin);
  values_.height = size(kHeightOption, kHeightSpin);
  values_.fieldDisplayName = support::CutToLength(fieldValue_, 32);
  values_.fieldName = support::CutToLength(lastFieldName_, 32);
  for (int i = 0; i < kTypeCount; ++i) {
    if (Text(kTypeKeys[i]) == typeText_) {
      values_.type = static_cast<uint8_t>(i + 1);
      break;
    }
  }
  const std::string justification = window_->GetText(kJustList, ui::Prop::kText);
  for (const Justification& j : kJustifications)
    if (Text(j.key) == justification) values_.justification = j.letter;
  values_.resizeToFit = window_->GetInt(kResize, ui::Prop::kChecked) ? 1 : 0;
  values_.text = support::CutToLength(window_->GetText(kTextEntry, ui::Prop::kText), kTextLength);
  values_.transparent = window_->GetInt(kTransparent, ui::Prop::kChecked) ? 1 : 0;
  values_.lineColor = window_->GetInt(kLineColor, ui::Prop::kValue);
  values_.fillColor = window_->GetInt(kFillColor, ui::Prop::kValue);
  values_.roundCorners = window_->GetInt(kRoundCorners, ui::Prop::kChecked) ? 1 : 0;
  if (values_.type == kBarcode) TakeBarcode();
}

// The procedure ignores its arguments: the control to edit is passed in the shared transfer
// record.
VELMOR_UI_PROCEDURE("CONTROLPROPORTIES", [](const std::vector<std::string>&) { ControlProporties(); });

}  // namespace
}  // namespace velmor::dialogs::control_properties

namespace velmor::dialogs {

void ControlProporties() {
  Transfer& shared = Shared();
  // Cleared first, so a request or response left from an earlier dialog cannot be taken for this
  // one's.
  shared.request = kRequestNone;
  shared.response = kResponseNone;
  store::StoreTables& tables = store::Store();
  // FillFieldList and FetchCurrent read the two field tables, so they are held until Run has
  // returned and the window is gone.
  support::Acquire(tables.allFields);
  support::Acquire(tables.fonTypes);
  support::Acquire(tables.lTypes);
  // The report type comes from the record now in the lTypes buffer, so the caller must have the
  // right one loaded.
  control_properties::Dialog dialog(shared.control, tables.lTypes.RECORD().TYPENUMBER());
  bool accepted = dialog.Run();
  support::Release(tables.allFields);
  support::Release(tables.fonTypes);
  support::Release(tables.lTypes);
  // After a cancel the shared control is not written at all.
  if (accepted) Shared().control = dialog.Result();
  Shared().response = accepted ? kResponseCompleted : kResponseCancelled;
}

}  // namespace velmor::dialogs
