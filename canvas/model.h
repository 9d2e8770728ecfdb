// SPDX-License-Identifier: Apache-2.0
// The records of the layout model: the geometry every drawn thing owns
// (Element), the bands of a design (BandEntry), their controls
// (ControlEntry) and the selection marks around one element (HandleBox),
// with the codes and colours the canvas uses and the unit arithmetic.
//
// Plain data, no window toolkit. Positions and sizes are whole numbers in
// the design unit (thousandths of an inch or millimetres); a negative width
// or height means default size and is kept as -1.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>

#include "store/contents.h"

namespace velmor::canvas {

// Band kinds.
inline constexpr int16_t kPageForm = 4;
inline constexpr int16_t kPageHeader = 5;
inline constexpr int16_t kPageFooter = 6;
inline constexpr int16_t kDetail = 7;

// Control kinds, as stored.
using store::kBox;
using store::kCheckbox;
using store::kField;
using store::kGroup;
using store::kImage;
using store::kLine;
using store::kString;
using store::kTextField;
using store::kBarcode;

// Selection states.
inline constexpr uint8_t kSelectPaper = 1;
inline constexpr uint8_t kSelectDetailArea = 2;
inline constexpr uint8_t kSelectBand = 3;
inline constexpr uint8_t kSelectControl = 8;

// Colour values of the platform: red in the low byte, blue in the high byte.
inline constexpr int32_t kBlack = 0;
inline constexpr int32_t kLightGrey = 12632256;  // C0C0C0
inline constexpr int32_t kWhite = 16777215;      // FFFFFF
inline constexpr int32_t kRed = 255;
inline constexpr int32_t kBlue = 16711680;  // FF0000
inline constexpr int32_t kNoColour = -1;

inline constexpr int32_t kFirstControlNumber = 100;
inline constexpr int32_t kHandleSizeThousandths = 70;
inline constexpr int32_t kHandleSizeMillimetres = 2;
inline constexpr int32_t kStepThousandths = 40;

// The window control an element is drawn with.
enum class WindowKind : int16_t {
  kNone = 0,  // no window control (a control kind outside 1 to 8)
  kBoxWindow,
  kLineWindow,
  kRegionWindow,
  kImageWindow,
  kGroupWindow,
  kStringWindow,
  kCheckWindow,
  kTextWindow,  // multi-line text
};

struct Element {
  int32_t controlNumber = 0;  // window control that shows it
  WindowKind windowKind = WindowKind::kNone;
  int32_t x = 0;  // design units, relative to its origin
  int32_t y = 0;
  int32_t width = 0;    // design units; -1 = default size
  int32_t height = 0;   // design units; -1 = default size
  int32_t windowX = 0;  // as last read back from the window
  int32_t windowY = 0;
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;

  bool operator==(const Element&) const = default;
};

struct ControlEntry {
  Element element;
  std::string userFieldName;  // up to 32 bytes; blank = none
  std::string fieldName;      // up to 32 bytes
  uint8_t kind = kString;
  char justification = 'D';  // 'L', 'R', 'C'; anything else = default
  uint8_t resize = 1;
  std::string text;  // up to 256 bytes: text, picture or image file
  uint8_t transparent = 1;
  int32_t lineColour = 0;
  int32_t fillColour = kBlue;  // -1 = no fill
  uint8_t roundCorners = 0;
  std::string fontName;    // up to 64 bytes; blank = the report's font
  int16_t fontStyle = 0;   // 0 = not set
  int16_t fontSize = 0;    // points; 0 = not set
  int32_t fontColour = 0;  // 0 = black

  bool operator==(const ControlEntry&) const = default;
};

struct BandEntry {
  Element element;
  uint8_t present = 0;  // 1 = the design uses the band
  int16_t kind = kDetail;
  std::string name;          // up to 32 bytes
  uint8_t detailNumber = 0;  // R_B:DETAILNUMBER of a detail, 0 otherwise
  uint8_t fixedOnPage = 0;
  uint8_t pageBefore = 0;
  uint8_t pageAfter = 0;
  uint8_t firstKeepTogether = 0;     // band record byte 52, keep with prior
  uint8_t secondKeepTogether = 0;    // band record byte 53, keep with next
  std::list<ControlEntry> controls;  // drawing and saving order; stable addresses
  // The design values of the band's box before and after its last change of
  // unit (valid once converted): converted back unchanged, the box gets its
  // old values again instead of rounding twice.
  std::array<int32_t, 4> beforeUnitChange{};
  std::array<int32_t, 4> afterUnitChange{};
  bool unitChanged = false;
};

// Selection marks around one element. The target is not owned and must
// outlive the box (or the box is re-targeted first).
struct HandleBox {
  enum Piece {
    kTopLeft,
    kTopRight,
    kBottomLeft,
    kBottomRight,
    kTopMiddle,
    kBottomMiddle,
    kRightMiddle,
    kLeftMiddle
  };
  const Element* target = nullptr;
  std::array<Element, 8> handles;  // in Piece order
  Element frame;
  bool created = false;  // window controls exist
};

// Handle bits of a drag.
inline constexpr int16_t kBitTop = 1;
inline constexpr int16_t kBitBottom = 2;
inline constexpr int16_t kBitRight = 4;
inline constexpr int16_t kBitLeft = 8;
inline constexpr int16_t kBitMove = 16;

// Handle bits of each piece, in HandleBox::Piece order.
inline constexpr std::array<int16_t, 8> kPieceBits = {9, 5, 10, 6, 1, 2, 4, 8};

// Unit arithmetic. The product or quotient is exact and rounded to the
// nearest whole number, halves away from zero.
int32_t ThousandthsToMillimetres(int32_t value);
int32_t MillimetresToThousandths(int32_t value);
// The step follows the unit: to millimetres rounded to a whole number, to
// thousandths rounded to a multiple of 10.
int32_t StepToMillimetres(int32_t step);
int32_t StepToThousandths(int32_t step);

// Converts the design values of a band or control to the other unit; only
// positive values change, so 0 and the default size -1 stay what they are.
void ConvertElement(Element& element, bool toMillimetres);
// The same for the box of a band; one converted back without a change in
// between comes back exactly (a unit switch and its undo change nothing).
void ConvertBandBox(BandEntry& band, bool toMillimetres);

inline bool IsMillimetres(char unitCode) { return unitCode == 'M'; }

// Sums of stored values are taken in 64 bits and clamped, so that a stored
// value near the 32-bit limit gives a far-away position, never an overflow.
inline int32_t Clamped(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A control as the record that stores it (in the band at bandIndex), and
// back; a negative size becomes the default size -1.
store::ControlRecord ControlRecordOf(int bandIndex, const ControlEntry& control);
ControlEntry ControlEntryOf(uint8_t kind, const store::ControlRecord& record);

// A string with its trailing blanks removed.
std::string Trimmed(const std::string& text);

}  // namespace velmor::canvas
