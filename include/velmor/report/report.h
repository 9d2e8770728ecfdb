// SPDX-License-Identifier: Apache-2.0
// The report object a host prints with: page, unit, orientation, print area,
// default font, the host's bands (page form, page header, page footer and
// numbered details) and the controls created inside them, with every
// attribute kept exactly as it was set so that it can be read back.
//
// Numbers: each band is addressed by the control number the host gives it;
// created controls have their own numbers (the runtime uses 101, 102, …).
// Bands and controls are separate number spaces.
//
// Units: positions and sizes are whole numbers in the report's unit
// (thousandths of an inch or millimetres), stored as given and interpreted
// only when the report prints; changing the unit converts nothing.
//
// Colours are platform colour values: red in the low byte, blue in the high
// byte; kNoColour (-1) means none (no line, no fill).
//
// Font style: the weight in the low 12 bits (400 normal, 700 bold), plus
// kFontItalic, kFontUnderline, kFontStrikeOut.
//
// Values: the host binds a control to a field name and sets the current value
// of each field name; a detail prints the values current when it is printed.
// Field names compare without regard to case.
//
// Nothing here paints; see printer.h. No Qt types appear in this header.
// Thread safety: none; one thread uses a report at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "velmor/export.h"

namespace velmor::report {

enum class Unit { kThousandths, kMillimetres };

enum class BandKind : int { kPageForm = 4, kPageHeader = 5, kPageFooter = 6, kDetail = 7 };

enum class ControlKind : int {
  kImage = 1,
  kBox = 2,
  kLine = 3,
  kGroup = 4,
  kString = 5,  // constant text
  kField = 6,   // a value printed through a picture (the control's text)
  kCheckBox = 7,
  kText = 8,  // multi-line text with word wrap
};

// Unset justification is the default: left.
enum class Justify { kLeft, kRight, kCentre };

inline constexpr int32_t kNoColour = -1;
inline constexpr int kFontItalic = 0x1000;
inline constexpr int kFontUnderline = 0x2000;
inline constexpr int kFontStrikeOut = 0x4000;

VELMOR_EXPORT const char* BandKindName(BandKind kind);        // "page form", "detail", …
VELMOR_EXPORT const char* ControlKindName(ControlKind kind);  // "image", "box", …
VELMOR_EXPORT bool IsControlKind(int code);                   // 1 to 8

struct Date {
  int year = 0;   // four digits
  int month = 0;  // 1-12
  int day = 0;    // 1-31
};

struct Time {
  int hour = 0;  // 0-23
  int minute = 0;
  int second = 0;
};

struct ImageFile {
  std::string path;  // relative to the working directory
};

struct ImageBytes {
  std::vector<uint8_t> bytes;  // PNG, JPEG or BMP
};

// The value of a field; monostate = no value (prints nothing).
using Value =
    std::variant<std::monostate, std::string, double, Date, Time, bool, ImageFile, ImageBytes>;

VELMOR_EXPORT std::string DescribeValue(const Value& value);  // for --explain and messages

struct FontAttributes {
  std::optional<std::string> name;
  std::optional<int> size;   // points
  std::optional<int> style;  // weight plus kFont… flags
  std::optional<int32_t> colour;
};

// Every attribute a control can be given; unset = never set (engine default).
struct ControlAttributes {
  std::optional<int32_t> x, y;           // report unit, relative to the band
  std::optional<int32_t> width, height;  // report unit; unset = default size
  std::optional<std::string> text;       // image file, caption, text, or a field's picture
  FontAttributes font;
  std::optional<Justify> justify;
  std::optional<bool> transparent;
  std::optional<int32_t> lineColour;  // box border, line
  std::optional<int32_t> fillColour;  // box; kNoColour = no fill
  std::optional<bool> roundCorners;   // box
  std::optional<bool> boxed;          // group: draw the frame
  std::optional<bool> pageNumber;     // field: prints the page number
  std::optional<bool> resize;         // text: grows to fit its contents
  bool hidden = true;                 // created controls start hidden
};

class VELMOR_EXPORT Control {
 public:
  Control(int32_t number, ControlKind kind, int32_t bandNumber)
      : number_(number), kind_(kind), bandNumber_(bandNumber) {}

