// SPDX-License-Identifier: Apache-2.0
#include "platform/report/picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace report {
namespace {

// Widths and places beyond this are absurd; saturating keeps the arithmetic
// defined whatever digits a picture holds.
constexpr int kSaturation = 65535;
constexpr std::size_t kMaxCurrency = 20;

// Compares with ASCII directly, so that the locale has no influence and bytes above 127 can be
// passed.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view TrimBoth(std::string_view text) {
  text = TrimRight(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

int Accumulate(int value, char digit) {
  // The limit is 6552: one more digit gives at most 65529. From 6553 on the result is 65535, and
  // further digits leave it there.
  if (value > (kSaturation - 9) / 10) return kSaturation;
  return value * 10 + (digit - '0');
}

// Bytes of the form 10xxxxxx continue a UTF-8 character; all others start one.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts to at most maxBytes without splitting a UTF-8 character.
std::string CutBytes(std::string text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  while (end > 0 && IsContinuation(text[end])) --end;
  text.resize(end);
  return text;
}

// Leading part of at most `count` UTF-8 characters.
std::string_view CutChars(std::string_view text, std::size_t count) {
  // Steps over one starting byte and its continuation bytes per character, so "é" counts as one
  // although it takes two bytes.
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
    ++i;
    while (i < text.size() && IsContinuation(text[i])) ++i;
  }
  return text.substr(0, i);
}

std::size_t CharCount(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

// Capped, because a picture may ask for tens of thousands of places.
std::string Marks(std::size_t count) { return std::string(std::min(count, kMaxPictureText), '#'); }

// A backquote stands for a comma, as StoredPicture writes it. An end of text or any other
// character gives the kind's usual separator.
char Separator(std::string_view text, std::size_t index, char fallback) {
  if (index >= text.size()) return fallback;
  char c = text[index];
  if (c == '.' || c == '-' || c == '_') return c;
  if (c == '`') return ',';
  return fallback;
}

void ParseNumber(std::string_view text, NumberPicture& number) {
  // 0 before the width, 1 within it, 2 after the decimal mark. The same character means different
  // things in each: a minus in phase 0 is leading and later trailing, and a "0" in phase 0 is the
  // fill. In "@N-10.2" the minus leads, the width is 10 and the places are 2.
  int phase = 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    char c = text[i];
    if (c == '~') {
      // The currency text ends at the next "~" or, without one, at the end of the picture. Its
      // trailing blanks are dropped, while leading ones stay.
      std::size_t close = text.find('~', i + 1);
      std::string_view currency = text.substr(i + 1, close == std::string_view::npos ? std::string_view::npos
                                                                                    : close - i - 1);
      std::string value(CutChars(currency, kMaxCurrency));
      value = std::string(TrimRight(value));
      (phase == 0 ? number.prefix : number.suffix) = value;
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '-') {
      (phase == 0 ? number.leadingMinus : number.trailingMinus) = true;
    } else if (c == '_') {
      number.fill = '_';
    } else if (c == '0') {
      if (phase == 0) number.fill = '0';
      else if (phase == 1) number.width = Accumulate(number.width, '0');
      else number.places = Accumulate(number.places, '0');
    } else if (IsDigit(c)) {
      if (phase == 2) {
        number.places = Accumulate(number.places, c);
      } else {
        // The first digit other than zero starts the width, so that a zero after it, as in 10,
        // counts as a digit and not as the fill.
        number.width = Accumulate(number.width, c);
        phase = 1;
      }
    } else if (c == '.' || c == ',' || c == '`') {
      phase = 2;
      number.decimalMark = c;
    } else if (c == 'B' || c == 'b') {
      number.blankWhenZero = true;
    }
  }
  // One place is reserved for the sign, so only one position can hold; the leading one wins.
  if (number.leadingMinus) number.trailingMinus = false;
}

// Templates shared by samples and values; 'S' is the separator.
constexpr std::string_view kDateTemplates[] = {
    "mmSddSyy",  "mmSddSyyyy", "mmm dd, yyyy", "mmmmmmmm dd, yyyy", "ddSmmSyy", "ddSmmSyyyy",
    "dd mmm yy", "dd mmm yyyy", "yySmmSdd",    "yyyySmmSdd",        "yymmdd",   "yyyymmdd",
    "mmSyy",     "mmSyyyy",     "yySmm",       "yyyySmm"};
constexpr std::string_view kTimeTemplates[] = {"hhSmm",    "hhmm",   "hhSmmXM",
                                               "hhSmmSss", "hhmmss", "hhSmmSssXM"};

// The numbers count from 1 and are used as indexes unchecked. ParsePicture lets through 1 to 16
// for dates and 1 to 6 for times.
std::string_view Template(const Picture& picture) {
  if (picture.kind == PictureKind::kDate) return kDateTemplates[picture.dateNumber - 1];
  return kTimeTemplates[picture.timeNumber - 1];
}

std::string WithSeparator(std::string_view pattern, char separator) {
  std::string out(pattern);
  std::replace(out.begin(), out.end(), 'S', separator);
  return out;
}

// Declared early because blanks and overflow marks need the sample's length, while the sample is
// built further down.
std::size_t SampleLength(const Picture& picture);

std::string Blank(const Picture& picture) { return std::string(SampleLength(picture), ' '); }
std::string Overflow(const Picture& picture) { return Marks(SampleLength(picture)); }

// ---- numbers as exact decimal digits ----

struct Digits {
  bool negative = false;
  std::string integer;   // no leading zeros; "0" for zero
  std::string fraction;  // exactly the places asked for after Round
  bool IsZero() const {
    // Relies on the integer part having no leading zeros; "00" would not be recognised.
    return integer == "0" && fraction.find_first_not_of('0') == std::string::npos;
  }
};

void Normalise(Digits& digits) {
  std::size_t first = digits.integer.find_first_not_of('0');
  // "007" becomes "7", and "000" becomes "0" rather than an empty text.
  digits.integer = first == std::string::npos ? "0" : digits.integer.substr(first);
}

// Half away from zero on the exact digits.
void Round(Digits& digits, int places) {
  std::size_t keep = static_cast<std::size_t>(places);
  if (digits.fraction.size() <= keep) {
    digits.fraction.append(keep - digits.fraction.size(), '0');
    return;
  }
  // The first dropped digit is enough to decide, because the digits are exact and the sign is kept
  // apart.
  bool up = digits.fraction[keep] >= '5';
  digits.fraction.resize(keep);
  if (!up) return;
  // Rounds the whole number as one string, so that a carry can pass the decimal point: 9.996 to
  // two places is "999", becomes "1000" and is split into 10 and 00.
  std::string all = digits.integer + digits.fraction;
  std::size_t i = all.size();
  while (i > 0) {
    --i;
    if (all[i] == '9') {
      all[i] = '0';
    } else {
      ++all[i];
      break;
    }
    // Reached with i at 0 only when the first digit was a 9 too, so the number grows by one digit.
    if (i == 0) all.insert(all.begin(), '1');
  }
  digits.integer = all.substr(0, all.size() - keep);
  digits.fraction = all.substr(all.size() - keep);
}

// Takes an optional sign, digits and at most one point, with blanks around them. "5." and ".5" are
// accepted, "." and "1e3" are not. A second point lands in the fraction and fails the digit check
// there.
bool FromText(std::string_view text, Digits& digits) {
  text = TrimBoth(text);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    digits.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t point = text.find('.');
  std::string_view integer = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (integer.empty() && fraction.empty()) return false;
  auto digitsOnly = [](std::string_view part) { return std::all_of(part.begin(), part.end(), IsDigit); };
  if (!digitsOnly(integer) || !digitsOnly(fraction)) return false;
  digits.integer = integer.empty() ? "0" : std::string(integer);
  digits.fraction = std::string(fraction);
  Normalise(digits);
  return true;
}

// The shortest decimal that reads back as the same double: 1.005 is taken as
// the 1.005 the host meant, not as the binary 1.00499999999999989...
bool FromDouble(double value, Digits& digits) {
  if (!std::isfinite(value)) return false;
  char buffer[400];  // DBL_MAX written out in full has 309 digits
  // Written without an exponent, which FromText could not read, and without the sign, which is
  // added from the value afterwards.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
  if (result.ec != std::errc()) return false;
  if (!FromText(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), digits)) return false;
  digits.negative = std::signbit(value);
  return true;
}

