// SPDX-License-Identifier: Apache-2.0
// Any bytes as contents records: the input is cut into records of a record
// type byte, a kind byte and up to 500 data bytes (the rest blank); the first
// byte gives the length of the band list. Checks that decoding gives valid
// UTF-8 texts and sizes of -1 or more, that decoding is stable under
// re-encoding, and that sorting never keeps a record outside the band list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/bytes.h"
#include "store/contents.h"
#include "store/design.h"

using namespace velmor::store;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequireValidText(const std::string& text, size_t width) {
  Require(text.size() <= width);
  Require(bytes::SanitizeUtf8(text) == text);
}

template <class Record>
void CheckStable(const Record& decoded, Record (*decode)(const DataArea&)) {
  Require(decode(Encode(decoded)) == decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int bandCount = data[0];
  std::vector<ContentRecord> records;
  for (size_t at = 1; at < size;) {
    ContentRecord record;
    record.recordType = static_cast<char>(data[at]);
    record.bcType = at + 1 < size ? data[at + 1] : 0;
    record.data.fill(' ');
    size_t start = std::min(size, at + 2);
    size_t length = std::min(kDataSize, size - start);
    std::memcpy(record.data.data(), data + start, length);
    at = start + length;
    records.push_back(record);

    DecodedRecord decoded = Decode(record);
    if (auto* settings = std::get_if<ReportSettings>(&decoded)) {
      RequireValidText(settings->fontName, kFontNameWidth);
      RequireValidText(settings->unitCode, 1);
      RequireValidText(settings->orientationCode, 1);
      CheckStable(*settings, &DecodeReportSettings);
    } else if (auto* band = std::get_if<BandRecord>(&decoded)) {
      Require(band->width >= -1 && band->height >= -1);
      RequireValidText(band->bandName, kBandNameWidth);
      CheckStable(*band, &DecodeBand);
    } else if (auto* control = std::get_if<ControlRecord>(&decoded)) {
      Require(control->width >= -1 && control->height >= -1);
      RequireValidText(control->text, kControlTextWidth);
      RequireValidText(control->fieldName, kFieldNameWidth);
      RequireValidText(control->justification, 1);
      CheckStable(*control, &DecodeControl);
    }
  }
  DesignContents design = SortDesign(records, bandCount);
  for (const auto& band : design.bands) {
    Require(band.record.bandIndex >= 1 && band.record.bandIndex <= bandCount);
  }
  for (const auto& control : design.controls) {
    Require(control.record.bandIndex >= 1 && control.record.bandIndex <= bandCount);
  }
  return 0;
}
