// SPDX-License-Identifier: Apache-2.0
/// @file
/// The report object a host prints with: page, unit, orientation, print area,
/// default font, the host's bands (page form, page header, page footer and
/// numbered details) and the controls created inside them, with every
/// attribute kept exactly as it was set so that it can be read back.
///
/// Numbers: each band is addressed by the control number the host gives it;
/// created controls have their own numbers (the runtime uses 101, 102, …).
/// Bands and controls are separate number spaces.
///
/// Units: positions and sizes are whole numbers in the report's unit
/// (thousandths of an inch or millimetres), stored as given and interpreted
/// only when the report prints; changing the unit converts nothing.
///
/// Colours are platform colour values: red in the low byte, blue in the high
/// byte; kNoColour (-1) means none (no line, no fill).
///
/// Font style: the weight in the low 12 bits (400 normal, 700 bold), plus
/// kFontItalic, kFontUnderline, kFontStrikeOut.
///
/// Values: the host binds a control to a field name and sets the current value
/// of each field name; a detail prints the values current when it is printed.
/// Field names compare without regard to case.
///
/// Nothing here paints; see printer.h. No Qt types appear in this header.
/// Thread safety: none; one thread uses a report at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "velmor/export.h"

namespace velmor::report {

/// The unit of a report's positions and sizes.
enum class Unit {
  kThousandths,  ///< thousandths of an inch
  kMillimetres   ///< millimetres
};

/// The kinds of band; the values are the runtime's actions for them.
enum class BandKind : int {
  kPageForm = 4,    ///< printed on every page at its own position, behind the rest
  kPageHeader = 5,  ///< at the top of every page
  kPageFooter = 6,  ///< at the bottom of every page
  kDetail = 7       ///< a numbered detail, printed once per PrintDetail
};

/// The kinds of control a band holds.
enum class ControlKind : int {
  kImage = 1,  ///< a picture from a file or from a field's value
  kBox = 2,    ///< a rectangle, filled or not, corners square or round
  kLine = 3,   ///< a line from corner to corner of its place
  kGroup = 4,  ///< a captioned frame
  kString = 5,  ///< constant text
  kField = 6,   ///< a value printed through a picture (the control's text)
  kCheckBox = 7,  ///< a box ticked when the field's value is true
  kText = 8,  ///< multi-line text with word wrap
  kBarcode = 9,  ///< a barcode or 2D code of the bound value or of its text
};

/// Unset justification is the default: left.
enum class Justify {
  kLeft,   ///< against the left edge
  kRight,  ///< against the right edge
  kCentre  ///< centred
};

inline constexpr int32_t kNoColour = -1;        ///< no colour: no line, no fill
inline constexpr int kFontItalic = 0x1000;      ///< font style flag: italic
inline constexpr int kFontUnderline = 0x2000;   ///< font style flag: underlined
inline constexpr int kFontStrikeOut = 0x4000;   ///< font style flag: struck out

VELMOR_EXPORT const char* BandKindName(BandKind kind);        ///< "page form", "detail", …
VELMOR_EXPORT const char* ControlKindName(ControlKind kind);  ///< "image", "box", …
VELMOR_EXPORT bool IsControlKind(int code);                   ///< 1 to 9

/// A calendar date as a field value.
struct Date {
  int year = 0;   ///< four digits
  int month = 0;  ///< 1-12
  int day = 0;    ///< 1-31
};

/// A time of day as a field value.
struct Time {
  int hour = 0;    ///< 0-23
  int minute = 0;  ///< 0-59
  int second = 0;  ///< 0-59
};

/// An image file as a field value.
struct ImageFile {
  std::string path;  ///< relative to the working directory
};

/// An image in memory as a field value.
struct ImageBytes {
  std::vector<uint8_t> bytes;  ///< PNG, JPEG or BMP
};

/// The value of a field; monostate = no value (prints nothing).
using Value =
    std::variant<std::monostate, std::string, double, Date, Time, bool, ImageFile, ImageBytes>;

VELMOR_EXPORT std::string DescribeValue(const Value& value);  ///< for --explain and messages

/// A font as set; unset parts come from the report's default font.
struct FontAttributes {
  std::optional<std::string> name;  ///< the family
  std::optional<int> size;          ///< points
  std::optional<int> style;         ///< weight plus kFont… flags
  std::optional<int32_t> colour;    ///< platform colour value
};

/// How a barcode control draws its value.
struct BarcodeAttributes {
  /// 1 Code 128, 2 EAN-13, 3 EAN-8, 4 UPC-A, 5 Code 39, 6 ITF-14, 7 GS1-128,
  /// 8 QR Code, 9 Data Matrix, 10 PDF417, 11 Aztec, 12 EPC QR code (SEPA),
  /// 13 Swiss QR-bill. The two payment codes take "Name=value" elements, one a
  /// line or separated by "|"; a control's text may name fields as [FIELD].
  int symbology = 1;
  char errorCorrection = 'M';  ///< QR Code: 'L', 'M', 'Q' or 'H'
  bool showText = true;        ///< human-readable text under linear codes
  bool quietZone = true;       ///< the symbology's light margins
  bool checkDigit = true;      ///< added where the symbology leaves it optional
  int rotation = 0;            ///< 0, 90, 180 or 270 degrees, clockwise
  int32_t barColour = 0;       ///< colour value; 0 = black
};

/// Every attribute a control can be given; unset = never set (engine default).
struct ControlAttributes {
  std::optional<int32_t> x;       ///< report unit, from the band's left
  std::optional<int32_t> y;       ///< report unit, from the band's top
  std::optional<int32_t> width;   ///< report unit; unset = default size
  std::optional<int32_t> height;  ///< report unit; unset = default size
  std::optional<std::string> text;  ///< image file, caption, text, or a field's picture
  FontAttributes font;              ///< the control's font
  std::optional<Justify> justify;   ///< text controls
  std::optional<bool> transparent;  ///< text controls: no background
  std::optional<int32_t> lineColour;  ///< box border, line
  std::optional<int32_t> fillColour;  ///< box; kNoColour = no fill
  std::optional<bool> roundCorners;   ///< box
  std::optional<bool> boxed;          ///< group: draw the frame
  std::optional<bool> pageNumber;     ///< field: prints the page number
  std::optional<bool> resize;         ///< text: grows to fit its contents
  std::optional<BarcodeAttributes> barcode;  ///< barcode; unset = Code 128 with defaults
  bool hidden = true;                 ///< created controls start hidden
};

/// A control in a band, as the runtime created it; every setter records one
/// attribute of ControlAttributes.
class VELMOR_EXPORT Control {
 public:
  /// Use Report::CreateControl.
  Control(int32_t number, ControlKind kind, int32_t bandNumber)
      : number_(number), kind_(kind), bandNumber_(bandNumber) {}