bool FromDecimal(const Decimal& value, Digits& digits) {
  if (value.scale < 0 || value.scale > 18) return false;
  digits.negative = value.units < 0;
  // Negates as unsigned, because the lowest signed value has no positive counterpart.
  uint64_t magnitude = value.units < 0 ? 0 - static_cast<uint64_t>(value.units) : static_cast<uint64_t>(value.units);
  std::string all = std::to_string(magnitude);
  std::size_t scale = static_cast<std::size_t>(value.scale);
  // Pads with zeros so that one digit remains before the point: 5 units at scale 2 become "005",
  // which is 0 and 05.
  if (all.size() <= scale) all.insert(0, scale + 1 - all.size(), '0');
  digits.integer = all.substr(0, all.size() - scale);
  digits.fraction = all.substr(all.size() - scale);
  Normalise(digits);
  return true;
}

bool ToDigits(const Value& value, Digits& digits) {
  if (const double* number = std::get_if<double>(&value)) return FromDouble(*number, digits);
  if (const Decimal* decimal = std::get_if<Decimal>(&value)) return FromDecimal(*decimal, digits);
  if (const std::string* text = std::get_if<std::string>(&value)) return FromText(*text, digits);
  // A date or a time is no number; the callers then print overflow marks.
  return false;
}

