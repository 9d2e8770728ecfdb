// SPDX-License-Identifier: Apache-2.0
#include "tools/velmor-print/host.h"

#include <cctype>
#include <cmath>

#include "store/contents.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::print {

namespace {

bool AllDigits(const std::string& text) {
  // Nine digits fit an int, so std::stoi on an accepted text cannot throw. A longer one such as
  // "1234567890" is looked up as a name.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool SameName(const std::string& a, const std::string& b) {
  return report::UpperField(a) == report::UpperField(b);
}

// The fields of a type, by upper-cased name.
std::map<std::string, FieldInfo> FieldsOf(int32_t typeNumber) {
  std::map<std::string, FieldInfo> fields;
  auto& fonTypes = store::Store().fonTypes;
  auto& allFields = store::Store().allFields;
  std::vector<int32_t> numbers;
  fonTypes.SetKey(store::FonTypes::TYPEKEY);
  while (fonTypes.Next() == 0) {
    if (fonTypes.RECORD().TYPENUMBER() == typeNumber) {
      numbers.push_back(fonTypes.RECORD().FIELDNUMBER());
    }
  }
  // A field number without a row in allFields is left out, and a design that asks for such a field
  // is then reported by Apply. Of two fields whose names differ in case alone, the later one
  // stays.
  for (int32_t number : numbers) {
    allFields.Clear();
    allFields.RECORD().SetFIELDNUMBER(number);
    if (allFields.Get(store::AllFields::FIELDNUMBERKEY) != 0) continue;
    auto record = allFields.RECORD();
    FieldInfo info{record.FIELDNAME(), record.USERFIELDNAME(), record.PICTURE(),
                   record.FIELDTYPE()};
    fields[report::UpperField(info.name)] = info;
  }
  return fields;
}

// Lengths not in millimetres are thousandths of an inch: 8500 gives 8500 * 25.4 / 1000 = 215.9 mm.
double ToMm(int32_t length, bool millimetres) {
  return millimetres ? length : length * 25.4 / 1000.0;
}

}  // namespace

// Detail numbers start at 1, so these begin at 11 and cannot meet the page bands 1 to 3.
int32_t DetailBand(int detailNumber) { return kFirstDetailBand + detailNumber; }

Host::~Host() {
  // Without Open nothing was acquired, so there is nothing to give back.
  if (!open_) return;
  auto& s = store::Store();
  support::Release(s.lTypes);
  support::Release(s.layouts);
  support::Release(s.bonTypes);
  support::Release(s.fonTypes);
  support::Release(s.allFields);
  support::Release(s.contents);
}

std::string Host::Open() {
  auto& s = store::Store();
  support::Acquire(s.lTypes);
  support::Acquire(s.layouts);
  support::Acquire(s.bonTypes);
  support::Acquire(s.fonTypes);
  support::Acquire(s.allFields);
  support::Acquire(s.contents);
  // Set once all six tables are acquired, since the destructor releases all six or none.
  open_ = true;
  return {};
}

// Pass a fresh ReportType, as the details are appended to it. A `wanted` of digits is compared
// with numbers alone, so a type named "2024" is not found by that name. The first match in key
// order wins.
std::string Host::FindType(const std::string& wanted, ReportType* type) {
  auto& lTypes = store::Store().lTypes;
  bool byNumber = AllDigits(wanted);
  bool found = false;
  lTypes.SetKey(store::LTypes::TypeNumberKey);
  while (lTypes.Next() == 0) {
    auto record = lTypes.RECORD();
    if (byNumber ? record.TYPENUMBER() == std::stoi(wanted) : SameName(record.TYPENAME(), wanted)) {
      type->number = record.TYPENUMBER();
      type->name = record.TYPENAME();
      type->standardDesign = record.STANDARDDESIGN();
      found = true;
      break;
    }
  }
  if (!found) return "the store has no report type " + wanted;

  auto& bonTypes = store::Store().bonTypes;
  bonTypes.SetKey(store::BonTypes::TYPENUMBERKEY);
  while (bonTypes.Next() == 0) {
    auto record = bonTypes.RECORD();
    // Goes on through the whole table instead of ending at the first other type. A repeated detail
    // number enters `details` twice but detailNames once; Apply refuses it when adding the band.
    if (record.TYPENUMBER() != type->number) continue;
    type->details.push_back(record.DETAILNUMBER());
    type->detailNames[record.DETAILNUMBER()] = record.DETAILNAME();
  }
  type->fields = FieldsOf(type->number);
  return {};
}

