// SPDX-License-Identifier: Apache-2.0
// ApplyDesign: the whole call protocol of the runtime for one report.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "platform/report/report.h"
#include "runtime/contents_access.h"
#include "runtime/runtime.h"
#include "store/contents.h"
#include "support/host_warnings.h"
#include "velmor/apply.h"
#include "velmor/tables.h"

namespace velmor {
namespace {

// "page header", "detail 2".
std::string DescribeBandIndex(int bandIndex) {
  if (bandIndex >= store::kFirstDetailIndex) {
    return "detail " + std::to_string(bandIndex - store::kFirstDetailIndex + 1);
  }
  const int action = bandIndex - store::kPageFormIndex + static_cast<int>(report::BandKind::kPageForm);
  return report::BandKindName(static_cast<report::BandKind>(action));
}

int BandIndexOf(const report::Band& band) {
  switch (band.kind()) {
    case report::BandKind::kPageForm:
      return store::kPageFormIndex;
    case report::BandKind::kPageHeader:
      return store::kPageHeaderIndex;
    case report::BandKind::kPageFooter:
      return store::kPageFooterIndex;
    case report::BandKind::kDetail:
      break;
  }
  return band.detailNumber() + store::kFirstDetailIndex - 1;
}

// How many controls the design has in each band, by band index.
std::map<int, int> ControlsPerBand(int32_t design) {
  std::map<int, int> counts;
  runtime::PositionAtDesign(design);
  while (std::optional<store::ContentRecord> record = runtime::NextRecordOf(design)) {
    store::DecodedRecord decoded = store::Decode(*record);
    if (auto* control = std::get_if<store::ControlRecord>(&decoded)) ++counts[control->bandIndex];
  }
  return counts;
}

// The design's bands with controls that the report has no band for.
std::string MissingBands(const report::Report& report, int32_t design) {
  std::set<int> present;
  for (const auto& band : report.bands()) present.insert(BandIndexOf(*band));
  std::string missing;
  for (const auto& [bandIndex, count] : ControlsPerBand(design)) {
    if (present.count(bandIndex)) continue;
    if (!missing.empty()) missing += ", ";
    missing += DescribeBandIndex(bandIndex) + " (" + std::to_string(count) + " controls)";
  }
  return missing;
}

int16_t ActionOf(const report::Band& band) { return static_cast<int16_t>(band.kind()); }

}  // namespace

Status ApplyDesign(report::Report& report, int32_t designNumber, const FieldRequestHandler& onField) {
  R_DesignTable& designs = R_Design();
  TableGuard use(designs);
  if (!use) {
    return {StatusCode::kStoreMissing, "the store " + runtime::StoreShown() + " does not exist"};
  }
  designs.Clear();
  designs.RECORD().SetDESIGNNUMBER(designNumber);
  if (designs.Get(R_DesignTable::DesignNumberKey) != 0) {
    return {StatusCode::kNoDesign, "design " + std::to_string(designNumber) + " is not in the store"};
  }

  support::HostWarningCapture warnings;
  int32_t counter = 0;
  std::string request(store::kFieldNameWidth, ' ');
  runtime::ReadToReport(report, runtime::kActionPrepare, 0, 0, counter, request);
  if (!runtime::ContentsAcquired()) {
    return {StatusCode::kStoreMissing, "the store " + runtime::StoreShown() + " has no designs' contents"};
  }
  const std::string missing = MissingBands(report, designNumber);
  for (const auto& band : report.bands()) {
    const int16_t detail = static_cast<int16_t>(band->kind() == report::BandKind::kDetail ? band->detailNumber() : 0);
    std::fill(request.begin(), request.end(), ' ');
    while (runtime::ReadToReport(report, ActionOf(*band), detail, band->number(), counter, request) ==
           runtime::kResultNeedsData) {
      const std::string name = runtime::RequestText(request);
      if (onField) {
        onField(counter, name);
      } else {
        report.BindControl(counter, name);
      }
    }
  }
  counter = 0;
  runtime::ReadToReport(report, runtime::kActionClose, 0, 0, counter, request);

  if (!missing.empty()) {
    return {StatusCode::kBandMissing, "the report has no band for the design's " + missing};
  }
  if (!warnings.texts().empty()) return {StatusCode::kControlRefused, warnings.texts().front()};
  return {};
}

int16_t ReadToReport(report::Report& report, int16_t action, int16_t detailNumber, int32_t band,
                     int32_t& controlCounter, std::span<char> fieldRequest) {
  return runtime::ReadToReport(&report, action, detailNumber, band, &controlCounter, fieldRequest);
}

std::vector<std::string> RuntimeWarnings() {
  const auto& texts = support::HostWarnings();
  return {texts.begin(), texts.end()};
}

void ClearRuntimeWarnings() { support::ClearHostWarnings(); }

}  // namespace velmor