// Blank text is no value, for numbers as for dates and times.
bool IsBlankText(const Value& value) {
  const std::string* text = std::get_if<std::string>(&value);
  return text != nullptr && TrimBoth(*text).empty();
}

// Digits with a group mark before every third one from the right.
std::string Grouped(const std::string& integer, char mark) {
  std::string out;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    // A mark goes in when the digits still to come are a multiple of three: 1234567 gets marks
    // after 1 and 4.
    if (i > 0 && (integer.size() - i) % 3 == 0) out += mark;
    out += integer[i];
  }
  return out;
}

std::string FormatNumber(const Picture& picture, const Value& value) {
  const NumberPicture& number = picture.number;
  if (IsBlankText(value)) return Blank(picture);
  Digits digits;
  if (!ToDigits(value, digits)) return Overflow(picture);
  Round(digits, number.places);
  // Tested after rounding, so that -0.004 with two places prints as zero without a minus, or as
  // blanks if the picture asks for that.
  if (digits.IsZero()) {
    digits.negative = false;
    if (number.blankWhenZero) return Blank(picture);
  }
  const int positions = number.IntegerPositions();
  // A reserved sign place prints a blank for positive numbers, which keeps columns aligned.
  std::string leadingSign = number.leadingMinus ? " " : "";
  std::string trailingSign = number.trailingMinus ? " " : "";
  std::string integer;
  if (number.fill == '0') {
    // This branch writes no group marks and fills all positions with zeros.
    if (digits.integer.size() > static_cast<std::size_t>(positions)) return Overflow(picture);
    integer = std::string(static_cast<std::size_t>(positions) - digits.integer.size(), '0') + digits.integer;
    // Looks for a place for the minus: the trailing one, then the leading one, then a padding
    // zero. With five positions and no sign place, -42 prints as "-0042", while -12345 overflows.
    if (digits.negative) {
      if (number.trailingMinus) trailingSign = "-";
      else if (number.leadingMinus) leadingSign = "-";
      else if (integer.size() > digits.integer.size()) integer[0] = '-';
      else return Overflow(picture);
    }
  } else {
    // The sign floats before the first digit, and the leading sign's place
    // is room as well: a value is right-aligned in it, marks and all, or does
    // not fit. Never a digit where the picture's grouping puts a mark.
    std::string text = number.Grouped() ? Grouped(digits.integer, number.GroupChar()) : digits.integer;
    if (digits.negative) {
      if (number.trailingMinus) trailingSign = "-";
      else text.insert(text.begin(), '-');
    }
    // With six positions and a leading sign place there is room for seven characters, so "-1,234"
    // gets one blank in front.
    std::size_t room = static_cast<std::size_t>(positions) + leadingSign.size();
    if (text.size() > room) return Overflow(picture);
    integer = std::string(room - text.size(), ' ') + text;
    // That place is already part of `integer`; keeping it would make the text one character too
    // wide.
    leadingSign.clear();
  }
  std::string out = number.prefix + leadingSign + integer;
  if (number.places > 0) out += number.DecimalChar() + digits.fraction;
  out += trailingSign + number.suffix;
  return CutBytes(std::move(out), kMaxPictureText);
}

