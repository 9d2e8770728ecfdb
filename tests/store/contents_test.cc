#include "store/contents.h"

#include <gtest/gtest.h>

#include <cstring>

#include "store/bytes.h"

namespace velmor::store {
namespace {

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
  EXPECT_EQ(std::memcmp(a.data() + 26, "DejaVu Sans ", 12), 0);
  EXPECT_EQ(bytes::GetShort(a.data(), 90), 400);
  EXPECT_EQ(bytes::GetShort(a.data(), 92), 9);
  // Little-endian colour: red in the low byte.
  EXPECT_EQ(a[94], 0x40);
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
  DataArea blankUnit = Encode(emptySettings);
  EXPECT_EQ(blankUnit[0], ' ');
}

TEST(ContentsCodec, NegativeSizesReadAndWriteAsDefault) {
  BandRecord band = SampleBand();
  band.width = -300;
  band.height = -7;
  DataArea data = Encode(band);
  EXPECT_EQ(bytes::GetLong(data.data(), 9), -1);
  EXPECT_EQ(bytes::GetLong(data.data(), 13), -1);

  DataArea raw = Encode(SampleControl());
  bytes::PutLong(raw.data(), 9, -12345);
  bytes::PutLong(raw.data(), 13, INT32_MIN);
  ControlRecord control = DecodeControl(raw);
  EXPECT_EQ(control.width, -1);
  EXPECT_EQ(control.height, -1);
}

TEST(ContentsCodec, InvalidUtf8DecodesToValidText) {
  struct Case {
    const char* stored;
    const char* decoded;
  };
  const Case cases[] = {
      {"Rechnung\xFF", "Rechnung?"},
      {"\xC3", "?"},                    // lead byte without its continuation
      {"\xC0\xAF", "??"},               // overlong slash
      {"\xED\xA0\x80x", "???x"},        // surrogate
      {"Gr\xC3\xBC\xC3\x9F""e", "Grüße"},  // valid text is kept
  };
  for (const Case& c : cases) {
    DataArea data;
    data.fill(' ');
    std::memcpy(data.data() + 17, c.stored, std::strlen(c.stored));
    EXPECT_EQ(DecodeBand(data).bandName, c.decoded) << c.stored;
  }
}

TEST(ContentsCodec, LongTextsAreCutAtAWholeCharacter) {
  BandRecord band;
  band.bandName = std::string(31, 'x') + "é";  // 33 bytes; é would straddle byte 32
  EXPECT_EQ(DecodeBand(Encode(band)).bandName, std::string(31, 'x'));
  ControlRecord control;
  control.text = std::string(300, 'a');
  EXPECT_EQ(DecodeControl(Encode(control)).text, std::string(256, 'a'));
}

TEST(ContentsCodec, DecodeDispatchesOnRecordType) {
  EXPECT_TRUE(std::holds_alternative<ReportSettings>(Decode(ContentRecord::Of(SampleSettings()))));
  EXPECT_TRUE(std::holds_alternative<BandRecord>(Decode(ContentRecord::Of(kDetail, SampleBand()))));
  ContentRecord control = ContentRecord::Of(kField, SampleControl());
  EXPECT_EQ(std::get<ControlRecord>(Decode(control)), SampleControl());
  for (char type : {' ', 'D', 'a', '\0', '\xFF'}) {
    control.recordType = type;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Decode(control))) << int(type);
  }
}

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

TEST(StoredPicture, OnlyTheFirstCommaBecomesAGraveAccent) {
  EXPECT_EQ(StoredPicture("@n10,2"), "@n10`2");
  EXPECT_EQ(StoredPicture("@n-12,2,"), "@n-12`2,");
  EXPECT_EQ(StoredPicture("@d6"), "@d6");
  EXPECT_EQ(StoredPicture(""), "");
}

}  // namespace
}  // namespace velmor::store