  int32_t number() const { return number_; }
  ControlKind kind() const { return kind_; }
  int32_t bandNumber() const { return bandNumber_; }
  const ControlAttributes& attributes() const { return attributes_; }

  void SetX(int32_t x) { attributes_.x = x; }
  void SetY(int32_t y) { attributes_.y = y; }
  void SetWidth(int32_t width) { attributes_.width = width; }
  void SetHeight(int32_t height) { attributes_.height = height; }
  void SetText(std::string text) { attributes_.text = std::move(text); }
  void SetFontName(std::string name) { attributes_.font.name = std::move(name); }
  void SetFontSize(int points) { attributes_.font.size = points; }
  void SetFontStyle(int style) { attributes_.font.style = style; }
  void SetFontColour(int32_t colour) { attributes_.font.colour = colour; }
  void SetJustify(Justify justify) { attributes_.justify = justify; }
  void SetTransparent(bool on = true) { attributes_.transparent = on; }
  void SetLineColour(int32_t colour) { attributes_.lineColour = colour; }
  void SetFillColour(int32_t colour) { attributes_.fillColour = colour; }
  void SetRoundCorners(bool on = true) { attributes_.roundCorners = on; }
  void SetBoxed(bool on = true) { attributes_.boxed = on; }
  void SetPageNumber(bool on = true) { attributes_.pageNumber = on; }
  void SetResize(bool on = true) { attributes_.resize = on; }
  void SetHidden(bool hidden) { attributes_.hidden = hidden; }

  // The field whose current value this control prints (field, image, check
  // box, text); empty = none. Stored upper-cased.
  const std::string& fieldName() const { return fieldName_; }
  // The same name as the host gave it, for column headings.
  const std::string& boundName() const { return boundName_; }
  void Bind(std::string_view fieldName);

 private:
  int32_t number_;
  ControlKind kind_;
  int32_t bandNumber_;
  ControlAttributes attributes_;
  std::string fieldName_;
  std::string boundName_;
};

struct BandAttributes {
  std::optional<int32_t> x, y;           // report unit; page bands and fixed details: on the page
  std::optional<int32_t> width, height;  // report unit; negative or unset = default
  std::optional<bool> hidden;
  std::optional<bool> absolute;      // detail fixed on the page at its own position
  std::optional<bool> pageBefore;    // detail starts a new page
  std::optional<bool> pageAfter;     // a new page follows the detail
  std::optional<int> keepWithPrior;  // on one page with the n details printed before it
  std::optional<int> keepWithNext;   // on one page with the n details printed after it
};

class VELMOR_EXPORT Band {
 public:
  Band(int32_t number, BandKind kind, int detailNumber)
      : number_(number), kind_(kind), detailNumber_(detailNumber) {}

  int32_t number() const { return number_; }
  BandKind kind() const { return kind_; }
  int detailNumber() const { return detailNumber_; }  // 1, 2, … for details; 0 otherwise
  const BandAttributes& attributes() const { return attributes_; }
  // Numbers of the controls created in the band, in creation order.
  const std::vector<int32_t>& controls() const { return controls_; }

  void SetX(int32_t x) { attributes_.x = x; }
  void SetY(int32_t y) { attributes_.y = y; }
  void SetWidth(int32_t width) { attributes_.width = width; }
  void SetHeight(int32_t height) { attributes_.height = height; }
  void SetHidden(bool hidden) { attributes_.hidden = hidden; }
  void SetAbsolute(bool on = true) { attributes_.absolute = on; }
  void SetPageBefore(bool on = true) { attributes_.pageBefore = on; }
  void SetPageAfter(bool on = true) { attributes_.pageAfter = on; }
  void SetKeepWithPrior(int count) { attributes_.keepWithPrior = count; }
  void SetKeepWithNext(int count) { attributes_.keepWithNext = count; }

