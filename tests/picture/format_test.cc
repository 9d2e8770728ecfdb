// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/report/picture.h"

namespace {

using report::Date;
using report::Decimal;
using report::FormatValue;
using report::Time;
using report::Value;

struct FormatCase {
  // Turned into a string_view in the test body, so it must not be null; an empty string stands for
  // no picture.
  const char* picture;
  Value value;
  // The whole expected text, padding included. A result made only of '#' normally marks a value
  // the picture cannot show.
  const char* printed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase; without it a failing case would be shown as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.picture << " -> \"" << c.printed << '"'; }

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, PrintsValue) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatValue(std::string_view(c.picture), c.value), c.printed);
}

// The width counts sign, group marks, decimals and currency text. "1,234,567.89" fills all 12
// places of @N-12.2, so the same size of number with a minus needs 13 and prints as '#'. In
// "EUR-123,456.78" the minus takes the blank that ends the prefix. Rounding comes before the tests
// for zero and sign: 0.001 is blank under B, and -0.001 prints 0.00 without a minus. The double
// 1.005 lies slightly below its decimal form, so rounding its binary value would give 1.00, not
// the expected 1.01. A trailing sign keeps its column as a blank for positive numbers.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatTest,
    ::testing::Values(
        FormatCase{"@N-12.2", -1234.5, "   -1,234.50"}, FormatCase{"@N-12.2", 1234.5, "    1,234.50"},
        FormatCase{"@N-12.2", -12345678.0, "############"},
        // A value that fills every digit slot has all its group marks or does not fit.
        FormatCase{"@N-12.2", 1234567.89, "1,234,567.89"}, FormatCase{"@N-12.2", -9999999.99, "############"},
        FormatCase{"@N-12.2", -1234567.0, "############"}, FormatCase{"@N-12.2", 999999.99, "  999,999.99"},
        FormatCase{"@N-12.2", -999999.99, " -999,999.99"}, FormatCase{"@N12.2", 1234567.89, "1,234,567.89"},
        FormatCase{"@N12.2", 12345678.9, "############"}, FormatCase{"@N8", 1234567.0, "########"},
        FormatCase{"@N8", 234567.0, " 234,567"}, FormatCase{"@N-8", 1234567.0, "########"},
        FormatCase{"@N4", 1234.0, "####"}, FormatCase{"@N4", 999.0, " 999"}, FormatCase{"@N-4", -999.0, "-999"},
        FormatCase{"@N5", 1234.0, "1,234"}, FormatCase{"@N-6", 12345.0, "12,345"},
        FormatCase{"@N~EUR ~-14.2", 1234567.89, "##############"},
        FormatCase{"@N~EUR ~-14.2", 123456.78, "EUR 123,456.78"}, FormatCase{"@N~EUR ~-14.2", -123456.78, "EUR-123,456.78"},
        FormatCase{"@N10`2", 1234567.0, "##########"}, FormatCase{"@N12`2", 1234567.0, "1.234.567,00"},
        FormatCase{"@N-_8", 12345678.0, "12345678"}, FormatCase{"@N-04", -123.0, "-123"},
        FormatCase{"@N04.1", -0.5, "-0.5"}, FormatCase{"@N03.1", -0.5, "###"},
        FormatCase{"@N10`2", 12345.678, " 12.345,68"}, FormatCase{"@N10,2", 0.5, "      0,50"},
        FormatCase{"@N12-", -1234567.0, "  1,234,567-"}, FormatCase{"@N12-", 42.0, "         42 "},
        FormatCase{"@N9", 1234567.0, "1,234,567"}, FormatCase{"@N9", 12345678.0, "#########"},
        FormatCase{"@N9", 12.0, "       12"}, FormatCase{"@N9", -123.0, "     -123"},
        FormatCase{"@N9", -1234567.0, "#########"}, FormatCase{"@N3", 999.0, "999"}, FormatCase{"@N3", 1000.0, "###"},
        FormatCase{"@N3", 0.0, "  0"}, FormatCase{"@N05", 42.0, "00042"}, FormatCase{"@N05", -42.0, "-0042"},
        FormatCase{"@N05", -12345.0, "#####"}, FormatCase{"@N-05", -42.0, "-0042"},
        FormatCase{"@N_10", 1234567.0, "   1234567"}, FormatCase{"@N~$~12.2", 1234.5, "$   1,234.50"},
        FormatCase{"@N12.2~ kr~", 99.999, "   100.00 kr"}, FormatCase{"@N0", 7.0, "7"}, FormatCase{"@N0", 12.0, "#"},
        FormatCase{"@N3.2", 1.234, "1.23"}, FormatCase{"@N3.2", 12.0, "####"},
        FormatCase{"@N12.2B", 0.0, "            "}, FormatCase{"@N12.2B", 0.001, "            "},
        FormatCase{"@N12.2b", 1.0, "        1.00"}, FormatCase{"@N12.2", 0.0, "        0.00"},
        FormatCase{"@N12.2", -0.001, "        0.00"}, FormatCase{"@n6", 5.0, "     5"},
        // Half away from zero, on the shortest decimal that reads back as the double.
        FormatCase{"@N6.2", 0.125, "  0.13"}, FormatCase{"@N6.2", -0.125, " -0.13"}, FormatCase{"@N6.2", 1.005, "  1.01"},
        FormatCase{"@N6.2", 2.675, "  2.68"}, FormatCase{"@N8.2", 1e-7, "    0.00"},
        FormatCase{"@N4", 9.5, "  10"}, FormatCase{"@N6.2", 9.999, " 10.00"},
        // Exact decimals and text.
        FormatCase{"@N-12.2", Decimal{-123456, 2}, "   -1,234.56"}, FormatCase{"@N12.2", Decimal{5, 3}, "        0.01"},
        FormatCase{"@N20", Decimal{std::numeric_limits<int64_t>::min(), 0}, "####################"},
        FormatCase{"@N-27", Decimal{std::numeric_limits<int64_t>::min(), 0}, " -9,223,372,036,854,775,808"},
        FormatCase{"@N9", Decimal{1, 19}, "#########"}, FormatCase{"@N12.2", std::string(" 1234.565 "), "    1,234.57"},
        FormatCase{"@N12.2", std::string("12a"), "############"},
        // Blank text is no value, as for dates and times.
        FormatCase{"@N-12.2", std::string(""), "            "}, FormatCase{"@N05", std::string("  "), "     "},
        FormatCase{"@P(###)###-####P", std::string(" "), "             "},
        FormatCase{"@N6", std::numeric_limits<double>::infinity(), "######"},
        FormatCase{"@N6", std::nan(""), "######"}, FormatCase{"@N6", 1e300, "######"},
        FormatCase{"@N6", Date{2024, 1, 1}, "######"}));