std::string Host::FindDesign(const ReportType& type, const std::string& wanted, Design* design) {
  auto& layouts = store::Store().layouts;
  bool byNumber = AllDigits(wanted);
  // A standardDesign of 0 means the type has none.
  if (wanted.empty() && type.standardDesign == 0) {
    return "report type " + type.name + " has no standard design; name one with --design";
  }
  layouts.SetKey(store::Layouts::DesignNumberKey);
  while (layouts.Next() == 0) {
    auto record = layouts.RECORD();
    if (record.TYPENUMBER() != type.number) continue;
    // The empty case comes first, so std::stoi is not reached with an empty text. Designs of other
    // types were skipped above, even if their number or name matches.
    bool match = wanted.empty() ? record.DESIGNNUMBER() == type.standardDesign
                 : byNumber     ? record.DESIGNNUMBER() == std::stoi(wanted)
                                : SameName(record.DESIGNNAME(), wanted);
    if (match) {
      design->number = record.DESIGNNUMBER();
      design->name = record.DESIGNNAME();
      return {};
    }
  }
  if (wanted.empty()) {
    return "the standard design " + std::to_string(type.standardDesign) + " of report type " +
           type.name + " is not in the store";
  }
  return "report type " + type.name + " has no design " + wanted;
}

std::string Host::Apply(const ReportType& type, const Design& design,
                        const std::optional<std::pair<double, double>>& paperMm,
                        report::Report* report, std::vector<runtime::CallTrace>* trace,
                        const std::vector<store::ContentRecord>* given) {
  std::vector<store::ContentRecord> records;
  std::optional<runtime::DesignRecordsInMemory> inMemory;
  if (given != nullptr) {
    records = *given;
    inMemory.emplace(design.number, records);
  } else {
    table::Error error = store::ReadDesign(store::Store().contents, design.number, records);
    if (error.code != 0) return "cannot read design " + design.name + ": " + error.text;
  }
  store::DesignContents contents =
      store::SortDesign(records, 3 + static_cast<int>(type.details.size()));
  if (!contents.settings) return "design " + design.name + " has no report-settings record";

  if (paperMm) {
    report->SetPaperSize(paperMm->first, paperMm->second);
  } else if (contents.settings->paperWidth > 0 && contents.settings->paperHeight > 0) {
    bool mm = contents.settings->IsMillimetres();
    report->SetPaperSize(ToMm(contents.settings->paperWidth, mm),
                         ToMm(contents.settings->paperHeight, mm));
  }
  report->AddBand(report::BandKind::kPageForm, kPageFormBand);
  report->AddBand(report::BandKind::kPageHeader, kPageHeaderBand);
  report->AddBand(report::BandKind::kPageFooter, kPageFooterBand);
  for (int detail : type.details) {
    if (report->AddBand(report::BandKind::kDetail, DetailBand(detail), detail) == nullptr) {
      return "report type " + type.name + " has detail number " + std::to_string(detail) +
             " twice or below 1";
    }
  }

  std::string failure;
  runtime::TraceHook previous;
  if (trace != nullptr) {
    previous =
        runtime::SetTraceHook([trace](const runtime::CallTrace& call) { trace->push_back(call); });
  }
  store::R_Design().RECORD().SetDESIGNNUMBER(design.number);
  int32_t counter = 0;
  std::string request(store::kFieldNameWidth, ' ');
  runtime::ReadToReport(*report, runtime::kActionPrepare, 0, 0, counter, request);

  struct BandCall {
    int16_t action;
    int16_t detail;
    int32_t band;
  };
  std::vector<BandCall> calls = {{runtime::kActionPageForm, 0, kPageFormBand},
                                 {runtime::kActionPageHeader, 0, kPageHeaderBand},
                                 {runtime::kActionPageFooter, 0, kPageFooterBand}};
  for (int detail : type.details) {
    calls.push_back({runtime::kActionDetail, static_cast<int16_t>(detail), DetailBand(detail)});
  }
  for (const BandCall& call : calls) {
    request.assign(store::kFieldNameWidth, ' ');
    // A band holds at most as many controls as the design has records.
    for (size_t guard = 0; guard <= records.size(); ++guard) {
      int16_t result =
          runtime::ReadToReport(*report, call.action, call.detail, call.band, counter, request);
      if (result != runtime::kResultNeedsData) break;
      std::string field = runtime::RequestText(request);
      auto offered = type.fields.find(report::UpperField(field));
      if (failure.empty() && offered == type.fields.end()) {
        failure = "design " + design.name + " asks for field " + field + ", which report type " +
                  type.name + " does not offer";
      }
      // Under the name as the type spells it, which column headings show.
      report->BindControl(counter, offered != type.fields.end() ? offered->second.name : field);
    }
  }
  counter = 0;
  request.assign(store::kFieldNameWidth, ' ');
  runtime::ReadToReport(*report, runtime::kActionClose, 0, 0, counter, request);
  if (trace != nullptr) runtime::SetTraceHook(previous);
  return failure;
}

}  // namespace velmor::print
