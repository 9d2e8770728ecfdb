// SPDX-License-Identifier: Apache-2.0
#include "dialogs/control_properties_window.h"

#include <string>
#include <utility>

#include "platform/barcode/barcode.h"
#include "support/catalogue.h"

namespace velmor::dialogs::control_properties {
namespace {

std::string Text(const char* key) { return support::Texts().Text(key); }

// The parent is the number of the enclosing sheet, tab, group or option; 0 puts the control
// directly on the window.
ui::ControlDef Make(ui::ControlKind kind, int number, std::string useName, int x, int y, int width, int height,
                    std::string text, int parent) {
  return ui::MakeControl(kind, number, std::move(useName), x, y, width, height, std::move(text), parent);
}

}  // namespace

ui::WindowDef ControlPropertiesWindow() {
  using K = ui::ControlKind;
  using ui::Prop;
  ui::WindowDef def;
  def.name = "CONTROLPROPORTIES";
  def.title = Text("WinCaptionControlProp");
  def.helpTopic = Text("HelpControlProperties");
  def.unit = ui::Unit::kDialogUnits;
  def.width = 300;
  def.height = 214;
  std::string typeItems;
  for (const char* key : kTypeKeys) typeItems += (typeItems.empty() ? "" : "|") + Text(key);
  std::string justItems;
  for (const Justification& j : kJustifications) justItems += (justItems.empty() ? "" : "|") + Text(j.key);
  auto& c = def.controls;
  c.push_back(Make(K::kSheet, kSheet, "?Sheet", 4, 4, 292, 184, "", 0));

  c.push_back(Make(K::kTab, kPropertiesTab, "?TabProperties", 4, 16, 292, 172, Text("TextsControlPropTab2"), kSheet));
  c.push_back(Make(K::kGroup, kControlGroup, "?ControlGroup", 10, 22, 280, 76, Text("TextsControlProp"),
                   kPropertiesTab).With(Prop::kBoxed, 1));
  c.push_back(Make(K::kPrompt, kTypePrompt, "?TypePrompt", 16, 34, -1, -1, Text("TextsControlType"), kPropertiesTab));
  c.push_back(Make(K::kDropList, kTypeList, "?Type", 90, 32, 100, 12, "", kPropertiesTab)
                  .With(Prop::kItems, typeItems));
  c.push_back(Make(K::kPrompt, kFieldPrompt, "?FieldPrompt", 16, 52, -1, -1, Text("TextsField"), kPropertiesTab));
  c.push_back(Make(K::kDropList, kFieldList, "?Field", 90, 50, 130, 12, "", kPropertiesTab));
  c.push_back(Make(K::kPrompt, kTextPrompt, "?TextPrompt", 16, 70, -1, -1, Text("TextsText"), kPropertiesTab));
  c.push_back(Make(K::kEntry, kTextEntry, "?Text", 90, 68, 170, 12, "", kPropertiesTab)
                  .With(Prop::kPicture, "@s" + std::to_string(kTextLength)));
  c.push_back(Make(K::kButton, kBrowse, "?Browse", 264, 68, 16, 12, "...", kPropertiesTab));
  c.push_back(Make(K::kGroup, kFieldPropGroup, "?FieldPropGroup", 10, 104, 280, 60, Text("TextsFieldProp"),
                   kPropertiesTab).With(Prop::kBoxed, 1));
  c.push_back(Make(K::kCheck, kTransparent, "?Transparent", 16, 116, 100, 10, Text("TextsTransparent"),
                   kFieldPropGroup));
  c.push_back(Make(K::kPrompt, kJustPrompt, "?JustificationPrompt", 16, 132, -1, -1, Text("TextsJustification"),
                   kFieldPropGroup));
  c.push_back(Make(K::kDropList, kJustList, "?Justification", 90, 130, 80, 12, "", kFieldPropGroup)
                  .With(Prop::kItems, justItems));
  c.push_back(Make(K::kCheck, kResize, "?ResizeToFit", 16, 148, 100, 10, Text("TextsResizeToFit"), kFieldPropGroup));

  c.push_back(Make(K::kTab, kExtraTab, "?TabExtra", 4, 16, 292, 172, Text("TextsControlPropTab3"), kSheet));
  c.push_back(Make(K::kGroup, kBoxLineGroup, "?BoxLineGroup", 10, 22, 280, 160, Text("TextsBoxLineProperties"),
                   kExtraTab).With(Prop::kBoxed, 1));
  c.push_back(Make(K::kGroup, kShapeOptionsGroup, "?ShapeOptions", 16, 34, 268, 50, kBoxOptions, kExtraTab)
                  .With(Prop::kBoxed, 1));
  c.push_back(Make(K::kCheck, kRoundCorners, "?RoundCorners", 22, 48, 90, 10, Text("TextsRoundCorners"), kExtraTab));
  c.push_back(Make(K::kLine, kSampleLine, "?SampleLine", 140, 58, 120, 0, "", kExtraTab));
  c.push_back(Make(K::kBox, kSampleBox, "?SampleBox", 140, 42, 120, 34, "", kExtraTab));
  c.push_back(Make(K::kGroup, kColoursGroup, "?ColoursGroup", 16, 90, 268, 70, Text("TextsLineFillColor"),
                   kExtraTab).With(Prop::kBoxed, 1));
  auto colour = [&](int prompt, int spin, int browse, int swatch, const char* name, int y, const char* key) {
    std::string n = name;
    c.push_back(Make(K::kPrompt, prompt, "?" + n + "Prompt", 22, y + 2, -1, -1, Text(key), kExtraTab));
    c.push_back(Make(K::kSpin, spin, "?" + n, 90, y, 70, 12, "", kExtraTab)
                    .With(Prop::kStep, 16)
                    .With(Prop::kPicture, std::string("@n-10b")));
    c.push_back(Make(K::kButton, browse, "?" + n + "Browse", 164, y, 16, 12, "...", kExtraTab));
    c.push_back(Make(K::kBox, swatch, "?" + n + "Swatch", 184, y, 24, 12, "", kExtraTab));
  };
  colour(kLineColorPrompt, kLineColor, kLineColorBrowse, kLineSwatch, "LineColor", 104, "TextsLineColor");
  colour(kFillColorPrompt, kFillColor, kFillColorBrowse, kFillSwatch, "FillColor", 122, "TextsFillColor");
  c.push_back(Make(K::kString, kNote, "?Note", 22, 142, -1, -1, Text("TextsTranspInfo"), kExtraTab));

  c.push_back(Make(K::kTab, kPositionTab, "?TabPosition", 4, 16, 292, 172, Text("TextsControlPropTab1"), kSheet));
  c.push_back(Make(K::kGroup, kPositionGroup, "?PositionGroup", 10, 22, 280, 150, Text("TextsPosition"),
                   kPositionTab).With(Prop::kBoxed, 1));
  auto spin = [](ui::ControlDef control, const char* picture) {
    return control.With(ui::Prop::kRangeLow, 0)
        .With(ui::Prop::kRangeHigh, kMeasureMax)
        .With(ui::Prop::kStep, 1)
        .With(ui::Prop::kPicture, std::string(picture));
  };
  c.push_back(Make(K::kGroup, kLeftGroup, "?LeftGroup", 16, 34, 130, 30, Text("TextsLeft"), kPositionTab)
                  .With(Prop::kBoxed, 1));
  c.push_back(Make(K::kPrompt, kLeftPrompt, "?LeftPrompt", 22, 48, -1, -1, Text("TextsFromMargin"), kLeftGroup));
  c.push_back(spin(Make(K::kSpin, kLeft, "?Left", 80, 46, 60, 12, "", kLeftGroup), "@n6"));
  c.push_back(Make(K::kGroup, kTopGroup, "?TopGroup", 154, 34, 130, 30, Text("TextsTop"), kPositionTab)
                  .With(Prop::kBoxed, 1));
  c.push_back(Make(K::kPrompt, kTopPrompt, "?TopPrompt", 160, 48, -1, -1, Text("TextsFromMargin"), kTopGroup));
  c.push_back(spin(Make(K::kSpin, kTop, "?Top", 218, 46, 60, 12, "", kTopGroup), "@n6"));
  auto size = [&](int option, const char* name, int y, const char* key) {
    std::string n = name;
    c.push_back(Make(K::kOption, option, "?" + n, 16, y, 268, 30, Text(key), kPositionTab));
    c.push_back(Make(K::kRadio, option + 1, "?" + n + "Default", 22, y + 12, 60, 10, Text("TextsDefault"),
                     option).With(Prop::kValue, kOptionDefault));
    c.push_back(Make(K::kRadio, option + 2, "?" + n + "Fixed", 90, y + 12, 60, 10, Text("TextsFixed"),
                     option).With(Prop::kValue, kOptionFixed));
    c.push_back(spin(Make(K::kSpin, option + 3, "?" + n + "Value", 160, y + 11, 60, 12, "", kPositionTab),
                     "@n6b"));
  };
  size(kWidthOption, "Width", 70, "TextsWidth");
  size(kHeightOption, "Height", 106, "TextsHeight");

  auto button = [&](int number, const char* useName, int x, const char* textKey, const char* tipKey) {
    c.push_back(Make(K::kButton, number, useName, x, 194, 50, 14, Text(textKey), 0).With(Prop::kTip, Text(tipKey)));
  };
  button(kFontButton, "?Font", 4, "ButtonReportFont", "ButtonReportFontTip");
  button(kOkButton, "?Ok", 134, "TextButtonOk", "TipButtonOk");
  c.back().With(Prop::kDefault, 1);
  button(kCancelButton, "?Cancel", 190, "TextButtonCancel", "TipButtonCancel");
  button(kHelpButton, "?Help", 246, "TextButtonHelp", "TipButtonHelp");
  c.back().With(Prop::kStd, static_cast<int>(ui::kStdHelpWindow));

  std::string symbologies;
  for (int code = barcode::kFirstSymbology; code <= barcode::kLastSymbology; ++code) {
    symbologies += (symbologies.empty() ? "" : "|") +
                   std::string(barcode::SymbologyName(static_cast<barcode::Symbology>(code)));
  }
  c.push_back(Make(K::kGroup, kBarcodeGroup, "?BarcodeOptions", 16, 34, 268, 50, Text("TextsBarcodeOptions"),
                   kExtraTab).With(Prop::kBoxed, 1));
  c.push_back(Make(K::kPrompt, kSymbologyPrompt, "?SymbologyPrompt", 22, 46, 64, 9, Text("TextsSymbology"),
                   kBarcodeGroup));
  c.push_back(Make(K::kDropList, kSymbologyList, "?Symbology", 90, 44, 120, 12, "", kBarcodeGroup)
                  .With(Prop::kItems, symbologies));
  c.push_back(Make(K::kPrompt, kLevelPrompt, "?ErrorCorrectionPrompt", 22, 62, 64, 9,
                   Text("TextsErrorCorrection"), kBarcodeGroup));
  c.push_back(Make(K::kDropList, kLevelList, "?ErrorCorrection", 90, 60, 50, 12, "", kBarcodeGroup)
                  .With(Prop::kItems, std::string("L (7 %)|M (15 %)|Q (25 %)|H (30 %)")));
  c.push_back(Make(K::kPrompt, kRotationPrompt, "?RotationPrompt", 150, 62, 46, 9, Text("TextsRotation"),
                   kBarcodeGroup));
  c.push_back(Make(K::kDropList, kRotationList, "?Rotation", 200, 60, 50, 12, "", kBarcodeGroup)
                  .With(Prop::kItems, std::string("0|90|180|270")));
  c.push_back(Make(K::kCheck, kShowText, "?BarcodeText", 22, 74, 86, 10, Text("TextsBarcodeText"), kBarcodeGroup));
  c.push_back(Make(K::kCheck, kQuietZone, "?QuietZone", 110, 74, 70, 10, Text("TextsQuietZone"), kBarcodeGroup));
  c.push_back(Make(K::kCheck, kCheckDigit, "?CheckDigit", 190, 74, 70, 10, Text("TextsCheckDigit"), kBarcodeGroup));
  return def;
}

}  // namespace velmor::dialogs::control_properties