// A character after the picture number replaces the separator, with the grave accent printing as a
// comma. Impossible dates, such as 29 February 2023, fill the field with '#', while the all-zero
// date and empty text leave it blank. Text must be in year-month-day form: "2024-03-07" is read,
// "7.3.2024" is not, and a plain number such as 20240307 is not taken for a date.
INSTANTIATE_TEST_SUITE_P(
    Dates, FormatTest,
    ::testing::Values(FormatCase{"@D1", Date{2024, 3, 7}, "03/07/24"}, FormatCase{"@D2-", Date{2024, 3, 7}, "03-07-2024"},
                      FormatCase{"@D3", Date{2024, 3, 7}, "Mar 07, 2024"},
                      FormatCase{"@D4", Date{2024, 9, 7}, "September 07, 2024"},
                      FormatCase{"@D4", Date{2024, 5, 7}, "May 07, 2024"}, FormatCase{"@D5", Date{2024, 3, 7}, "07/03/24"},
                      FormatCase{"@D6.", Date{2024, 3, 7}, "07.03.2024"}, FormatCase{"@D7", Date{2024, 3, 7}, "07 Mar 24"},
                      FormatCase{"@D8", Date{2024, 12, 31}, "31 Dec 2024"}, FormatCase{"@D9", Date{2024, 3, 7}, "24/03/07"},
                      FormatCase{"@D010", Date{2024, 3, 7}, "2024/03/07"}, FormatCase{"@D11", Date{2005, 3, 7}, "050307"},
                      FormatCase{"@D12", Date{2024, 3, 7}, "20240307"}, FormatCase{"@D13_", Date{2024, 3, 7}, "03_24"},
                      FormatCase{"@D14", Date{2024, 3, 7}, "03/2024"}, FormatCase{"@D15", Date{2024, 3, 7}, "24/03"},
                      FormatCase{"@D16`", Date{2024, 3, 7}, "2024,03"}, FormatCase{"@D6", Date{2024, 2, 29}, "29/02/2024"},
                      FormatCase{"@D6", Date{2023, 2, 29}, "##########"}, FormatCase{"@D6", Date{2024, 13, 1}, "##########"},
                      FormatCase{"@D6", Date{0, 0, 0}, "          "}, FormatCase{"@D6", std::string("2024-03-07"), "07/03/2024"},
                      FormatCase{"@D6", std::string(""), "          "}, FormatCase{"@D6", std::string("7.3.2024"), "##########"},
                      FormatCase{"@D6", 20240307.0, "##########"}));

