// SPDX-License-Identifier: Apache-2.0
// The three layouts of a contents record's 500-byte data area (R_C:THEDATA):
// the report-settings record "A", the band record "B" and the control record
// "C", and the whole contents record as the design reader and writer see it.
//
// Encoding blanks the whole area (0x20) before filling the fields, so every
// byte outside a layout is a blank. Decoding never fails: it reads whatever
// bytes stand there and gives a defined value for each field:
//   - strings have their trailing blanks removed; a byte that is not part of
//     valid UTF-8 is read as its Windows-1252 character, so a decoded text is
//     always valid UTF-8 (and may be longer than its field);
//   - a negative width or height reads as -1 (default size);
//   - codes are returned as stored; use the Is...() helpers to interpret them,
//     which give an unknown code its default meaning.
// A band index is returned as stored (0..255); whether it names a band of the
// design's band list is for the reader to decide (see DesignContents in
// store/design.h).
//
// Texts longer than their field are cut at the last whole UTF-8 character
// that fits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace velmor::store {

inline constexpr size_t kDataSize = 500;
using DataArea = std::array<uint8_t, kDataSize>;

// R_C:RECORDTYPE values.
inline constexpr char kReportSettingsRecord = 'A';
inline constexpr char kBandRecord = 'B';
inline constexpr char kControlRecord = 'C';

// Band kinds (R_C:BCTYPE of a band record).
inline constexpr uint8_t kPageForm = 4;
inline constexpr uint8_t kPageHeader = 5;
inline constexpr uint8_t kPageFooter = 6;
inline constexpr uint8_t kDetail = 7;

// Control kinds (R_C:BCTYPE of a control record).
inline constexpr uint8_t kImage = 1;
inline constexpr uint8_t kBox = 2;
inline constexpr uint8_t kLine = 3;
inline constexpr uint8_t kGroup = 4;
inline constexpr uint8_t kString = 5;
inline constexpr uint8_t kField = 6;
inline constexpr uint8_t kCheckbox = 7;
inline constexpr uint8_t kTextField = 8;
// A barcode or 2D code. Readers that know only the kinds above skip it.
inline constexpr uint8_t kBarcode = 9;

// Band indexes of the fixed bands; detail n has index n + 3.
inline constexpr int kPageFormIndex = 1;
inline constexpr int kPageHeaderIndex = 2;
inline constexpr int kPageFooterIndex = 3;
inline constexpr int kFirstDetailIndex = 4;
inline constexpr int kMaxBandIndex = 255;  // stored in one BYTE
// The most controls a design may bring in from outside (a paste, an import):
// beyond them a design is refused before it is read whole.
inline constexpr size_t kMaxImportedControls = 20000;
// Its records: the report settings, a band record per band, the controls.
inline constexpr size_t kMaxImportedRecords = 1 + kMaxBandIndex + kMaxImportedControls;

inline constexpr std::string_view kPageNumberField = "Pagenumber";
inline constexpr int32_t kDefaultSize = -1;  // stored width/height for "default"

// What the report prints in where the report settings set no font.
inline constexpr std::string_view kPrintedFontName = "Arial";
inline constexpr int16_t kPrintedFontStyle = 700;
inline constexpr int16_t kPrintedFontSize = 10;

// The font a report of these settings prints in: each part not set (blank,
// 0) is the printed default's.
struct PrintedFont {
  std::string name;
  int16_t style;
  int16_t size;
};
inline PrintedFont FontAsPrinted(const std::string& name, int16_t style, int16_t size) {
  return {name.empty() ? std::string(kPrintedFontName) : name, style != 0 ? style : kPrintedFontStyle,
          size != 0 ? size : kPrintedFontSize};
}

// "A": 98 bytes used.
struct ReportSettings {
  std::string unitCode = "1";         // "M" millimetres; anything else thousandths of an inch
  std::string orientationCode = "P";  // "L" landscape; anything else portrait
  int32_t paperWidth = 0;             // design units
  int32_t paperHeight = 0;
  int32_t detailLeft = 0;  // detail area (the report's own print area)
  int32_t detailTop = 0;
  int32_t detailWidth = 0;
  int32_t detailHeight = 0;
  std::string fontName;    // blank = not set
  int16_t fontStyle = 0;   // weight, 700 = bold; 0 = not set
  int16_t fontSize = 0;    // points; 0 = not set
  int32_t fontColour = 0;  // platform colour value; 0 = black

  bool IsMillimetres() const { return unitCode == "M"; }
  bool IsLandscape() const { return orientationCode == "L"; }
  bool operator==(const ReportSettings&) const = default;
};