// ---- dates and times ----

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool ValidDate(const Date& date) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it is used as an index into the table.
  if (date.year < 0 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1) return false;
  int days = kDays[date.month - 1] + (date.month == 2 && IsLeap(date.year) ? 1 : 0);
  return date.day <= days;
}

bool ValidTime(const Time& time) {
  return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 && time.second >= 0 &&
         time.second <= 59;
}

std::string TwoDigits(int value) {
  // Keeps the last two digits only, so 2024 would give "24".
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string FourDigits(int value) { return TwoDigits(value / 100) + TwoDigits(value % 100); }

// Reads exactly `count` digits at `text[at]`.
bool ReadFixed(std::string_view text, std::size_t at, std::size_t count, int& value) {
  // Leaves `value` alone when the text is too short, but may leave part of a number in it when a
  // character is no digit. Callers must look at the result first.
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool DateFromText(std::string_view text, Date& date) {
  text = TrimBoth(text);
  // Checks the shape only, as in 2024-03-09; ValidDate judges month and day later. The length is
  // tested first, so that the indexes exist.
  return text.size() == 10 && text[4] == '-' && text[7] == '-' && ReadFixed(text, 0, 4, date.year) &&
         ReadFixed(text, 5, 2, date.month) && ReadFixed(text, 8, 2, date.day);
}

bool TimeFromText(std::string_view text, Time& time) {
  text = TrimBoth(text);
  // HH:MM carries no seconds, so they are set to zero before the text is read.
  time.second = 0;
  if (text.size() != 5 && text.size() != 8) return false;
  if (text[2] != ':' || !ReadFixed(text, 0, 2, time.hour) || !ReadFixed(text, 3, 2, time.minute)) return false;
  return text.size() == 5 || (text[5] == ':' && ReadFixed(text, 6, 2, time.second));
}

// Length of the run of `c` starting at `i`.
std::size_t Run(std::string_view text, std::size_t i, char c) {
  std::size_t end = i;
  while (end < text.size() && text[end] == c) ++end;
  return end - i;
}

// A date or time handed over as such or as text; blank text means no value.
enum class Given { kValue, kBlank, kUnreadable };

// Accepts the value as type T or as text for `fromText`. Any other type is unreadable, so a plain
// number is not taken for a date or a time.
template <typename T>
Given Take(const Value& value, T& out, bool (*fromText)(std::string_view, T&)) {
  if (const T* given = std::get_if<T>(&value)) {
    out = *given;
    return Given::kValue;
  }
  const std::string* text = std::get_if<std::string>(&value);
  if (text == nullptr) return Given::kUnreadable;
  if (TrimBoth(*text).empty()) return Given::kBlank;
  return fromText(*text, out) ? Given::kValue : Given::kUnreadable;
}

std::string FormatDate(const Picture& picture, const Value& value) {
  Date date;
  if (Given read = Take(value, date, DateFromText); read != Given::kValue) {
    return read == Given::kBlank ? Blank(picture) : Overflow(picture);
  }
  // A date of all zeros means no date. This must come before ValidDate, which would refuse month 0
  // and print overflow marks.
  if (date.year == 0 && date.month == 0 && date.day == 0) return Blank(picture);
  if (!ValidDate(date)) return Overflow(picture);
  std::string_view pattern = Template(picture);
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    // The length of a run picks the form: two letters of m give digits, three the short name, and
    // the longer run the full name.
    std::size_t run = (c == 'y' || c == 'm' || c == 'd') ? Run(pattern, i, c) : 1;
    // Month names are not padded, so the text can differ from the sample's length: May takes three
    // characters and September nine, where the pattern has eight.
    if (c == 'y') out += run == 4 ? FourDigits(date.year) : TwoDigits(date.year % 100);
    else if (c == 'm' && run == 2) out += TwoDigits(date.month);
    else if (c == 'm' && run == 3) out += MonthAbbreviation(date.month);
    else if (c == 'm') out += MonthName(date.month);
    else if (c == 'd') out += TwoDigits(date.day);
    else if (c == 'S') out += picture.separator;
    else out += c;
    i += run;
  }
  return out;
}

std::string FormatTime(const Picture& picture, const Value& value) {
  Time time;
  if (Given read = Take(value, time, TimeFromText); read != Given::kValue) {
    return read == Given::kBlank ? Blank(picture) : Overflow(picture);
  }
  if (!ValidTime(time)) return Overflow(picture);
  std::string_view pattern = Template(picture);
  bool twelveHour = pattern.find("XM") != std::string_view::npos;
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] == 'S') {
      out += picture.separator;
      ++i;
      continue;
    }
    // Apart from the separator, time patterns consist of pairs, so two characters can be read at a
    // time.
    std::string_view token = pattern.substr(i, 2);
    // On a twelve-hour clock, hour 0 prints as 12 and hour 13 as 01.
    if (token == "hh") out += TwoDigits(twelveHour ? (time.hour % 12 == 0 ? 12 : time.hour % 12) : time.hour);
    else if (token == "mm") out += TwoDigits(time.minute);
    else if (token == "ss") out += TwoDigits(time.second);
    else out += time.hour < 12 ? "AM" : "PM";
    i += 2;
  }
  return out;
}

