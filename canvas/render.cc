// SPDX-License-Identifier: Apache-2.0
// Drawing the model on the window: placing elements, the lay-out of the
// whole design, and the window controls of design controls.
#include <algorithm>

#include "canvas/layout_canvas.h"
#include "canvas/samples.h"
#include "platform/barcode/barcode.h"

namespace velmor::canvas {
namespace {

WindowKind WindowKindOf(uint8_t controlKind) {
  switch (controlKind) {
    case kImage:
      return WindowKind::kImageWindow;
    case kBox:
      return WindowKind::kBoxWindow;
    case kLine:
      return WindowKind::kLineWindow;
    case kGroup:
      return WindowKind::kGroupWindow;
    case kString:
    case kField:
      return WindowKind::kStringWindow;
    case kCheckbox:
      return WindowKind::kCheckWindow;
    case kTextField:
      return WindowKind::kTextWindow;
    case kBarcode:
      return WindowKind::kImageWindow;  // an image of the code
    default:
      return WindowKind::kNone;
  }
}

bool IsTextKind(uint8_t controlKind) {
  return controlKind == kString || controlKind == kGroup || controlKind == kField ||
         controlKind == kCheckbox || controlKind == kTextField;
}

// A barcode's settings, kept in the fields its record keeps them in.
store::BarcodeSettings BarcodeSettingsOf(const ControlEntry& control) {
  store::ControlRecord record;
  record.resize = control.resize;
  record.justification = std::string(1, control.justification);
  record.roundCorners = control.roundCorners;
  return store::BarcodeSettingsOf(record);
}

// The code a barcode shows while designing: its fixed value, or a sample the
// symbology encodes where the value comes from fields.
std::string BarcodeImageText(const ControlEntry& control) {
  store::BarcodeSettings settings = BarcodeSettingsOf(control);
  barcode::Options options;
  options.symbology = static_cast<barcode::Symbology>(settings.symbology);
  options.errorCorrection = barcode::ErrorCorrectionOf(settings.errorCorrection);
  options.showText = settings.showText;
  options.quietZone = settings.quietZone;
  options.checkDigit = settings.checkDigit;
  options.rotation = settings.rotation;
  options.barColour = control.lineColour;
  std::string text = Trimmed(control.text);
  std::string value = text.empty() || text.find('[') != std::string::npos
                          ? barcode::SampleValue(options.symbology)
                          : text;
  for (char& c : value) {
    if (c == '|') c = '\n';
  }
  return barcode::ImageText(options, value);
}

int32_t JustificationFlag(char justification) {
  switch (justification) {
    case 'L':
      return ui::kJustifyLeft;
    case 'C':
      return ui::kJustifyCentre;
    case 'R':
      return ui::kJustifyRight;
    default:
      return ui::kJustifyNone;
  }
}

// Every attribute the control's properties give its window control, in
// application order. `modeOwned` marks the colours that the control mode
// decides (they are set again by the mode after every application), which a
// comparison must therefore not look at.
template <class IntVisit, class TextVisit>
void VisitProperties(const ControlEntry& control, IntVisit&& visitInt, TextVisit&& visitText) {
  auto font = [&](bool colourModeOwned) {
    // A blank name makes the control take the window's font.
    visitText(ui::Prop::kFontName, Trimmed(control.fontName));
    if (control.fontStyle != 0) visitInt(ui::Prop::kFontStyle, control.fontStyle, false);
    if (control.fontSize != 0) visitInt(ui::Prop::kFontSize, control.fontSize, false);
    visitInt(ui::Prop::kFontColor, control.fontColour, colourModeOwned);
  };
  auto justification = [&] {
    visitInt(ui::Prop::kJustify, JustificationFlag(control.justification), false);
  };
  switch (control.kind) {
    case kImage:
      visitText(ui::Prop::kText, Trimmed(control.text));
      break;
    case kBox:
      visitInt(ui::Prop::kColor, control.lineColour, true);
      visitInt(ui::Prop::kFillColor, control.fillColour, true);
      visitInt(ui::Prop::kRound, control.roundCorners != 0, false);
      break;
    case kLine:
      visitInt(ui::Prop::kColor, control.lineColour, true);
      break;
    case kGroup:
      visitText(ui::Prop::kText, Trimmed(control.text));
      visitInt(ui::Prop::kTransparent, control.transparent != 0, false);
      visitInt(ui::Prop::kColor, kWhite, false);
      visitInt(ui::Prop::kBoxed, 1, false);
      font(false);
      justification();
      break;
    case kString:
      visitText(ui::Prop::kText, Trimmed(control.text));
      visitInt(ui::Prop::kTransparent, control.transparent != 0, false);
      font(true);
      justification();
      break;
    case kField:
      visitText(ui::Prop::kText, ::canvas::SampleText(control.text, control.userFieldName));
      visitInt(ui::Prop::kTransparent, control.transparent != 0, false);
      font(true);
      justification();
      break;
    case kCheckbox:
      visitInt(ui::Prop::kDisabled, 1, false);
      visitText(ui::Prop::kText, Trimmed(control.text));
      visitInt(ui::Prop::kTransparent, control.transparent != 0, false);
      font(true);
      justification();
      break;
    case kTextField:
      visitInt(ui::Prop::kDisabled, 1, false);
      visitInt(ui::Prop::kTransparent, control.transparent != 0, false);
      font(true);
      break;
    case kBarcode:
      visitText(ui::Prop::kText, BarcodeImageText(control));
      break;
    default:
      break;
  }
}

}  // namespace

// Stores the position relative to the origin and moves the window to their sum. With originX 500
// and x -30, element.x becomes 0 and the window is asked for 500. The raised value stays in the
// model.
void LayoutCanvas::PlaceElement(Element& element, int32_t originX, int32_t originY, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t defaultWidth,
                                int32_t defaultHeight) {
  element.x = std::max(0, x);
  element.y = std::max(0, y);
  int32_t number = element.controlNumber;
  int32_t tolerance = Tolerance();
  Win().SetNear(number, ui::Prop::kX, Clamped(int64_t{originX} + element.x), tolerance);
  Win().SetNear(number, ui::Prop::kY, Clamped(int64_t{originY} + element.y), tolerance);
  SizeElement(element, width, height, defaultWidth, defaultHeight);
  element.windowX = Win().Get(number, ui::Prop::kX);
  element.windowY = Win().Get(number, ui::Prop::kY);
}

// A negative size stays negative in the model while the window gets the default. Width -1 with
// defaultWidth 252 asks for 252; with defaultWidth 0 nothing is set and the window keeps its
// width. A width of 0 is a real size and is set.
void LayoutCanvas::SizeElement(Element& element, int32_t width, int32_t height,
                               int32_t defaultWidth, int32_t defaultHeight) {
  element.width = width;
  element.height = height;
  int32_t number = element.controlNumber;
  int32_t tolerance = Tolerance();
  int32_t windowWidth = width >= 0 ? width : defaultWidth;
  if (width >= 0 || defaultWidth != 0)
    Win().SetNear(number, ui::Prop::kWidth, windowWidth, tolerance);
  int32_t windowHeight = height >= 0 ? height : defaultHeight;
  if (height >= 0 || defaultHeight != 0) {
    Win().SetNear(number, ui::Prop::kHeight, windowHeight, tolerance);
  }
  // For a default size the actual extent becomes known here. ContentHeight, the running band
  // position and MoveHandles use these values, since width and height may be negative.
  element.windowWidth = Win().Get(number, ui::Prop::kWidth);
  element.windowHeight = Win().Get(number, ui::Prop::kHeight);
}

void LayoutCanvas::Relayout() {
  if (!HasDesign()) return;
  bool millimetres = IsMillimetres(unitCode_);
  int32_t tolerance = Tolerance();
  Win().SetWindowSize(Clamped(int64_t{paper_.width} + 10 * handleSize_),
                      Clamped(int64_t{paper_.height} + 10 * handleSize_), tolerance);
  if (ApplyWindowFont()) ResetInteraction(kResetFonts);

  PlaceElement(paper_, 0, 0, 0, 0, paper_.width, paper_.height, 0, 0);
  ShowGrid();
  PlaceElement(detailArea_, 0, 0, detailArea_.x, detailArea_.y, detailArea_.width,
               detailArea_.height, 0, 0);
  bool bandView = viewCode_ != 'F';
  Win().Set(detailArea_.controlNumber, ui::Prop::kColor, bandView ? kBlack : kLightGrey);

  int32_t runX = detailArea_.x;
  int32_t runY = detailArea_.y;
  // A detail area of default width gives the bands no default width.
  int32_t areaWidth = std::max(0, detailArea_.width);
  for (BandEntry& band : bands_) {
    Element& element = band.element;
    switch (band.kind) {
      case kPageForm:
        PlaceElement(element, 0, 0, element.x, element.y, element.width, element.height, areaWidth,
                     millimetres ? 252 : 10100);
        break;
      case kPageHeader:
      case kPageFooter:
        PlaceElement(element, 0, 0, element.x, element.y, element.width, element.height, areaWidth,
                     millimetres ? 20 : 800);
        break;
      default:
        // The content height needs the heights the controls have once this
        // lay-out has given them their properties, size and the unit.
        SizeBandControls(band);
        if (band.fixedOnPage) {
          PlaceElement(element, 0, 0, element.x, element.y, element.width, element.height,
                       areaWidth, ContentHeight(band));
        } else {
          PlaceElement(element, runX, runY, element.x, element.y, element.width, element.height,
                       areaWidth, ContentHeight(band));
          if (band.present) runY = Clamped(int64_t{runY} + element.windowHeight + element.y);
        }
        break;
    }
  }

  for (BandEntry& band : bands_) {
    int32_t number = band.element.controlNumber;
    if (!band.present) {
      Win().Set(number, ui::Prop::kHidden, 1);
      // Only present bands hold controls; a stored control of an absent band
      // is kept out of sight rather than drawn where it was created.
      ApplyBandMode(band, ControlMode::kHidden);
      continue;
    }
    bool pageForm = band.kind == kPageForm;
    if (bandView) {
      Win().Set(number, ui::Prop::kColor, pageForm ? kLightGrey : kBlack);
      Win().Set(number, ui::Prop::kHidden, 0);
      ApplyBandMode(band, pageForm ? ControlMode::kGreyed : ControlMode::kNormal);
    } else if (pageForm) {
      Win().Set(number, ui::Prop::kColor, kBlack);
      Win().Set(number, ui::Prop::kHidden, 0);
      ApplyBandMode(band, ControlMode::kNormal);
    } else {
      Win().Set(number, ui::Prop::kHidden, 1);
      ApplyBandMode(band, ControlMode::kHidden);
    }
  }

  ShowBandNames();

  if (handlesBuried_) {
    handlesBuried_ = false;
    RaiseHandles(primary_, kRed);
    for (HandleBox& box : secondaries_) {
      RaiseHandles(box, kBlue);
      SetHandleMode(box, false);
    }
  }
  for (HandleBox& box : secondaries_) MoveHandles(box);
  CorrectSelection();
  ShowSelection();
}

// The largest control bottom of a detail, from the window heights its
// controls have after SizeBandControls, with the margin of the unit.
int32_t LayoutCanvas::ContentHeight(const BandEntry& band) const {
  int64_t bottom = 0;
  for (const ControlEntry& control : band.controls) {
    const Element& element = control.element;
    // A negative y counts as 0 because PlaceElement will raise it to 0 later, in ApplyBandMode.
    bottom = std::max(bottom, int64_t{element.windowHeight} + std::max(0, element.y));
  }
  // The margin applies from the minimum on: a bottom of 19 mm gives 20, one of 20 gives 25; in
  // thousandths, 799 gives 800 and 800 gives 1000. A detail without controls gets the minimum.
  if (IsMillimetres(unitCode_)) return bottom < 20 ? 20 : Clamped(bottom + 5);
  return bottom < 800 ? 800 : Clamped(bottom + 200);
}

void LayoutCanvas::SizeBandControls(BandEntry& band) {
  for (ControlEntry& control : band.controls) {
    SyncControlWindow(control);
    Element& element = control.element;
    int32_t defaultWidth = 0, defaultHeight = 0;
    if (control.kind == kBarcode) BarcodeDefaultSize(control, &defaultWidth, &defaultHeight);
    SizeElement(element, element.width, element.height, defaultWidth, defaultHeight);
  }
}

// The size a barcode of default size prints in, in the design's unit.
void LayoutCanvas::BarcodeDefaultSize(const ControlEntry& control, int32_t* width,
                                      int32_t* height) const {
  const store::BarcodeSettings settings = BarcodeSettingsOf(control);
  const QSizeF size =
      barcode::DefaultSizeMm(static_cast<barcode::Symbology>(settings.symbology), settings.rotation);
  const double perMm = IsMillimetres(unitCode_) ? 1.0 : 1000.0 / 25.4;
  *width = static_cast<int32_t>(size.width() * perMm + 0.5);
  *height = static_cast<int32_t>(size.height() * perMm + 0.5);
}

// Name, style and size fall back to the window's font one by one, so a report that sets just a
// size keeps the window's name and style. The result tells Relayout whether to create the text
// controls again.
bool LayoutCanvas::ApplyWindowFont() {
  std::string name = Trimmed(fontName_);
  if (name.empty()) name = windowFontName_;
  int16_t style = fontStyle_ != 0 ? fontStyle_ : windowFontStyle_;
  int16_t size = fontSize_ != 0 ? fontSize_ : windowFontSize_;
  return Win().SetFont(name, style, size, fontColour_);
}

void LayoutCanvas::RecreateTextControls() {
  for (BandEntry& band : bands_) {
    if (!band.present) continue;
    for (ControlEntry& control : band.controls) {
      if (!IsTextKind(control.kind)) continue;
      CreateControlWindow(control);
      ApplyControlProperties(control);
    }
  }
}

// A changed kind needs a new window, which must then be given the properties. Changed attributes
// go to the existing window, which keeps its stacking place and does not bury the handles.
void LayoutCanvas::SyncControlWindow(ControlEntry& control) {
  switch (CompareControl(control)) {
    case ControlDiff::kKindDiffers:
      CreateControlWindow(control);
      ApplyControlProperties(control);
      break;
    case ControlDiff::kAttributeDiffers:
      ApplyControlProperties(control);
      break;
    case ControlDiff::kUpToDate:
      break;
  }
}

void LayoutCanvas::ApplyBandMode(BandEntry& band, ControlMode mode) {
  uint64_t below = 0;
  for (ControlEntry& control : band.controls) {
    SyncControlWindow(control);
    // A window control created again (new kind, new font, undo) lands on
    // top of the band; those after it in the list must be drawn over it,
    // as they are saved after it and drawn after it once reopened.
    const uint64_t place = Win().StackPlace(control.element.controlNumber);
    // Suppose the first control was created again and has place 12, while the next two have 7 and
    // 8. The second is below 12 and is created again on top; the third is then below the second's
    // new place and follows. A place of 0 takes no part.
    if (place != 0 && place < below) {
      CreateControlWindow(control);
      ApplyControlProperties(control);
    }
    if (place != 0) below = Win().StackPlace(control.element.controlNumber);
    Element& element = control.element;
    PlaceElement(element, band.element.windowX, band.element.windowY, element.x, element.y,
                 element.width, element.height, 0, 0);
    // Must follow the sync, because writing the properties puts the design colours back even in a
    // greyed band.
    ApplyControlMode(control, mode);
  }
}

// Makes the window under the control's existing number and records its geometry. Properties are
// left to the caller. The new window lies over any handles, so handlesBuried_ asks Relayout to
// raise them.
void LayoutCanvas::CreateControlWindow(ControlEntry& control) {
  Element& element = control.element;
  element.windowKind = WindowKindOf(control.kind);
  Win().Create(element.controlNumber, element.windowKind);
  if (primary_.created) handlesBuried_ = true;
  element.windowX = Win().Get(element.controlNumber, ui::Prop::kX);
  element.windowY = Win().Get(element.controlNumber, ui::Prop::kY);
  element.windowWidth = Win().Get(element.controlNumber, ui::Prop::kWidth);
  element.windowHeight = Win().Get(element.controlNumber, ui::Prop::kHeight);
}

void LayoutCanvas::ApplyControlProperties(ControlEntry& control) {
  int32_t number = control.element.controlNumber;
  VisitProperties(
      control, [&](ui::Prop prop, int32_t value, bool) { Win().Set(number, prop, value); },
      [&](ui::Prop prop, const std::string& value) { Win().SetText(number, prop, value); });
}

ControlDiff LayoutCanvas::CompareControl(const ControlEntry& control) {
  int32_t number = control.element.controlNumber;
  WindowKind wanted = WindowKindOf(control.kind);
  if (Win().KindOf(number) != wanted) return ControlDiff::kKindDiffers;
  // A style or size of 0 is the window's, which only a new window control
  // has: one taken over from a control with a font of its own (an undo
  // reuses them in order) keeps that font.
  if (IsTextKind(control.kind) &&
      ((control.fontStyle == 0 && Win().Get(number, ui::Prop::kFontStyle) != 0) ||
       (control.fontSize == 0 && Win().Get(number, ui::Prop::kFontSize) != 0))) {
    return ControlDiff::kKindDiffers;
  }
  bool differs = false;
  VisitProperties(
      control,
      [&](ui::Prop prop, int32_t value, bool modeOwned) {
        if (!modeOwned && !differs) differs = Win().Get(number, prop) != value;
      },
      [&](ui::Prop prop, const std::string& value) {
        if (!differs) differs = Win().GetText(number, prop) != value;
      });
  return differs ? ControlDiff::kAttributeDiffers : ControlDiff::kUpToDate;
}

// Hiding leaves the colours untouched. Images and groups have no greyed look here and are just
// shown or hidden.
void LayoutCanvas::ApplyControlMode(ControlEntry& control, ControlMode mode) {
  int32_t number = control.element.controlNumber;
  if (control.element.windowKind == WindowKind::kNone) return;
  if (mode == ControlMode::kHidden) {
    Win().Set(number, ui::Prop::kHidden, 1);
    return;
  }
  Win().Set(number, ui::Prop::kHidden, 0);
  bool greyed = mode == ControlMode::kGreyed;
  switch (control.kind) {
    case kBox:
      Win().Set(number, ui::Prop::kColor, greyed ? kLightGrey : control.lineColour);
      Win().Set(number, ui::Prop::kFillColor, greyed ? kNoColour : control.fillColour);
      break;
    case kLine:
      Win().Set(number, ui::Prop::kColor, greyed ? kLightGrey : control.lineColour);
      break;
    case kString:
    case kField:
    case kCheckbox:
    case kTextField:
      Win().Set(number, ui::Prop::kFontColor, greyed ? kLightGrey : control.fontColour);
      break;
    default:
      break;
  }
}

// Band 1 and its controls can stay selected in view 'F' alone; the detail area and other bands
// only outside it. The band and control numbers are left for SelectedElement to clear when
// ShowSelection runs.
void LayoutCanvas::CorrectSelection() {
  bool keep;
  if (viewCode_ != 'F') {
    keep = selectionState_ == kSelectDetailArea ||
           ((selectionState_ == kSelectBand || selectionState_ == kSelectControl) &&
            currentBand_ != 1);
  } else {
    keep =
        (selectionState_ == kSelectBand || selectionState_ == kSelectControl) && currentBand_ == 1;
  }
  if (!keep) selectionState_ = kSelectPaper;
}

}  // namespace velmor::canvas