// Pictures without seconds drop them, so 9:05:07 prints as 09:05. On the 12-hour clock hour 0
// prints as 12 AM and hour 12 as 12 PM. Hour 24 is out of range. Text may leave out the seconds,
// which then count as 00, but it needs its colons: "1730" fails.
INSTANTIATE_TEST_SUITE_P(
    Times, FormatTest,
    ::testing::Values(FormatCase{"@T1", Time{9, 5, 7}, "09:05"}, FormatCase{"@T2", Time{9, 5, 7}, "0905"},
                      FormatCase{"@T03", Time{0, 5, 0}, "12:05AM"}, FormatCase{"@T3", Time{12, 0, 0}, "12:00PM"},
                      FormatCase{"@T3", Time{23, 59, 0}, "11:59PM"}, FormatCase{"@T4.", Time{9, 5, 7}, "09.05.07"},
                      FormatCase{"@T5", Time{13, 5, 7}, "130507"}, FormatCase{"@T6", Time{13, 5, 7}, "01:05:07PM"},
                      FormatCase{"@T1", Time{24, 0, 0}, "#####"}, FormatCase{"@T4", std::string("17:30"), "17:30:00"},
                      FormatCase{"@T4", std::string("17:30:15"), "17:30:15"}, FormatCase{"@T4", std::string("1730"), "########"}));

// @S counts characters, not bytes: @S3 keeps three two-byte UTF-8 letters, six bytes in all. It
// cuts long text but does not pad short text. In a pattern '#' prints a digit even when it is a
// leading zero, and '<' prints a blank for one until a digit has been printed: 5 gives "005" under
// #<# and " 05" under <#<. Eleven digits for ten slots, a negative number or letters fill the
// field with '#'.
INSTANTIATE_TEST_SUITE_P(
    StringsAndPatterns, FormatTest,
    ::testing::Values(FormatCase{"@S5", std::string("Velmor reports"), "Velmo"}, FormatCase{"@S20", std::string("short"), "short"},
                      FormatCase{"@S3", std::string("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"), "\xC3\xA4\xC3\xB6\xC3\xBC"},
                      FormatCase{"@S0", std::string("gone"), ""}, FormatCase{"@S4", 123456.0, "1234"},
                      FormatCase{"@P(###)###-####P", 5551234567.0, "(555)123-4567"},
                      FormatCase{"@P(###)###-####P", std::string("0301234567"), "(030)123-4567"},
                      FormatCase{"@P(###)###-####P", 55512345678.0, "#############"},
                      FormatCase{"@pPage <<#p", 5.0, "Page   5"}, FormatCase{"@pPage <<#p", 120.0, "Page 120"},
                      FormatCase{"@pPage <<#p", 0.0, "Page   0"}, FormatCase{"@P<<<P", 0.0, "   "},
                      FormatCase{"@P#<#P", 5.0, "005"}, FormatCase{"@P<#<P", 5.0, " 05"},
                      FormatCase{"@P###P", -5.0, "###"}, FormatCase{"@P###P", std::string("abc"), "###"}));

// An empty or unrecognised picture falls back to the plain form of the value, and a Decimal keeps
// its scale there: -1050 with scale 2 prints as -10.50. An empty Value prints nothing even under
// @N9, unlike blank text, which still fills the width with blanks.
INSTANTIATE_TEST_SUITE_P(
    NoPicture, FormatTest,
    ::testing::Values(FormatCase{"", 2.5, "2.5"}, FormatCase{"@E12.2", Decimal{-1050, 2}, "-10.50"},
                      FormatCase{"", Date{2024, 3, 7}, "2024-03-07"}, FormatCase{"", Time{7, 8, 9}, "07:08:09"},
                      FormatCase{"", std::string("as is"), "as is"}, FormatCase{"@N9", Value{}, ""}));

