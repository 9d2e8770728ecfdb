// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/context.h"
#include "platform/report/report.h"
#include "runtime/contents_access.h"
#include "runtime/runtime.h"
#include "store/bytes.h"
#include "store/contents.h"
#include "store/keep_together.h"
#include "support/host_warnings.h"

namespace velmor::runtime {
namespace {

struct RuntimeState {
  TraceHook trace;
  int32_t lastCounter = 0;  // after the previous call since the prepare call
};

RuntimeState& State() { return Context::Current().Get<RuntimeState>(); }

void Warn(std::string text) { support::RecordHostWarning("RDREADTOREPORT: " + std::move(text)); }

// "the page header", "detail 2".
std::string BandName(int16_t action, int16_t detailNumber) {
  if (action == kActionDetail) return "detail " + std::to_string(detailNumber);
  return std::string("the ") + report::BandKindName(static_cast<report::BandKind>(action));
}

bool IsBlankByte(char c) { return c == ' ' || c == '\0'; }

// An empty span counts as blank too, because all_of is true for an empty range.
bool IsBlank(std::span<const char> request) {
  return std::all_of(request.begin(), request.end(), IsBlankByte);
}

void Blank(std::span<char> request) { std::fill(request.begin(), request.end(), ' '); }

// Upper-cased, blank-padded or cut at a whole character to the host's length.
void PutFieldName(std::span<char> request, std::string_view fieldName, int32_t control) {
  std::string upper = report::UpperField(fieldName);
  std::string_view fitted = store::bytes::CutUtf8(upper, request.size());
  if (fitted.size() < upper.size()) {
    Warn("the field name " + upper + " of control " + std::to_string(control) +
         " does not fit the field request of " + std::to_string(request.size()) + " bytes" +
         (fitted.empty() ? "; the control gets no data" : ": it reads " + std::string(fitted)));
  }
  Blank(request);
  std::copy(fitted.begin(), fitted.end(), request.begin());
}

// The design's first record of the given type, reading forward.
template <class Decoded>
std::optional<Decoded> FirstOf(int32_t design, char recordType) {
  // This moves the read position that ApplyBand also uses, so it must not run in the middle of a
  // band.
  PositionAtDesign(design);
  while (std::optional<store::ContentRecord> record = NextRecordOf(design)) {
    if (record->recordType != recordType) continue;
    store::DecodedRecord decoded = store::Decode(*record);
    // A record of the right type that decodes to something else is passed over and the search goes
    // on.
    if (auto* found = std::get_if<Decoded>(&decoded)) return *found;
  }
  return std::nullopt;
}

void Prepare(report::Report* report, int32_t& counter, std::span<char> request) {
  counter = kFirstControlCounter;
  const int32_t design = CurrentDesignNumber();
  std::optional<store::ReportSettings> settings =
      FirstOf<store::ReportSettings>(design, store::kReportSettingsRecord);
  if (!settings) {
    Warn("design " + std::to_string(design) +
         " is not in the store (make its row current in R_Design first); nothing is applied");
  }
  if (!report) Warn("the prepare call was given no report");
  if (settings && report) {
    report->SetUnit(settings->IsMillimetres() ? report::Unit::kMillimetres
                                              : report::Unit::kThousandths);
    if (settings->IsLandscape()) report->SetLandscape();
    // The detail area is the report's own print area; the paper size serves
    // the designer only.
    report->SetX(settings->detailLeft);
    report->SetY(settings->detailTop);
    report->SetWidth(settings->detailWidth);
    report->SetHeight(settings->detailHeight);
    const store::PrintedFont font = store::FontAsPrinted(settings->fontName, settings->fontStyle, settings->fontSize);
    report->SetFontName(font.name);
    report->SetFontStyle(font.style);
    report->SetFontSize(font.size);
    report->SetFontColour(settings->fontColour);
  }
  Blank(request);
}

// A count of 0 leaves the band's keep-with setting untouched.
void SetKeepWith(report::Band& band, store::KeepWith which, int count) {
  if (count == 0) return;
  if (which == store::KeepWith::kPrior) {
    band.SetKeepWithPrior(count);
  } else {
    band.SetKeepWithNext(count);
  }
}

void ApplyBandRecord(report::Report& report, report::Band& band, int bandIndex,
                     const store::BandRecord& record) {
  // Page breaks, fixed position and keep-with apply to detail bands only; bands below the first
  // detail index take just position and size.
  if (bandIndex >= store::kFirstDetailIndex) {
    if (record.fixedOnPage != 0) band.SetAbsolute();
    if (record.pageBefore != 0) band.SetPageBefore();
    if (record.pageAfter != 0) band.SetPageAfter();
    SetKeepWith(band, store::kFirstKeepTogether, record.keepWithPrior);
    SetKeepWith(band, store::kSecondKeepTogether, record.keepWithNext);
  }
  band.SetX(record.left);
  band.SetY(record.top);
  // A negative width means the full width of the report, so the prepare call must have set that
  // width before. With a report width of 8000, a stored -1 gives 8000.
  band.SetWidth(record.width < 0 ? report.Width() : record.width);
  band.SetHeight(record.height);
}

// An empty name or a 0 leaves that property of the control unset, while the colour is set in every
// case.
void SetFont(report::Control& control, const store::ControlRecord& record) {
  if (!record.fontName.empty()) control.SetFontName(record.fontName);
  if (record.fontStyle != 0) control.SetFontStyle(record.fontStyle);
  if (record.fontSize != 0) control.SetFontSize(record.fontSize);
  control.SetFontColour(record.fontColour);
}

// Font, justification and transparency, shared by every control with text.
void SetTextLook(report::Control& control, const store::ControlRecord& record) {
  SetFont(control, record);
  // Any other justification code leaves the control's justification as it is.
  if (record.justification == "L") control.SetJustify(report::Justify::kLeft);
  if (record.justification == "R") control.SetJustify(report::Justify::kRight);
  if (record.justification == "C") control.SetJustify(report::Justify::kCentre);
  if (record.transparent != 0) control.SetTransparent();
}

std::optional<report::ControlKind> ReportKind(uint8_t kind) {
  switch (kind) {
    case store::kImage:
      return report::ControlKind::kImage;
    case store::kBox:
      return report::ControlKind::kBox;
    case store::kLine:
      return report::ControlKind::kLine;
    case store::kGroup:
      return report::ControlKind::kGroup;
    case store::kString:
      return report::ControlKind::kString;
    case store::kField:
      return report::ControlKind::kField;
    case store::kCheckbox:
      return report::ControlKind::kCheckBox;
    case store::kTextField:
      return report::ControlKind::kText;
    case store::kBarcode:
      return report::ControlKind::kBarcode;
    default:
      return std::nullopt;
  }
}

void CreateControl(report::Report* report, int32_t bandNumber, uint8_t kind,
                   const store::ControlRecord& record, int32_t& counter, std::span<char> request) {
  Blank(request);
  ++counter;
  std::optional<report::ControlKind> reportKind = ReportKind(kind);
  if (!reportKind || !report) return;
  report::Control* control = report->CreateControl(*reportKind, counter, bandNumber);
  if (!control) {
    // A missing band is told once when the band begins.
    if (report->FindBand(bandNumber)) {
      Warn("control " + std::to_string(counter) +
           " was not created: the report has a control of that number already");
    }
    return;
  }

  switch (*reportKind) {
    case report::ControlKind::kImage:
      if (!record.text.empty()) {
        control->SetText(record.text);
      } else {
        PutFieldName(request, record.fieldName, counter);
      }
      break;
    case report::ControlKind::kBox:
      control->SetLineColour(record.lineColour);
      control->SetFillColour(record.fillColour);
      if (record.roundCorners != 0) control->SetRoundCorners();
      break;
    case report::ControlKind::kLine:
      control->SetLineColour(record.lineColour);
      break;
    case report::ControlKind::kGroup:
      control->SetText(record.text);
      control->SetBoxed();
      SetTextLook(*control, record);
      break;
    case report::ControlKind::kString:
      control->SetText(record.text);
      SetTextLook(*control, record);
      break;
    case report::ControlKind::kField:
      control->SetText(store::StoredPicture(record.text));
      SetTextLook(*control, record);
      if (record.fieldName == store::kPageNumberField) {
        control->SetPageNumber();
      } else {
        PutFieldName(request, record.fieldName, counter);
      }
      break;
    case report::ControlKind::kCheckBox:
      control->SetText(record.text);
      SetTextLook(*control, record);
      PutFieldName(request, record.fieldName, counter);
      break;
    case report::ControlKind::kText:
      if (record.resize != 0) control->SetResize();
      SetTextLook(*control, record);
      PutFieldName(request, record.fieldName, counter);
      break;
    case report::ControlKind::kBarcode: {
      store::BarcodeSettings settings = store::BarcodeSettingsOf(record);
      report::BarcodeAttributes barcode;
      barcode.symbology = settings.symbology;
      barcode.errorCorrection = settings.errorCorrection;
      barcode.showText = settings.showText;
      barcode.quietZone = settings.quietZone;
      barcode.checkDigit = settings.checkDigit;
      barcode.rotation = settings.rotation;
      barcode.barColour = record.lineColour;
      control->SetBarcode(barcode);
      // A fixed value (or payment elements) in the text; else the field's.
      if (!record.text.empty()) {
        control->SetText(record.text);
      } else {
        PutFieldName(request, record.fieldName, counter);
      }
      break;
    }
  }
  control->SetX(record.left);
  control->SetY(record.top);
  if (record.width >= 0) control->SetWidth(record.width);
  if (record.height >= 0) control->SetHeight(record.height);
  control->SetHidden(false);
}

int16_t ApplyBand(report::Report* report, int16_t action, int bandIndex, int32_t bandNumber,
                  int32_t& counter, std::span<char> request) {
  int32_t design = CurrentDesignNumber();
  report::Band* band = report ? report->FindBand(bandNumber) : nullptr;
  if (IsBlank(request)) {
    PositionAtDesign(design);
    const std::string where = BandName(action, static_cast<int16_t>(bandIndex - store::kFirstDetailIndex + 1));
    if (!report) {
      Warn("the call for " + where + " was given no report");
    } else if (!band) {
      Warn("band " + std::to_string(bandNumber) + " is not a band of the report; the controls of " + where +
           " are not created");
    }
    if (counter < State().lastCounter) {
      Warn("the control counter was set back from " + std::to_string(State().lastCounter) + " to " +
           std::to_string(counter) + " before " + where + "; keep it from one band to the next");
    }
  }
  while (std::optional<store::ContentRecord> record = NextRecordOf(design)) {
    store::DecodedRecord decoded = store::Decode(*record);
    if (auto* bandRecord = std::get_if<store::BandRecord>(&decoded)) {
      if (record->bcType != action) continue;
      if (bandIndex >= store::kFirstDetailIndex && bandRecord->bandIndex != bandIndex) continue;
      if (band) ApplyBandRecord(*report, *band, bandIndex, *bandRecord);
    } else if (auto* control = std::get_if<store::ControlRecord>(&decoded)) {
      if (control->bandIndex != bandIndex) continue;
      CreateControl(report, bandNumber, record->bcType, *control, counter, request);
      if (!IsBlank(request)) return kResultNeedsData;
    }
  }
  Blank(request);
  return kResultDone;
}

int16_t Dispatch(report::Report* report, int16_t action, int16_t detailNumber, int32_t band,
                 int32_t& counter, std::span<char> request) {
  if (action == kActionClose && detailNumber == 0 && band == 0 && counter == 0) {
    ReleaseContents();
    State().lastCounter = 0;
    return kResultDone;
  }
  if (action == kActionPrepare) {
    if (!AcquireContents()) {
      Warn("the store " + StoreShown() + " does not exist; nothing is applied");
      counter = kFirstControlCounter;
      Blank(request);
      return kResultDone;
    }
    Prepare(report, counter, request);
    return kResultDone;
  }
  int bandIndex = 0;
  switch (action) {
    case kActionPageForm:
      bandIndex = store::kPageFormIndex;
      break;
    case kActionPageHeader:
      bandIndex = store::kPageHeaderIndex;
      break;
    case kActionPageFooter:
      bandIndex = store::kPageFooterIndex;
      break;
    case kActionDetail:
      if (detailNumber < 1) return kResultDone;
      bandIndex = detailNumber + store::kFirstDetailIndex - 1;
      break;
    default:
      return kResultDone;
  }
  if (!ContentsAcquired()) {
    Warn("the call for " + BandName(action, detailNumber) +
         " came before the prepare call (action 1); nothing is created");
    return kResultDone;
  }
  return ApplyBand(report, action, bandIndex, band, counter, request);
}

}  // namespace

TraceHook SetTraceHook(TraceHook hook) {
  return std::exchange(State().trace, std::move(hook));
}

std::string RequestText(std::span<const char> fieldRequest) {
  size_t end = fieldRequest.size();
  while (end > 0 && IsBlankByte(fieldRequest[end - 1])) --end;
  return std::string(fieldRequest.data(), end);
}

int16_t ReadToReport(report::Report* report, int16_t action, int16_t detailNumber, int32_t band,
                     int32_t* controlCounter, std::span<char> fieldRequest) {
  if (!controlCounter) return kResultDone;
  if (fieldRequest.data() == nullptr) fieldRequest = {};
  const TraceHook& trace = State().trace;
  if (!trace) {
    const int16_t result = Dispatch(report, action, detailNumber, band, *controlCounter, fieldRequest);
    if (action != kActionClose) State().lastCounter = *controlCounter;
    return result;
  }

  CallTrace call{action, detailNumber, band, *controlCounter, 0, RequestText(fieldRequest), {}, 0};
  call.result = Dispatch(report, action, detailNumber, band, *controlCounter, fieldRequest);
  if (action != kActionClose) State().lastCounter = *controlCounter;
  call.counterAfter = *controlCounter;
  call.requestAfter = RequestText(fieldRequest);
  trace(call);
  return call.result;
}

}  // namespace velmor::runtime