 private:
  friend class Report;
  int32_t number_;
  BandKind kind_;
  int detailNumber_;
  BandAttributes attributes_;
  std::vector<int32_t> controls_;
};

struct ReportAttributes {
  std::optional<Unit> unit;  // unset = thousandths of an inch
  std::optional<bool> landscape;
  std::optional<int32_t> x, y;  // print area, report unit, on the page
  std::optional<int32_t> width, height;
  FontAttributes font;  // the default font
};

class VELMOR_EXPORT Report {
 public:
  Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // A report of its own with the same paper, attributes, bands, controls,
  // bindings and values: one prepared report prints many times at once.
  std::unique_ptr<Report> Copy() const;

  // --- the host: page and bands -------------------------------------------
  // Paper size in millimetres as portrait (width ≤ height); default A4.
  // Landscape swaps the two when printing.
  void SetPaperSize(double widthMm, double heightMm);
  double paperWidthMm() const { return paperWidthMm_; }
  double paperHeightMm() const { return paperHeightMm_; }

  // Adds a band under the host's control number. Returns nullptr when the
  // number is already a band's, or a page form/header/footer already exists,
  // or a detail number below 1 is given for a detail.
  Band* AddBand(BandKind kind, int32_t number, int detailNumber = 0);

  // --- what a design sets (the runtime) -----------------------------------
  void SetUnit(Unit unit) { attributes_.unit = unit; }
  void SetLandscape(bool on = true) { attributes_.landscape = on; }
  void SetX(int32_t x) { attributes_.x = x; }
  void SetY(int32_t y) { attributes_.y = y; }
  void SetWidth(int32_t width) { attributes_.width = width; }
  void SetHeight(int32_t height) { attributes_.height = height; }
  void SetFontName(std::string name) { attributes_.font.name = std::move(name); }
  void SetFontSize(int points) { attributes_.font.size = points; }
  void SetFontStyle(int style) { attributes_.font.style = style; }
  void SetFontColour(int32_t colour) { attributes_.font.colour = colour; }

  // Creates a hidden control in a band. Returns nullptr when the band is
  // unknown or the control number is taken.
  Control* CreateControl(ControlKind kind, int32_t number, int32_t bandNumber);

  // --- read back ------------------------------------------------------------
  const ReportAttributes& attributes() const { return attributes_; }
  Unit unit() const { return attributes_.unit.value_or(Unit::kThousandths); }
  bool landscape() const { return attributes_.landscape.value_or(false); }
  // The print area in the report unit; unset values default to the whole page.
  int32_t X() const;
  int32_t Y() const;
  int32_t Width() const;
  int32_t Height() const;

  Band* FindBand(int32_t number);
  const Band* FindBand(int32_t number) const;
  // The detail band with this detail number, or nullptr.
  const Band* FindDetail(int detailNumber) const;
  Control* FindControl(int32_t number);
  const Control* FindControl(int32_t number) const;
  // Bands in the order they were added.
  const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }

  // --- field values -----------------------------------------------------------
  // Binds a control to a field name; false when the control is unknown.
  bool BindControl(int32_t controlNumber, std::string_view fieldName);
  // The current value of a field name (upper-cased; case does not matter).
  void SetValue(std::string_view fieldName, Value value);
  void ClearValues() { values_.clear(); }
  // nullptr when the field has no value.
  const Value* FindValue(std::string_view fieldName) const;

  // Lengths in the report unit converted to thousandths of an inch.
  double ToThousandths(double length) const;
  double FromThousandths(double thousandths) const;

 private:
  double paperWidthMm_ = 210.0;
  double paperHeightMm_ = 297.0;
  ReportAttributes attributes_;
  std::vector<std::unique_ptr<Band>> bands_;
  std::map<int32_t, std::unique_ptr<Control>> controls_;
  std::map<std::string, Value, std::less<>> values_;
};

// Upper-cases ASCII letters; other bytes are kept (UTF-8 safe).
VELMOR_EXPORT std::string UpperField(std::string_view name);

}  // namespace velmor::report