  int32_t number() const { return number_; }          ///< the control's number
  ControlKind kind() const { return kind_; }          ///< the control's kind
  int32_t bandNumber() const { return bandNumber_; }  ///< the number of its band
  const ControlAttributes& attributes() const { return attributes_; }  ///< as set

  void SetX(int32_t x) { attributes_.x = x; }                       ///< ControlAttributes::x
  void SetY(int32_t y) { attributes_.y = y; }                       ///< ControlAttributes::y
  void SetWidth(int32_t width) { attributes_.width = width; }       ///< ControlAttributes::width
  void SetHeight(int32_t height) { attributes_.height = height; }   ///< ControlAttributes::height
  void SetText(std::string text) { attributes_.text = std::move(text); }  ///< ControlAttributes::text
  void SetFontName(std::string name) { attributes_.font.name = std::move(name); }  ///< the font's family
  void SetFontSize(int points) { attributes_.font.size = points; }        ///< the font's size in points
  void SetFontStyle(int style) { attributes_.font.style = style; }        ///< weight plus kFont… flags
  void SetFontColour(int32_t colour) { attributes_.font.colour = colour; }  ///< the text's colour
  void SetJustify(Justify justify) { attributes_.justify = justify; }       ///< ControlAttributes::justify
  void SetTransparent(bool on = true) { attributes_.transparent = on; }     ///< ControlAttributes::transparent
  void SetLineColour(int32_t colour) { attributes_.lineColour = colour; }   ///< ControlAttributes::lineColour
  void SetFillColour(int32_t colour) { attributes_.fillColour = colour; }   ///< ControlAttributes::fillColour
  void SetRoundCorners(bool on = true) { attributes_.roundCorners = on; }   ///< ControlAttributes::roundCorners
  void SetBoxed(bool on = true) { attributes_.boxed = on; }                 ///< ControlAttributes::boxed
  void SetPageNumber(bool on = true) { attributes_.pageNumber = on; }       ///< ControlAttributes::pageNumber
  void SetResize(bool on = true) { attributes_.resize = on; }               ///< ControlAttributes::resize
  void SetBarcode(const BarcodeAttributes& barcode) { attributes_.barcode = barcode; }  ///< ControlAttributes::barcode
  void SetHidden(bool hidden) { attributes_.hidden = hidden; }              ///< ControlAttributes::hidden

