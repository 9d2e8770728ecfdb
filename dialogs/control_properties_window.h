// SPDX-License-Identifier: Apache-2.0
// The window definition of CONTROLPROPORTIES and the names the dialog and its
// definition share: control numbers, control types, the type and
// justification texts. Internal to dialogs/control_properties.cc.
#pragma once

#include "platform/ui/toolkit.h"

namespace velmor::dialogs::control_properties {

inline constexpr const char* kBoxOptions = "Box options";
inline constexpr const char* kLineOptions = "Line options";
inline constexpr int kMeasureMax = 999999;
inline constexpr int kOptionDefault = 1;
inline constexpr int kOptionFixed = 0;
// Bytes of the control text (text, picture or image file), which the text
// entry edits whole.
inline constexpr int kTextLength = 256;

enum Type : int { kImage = 1, kBox, kLine, kGroup, kString, kField, kCheckbox, kTextField, kBarcode };
inline constexpr int kTypeCount = 9;

inline constexpr const char* kTypeKeys[] = {"ControlTypeImage",    "ControlTypeBox",       "ControlTypeLine",
                                            "ControlTypeGroup",    "ControlTypeString",    "ControlTypeField",
                                            "ControlTypeCheckbox", "ControlTypeTextField", "ControlTypeBarcode"};
// The error correction list, in list order.
inline constexpr char kLevels[] = {'L', 'M', 'Q', 'H'};
// Justification letters and their list texts, in list order.
struct Justification {
  char letter;
  const char* key;
};
inline constexpr Justification kJustifications[] = {{'L', "JustLeft"}, {'R', "JustRight"}, {'C', "JustCenter"},
                                             {'D', "JustDefault"}};

enum Control : int {
  kSheet = 1,
  kPropertiesTab,
  kControlGroup,
  kTypePrompt,
  kTypeList,
  kFieldPrompt,
  kFieldList,
  kTextPrompt,
  kTextEntry,
  kBrowse,
  kFieldPropGroup,
  kTransparent,
  kJustPrompt,
  kJustList,
  kResize,
  kExtraTab,
  kBoxLineGroup,
  kShapeOptionsGroup,
  kRoundCorners,
  kSampleLine,
  kSampleBox,
  kColoursGroup,
  kLineColorPrompt,
  kLineColor,
  kLineColorBrowse,
  kLineSwatch,
  kFillColorPrompt,
  kFillColor,
  kFillColorBrowse,
  kFillSwatch,
  kNote,
  kPositionTab,
  kPositionGroup,
  kLeftGroup,
  kLeftPrompt,
  kLeft,
  kTopGroup,
  kTopPrompt,
  kTop,
  kWidthOption,
  kWidthDefault,
  kWidthFixed,
  kWidthSpin,
  kHeightOption,
  kHeightDefault,
  kHeightFixed,
  kHeightSpin,
  kFontButton,
  kOkButton,
  kCancelButton,
  kHelpButton,
  // A barcode's options, on the extra tab in place of the shape options.
  kBarcodeGroup,
  kSymbologyPrompt,
  kSymbologyList,
  kLevelPrompt,
  kLevelList,
  kRotationPrompt,
  kRotationList,
  kShowText,
  kQuietZone,
  kCheckDigit,
};

// The window with its controls; the values are filled in by the dialog.
ui::WindowDef ControlPropertiesWindow();

}  // namespace velmor::dialogs::control_properties
