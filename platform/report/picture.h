// SPDX-License-Identifier: Apache-2.0
// Display pictures: reading a picture text ("@N-12.2", "@D6", "@T4", "@S20",
// "@P(###)###-####P") and printing values through it.
//
// Contract:
// - ParsePicture never fails and never reads outside its argument; a picture
//   it cannot read has kind kNone (the sample is then blank).
// - Every Format* result has the shape of the picture's sample: the same
//   length and the separators in the same places, with "<" positions blank
//   while leading. A grouped number has every group mark in place; it is
//   right-aligned in the integer positions and the leading sign's place, so
//   a value that is not negative may use the sign's place for its first
//   digit. A number that does not fit (too many digits or marks, a minus
//   with no room, not finite) prints as "#" marks of that length; it never
//   prints a wrong or mis-grouped number. Blank text prints blank. Long month
//   names (date picture 4) are the one place where the length follows the
//   value.
// - Results are at most kMaxPictureText bytes.
// - Plain C++, no toolkit; pure functions, safe to call from anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace report {

inline constexpr std::size_t kMaxPictureText = 256;

enum class PictureKind { kNone, kString, kPattern, kTime, kDate, kNumber };

struct NumberPicture {
  int width = 0;             // total characters, digits, marks, signs, currency
  int places = 0;            // digits after the decimal character
  char decimalMark = '.';    // as written: '.', ',' or '`' (grave = ',')
  bool leadingMinus = false; // "-" before the width
  bool trailingMinus = false;// "-" after the width (dropped with leadingMinus)
  char fill = ' ';           // ' ' blanks, '0' zero fill, '_' blanks, no groups
  bool blankWhenZero = false;// "B" or "b" outside currency text
  std::string prefix;        // currency before, trailing blanks removed, <= 20
  std::string suffix;        // currency after, trailing blanks removed, <= 20

  char DecimalChar() const { return decimalMark == '.' ? '.' : ','; }
  char GroupChar() const { return decimalMark == '.' ? ',' : '.'; }
  bool Grouped() const { return fill != '0' && fill != '_'; }
  // Number of integer positions (digits and group marks), at least 1.
  int IntegerPositions() const;
  // True when integer position `position` (1-based, of IntegerPositions())
  // holds a group mark rather than a digit.
  bool IsGroupPosition(int position) const;
};

struct Picture {
  PictureKind kind = PictureKind::kNone;
  int stringWidth = 0;      // kString: characters; 0 = blank sample
  std::string pattern;      // kPattern: characters 3 to L-1 of the text
  int timeNumber = 0;       // kTime: 1..6 (other numbers give kNone)
  int dateNumber = 0;       // kDate: 1..16 (other numbers give kNone)
  char separator = '/';     // kTime ':' by default, kDate '/'; grave reads ','
  NumberPicture number;     // kNumber
};

// Reads a picture text; trailing blanks are ignored, character 1 is not
// examined, character 2 (any case) selects the kind.
Picture ParsePicture(std::string_view text);

// The placeholder text that shows a picture's room and shape:
// "-<<<<,<<#.##" for @N-12.2, "dd/mm/yyyy" for @D6; blank for kNone.
std::string Sample(const Picture& picture);

// The text a picture is stored with: its first "," becomes a grave accent.
std::string StoredPicture(std::string_view text);

struct Decimal {           // units / 10^scale, exactly
  int64_t units = 0;
  int scale = 0;           // 0..18; other scales print as "#" marks
};
struct Date {              // calendar date; all zero = no date (prints blank)
  int year = 0;
  int month = 0;
  int day = 0;
};
struct Time {              // time of day, 0..23, 0..59, 0..59
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// What a host hands over for a field. Text is read as what the picture
// needs: a decimal number ("-1234.5") for number and pattern pictures,
// "YYYY-MM-DD" for dates, "HH:MM[:SS]" for times.
using Value = std::variant<std::monostate, double, Decimal, Date, Time, std::string>;

// The printed text of a value. Without a picture (kNone) the value is written
// plainly (numbers shortest form, dates YYYY-MM-DD, times HH:MM:SS).
std::string FormatValue(const Picture& picture, const Value& value);
inline std::string FormatValue(std::string_view picture, const Value& value) {
  return FormatValue(ParsePicture(picture), value);
}

// Month names used by date pictures, month 1..12; "" otherwise.
std::string_view MonthName(int month);
std::string_view MonthAbbreviation(int month);

}  // namespace report