// ---- patterns and strings ----

std::string FormatPattern(const Picture& picture, const Value& value) {
  const std::string& pattern = picture.pattern;
  // Both signs stand for one digit each; everything else in the pattern is copied as it is.
  std::size_t positions = static_cast<std::size_t>(std::count_if(
      pattern.begin(), pattern.end(), [](char c) { return c == '#' || c == '<'; }));
  if (IsBlankText(value)) return Blank(picture);
  Digits digits;
  if (!ToDigits(value, digits)) return Overflow(picture);
  // Patterns have no decimals, so 12.5 prints as 13.
  Round(digits, 0);
  if (digits.IsZero()) digits.negative = false;
  // Zero is let through even if the pattern has no digit places, and then only its fixed
  // characters print.
  if (digits.negative || (digits.integer != "0" && digits.integer.size() > positions)) return Overflow(picture);
  std::string padded = std::string(positions, '0');
  if (digits.integer != "0") padded.replace(positions - digits.integer.size(), digits.integer.size(), digits.integer);
  std::string out;
  std::size_t next = 0;
  bool leading = true;
  for (char c : pattern) {
    if (c != '#' && c != '<') {
      out += c;
      continue;
    }
    char digit = padded[next++];
    // A zero at "<" prints as a blank until a "#" or another digit has been printed. In "<<#-##"
    // the value 42 is padded to 00042 and gives two blanks and "0-42".
    if (leading && c == '<' && digit == '0') {
      out += ' ';
    } else {
      leading = false;
      out += digit;
    }
  }
  return out;
}