  /// The field whose current value this control prints (field, image, check
  /// box, text); empty = none. Stored upper-cased.
  const std::string& fieldName() const { return fieldName_; }
  /// The same name as the host gave it, for column headings.
  const std::string& boundName() const { return boundName_; }
  /// Makes the control print the current value of `fieldName`.
  void Bind(std::string_view fieldName);

 private:
  int32_t number_;
  ControlKind kind_;
  int32_t bandNumber_;
  ControlAttributes attributes_;
  std::string fieldName_;
  std::string boundName_;
};

/// Every attribute a band can be given; unset = never set (engine default).
struct BandAttributes {
  std::optional<int32_t> x;       ///< report unit; page bands and fixed details: on the page
  std::optional<int32_t> y;       ///< report unit; page bands and fixed details: on the page
  std::optional<int32_t> width;   ///< report unit; negative or unset = default
  std::optional<int32_t> height;  ///< report unit; negative or unset = default
  std::optional<bool> hidden;     ///< prints nothing
  std::optional<bool> absolute;      ///< detail fixed on the page at its own position
  std::optional<bool> pageBefore;    ///< detail starts a new page
  std::optional<bool> pageAfter;     ///< a new page follows the detail
  std::optional<int> keepWithPrior;  ///< on one page with the n details printed before it
  std::optional<int> keepWithNext;   ///< on one page with the n details printed after it
};

/// One of the host's bands; every setter records one attribute of
/// BandAttributes.
class VELMOR_EXPORT Band {
 public:
  /// Use Report::AddBand.
  Band(int32_t number, BandKind kind, int detailNumber)
      : number_(number), kind_(kind), detailNumber_(detailNumber) {}

  int32_t number() const { return number_; }  ///< the host's control number of the band
  BandKind kind() const { return kind_; }     ///< the band's kind
  int detailNumber() const { return detailNumber_; }  ///< 1, 2, … for details; 0 otherwise
  const BandAttributes& attributes() const { return attributes_; }  ///< as set
  /// Numbers of the controls created in the band, in creation order.
  const std::vector<int32_t>& controls() const { return controls_; }

  void SetX(int32_t x) { attributes_.x = x; }                      ///< BandAttributes::x
  void SetY(int32_t y) { attributes_.y = y; }                      ///< BandAttributes::y
  void SetWidth(int32_t width) { attributes_.width = width; }      ///< BandAttributes::width
  void SetHeight(int32_t height) { attributes_.height = height; }  ///< BandAttributes::height
  void SetHidden(bool hidden) { attributes_.hidden = hidden; }     ///< BandAttributes::hidden
  void SetAbsolute(bool on = true) { attributes_.absolute = on; }  ///< BandAttributes::absolute
  void SetPageBefore(bool on = true) { attributes_.pageBefore = on; }  ///< BandAttributes::pageBefore
  void SetPageAfter(bool on = true) { attributes_.pageAfter = on; }    ///< BandAttributes::pageAfter
  void SetKeepWithPrior(int count) { attributes_.keepWithPrior = count; }  ///< BandAttributes::keepWithPrior
  void SetKeepWithNext(int count) { attributes_.keepWithNext = count; }    ///< BandAttributes::keepWithNext

 private:
  friend class Report;
  int32_t number_;
  BandKind kind_;
  int detailNumber_;
  BandAttributes attributes_;
  std::vector<int32_t> controls_;
};

/// What a design sets on the report; unset = never set (engine default).
struct ReportAttributes {
  std::optional<Unit> unit;          ///< unset = thousandths of an inch
  std::optional<bool> landscape;     ///< unset = portrait
  std::optional<int32_t> x;          ///< print area, report unit, from the paper's left
  std::optional<int32_t> y;          ///< print area, report unit, from the paper's top
  std::optional<int32_t> width;      ///< print area, report unit
  std::optional<int32_t> height;     ///< print area, report unit
  FontAttributes font;  ///< the default font
};

/// A host's report: its paper, its bands, the controls a design created in
/// them and the current field values (see the file's description).
class VELMOR_EXPORT Report {
 public:
  /// An A4 portrait report without bands.
  Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  /// A report of its own with the same paper, attributes, bands, controls,
  /// bindings and values: one prepared report prints many times at once.
  std::unique_ptr<Report> Copy() const;