// The printed value takes the room and the separators the designer showed.
TEST(FormatShape, PrintedValueMatchesSample) {
  // A picture listed here must print at one fixed width. @D4 could not join, because its month
  // names vary in length: "May 07, 2024" against "September 07, 2024".
  const char* pictures[] = {"@N-12.2", "@N10`2", "@N12-", "@N9", "@N3", "@N05", "@N_10", "@N~$~12.2",
                            "@N12.2~ kr~", "@N0", "@N3.2", "@N20.4", "@N-15`3", "@D1", "@D2-", "@D3", "@D5",
                            "@D6.", "@D7", "@D8", "@D9", "@D010", "@D11", "@D12", "@D13_", "@D14", "@D15",
                            "@D16`", "@T1", "@T2", "@T03", "@T4.", "@T5", "@T6-", "@P(###)###-####P"};
  // Each value meets each picture, including those of another type; such pairs still have to fill
  // the right width.
  const Value values[] = {0.0, 7.0, -3.25, 1234.5, -98765.4321, Date{2024, 11, 30}, Time{18, 4, 59},
                          5551234567.0};
  for (const char* text : pictures) {
    report::Picture picture = report::ParsePicture(text);
    std::string sample = report::Sample(picture);
    for (const Value& value : values) {
      std::string printed = FormatValue(picture, value);
      // This has to be an ASSERT: the loop below indexes both strings by the sample's length and
      // would run past a shorter result.
      ASSERT_EQ(printed.size(), sample.size()) << text << " printed \"" << printed << '"';
      // An overflow or a mismatched type has no digits or separators to compare, so only its
      // length counts.
      if (printed.find_first_not_of('#') == std::string::npos) continue;
      for (std::size_t i = 0; i < sample.size(); ++i) {
        char s = sample[i];
        char p = printed[i];
        // A minus may take a digit slot when the picture reserves no sign column: @N05 has the
        // sample "#####" and prints -3.25 as "-0003".
        if (s == '#') {
          EXPECT_TRUE(p == '-' || std::isdigit(static_cast<unsigned char>(p))) << text << " at " << i << ": " << printed;
        }
        if (s == '<') {
          EXPECT_TRUE(p == ' ' || p == '-' || std::isdigit(static_cast<unsigned char>(p))) << text << ": " << printed;
        }
        // A group mark gives way to padding or the sign in short numbers. Under @N9 the sample is
        // "<,<<<,<<#" and -123 prints with five blanks before it, which puts the minus on the
        // second comma.
        if (s == '.' || s == ',' || s == '/' || s == ':') {
          EXPECT_TRUE(p == s || p == ' ' || p == '-') << text << ": " << printed;
        }
      }
    }
  }
}

TEST(ParsePicture, ReadsNumberFields) {
  // The parts come in a fixed order here: prefix between tildes, leading minus, fill, width,
  // decimal mark with places, suffix, B. The blanks at the end must not disturb the result.
  report::Picture picture = report::ParsePicture("@N~$~-_15`3~ EUR~B   ");
  ASSERT_EQ(picture.kind, report::PictureKind::kNumber);
  const report::NumberPicture& n = picture.number;
  EXPECT_EQ(n.prefix, "$");
  EXPECT_EQ(n.suffix, " EUR");
  EXPECT_TRUE(n.leadingMinus);
  EXPECT_FALSE(n.trailingMinus);
  EXPECT_EQ(n.fill, '_');
  EXPECT_EQ(n.width, 15);
  EXPECT_EQ(n.places, 3);
  EXPECT_EQ(n.decimalMark, '`');
  // The picture keeps the grave accent as written; the comma appears only when the character to
  // print is asked for.
  EXPECT_EQ(n.DecimalChar(), ',');
  EXPECT_TRUE(n.blankWhenZero);
  // The underscore fill switches grouping off, as in @N_10, which prints 1234567 without marks.
  EXPECT_FALSE(n.Grouped());
}

// Two hundred digits overflow the built-in integer types, so the parser has to clamp rather than
// wrap. The test asks only for values above 1000, leaving the exact cap open, and checks that the
// printed text stays within kMaxPictureText.
TEST(ParsePicture, HugeDigitRunsSaturate) {
  report::Picture picture = report::ParsePicture("@N" + std::string(200, '9') + "." + std::string(200, '9'));
  EXPECT_GT(picture.number.width, 1000);
  EXPECT_GT(picture.number.places, 1000);
  EXPECT_LE(FormatValue(picture, 1.5).size(), report::kMaxPictureText);
}

}  // namespace
