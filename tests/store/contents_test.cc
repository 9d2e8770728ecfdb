// SPDX-License-Identifier: Apache-2.0
#include "store/contents.h"

#include <gtest/gtest.h>

#include <cstring>

#include "store/bytes.h"

namespace velmor::store {
namespace {

// A landscape A4 page in millimetres with even margins: 15 + 267 + 15 = 297 and 20 + 170 + 20 =
// 210. The three low bytes of the font colour differ, so that their order can be checked.
ReportSettings SampleSettings() {
  ReportSettings s;
  s.unitCode = "M";
  s.orientationCode = "L";
  s.paperWidth = 297;
  s.paperHeight = 210;
  s.detailLeft = 15;
  s.detailTop = 20;
  s.detailWidth = 267;
  s.detailHeight = 170;
  s.fontName = "DejaVu Sans";
  s.fontStyle = 400;
  s.fontSize = 9;
  s.fontColour = 0x00FF8040;
  return s;
}

// The width of -1 stands for the default size. The two keep counts differ, so that exchanging them
// would show.
BandRecord SampleBand() {
  BandRecord b;
  b.bandIndex = 5;
  b.left = 0;
  b.top = 1200;
  b.width = -1;
  b.height = 250;
  b.bandName = "Positionen";
  b.fixedOnPage = 1;
  b.pageBefore = 0;
  b.pageAfter = 1;
  b.keepWithPrior = 2;
  b.keepWithNext = 3;
  return b;
}

// Combines a default height, a negative position, a non-ASCII name and a picture that already has
// the grave accent in place of its comma.
ControlRecord SampleControl() {
  ControlRecord c;
  c.bandIndex = 4;
  c.left = 100;
  c.top = -20;  // positions may be negative; only sizes have a default
  c.width = 1500;
  c.height = -1;
  c.userFieldName = "Straße";
  c.fieldName = "CUSTOMER_STREET";
  c.justification = "R";
  c.resize = 1;
  c.text = "@n10`2";
  c.transparent = 1;
  c.lineColour = 0x0000FF;
  c.fillColour = -1;
  c.roundCorners = 1;
  c.fontName = "Arial";
  c.fontStyle = 700;
  c.fontSize = 12;
  c.fontColour = 0x123456;
  return c;
}

// Whole records are compared, so a field missing from either direction shows up as soon as its
// sample value differs from the default.
TEST(ContentsCodec, RoundTripsEveryLayout) {
  EXPECT_EQ(DecodeReportSettings(Encode(SampleSettings())), SampleSettings());
  EXPECT_EQ(DecodeBand(Encode(SampleBand())), SampleBand());
  EXPECT_EQ(DecodeControl(Encode(SampleControl())), SampleControl());
}

TEST(ContentsCodec, FieldsSitAtTheirByteOffsets) {
  DataArea a = Encode(SampleSettings());
  EXPECT_EQ(a[0], 'M');
  EXPECT_EQ(a[1], 'L');
  EXPECT_EQ(bytes::GetLong(a.data(), 2), 297);
  EXPECT_EQ(bytes::GetLong(a.data(), 22), 170);
  // The twelfth byte compared is a blank: text fields are padded with blanks, not ended by a zero
  // byte.
  EXPECT_EQ(std::memcmp(a.data() + 26, "DejaVu Sans ", 12), 0);
  EXPECT_EQ(bytes::GetShort(a.data(), 90), 400);
  EXPECT_EQ(bytes::GetShort(a.data(), 92), 9);
  // Little-endian colour: red in the low byte.
  EXPECT_EQ(a[94], 0x40);
  // 0x00FF8040 lies in the area as 40 80 FF 00 from offset 94, which puts FF at 96.
  EXPECT_EQ(a[96], 0xFF);

  DataArea b = Encode(SampleBand());
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(bytes::GetLong(b.data(), 9), -1);
  EXPECT_EQ(b[49], 1);
  EXPECT_EQ(b[52], 2);
  EXPECT_EQ(b[53], 3);

  DataArea c = Encode(SampleControl());
  EXPECT_EQ(bytes::GetLong(c.data(), 5), -20);
  EXPECT_EQ(std::memcmp(c.data() + 49, "CUSTOMER_STREET", 15), 0);
  EXPECT_EQ(c[81], 'R');
  EXPECT_EQ(std::memcmp(c.data() + 83, "@n10`2 ", 7), 0);
  EXPECT_EQ(bytes::GetLong(c.data(), 344), -1);
  EXPECT_EQ(bytes::GetLong(c.data(), 417), 0x123456);
}

// Every numeric field at its offset, with values that differ from their
// neighbours so that two swapped offsets show.
TEST(ContentsCodec, EveryNumberSitsAtItsOffset) {
  // Selects the reader for a number: four bytes, two bytes, or one unsigned byte taken straight
  // from the area.
  enum Width { kByte = 1, kShort = 2, kLong = 4 };
  struct Case {
    const char* field;
    const DataArea* data;
    size_t offset;
    Width width;
    int32_t value;
  };
  ReportSettings settings = SampleSettings();
  BandRecord band = SampleBand();
  // Values of 0 and -1 consist of equal bytes and would hide a wrong byte order, so the left
  // position and the fill colour get other values here.
  band.left = 31;
  band.pageBefore = 7;
  ControlRecord control = SampleControl();
  control.fillColour = 0x0A0B0C;
  const DataArea a = Encode(settings), b = Encode(band), c = Encode(control);
  const Case cases[] = {
      {"paper width", &a, 2, kLong, 297},        {"paper height", &a, 6, kLong, 210},
      {"detail left", &a, 10, kLong, 15},        {"detail top", &a, 14, kLong, 20},
      {"detail width", &a, 18, kLong, 267},      {"detail height", &a, 22, kLong, 170},
      {"font style", &a, 90, kShort, 400},       {"font size", &a, 92, kShort, 9},
      {"font colour", &a, 94, kLong, 0x00FF8040},
      {"band index", &b, 0, kByte, 5},           {"band left", &b, 1, kLong, 31},
      {"band top", &b, 5, kLong, 1200},          {"band width", &b, 9, kLong, -1},
      {"band height", &b, 13, kLong, 250},       {"fixed on page", &b, 49, kByte, 1},
      {"page before", &b, 50, kByte, 7},         {"page after", &b, 51, kByte, 1},
      {"first keep count", &b, 52, kByte, 2},    {"second keep count", &b, 53, kByte, 3},
      {"control band", &c, 0, kByte, 4},         {"control left", &c, 1, kLong, 100},
      {"control top", &c, 5, kLong, -20},        {"control width", &c, 9, kLong, 1500},
      {"control height", &c, 13, kLong, -1},     {"resize", &c, 82, kByte, 1},
      {"transparent", &c, 339, kByte, 1},        {"line colour", &c, 340, kLong, 0x0000FF},
      {"fill colour", &c, 344, kLong, 0x0A0B0C}, {"round corners", &c, 348, kByte, 1},
      {"control font style", &c, 413, kShort, 700}, {"control font size", &c, 415, kShort, 12},
      {"control font colour", &c, 417, kLong, 0x123456},
  };
  for (const Case& k : cases) {
    const uint8_t* p = k.data->data();
    int32_t got = k.width == kLong    ? bytes::GetLong(p, k.offset)
                  : k.width == kShort ? bytes::GetShort(p, k.offset)
                                      : p[k.offset];
    EXPECT_EQ(got, k.value) << k.field;
  }
  // The width is the padded size of the field, and GetString() must return the text without its
  // padding. The fields leave no gaps: the control's text starts at 83 and ends at 83 + 256 = 339,
  // where the transparent flag sits.
  struct Text {
    const char* field;
    const DataArea* data;
    size_t offset, width;
    std::string value;
  };
  const Text texts[] = {{"font name", &a, 26, 64, "DejaVu Sans"},
                        {"band name", &b, 17, 32, "Positionen"},
                        {"user field name", &c, 17, 32, "Straße"},
                        {"field name", &c, 49, 32, "CUSTOMER_STREET"},
                        {"justification", &c, 81, 1, "R"},
                        {"text", &c, 83, 256, "@n10`2"},
                        {"control font name", &c, 349, 64, "Arial"}};
  for (const Text& t : texts) {
    EXPECT_EQ(bytes::GetString(t.data->data(), t.offset, t.width), t.value) << t.field;
  }
}

// The used length is the end of a layout's last field: 94 + 4 = 98 for settings, 53 + 1 = 54 for
// bands and 417 + 4 = 421 for controls. From there to kDataSize the bytes must be blanks, not
// zeros.
TEST(ContentsCodec, UnusedBytesAreBlank) {
  struct Case {
    DataArea data;
    size_t used;
  };
  ReportSettings emptySettings;
  emptySettings.unitCode = "";
  for (const Case& c : {Case{Encode(SampleSettings()), 98}, Case{Encode(SampleBand()), 54},
                        Case{Encode(SampleControl()), 421}}) {
    for (size_t i = c.used; i < kDataSize; ++i) ASSERT_EQ(c.data[i], ' ') << "offset " << i;
  }
  // An empty code is written as a blank too, so its byte has a defined value.
  DataArea blankUnit = Encode(emptySettings);
  EXPECT_EQ(blankUnit[0], ' ');
}

// Any negative size collapses to -1, and both directions are tested: the encoder turns -300 and -7
// into -1 by itself.
TEST(ContentsCodec, NegativeSizesReadAndWriteAsDefault) {
  BandRecord band = SampleBand();
  band.width = -300;
  band.height = -7;
  DataArea data = Encode(band);
  EXPECT_EQ(bytes::GetLong(data.data(), 9), -1);
  EXPECT_EQ(bytes::GetLong(data.data(), 13), -1);

  // The encoder would not write such sizes, so they are put into the finished area to reach the
  // decoder. INT32_MIN covers the far end of the range.
  DataArea raw = Encode(SampleControl());
  bytes::PutLong(raw.data(), 9, -12345);
  bytes::PutLong(raw.data(), 13, INT32_MIN);
  ControlRecord control = DecodeControl(raw);
  EXPECT_EQ(control.width, -1);
  EXPECT_EQ(control.height, -1);
}

// Regression: such bytes became "?" and the loss was saved back.
TEST(ContentsCodec, InvalidUtf8IsReadAsWindows1252) {
  struct Case {
    const char* stored;
    const char* decoded;
  };
  // The literal for "Grüße" is split before its last letter, because a hex escape takes in every
  // hex digit that follows and would read \x9Fe as one number.
  const Case cases[] = {
      {"M\xFCller", "Müller"},
      {"Rechnung\xFF", "Rechnungÿ"},
      {"\x80 \x9F \xA0|", "€ Ÿ \u00A0|"},          // the 0x80 row and the first Latin-1 byte
      {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},  // unassigned: C1
      {"\xC3", "Ã"},                              // lead byte without its continuation
      {"\xC0\xAF", "À¯"},                         // overlong slash
      {"\xED\xA0\x80x", "í\u00A0€x"},             // surrogate
      {"\xE2\x82", "â‚"},                         // sequence cut short
      {"Gr\xC3\xBC\xC3\x9F""e", "Grüße"},           // valid text is kept
      {"\xC3\xBC\xFC", "üü"},                     // both kinds in one text
  };
  for (const Case& c : cases) {
    DataArea data;
    // Blanks first, then the raw bytes at 17, where the band name starts; what follows them reads
    // as padding.
    data.fill(' ');
    std::memcpy(data.data() + 17, c.stored, std::strlen(c.stored));
    EXPECT_EQ(DecodeBand(data).bandName, c.decoded) << c.stored;
  }
}

// Regression: 0xE9 in the unit byte read as "é", two bytes, which did not fit
// when saved again, so a second save wrote another record than the first;
// the same for a name whose code-page bytes grew past its field.
TEST(ContentsCodec, TextsReadFromACodePageFitTheirFieldThroughASave) {
  DataArea band = Encode(SampleBand());
  const std::string stored = "ab " + std::string(29, '\xFC');  // 32 bytes, 61 as UTF-8
  std::memcpy(band.data() + 17, stored.data(), stored.size());
  const BandRecord readBand = DecodeBand(band);
  std::string fits = "ab ";
  for (int i = 0; i < 14; ++i) fits += "ü";
  EXPECT_EQ(readBand.bandName, fits);
  EXPECT_EQ(DecodeBand(Encode(readBand)), readBand);

  for (int code = 0x80; code <= 0xFF; ++code) {
    DataArea settings = Encode(SampleSettings());
    settings[0] = settings[1] = static_cast<uint8_t>(code);
    const ReportSettings read = DecodeReportSettings(settings);
    EXPECT_LE(read.unitCode.size(), 1u) << code;
    EXPECT_LE(read.orientationCode.size(), 1u) << code;
    EXPECT_FALSE(read.IsMillimetres());
    const DataArea saved = Encode(read);
    EXPECT_EQ(Encode(DecodeReportSettings(saved)), saved) << code;

    DataArea control = Encode(SampleControl());
    control[81] = static_cast<uint8_t>(code);
    const ControlRecord readControl = DecodeControl(control);
    EXPECT_LE(readControl.justification.size(), 1u) << code;
    EXPECT_EQ(DecodeControl(Encode(readControl)), readControl) << code;
  }
}

// The cut must not leave half a character, which would then be read back as Windows-1252. So 31
// letters and a two-byte é keep just the letters, while one-byte characters fill the 256 bytes of
// the control text completely.
TEST(ContentsCodec, LongTextsAreCutAtAWholeCharacter) {
  BandRecord band;
  band.bandName = std::string(31, 'x') + "é";  // 33 bytes; é would straddle byte 32
  EXPECT_EQ(DecodeBand(Encode(band)).bandName, std::string(31, 'x'));
  ControlRecord control;
  control.text = std::string(300, 'a');
  EXPECT_EQ(DecodeControl(Encode(control)).text, std::string(256, 'a'));
}

// The record type alone decides which layout the bytes are read as; a type that is not known
// yields monostate.
TEST(ContentsCodec, DecodeDispatchesOnRecordType) {
  EXPECT_TRUE(std::holds_alternative<ReportSettings>(Decode(ContentRecord::Of(SampleSettings()))));
  EXPECT_TRUE(std::holds_alternative<BandRecord>(Decode(ContentRecord::Of(kDetail, SampleBand()))));
  ContentRecord control = ContentRecord::Of(kField, SampleControl());
  EXPECT_EQ(std::get<ControlRecord>(Decode(control)), SampleControl());
  for (char type : {' ', 'D', 'a', '\0', '\xFF'}) {
    // The data stays a valid control, so the type is the sole reason for the empty result.
    control.recordType = type;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Decode(control))) << int(type);
  }
}