  /// Paper size in millimetres as portrait (width ≤ height); default A4.
  /// Landscape swaps the two when printing.
  void SetPaperSize(double widthMm, double heightMm);
  double paperWidthMm() const { return paperWidthMm_; }    ///< as portrait
  double paperHeightMm() const { return paperHeightMm_; }  ///< as portrait

  /// Adds a band under the host's control number. Returns nullptr when the
  /// number is already a band's, or a page form/header/footer already exists,
  /// or a detail number below 1 is given for a detail.
  Band* AddBand(BandKind kind, int32_t number, int detailNumber = 0);

  void SetUnit(Unit unit) { attributes_.unit = unit; }                 ///< ReportAttributes::unit
  void SetLandscape(bool on = true) { attributes_.landscape = on; }    ///< ReportAttributes::landscape
  void SetX(int32_t x) { attributes_.x = x; }                          ///< ReportAttributes::x
  void SetY(int32_t y) { attributes_.y = y; }                          ///< ReportAttributes::y
  void SetWidth(int32_t width) { attributes_.width = width; }          ///< ReportAttributes::width
  void SetHeight(int32_t height) { attributes_.height = height; }      ///< ReportAttributes::height
  void SetFontName(std::string name) { attributes_.font.name = std::move(name); }  ///< the default font's family
  void SetFontSize(int points) { attributes_.font.size = points; }        ///< the default font's size in points
  void SetFontStyle(int style) { attributes_.font.style = style; }        ///< weight plus kFont… flags
  void SetFontColour(int32_t colour) { attributes_.font.colour = colour; }  ///< the default text colour

  /// Creates a hidden control in a band. Returns nullptr when the band is
  /// unknown or the control number is taken.
  Control* CreateControl(ControlKind kind, int32_t number, int32_t bandNumber);

  const ReportAttributes& attributes() const { return attributes_; }  ///< as set
  /// The unit, thousandths of an inch when unset.
  Unit unit() const { return attributes_.unit.value_or(Unit::kThousandths); }
  /// Whether the report prints landscape.
  bool landscape() const { return attributes_.landscape.value_or(false); }
  /// The print area's left in the report unit; unset values default to the
  /// whole page (as Y, Width and Height).
  int32_t X() const;
  int32_t Y() const;       ///< the print area's top
  int32_t Width() const;   ///< the print area's width
  int32_t Height() const;  ///< the print area's height

  Band* FindBand(int32_t number);              ///< the band of this number, or nullptr
  const Band* FindBand(int32_t number) const;  ///< the band of this number, or nullptr
  /// The detail band with this detail number, or nullptr.
  const Band* FindDetail(int detailNumber) const;
  Control* FindControl(int32_t number);              ///< the control of this number, or nullptr
  const Control* FindControl(int32_t number) const;  ///< the control of this number, or nullptr
  /// Bands in the order they were added.
  const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }

  /// Binds a control to a field name; false when the control is unknown.
  bool BindControl(int32_t controlNumber, std::string_view fieldName);
  /// The current value of a field name (upper-cased; case does not matter).
  void SetValue(std::string_view fieldName, Value value);
  /// An integer value is a number; beyond 2^53 in size it keeps 53 bits.
  template <class Integer>
    requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool> &&
             !std::is_same_v<Integer, char> && !std::is_same_v<Integer, wchar_t> &&
             !std::is_same_v<Integer, char8_t> && !std::is_same_v<Integer, char16_t> &&
             !std::is_same_v<Integer, char32_t>)
  void SetValue(std::string_view fieldName, Integer value) {
    SetValue(fieldName, Value(static_cast<double>(value)));
  }
  /// Forgets every field value.
  void ClearValues();
  /// nullptr when the field has no value.
  const Value* FindValue(std::string_view fieldName) const;

  /// Lengths in the report unit converted to thousandths of an inch.
  double ToThousandths(double length) const;
  /// Thousandths of an inch converted to the report unit.
  double FromThousandths(double thousandths) const;

 private:
  double paperWidthMm_ = 210.0;
  double paperHeightMm_ = 297.0;
  ReportAttributes attributes_;
  std::vector<std::unique_ptr<Band>> bands_;
  std::map<int32_t, std::unique_ptr<Control>> controls_;
  std::map<std::string, Value, std::less<>> values_;
};

/// Upper-cases ASCII letters; other bytes are kept (UTF-8 safe).
VELMOR_EXPORT std::string UpperField(std::string_view name);

}  // namespace velmor::report