std::string PlainNumber(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  char buffer[64];
  // Shortest form that reads back as the same double, which fits easily into 64 characters.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Text of a value without a formatting picture. Decimals keep their scale, so 1250 units at scale
// 2 print as 12.50. Dates and times use the ISO order, and invalid ones give an empty text.
std::string Plain(const Value& value) {
  if (const double* number = std::get_if<double>(&value)) return PlainNumber(*number);
  if (const Decimal* decimal = std::get_if<Decimal>(&value)) {
    Digits digits;
    if (!FromDecimal(*decimal, digits)) return "#";
    std::string out = (digits.negative && !digits.IsZero() ? "-" : "") + digits.integer;
    return digits.fraction.empty() ? out : out + "." + digits.fraction;
  }
  if (const Date* date = std::get_if<Date>(&value)) {
    if (!ValidDate(*date)) return "";
    return FourDigits(date->year) + "-" + TwoDigits(date->month) + "-" + TwoDigits(date->day);
  }
  if (const Time* time = std::get_if<Time>(&value)) {
    if (!ValidTime(*time)) return "";
    return TwoDigits(time->hour) + ":" + TwoDigits(time->minute) + ":" + TwoDigits(time->second);
  }
  if (const std::string* text = std::get_if<std::string>(&value)) return *text;
  return "";
}

std::size_t SampleLength(const Picture& picture) { return CharCount(Sample(picture)); }

}  // namespace

int NumberPicture::IntegerPositions() const {
  // The width covers the whole printed text, so currency, sign, places and decimal mark are taken
  // off it: width 10 with a sign and two places leaves 10 - 1 - 2 - 1 = 6. Group marks are still
  // included. At least one position remains, however narrow the picture.
  int n = width - static_cast<int>(CharCount(prefix)) - static_cast<int>(CharCount(suffix));
  if (leadingMinus || trailingMinus) n -= 1;
  n -= places;
  if (places > 0) n -= 1;
  return std::clamp(n, 1, kSaturation);
}

bool NumberPicture::IsGroupPosition(int position) const {
  // Positions count from 1 at the left. A mark has three, seven, eleven and so on to its right,
  // because each group takes four characters with its mark. The first position is never a mark, so
  // with eight positions there is one at the fifth only.
  int fromRight = IntegerPositions() - position;
  return Grouped() && position >= 2 && fromRight >= 3 && fromRight % 4 == 3;
}

// Goes by the second character and does not look at the first. A text that cannot be read gives a
// picture in its default state, so callers need no separate error path.
Picture ParsePicture(std::string_view text) {
  text = TrimRight(text);
  Picture picture;
  if (text.size() < 2) return picture;
  const std::size_t length = text.size();
  switch (Upper(text[1])) {
    case 'S': {
      std::string_view digits = text.substr(2);
      if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return picture;
      for (char c : digits) picture.stringWidth = Accumulate(picture.stringWidth, c);
      picture.kind = PictureKind::kString;
      return picture;
    }
    case 'P':
    case 'K':
      picture.kind = PictureKind::kPattern;
      // Drops the two opening characters and the closing one: "@P###P" keeps "###".
      if (length > 3) picture.pattern = std::string(text.substr(2, length - 3));
      return picture;
    case 'T': {
      // Skips one leading zero, so that "@T04" and "@T4" mean the same.
      std::size_t at = (length > 2 && text[2] == '0') ? 3 : 2;
      if (at >= length || !IsDigit(text[at])) return picture;
      int number = text[at] - '0';
      if (number < 1 || number > 6) return picture;
      picture.kind = PictureKind::kTime;
      picture.timeNumber = number;
      picture.separator = Separator(text, at + 1, ':');
      return picture;
    }
    case 'D': {
      std::size_t at = (length > 2 && text[2] == '0') ? 3 : 2;
      if (at >= length || !IsDigit(text[at])) return picture;
      int number = text[at] - '0';
      // Steps past the first digit in any case and takes a second one if it follows: "@D10-" is
      // date 10 with "-" as separator.
      if (++at < length && IsDigit(text[at])) number = number * 10 + (text[at++] - '0');
      if (number < 1 || number > 16) return picture;
      picture.kind = PictureKind::kDate;
      picture.dateNumber = number;
      picture.separator = Separator(text, at, '/');
      return picture;
    }
    case 'N':
      picture.kind = PictureKind::kNumber;
      ParseNumber(text, picture.number);
      return picture;
    default:
      return picture;
  }
}

