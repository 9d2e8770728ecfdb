// SPDX-License-Identifier: Apache-2.0
#include "canvas/samples.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/report/picture.h"

namespace {

struct SampleCase {
  const char* picture;
  const char* sample;  // "" = falls back to the user field name
};

class SampleTextTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleTextTest, MatchesTable) {
  const SampleCase& c = GetParam();
  // An empty sample in a row means that the field name is expected, so a row cannot ask for an
  // empty result.
  std::string expected = *c.sample ? c.sample : "Customer";
  EXPECT_EQ(canvas::SampleText(c.picture, "Customer"), expected) << c.picture;
  // Stored controls are blank-padded to their field lengths.
  std::string padded = std::string(c.picture) + std::string(256 - std::string(c.picture).size(), ' ');
  // The trailing blanks of both arguments must be ignored. The padding is 256 minus the picture's
  // length, so a row's picture may not be longer than 256 characters: the unsigned subtraction
  // would wrap.
  EXPECT_EQ(canvas::SampleText(padded, "Customer                        "), expected) << c.picture;
}

// For @N-12.2 the sign takes one place and ".##" three, leaving eight for "<<<<,<<#"; a comma that
// would come first becomes '<'. An unknown character after a time number is ignored, as in @T1x,
// but @S2x falls back to the name.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, SampleTextTest,
    ::testing::Values(
        // Number pictures.
        SampleCase{"@N-12.2", "-<<<<,<<#.##"}, SampleCase{"@N10`2", "<<<.<<#,##"},
        SampleCase{"@N12-", "<<<,<<<,<<#-"}, SampleCase{"@N9", "<,<<<,<<#"}, SampleCase{"@N3", "<<#"},
        SampleCase{"@N05", "#####"}, SampleCase{"@N_10", "<<<<<<<<<#"}, SampleCase{"@N~$~12.2", "$<<<<,<<#.##"},
        SampleCase{"@N12.2~ kr~", "<<,<<#.## kr"}, SampleCase{"@N0", "#"}, SampleCase{"@N3.2", "#.##"},
        SampleCase{"@N10,2", "<<<.<<#,##"}, SampleCase{"@n-12.2", "-<<<<,<<#.##"},
        SampleCase{"@N-12-.2", "-<<<<,<<#.##"},  // a leading sign drops the trailing one
        SampleCase{"@N12.2B", "<,<<<,<<#.##"},
        // Strings and patterns.
        SampleCase{"@S20", "$$$$$$$$$$$$$$$$$$$$"}, SampleCase{"@s3", "$$$"}, SampleCase{"@S0", ""},
        SampleCase{"@S2x", ""}, SampleCase{"@S", ""}, SampleCase{"@P(###)###-####P", "(###)###-####"},
        SampleCase{"@K##-##K", "##-##"}, SampleCase{"@pPage <<#p", "Page <<#"}, SampleCase{"@P", ""},
        SampleCase{"@PP", ""},
        // Times.
        SampleCase{"@T1", "hh:mm"}, SampleCase{"@T2", "hhmm"}, SampleCase{"@T03", "hh:mmXM"},
        SampleCase{"@T4.", "hh.mm.ss"}, SampleCase{"@T5", "hhmmss"}, SampleCase{"@T6-", "hh-mm-ssXM"},
        SampleCase{"@T1`", "hh,mm"}, SampleCase{"@T1_", "hh_mm"}, SampleCase{"@T1x", "hh:mm"},
        SampleCase{"@t04", "hh:mm:ss"}, SampleCase{"@T7", ""}, SampleCase{"@T0", ""}, SampleCase{"@T", ""},
        SampleCase{"@Tx", ""},
        // Dates.
        SampleCase{"@D1", "mm/dd/yy"}, SampleCase{"@D2-", "mm-dd-yyyy"}, SampleCase{"@D3", "mmm dd, yyyy"},
        SampleCase{"@D4", "mmmmmmmm dd, yyyy"}, SampleCase{"@D5", "dd/mm/yy"}, SampleCase{"@D6.", "dd.mm.yyyy"},
        SampleCase{"@D7", "dd mmm yy"}, SampleCase{"@D8", "dd mmm yyyy"}, SampleCase{"@D9", "yy/mm/dd"},
        SampleCase{"@D010", "yyyy/mm/dd"}, SampleCase{"@D11", "yymmdd"}, SampleCase{"@D12", "yyyymmdd"},
        SampleCase{"@D13_", "mm_yy"}, SampleCase{"@D14", "mm/yyyy"}, SampleCase{"@D15", "yy/mm"},
        SampleCase{"@D16`", "yyyy,mm"}, SampleCase{"@d06", "dd/mm/yyyy"}, SampleCase{"@D17", ""},
        SampleCase{"@D0", ""}, SampleCase{"@D00", ""}, SampleCase{"@D", ""},
        // No picture.
        SampleCase{"", ""}, SampleCase{"@", ""}, SampleCase{"@E12.2", ""}, SampleCase{"Hello", ""}));

TEST(SampleText, BlankUserFieldNameGivesBlankSample) {
  EXPECT_EQ(canvas::SampleText("@T9", "   "), "");
}

TEST(SampleText, LongPicturesAreCutTo256) {
  // The second width exceeds 64 bits, yet it must act as a very wide number and not as an invalid
  // picture, which would give "x".
  EXPECT_EQ(canvas::SampleText("@S999", "x").size(), 256u);
  std::string sample = canvas::SampleText("@N99999999999999999999", "x");
  EXPECT_EQ(sample.size(), 256u);
  EXPECT_EQ(sample.front(), '<');
}

TEST(SampleText, CurrencyWithoutClosingMarkTakesTheRest) {
  EXPECT_EQ(canvas::SampleText("@N~EUR", "Price"), "EUR#");
  // The suffix counts in the width: four places for " EUR" leave four of the eight for "<<<#".
  EXPECT_EQ(canvas::SampleText("@N8~ EUR", "Price"), "<<<# EUR");
}

TEST(StoredPicture, FirstCommaOnlyBecomesGraveAccent) {
  EXPECT_EQ(report::StoredPicture("@N10,2"), "@N10`2");
  // The replacement does not look at the structure: the comma inside the currency text comes
  // first, so the decimal comma stays.
  EXPECT_EQ(report::StoredPicture("@N~,~10,2"), "@N~`~10,2");
  EXPECT_EQ(report::StoredPicture("@N10.2"), "@N10.2");
  EXPECT_EQ(canvas::SampleText(report::StoredPicture("@N10,2"), "x"), "<<<.<<#,##");
}

}  // namespace