// "B": 54 bytes used.
struct BandRecord {
  uint8_t bandIndex = 0;     // position in the band list, 1-based
  int32_t left = 0;          // design units
  int32_t top = 0;
  int32_t width = -1;        // negative = as wide as the report
  int32_t height = -1;       // negative = default height
  std::string bandName;      // "PageForm", "PageHeader", "PageFooter" or R_B:DETAILNAME
  uint8_t fixedOnPage = 0;   // nonzero = fixed on the page
  uint8_t pageBefore = 0;    // nonzero = new page before
  uint8_t pageAfter = 0;     // nonzero = new page after
  uint8_t keepWithPrior = 0; // byte 52, "With prior" (store/keep_together.h)
  uint8_t keepWithNext = 0;  // byte 53, "With next"

  bool operator==(const BandRecord&) const = default;
};

// "C": 421 bytes used.
struct ControlRecord {
  uint8_t bandIndex = 0;         // band the control belongs to
  int32_t left = 0;              // design units, relative to the band
  int32_t top = 0;
  int32_t width = -1;            // negative = default size
  int32_t height = -1;
  std::string userFieldName;     // R_F:USERFIELDNAME; "Pagenumber" for the page number
  std::string fieldName;         // R_F:FIELDNAME; "Pagenumber" for the page number
  std::string justification = "D";  // "L", "R", "C"; anything else default
  uint8_t resize = 0;            // nonzero = a TextField grows to fit
  std::string text;              // shown text, Field picture, or Image file name
  uint8_t transparent = 0;
  int32_t lineColour = 0;        // Box border or Line colour
  int32_t fillColour = -1;       // Box fill; -1 = no fill
  uint8_t roundCorners = 0;
  std::string fontName;          // blank = the report's default font
  int16_t fontStyle = 0;         // 0 = not set
  int16_t fontSize = 0;          // 0 = not set
  int32_t fontColour = 0;        // 0 = black

  bool operator==(const ControlRecord&) const = default;
};

// A Barcode control keeps its settings in fields no other use of the kind
// has: the symbology in the resize byte, the QR error correction in the
// justification, the flags and the rotation in the round-corners byte, the
// bar colour in the line colour; its text is the fixed value (blank: the
// value comes from the field).
struct BarcodeSettings {
  uint8_t symbology = 1;        // 1 Code 128 … 13 Swiss QR-bill; others read as 1
  char errorCorrection = 'M';   // 'L', 'M', 'Q', 'H'; others read as 'M'
  bool showText = true;         // human-readable text under linear codes
  bool quietZone = true;
  bool checkDigit = true;       // added where the symbology leaves it optional
  int rotation = 0;             // 0, 90, 180, 270

  bool operator==(const BarcodeSettings&) const = default;
};
inline constexpr uint8_t kBarcodeHideText = 0x01;     // round-corners byte
inline constexpr uint8_t kBarcodeNoQuietZone = 0x02;
inline constexpr uint8_t kBarcodeNoCheckDigit = 0x04;
inline constexpr uint8_t kBarcodeRotationShift = 4;   // two bits: quarter turns
inline constexpr uint8_t kLastBarcodeSymbology = 13;

BarcodeSettings BarcodeSettingsOf(const ControlRecord& control);
void SetBarcodeSettings(ControlRecord* control, const BarcodeSettings& settings);

// Field widths of the string fields, for callers that limit input.
inline constexpr size_t kFontNameWidth = 64;
inline constexpr size_t kBandNameWidth = 32;
inline constexpr size_t kFieldNameWidth = 32;
inline constexpr size_t kControlTextWidth = 256;

DataArea Encode(const ReportSettings& settings);
DataArea Encode(const BandRecord& band);
DataArea Encode(const ControlRecord& control);

ReportSettings DecodeReportSettings(const DataArea& data);
BandRecord DecodeBand(const DataArea& data);
ControlRecord DecodeControl(const DataArea& data);

// One row of Contents (or E_Content) without its design number.
struct ContentRecord {
  int32_t sequenceNumber = 0;
  char recordType = ' ';  // 'A', 'B', 'C'; anything else is skipped by readers
  uint8_t bcType = 0;     // band kind, control kind, 0 for "A"
  DataArea data{};

  static ContentRecord Of(const ReportSettings& settings);
  static ContentRecord Of(uint8_t bandKind, const BandRecord& band);
  static ContentRecord Of(uint8_t controlKind, const ControlRecord& control);
  bool operator==(const ContentRecord&) const = default;
};

// The decoded form of a record; std::monostate for a record type other than
// "A", "B" or "C".
using DecodedRecord = std::variant<std::monostate, ReportSettings, BandRecord, ControlRecord>;
DecodedRecord Decode(const ContentRecord& record);

// A Field picture as stored and applied: its first comma becomes a grave
// accent; further commas stay.
std::string StoredPicture(std::string_view picture);

}  // namespace velmor::store