std::string Sample(const Picture& picture) {
  switch (picture.kind) {
    case PictureKind::kString:
      return std::string(std::min<std::size_t>(static_cast<std::size_t>(picture.stringWidth), kMaxPictureText), '$');
    case PictureKind::kPattern:
      return CutBytes(picture.pattern, kMaxPictureText);
    case PictureKind::kTime:
    case PictureKind::kDate:
      return WithSeparator(Template(picture), picture.separator);
    case PictureKind::kNumber: {
      const NumberPicture& number = picture.number;
      std::string out = number.prefix + (number.leadingMinus ? "-" : "");
      const int positions = number.IntegerPositions();
      // Stops at the longest permitted text, since there can be tens of thousands of positions.
      // Width 10 with a leading minus, comma groups and two places gives "-<<,<<#.##".
      for (int position = 1; position <= positions && out.size() < kMaxPictureText; ++position) {
        if (number.IsGroupPosition(position)) out += number.GroupChar();
        else if (number.fill == '0' || position == positions) out += '#';
        else out += '<';
      }
      if (number.places > 0 && out.size() < kMaxPictureText) {
        out += number.DecimalChar();
        out.append(std::min<std::size_t>(static_cast<std::size_t>(number.places), kMaxPictureText), '#');
      }
      if (out.size() < kMaxPictureText) out += (number.trailingMinus ? "-" : "") + number.suffix;
      return CutBytes(std::move(out), kMaxPictureText);
    }
    case PictureKind::kNone:
      break;
  }
  return std::string();
}

std::string StoredPicture(std::string_view text) {
  std::string out(text);
  std::size_t comma = out.find(',');
  // Only the first comma is replaced. ParseNumber and Separator read the backquote in its place.
  if (comma != std::string::npos) out[comma] = '`';
  return out;
}

std::string FormatValue(const Picture& picture, const Value& value) {
  // A value that is not set prints as nothing at all, whereas blank text prints as blanks of the
  // picture's width.
  if (std::holds_alternative<std::monostate>(value)) return std::string();
  switch (picture.kind) {
    case PictureKind::kNumber:
      return FormatNumber(picture, value);
    case PictureKind::kDate:
      return FormatDate(picture, value);
    case PictureKind::kTime:
      return FormatTime(picture, value);
    case PictureKind::kPattern:
      return CutBytes(FormatPattern(picture, value), kMaxPictureText);
    case PictureKind::kString:
      // The width counts characters and the second limit counts bytes, so both cuts are needed;
      // neither splits a character.
      return CutBytes(std::string(CutChars(Plain(value), static_cast<std::size_t>(picture.stringWidth))),
                      kMaxPictureText);
    case PictureKind::kNone:
      break;
  }
  return CutBytes(Plain(value), kMaxPictureText);
}

std::string_view MonthName(int month) {
  static constexpr std::string_view kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};
  // Any number outside 1 to 12 gives an empty view, which MonthAbbreviation can shorten without a
  // check of its own.
  return month >= 1 && month <= 12 ? kNames[month - 1] : std::string_view();
}

std::string_view MonthAbbreviation(int month) {
  return MonthName(month).substr(0, 3);
}

}  // namespace report