// The comparison is exact: a lower-case "m" does not count as millimetres, and an empty code
// arrives as a blank. Unknown codes are accepted and read as not metric and not landscape.
TEST(ContentsCodec, CodesWithUnknownValuesTakeTheDefault) {
  ReportSettings s;
  struct Case {
    const char* unit;
    bool millimetres;
  };
  for (Case c : {Case{"M", true}, Case{"1", false}, Case{"m", false}, Case{"X", false},
                 Case{"", false}}) {
    s.unitCode = c.unit;
    EXPECT_EQ(DecodeReportSettings(Encode(s)).IsMillimetres(), c.millimetres) << c.unit;
  }
  s.orientationCode = "Q";
  EXPECT_FALSE(DecodeReportSettings(Encode(s)).IsLandscape());
}

// In "@n-12,2," the comma before the decimals is replaced and the trailing one stays. Pictures
// without a comma, and the empty one, come back unchanged.
TEST(StoredPicture, OnlyTheFirstCommaBecomesAGraveAccent) {
  EXPECT_EQ(StoredPicture("@n10,2"), "@n10`2");
  EXPECT_EQ(StoredPicture("@n-12,2,"), "@n-12`2,");
  EXPECT_EQ(StoredPicture("@d6"), "@d6");
  EXPECT_EQ(StoredPicture(""), "");
}

