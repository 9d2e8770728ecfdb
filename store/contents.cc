// SPDX-License-Identifier: Apache-2.0
#include "store/contents.h"

#include "store/bytes.h"

namespace velmor::store {

namespace {

using namespace bytes;

// The array has no defined content until fill() runs. Filling it also makes the unused tail of
// equal structs equal, which comparing ContentRecords relies on because it covers all 500 bytes.
DataArea Blank() {
  DataArea data;
  data.fill(' ');
  return data;
}

// Folds every negative size into the one default value: -7 becomes -1, while 0 stays 0. Encoders
// and decoders of bands and controls both apply it, so a struct holding -7 does not compare equal
// after a round trip.
int32_t Size(int32_t stored) { return stored < 0 ? kDefaultSize : stored; }

// Report-settings record offsets.
constexpr size_t kAUnit = 0, kAOrientation = 1, kAPaperWidth = 2, kAPaperHeight = 6,
                 kADetailLeft = 10, kADetailTop = 14, kADetailWidth = 18, kADetailHeight = 22,
                 kAFontName = 26, kAFontStyle = 90, kAFontSize = 92, kAFontColour = 94;
// Band record offsets.
constexpr size_t kBIndex = 0, kBLeft = 1, kBTop = 5, kBWidth = 9, kBHeight = 13, kBName = 17,
                 kBFixed = 49, kBPageBefore = 50, kBPageAfter = 51, kBKeepPrior = 52,
                 kBKeepNext = 53;
// Control record offsets.
constexpr size_t kCIndex = 0, kCLeft = 1, kCTop = 5, kCWidth = 9, kCHeight = 13,
                 kCUserField = 17, kCField = 49, kCJustification = 81, kCResize = 82,
                 kCText = 83, kCTransparent = 339, kCLineColour = 340, kCFillColour = 344,
                 kCRound = 348, kCFontName = 349, kCFontStyle = 413, kCFontSize = 415,
                 kCFontColour = 417;

}  // namespace

// Paper and detail sizes bypass Size(), so a negative one is stored unchanged.
DataArea Encode(const ReportSettings& s) {
  DataArea data = Blank();
  uint8_t* p = data.data();
  PutString(p, kAUnit, 1, s.unitCode);
  PutString(p, kAOrientation, 1, s.orientationCode);
  PutLong(p, kAPaperWidth, s.paperWidth);
  PutLong(p, kAPaperHeight, s.paperHeight);
  PutLong(p, kADetailLeft, s.detailLeft);
  PutLong(p, kADetailTop, s.detailTop);
  PutLong(p, kADetailWidth, s.detailWidth);
  PutLong(p, kADetailHeight, s.detailHeight);
  PutString(p, kAFontName, kFontNameWidth, s.fontName);
  PutShort(p, kAFontStyle, s.fontStyle);
  PutShort(p, kAFontSize, s.fontSize);
  PutLong(p, kAFontColour, s.fontColour);
  return data;
}

// A blank code byte decodes to an empty string, replacing the struct's initial "1" or "P"; the
// Is...() helpers then answer inches and portrait.
ReportSettings DecodeReportSettings(const DataArea& data) {
  const uint8_t* p = data.data();
  ReportSettings s;
  s.unitCode = GetString(p, kAUnit, 1);
  s.orientationCode = GetString(p, kAOrientation, 1);
  s.paperWidth = GetLong(p, kAPaperWidth);
  s.paperHeight = GetLong(p, kAPaperHeight);
  s.detailLeft = GetLong(p, kADetailLeft);
  s.detailTop = GetLong(p, kADetailTop);
  s.detailWidth = GetLong(p, kADetailWidth);
  s.detailHeight = GetLong(p, kADetailHeight);
  s.fontName = GetString(p, kAFontName, kFontNameWidth);
  s.fontStyle = GetShort(p, kAFontStyle);
  s.fontSize = GetShort(p, kAFontSize);
  s.fontColour = GetLong(p, kAFontColour);
  return s;
}

DataArea Encode(const BandRecord& b) {
  DataArea data = Blank();
  uint8_t* p = data.data();
  // Stored as a raw number, not a digit: index 4 is byte 0x04.
  p[kBIndex] = b.bandIndex;
  PutLong(p, kBLeft, b.left);
  PutLong(p, kBTop, b.top);
  PutLong(p, kBWidth, Size(b.width));
  PutLong(p, kBHeight, Size(b.height));
  PutString(p, kBName, kBandNameWidth, b.bandName);
  // The flags are written even when zero, since a blank left in place would read back as 32 and
  // count as set.
  p[kBFixed] = b.fixedOnPage;
  p[kBPageBefore] = b.pageBefore;
  p[kBPageAfter] = b.pageAfter;
  p[kBKeepPrior] = b.keepWithPrior;
  p[kBKeepNext] = b.keepWithNext;
  return data;
}

BandRecord DecodeBand(const DataArea& data) {
  const uint8_t* p = data.data();
  BandRecord b;
  b.bandIndex = p[kBIndex];
  b.left = GetLong(p, kBLeft);
  b.top = GetLong(p, kBTop);
  b.width = Size(GetLong(p, kBWidth));
  b.height = Size(GetLong(p, kBHeight));
  b.bandName = GetString(p, kBName, kBandNameWidth);
  b.fixedOnPage = p[kBFixed];
  b.pageBefore = p[kBPageBefore];
  b.pageAfter = p[kBPageAfter];
  b.keepWithPrior = p[kBKeepPrior];
  b.keepWithNext = p[kBKeepNext];
  return b;
}

DataArea Encode(const ControlRecord& c) {
  DataArea data = Blank();
  uint8_t* p = data.data();
  p[kCIndex] = c.bandIndex;
  PutLong(p, kCLeft, c.left);
  PutLong(p, kCTop, c.top);
  PutLong(p, kCWidth, Size(c.width));
  PutLong(p, kCHeight, Size(c.height));
  PutString(p, kCUserField, kFieldNameWidth, c.userFieldName);
  PutString(p, kCField, kFieldNameWidth, c.fieldName);
  PutString(p, kCJustification, 1, c.justification);
  p[kCResize] = c.resize;
  PutString(p, kCText, kControlTextWidth, c.text);
  p[kCTransparent] = c.transparent;
  PutLong(p, kCLineColour, c.lineColour);
  PutLong(p, kCFillColour, c.fillColour);
  p[kCRound] = c.roundCorners;
  PutString(p, kCFontName, kFontNameWidth, c.fontName);
  PutShort(p, kCFontStyle, c.fontStyle);
  PutShort(p, kCFontSize, c.fontSize);
  PutLong(p, kCFontColour, c.fontColour);
  return data;
}

// Re-encoding a decoded text can shorten it. A 32-byte name of 0x80 bytes decodes to 32 euro
// signs, 96 bytes, of which only 10 whole characters fit again.
ControlRecord DecodeControl(const DataArea& data) {
  const uint8_t* p = data.data();
  ControlRecord c;
  c.bandIndex = p[kCIndex];
  c.left = GetLong(p, kCLeft);
  c.top = GetLong(p, kCTop);
  c.width = Size(GetLong(p, kCWidth));
  c.height = Size(GetLong(p, kCHeight));
  c.userFieldName = GetString(p, kCUserField, kFieldNameWidth);
  c.fieldName = GetString(p, kCField, kFieldNameWidth);
  c.justification = GetString(p, kCJustification, 1);
  c.resize = p[kCResize];
  c.text = GetString(p, kCText, kControlTextWidth);
  c.transparent = p[kCTransparent];
  c.lineColour = GetLong(p, kCLineColour);
  c.fillColour = GetLong(p, kCFillColour);
  c.roundCorners = p[kCRound];
  c.fontName = GetString(p, kCFontName, kFontNameWidth);
  c.fontStyle = GetShort(p, kCFontStyle);
  c.fontSize = GetShort(p, kCFontSize);
  c.fontColour = GetLong(p, kCFontColour);
  return c;
}

ContentRecord ContentRecord::Of(const ReportSettings& settings) {
  return ContentRecord{0, kReportSettingsRecord, 0, Encode(settings)};
}

// The second argument's type selects the overload and thus the tag. Kind numbers overlap, 4 being
// both a page form and a group, so bcType means nothing without recordType.
ContentRecord ContentRecord::Of(uint8_t bandKind, const BandRecord& band) {
  return ContentRecord{0, kBandRecord, bandKind, Encode(band)};
}

ContentRecord ContentRecord::Of(uint8_t controlKind, const ControlRecord& control) {
  return ContentRecord{0, kControlRecord, controlKind, Encode(control)};
}

// The result carries neither bcType nor the sequence number; a caller that needs the kind takes it
// from the record.
DecodedRecord Decode(const ContentRecord& record) {
  switch (record.recordType) {
    case kReportSettingsRecord: return DecodeReportSettings(record.data);
    case kBandRecord: return DecodeBand(record.data);
    case kControlRecord: return DecodeControl(record.data);
    default: return std::monostate{};
  }
}

// Apply once only: "#,###,###" becomes "#`###,###", and a second pass would change the next comma
// too. Encode() does not call this.
std::string StoredPicture(std::string_view picture) {
  std::string out(picture);
  if (size_t comma = out.find(','); comma != std::string::npos) out[comma] = '`';
  return out;
}

BarcodeSettings BarcodeSettingsOf(const ControlRecord& control) {
  BarcodeSettings settings;
  if (control.resize >= 1 && control.resize <= kLastBarcodeSymbology) {
    settings.symbology = control.resize;
  }
  if (control.justification.size() == 1 &&
      std::string_view("LMQH").find(control.justification[0]) != std::string_view::npos) {
    settings.errorCorrection = control.justification[0];
  }
  settings.showText = (control.roundCorners & kBarcodeHideText) == 0;
  settings.quietZone = (control.roundCorners & kBarcodeNoQuietZone) == 0;
  settings.checkDigit = (control.roundCorners & kBarcodeNoCheckDigit) == 0;
  settings.rotation = ((control.roundCorners >> kBarcodeRotationShift) & 0x3) * 90;
  return settings;
}

void SetBarcodeSettings(ControlRecord* control, const BarcodeSettings& settings) {
  control->resize = settings.symbology;
  control->justification = std::string(1, settings.errorCorrection);
  uint8_t flags = 0;
  if (!settings.showText) flags |= kBarcodeHideText;
  if (!settings.quietZone) flags |= kBarcodeNoQuietZone;
  if (!settings.checkDigit) flags |= kBarcodeNoCheckDigit;
  flags |= static_cast<uint8_t>(((settings.rotation / 90) & 0x3) << kBarcodeRotationShift);
  control->roundCorners = flags;
}

}  // namespace velmor::store
