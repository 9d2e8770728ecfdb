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

// Created by Report::CreateControl; the report owns it.
class VELMOR_EXPORT Control {
 public:
  Control(int32_t number, ControlKind kind, int32_t bandNumber);
  Control(const Control& other);
  Control& operator=(const Control& other);
  ~Control();

  int32_t number() const;
  ControlKind kind() const;
  int32_t bandNumber() const;
  const ControlAttributes& attributes() const;

  void SetX(int32_t x);
  void SetY(int32_t y);
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  void SetText(std::string text);
  void SetFontName(std::string name);
  void SetFontSize(int points);
  void SetFontStyle(int style);
  void SetFontColour(int32_t colour);
  void SetJustify(Justify justify);
  void SetTransparent(bool on = true);
  void SetLineColour(int32_t colour);
  void SetFillColour(int32_t colour);
  void SetRoundCorners(bool on = true);
  void SetBoxed(bool on = true);
  void SetPageNumber(bool on = true);
  void SetResize(bool on = true);
  void SetHidden(bool hidden);

  // The field whose current value this control prints (field, image, check
  // box, text); empty = none. Stored upper-cased.
  const std::string& fieldName() const;
  void Bind(std::string_view fieldName);

 private:
  // The data lies behind a pointer so that it can grow without changing
  // the class a host compiled against.
  struct Data;
  std::unique_ptr<Data> data_;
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

// Added by Report::AddBand; the report owns it.
class VELMOR_EXPORT Band {
 public:
  Band(int32_t number, BandKind kind, int detailNumber);
  Band(const Band& other);
  Band& operator=(const Band& other);
  ~Band();

  int32_t number() const;
  BandKind kind() const;
  int detailNumber() const;  // 1, 2, … for details; 0 otherwise
  const BandAttributes& attributes() const;
  // Numbers of the controls created in the band, in creation order.
  const std::vector<int32_t>& controls() const;

  void SetX(int32_t x);
  void SetY(int32_t y);
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  void SetHidden(bool hidden);
  void SetAbsolute(bool on = true);
  void SetPageBefore(bool on = true);
  void SetPageAfter(bool on = true);
  void SetKeepWithPrior(int count);
  void SetKeepWithNext(int count);

 private:
  friend class Report;
  struct Data;
  std::unique_ptr<Data> data_;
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
  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // A report of its own with the same paper, attributes, bands, controls,
  // bindings and values: one prepared report prints many times at once.
  std::unique_ptr<Report> Copy() const;

  // --- the host: page and bands -------------------------------------------
  // Paper size in millimetres as portrait (width ≤ height); default A4.
  // Landscape swaps the two when printing.
  void SetPaperSize(double widthMm, double heightMm);
  double paperWidthMm() const;
  double paperHeightMm() const;

  // Adds a band under the host's control number. Returns nullptr when the
  // number is already a band's, or a page form/header/footer already exists,
  // or a detail number below 1 is given for a detail.
  Band* AddBand(BandKind kind, int32_t number, int detailNumber = 0);

  // --- what a design sets (the runtime) -----------------------------------
  void SetUnit(Unit unit);
  void SetLandscape(bool on = true);
  void SetX(int32_t x);
  void SetY(int32_t y);
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  void SetFontName(std::string name);
  void SetFontSize(int points);
  void SetFontStyle(int style);
  void SetFontColour(int32_t colour);

  // Creates a hidden control in a band. Returns nullptr when the band is
  // unknown or the control number is taken.
  Control* CreateControl(ControlKind kind, int32_t number, int32_t bandNumber);

  // --- read back ------------------------------------------------------------
  const ReportAttributes& attributes() const;
  Unit unit() const;
  bool landscape() const;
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
  const std::vector<std::unique_ptr<Band>>& bands() const;

  // --- field values -----------------------------------------------------------
  // Binds a control to a field name; false when the control is unknown.
  bool BindControl(int32_t controlNumber, std::string_view fieldName);
  // The current value of a field name (upper-cased; case does not matter).
  void SetValue(std::string_view fieldName, Value value);
  void ClearValues();
  // nullptr when the field has no value.
  const Value* FindValue(std::string_view fieldName) const;

  // Lengths in the report unit converted to thousandths of an inch.
  double ToThousandths(double length) const;
  double FromThousandths(double thousandths) const;

 private:
  struct Data;
  std::unique_ptr<Data> data_;
};

// Upper-cases ASCII letters; other bytes are kept (UTF-8 safe).
VELMOR_EXPORT std::string UpperField(std::string_view name);

}  // namespace velmor::report