TEST(BarcodeSettings, EverySettingSurvivesTheRecordAndUnknownCodesReadAsDefaults) {
  for (uint8_t symbology = 1; symbology <= kLastBarcodeSymbology; ++symbology) {
    for (char level : {'L', 'M', 'Q', 'H'}) {
      for (int rotation : {0, 90, 180, 270}) {
        for (int flags = 0; flags < 8; ++flags) {
          BarcodeSettings settings{symbology, level, (flags & 1) != 0, (flags & 2) != 0,
                                   (flags & 4) != 0, rotation};
          ControlRecord control;
          control.text = "[TOTAL]";
          SetBarcodeSettings(&control, settings);
          ControlRecord read = DecodeControl(Encode(control));
          EXPECT_EQ(BarcodeSettingsOf(read), settings);
          EXPECT_EQ(read.text, "[TOTAL]");
        }
      }
    }
  }
  ControlRecord odd;
  odd.resize = 0;
  odd.justification = "D";
  odd.roundCorners = 0;
  EXPECT_EQ(BarcodeSettingsOf(odd), BarcodeSettings{});
  odd.resize = 200;
  odd.justification = "x";
  EXPECT_EQ(BarcodeSettingsOf(odd), BarcodeSettings{});
}

}  // namespace
}  // namespace velmor::store
