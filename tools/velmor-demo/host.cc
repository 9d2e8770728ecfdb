// SPDX-License-Identifier: Apache-2.0
#include "tools/velmor-demo/host.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "velmor/tables.h"
#include "velmor/velmor.h"

namespace velmor::demo {

namespace {

constexpr int kEndOfKeys = 33;

// The host's own definitions of the reports it prints; the store knows the
// same details by number, the paper is the host's choice.
const std::vector<HostReport>& HostReports() {
  // Built once and kept for the whole run, so the pointers FindHostReport returns stay valid. The
  // order of the detail names matters: a name's position plus one is its detail number, so
  // InvoiceTotals is detail 3 of Invoice.
  static const std::vector<HostReport> reports = {
      {"Invoice", 210, 297, {"InvoiceHeading", "InvoiceLine", "InvoiceTotals"}, "invoice.json"},
      {"Customer list", 210, 297, {"RegionHeading", "CustomerRow"}, "customer-list.json"},
      {"Delivery note", 148, 210, {"DeliveryItem", "Signature"}, "delivery-note.json"},
  };
  return reports;
}

// Report types, details and fields are all matched through this folding, so letter case in the
// sample files does not matter.
std::string Upper(const std::string& text) { return report::UpperField(text); }

// Reads a blank-padded buffer that has no terminator, hence the explicit length. Only trailing
// blanks go; an all-blank buffer gives an empty string.
std::string Trimmed(const char* text, int length) {
  std::string s(text, static_cast<size_t>(length));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The widths in the pattern are upper limits, so 2024-2-9 is accepted too. The output is written
// only on success.
bool ParseDate(const QString& text, report::Date* date) {
  int y = 0, m = 0, d = 0;
  char extra = 0;
  // The final %c catches trailing text: 2024-02-09x converts four items instead of three and is
  // refused.
  if (std::sscanf(text.toUtf8().constData(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) != 3) {
    return false;
  }
  // February is allowed 29 days here and the leap-year test below settles the rest: 2023-02-29
  // passes this table and fails there. The month is checked first because it indexes the table.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m == 2 && d == 29 && !leap) return false;
  *date = {y, m, d};
  return true;
}

bool ParseTime(const QString& text, report::Time* time) {
  int h = 0, m = 0, s = 0;
  char extra = 0;
  const int n = std::sscanf(text.toUtf8().constData(), "%2d:%2d:%2d%c", &h, &m, &s, &extra);
  // Two converted items mean hours and minutes, with seconds left at 0, so 08:30 becomes 08:30:00.
  // Four mean text after the seconds, which is refused.
  if ((n != 2 && n != 3) || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  *time = {h, m, s};
  return true;
}

// Empty on success, else why the value does not fit.
std::string ToValue(const QJsonValue& given, report::Value* value) {
  if (given.isNull()) {
    *value = std::monostate{};
  } else if (given.isBool()) {
    *value = given.toBool();
  } else if (given.isDouble()) {
    *value = given.toDouble();
  } else if (given.isString()) {
    *value = given.toString().toStdString();
  } else if (given.isObject()) {
    const QJsonObject object = given.toObject();
    // The size is tested first because begin() may be dereferenced only when the object has a
    // member.
    if (object.size() != 1 || !object.begin().value().isString()) {
      return "must be an object with one text: date, time, image or imageBase64";
    }
    const QString key = object.begin().key();
    const QString text = object.begin().value().toString();
    if (key == "date") {
      report::Date date;
      if (!ParseDate(text, &date)) return "\"" + text.toStdString() + "\" is not a date YYYY-MM-DD";
      *value = date;
    } else if (key == "time") {
      report::Time time;
      if (!ParseTime(text, &time)) return "\"" + text.toStdString() + "\" is not a time HH:MM[:SS]";
      *value = time;
    } else if (key == "image") {
      *value = report::ImageFile{text.toStdString()};
    } else if (key == "imageBase64") {
      // With this option a stray character yields an empty array instead of being skipped, so the
      // one emptiness test below covers both bad and empty input.
      const QByteArray bytes =
          QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      if (bytes.isEmpty()) return "imageBase64 is not base64 image data";
      *value = report::ImageBytes{std::vector<uint8_t>(bytes.begin(), bytes.end())};
    } else {
      return "unknown value kind \"" + key.toStdString() + "\"";
    }
  } else {
    return "must be a text, number, boolean, object or null";
  }
  return {};
}

// Appends to values and stops at the first bad field, leaving those already read in place. The
// message starts with where, which names the file and the record.
std::string ReadValues(const QJsonValue& given, const std::string& where, FieldValues* values) {
  // An absent key is undefined and means no values; an explicit null is not undefined and is
  // refused by the next test.
  if (given.isUndefined()) return {};
  if (!given.isObject()) return where + ": values must be an object";
  const QJsonObject object = given.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) {
    report::Value value;
    std::string why = ToValue(it.value(), &value);
    if (!why.empty()) return where + ", field " + it.key().toStdString() + ": " + why;
    values->emplace_back(it.key().toStdString(), std::move(value));
  }
  return {};
}

bool ParseNumber(const std::string& text, double* number) {
  if (text.empty()) return false;
  char* end = nullptr;
  *number = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so 12abc fails because strtod stops after 12. The finite test
  // refuses inf, nan and overflowing input such as 1e999.
  return end == text.c_str() + text.size() && std::isfinite(*number);
}

// Text given for a number, date or time field becomes that kind of value;
// the field's picture (the text of the field control that prints it) says
// which.
std::string FitValue(char kind, report::Value* value) {
  // Kinds other than N, D and T leave the text as it is. The pointer leads into *value, so the
  // messages use it before anything is assigned.
  if (const auto* text = std::get_if<std::string>(value)) {
    const QString qtext = QString::fromStdString(*text);
    if (kind == 'N') {
      double number = 0;
      if (!ParseNumber(*text, &number)) return "is a number field; \"" + *text + "\" is not a number";
      *value = number;
    } else if (kind == 'D') {
      report::Date date;
      if (!ParseDate(qtext, &date)) return "is a date field; \"" + *text + "\" is not a date YYYY-MM-DD";
      *value = date;
    } else if (kind == 'T') {
      report::Time time;
      if (!ParseTime(qtext, &time)) return "is a time field; \"" + *text + "\" is not a time HH:MM[:SS]";
      *value = time;
    }
  } else if (std::holds_alternative<double>(*value) && (kind == 'D' || kind == 'T')) {
    // A JSON number cannot stand for a date or time. Nulls, booleans, images and values already
    // given as dates or times pass through unchanged.
    return std::string("is a ") + (kind == 'D' ? "date" : "time") + " field, not a number";
  }
  return {};
}

// Converts the values in place and stops at the first misfit. The keys of kinds are field names as
// the design requests them, so a data name is folded to upper case for the lookup.
std::string FitValues(const std::map<std::string, char>& kinds, const std::string& where,
                      FieldValues* values) {
  for (auto& [name, value] : *values) {
    const auto it = kinds.find(Upper(name));
    // A field without a known kind keeps its value as loaded; sample data may hold fields this
    // design does not print.
    if (it == kinds.end()) continue;
    std::string why = FitValue(it->second, &value);
    if (!why.empty()) return where + ", field " + name + ": " + why;
  }
  return {};
}

void SetValues(report::Report& report, const FieldValues& values) {
  for (const auto& [name, value] : values) report.SetValue(name, value);
}

}  // namespace

// Holds both tables for the lifetime of the object; the destructor releases them in the opposite
// order.
HostSession::HostSession() {
  R_Types().Acquire();
  R_Design().Acquire();
}

HostSession::~HostSession() {
  R_Design().Release();
  R_Types().Release();
}

// Types are read first because each design is then attached to the loaded type with its number. A
// design whose type is not among them is left out.
std::vector<TypeRow> ReadTypes() {
  std::vector<TypeRow> types;
  auto& rTypes = R_Types();
  auto& rDesign = R_Design();
  rTypes.SetKey(R_TypesTable::TypeNumberKey);
  while (rTypes.Next() == 0) {
    auto record = rTypes.RECORD();
    types.push_back({record.TYPENUMBER(), record.TYPENAME(), record.STANDARDDESIGN(),
                     record.NUMBEROFDETAILS(), {}});
  }
  rDesign.SetKey(R_DesignTable::DesignNumberKey);
  while (rDesign.Next() == 0) {
    auto record = rDesign.RECORD();
    for (TypeRow& type : types) {
      if (type.number != record.TYPENUMBER()) continue;
      // The standard mark is worked out here: for a type with standard design 12, the design
      // numbered 12 gets it.
      type.designs.push_back({record.DESIGNNUMBER(), record.DESIGNNAME(),
                              record.DESIGNNUMBER() == type.standardDesign});
    }
  }
  return types;
}

const HostReport* FindHostReport(const std::string& typeName) {
  for (const HostReport& host : HostReports()) {
    if (Upper(host.typeName) == Upper(typeName)) return &host;
  }
  return nullptr;
}

// Creates the bands, then lets RDREADTOREPORT build the stored design into the report, band by
// band. For every field it asks for, the control is bound to that field and noted in bindings,
// which may be null.
std::string ApplyDesign(report::Report& report, int32_t designNumber, int details,
                        std::vector<Binding>* bindings) {
  auto& rDesign = R_Design();
  rDesign.Clear();
  rDesign.RECORD().SetDESIGNNUMBER(designNumber);
  if (rDesign.Get(R_DesignTable::DesignNumberKey) != 0) {
    return "the store has no design " + std::to_string(designNumber);
  }

  report.AddBand(report::BandKind::kPageForm, kPageFormBand);
  report.AddBand(report::BandKind::kPageHeader, kPageHeaderBand);
  report.AddBand(report::BandKind::kPageFooter, kPageFooterBand);
  // Details count from 1, so detail 2 gets band kFirstDetailBand + 2. PrintDesign uses the same
  // sum to print a record, and the two must agree.
  for (int n = 1; n <= details; ++n) {
    report.AddBand(report::BandKind::kDetail, kFirstDetailBand + n, n);
  }

  int32_t counter = 0;
  char request[kFieldRequestLength];
  // Trimmed finds the end of a field name by its trailing blanks, so the buffer starts out blank.
  std::fill(std::begin(request), std::end(request), ' ');
  RDREADTOREPORT(&report, 1, 0, 0, &counter, request, kFieldRequestLength);

  struct BandCall {
    int16_t action, detail;
    int32_t band;
  };
  // Action, detail and band for each call. The band numbers are those passed to AddBand above.
  std::vector<BandCall> calls = {
      {4, 0, kPageFormBand}, {5, 0, kPageHeaderBand}, {6, 0, kPageFooterBand}};
  for (int n = 1; n <= details; ++n) {
    calls.push_back({7, static_cast<int16_t>(n), kFirstDetailBand + n});
  }
  std::string failure;
  for (const BandCall& call : calls) {
    std::fill(std::begin(request), std::end(request), ' ');
    // Each return of 1 asks for one field: counter holds the control number and request the field
    // name. Another return value ends the band.
    while (RDREADTOREPORT(&report, call.action, call.detail, call.band, &counter, request,
                          kFieldRequestLength) == 1) {
      const std::string field = Trimmed(request, kFieldRequestLength);
      // The first failure is kept and the loop goes on, so that the closing call with action 0
      // below is still made.
      if (!report.BindControl(counter, field) && failure.empty()) {
        failure = "control " + std::to_string(counter) + " for field " + field + " was not created";
      }
      if (bindings != nullptr) bindings->push_back({counter, field});
    }
  }
  counter = 0;
  std::fill(std::begin(request), std::end(request), ' ');
  RDREADTOREPORT(&report, 0, 0, 0, &counter, request, kFieldRequestLength);
  return failure;
}

// Fills data as it reads, so after an error it may hold the records before the bad one.
std::string LoadSampleData(const std::string& path, const HostReport& host, SampleData* data) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    return "cannot read " + path + ": " + file.errorString().toStdString();
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
  if (document.isNull()) return path + ": " + parseError.errorString().toStdString();
  if (!document.isObject()) return path + ": the data must be one JSON object";
  const QJsonObject root = document.object();
  std::string why = ReadValues(root.value("report"), path + ", report", &data->reportValues);
  if (!why.empty()) return why;
  // A missing or non-array entry becomes an empty array, which means a report without records, not
  // an error.
  const QJsonArray records = root.value("records").toArray();
  for (qsizetype i = 0; i < records.size(); ++i) {
    const std::string where = path + ", record " + std::to_string(i + 1);
    const QJsonObject object = records[i].toObject();
    const QJsonValue detail = object.value("detail");
    DataRecord record;
    // The detail may be a number or a name: for Invoice, 2 and InvoiceLine mean the same. A
    // fraction such as 1.5 turns into 0 and fails the range check below.
    if (detail.isDouble()) {
      record.detail = detail.toInt();
    } else if (detail.isString()) {
      for (size_t n = 0; n < host.detailNames.size(); ++n) {
        if (Upper(host.detailNames[n]) == Upper(detail.toString().toStdString())) {
          record.detail = static_cast<int>(n) + 1;
        }
      }
    }
    if (record.detail < 1 || record.detail > static_cast<int>(host.detailNames.size())) {
      return where + ": " + host.typeName + " has no such detail";
    }
    why = ReadValues(object.value("values"), where, &record.values);
    if (!why.empty()) return why;
    data->records.push_back(std::move(record));
  }
  return {};
}

PrintResult PrintDesign(const PrintJob& job, const PrinterChoice& choice) {
  PrintResult result;
  const HostReport* host = FindHostReport(job.typeName);
  report::Report report;
  // A type the host does not know keeps the report's own paper size. It can still be printed, but
  // not with sample data, whose details need the host's names.
  if (host != nullptr) report.SetPaperSize(host->paperWidthMm, host->paperHeightMm);
  SampleData data;
  if (!job.dataPath.empty()) {
    if (host == nullptr) {
      result.error = "this program does not know the details of report type " + job.typeName;
      return result;
    }
    result.error = LoadSampleData(job.dataPath, *host, &data);
    if (!result.error.empty()) return result;
  }
  std::vector<Binding> bindings;
  result.error = ApplyDesign(report, job.designNumber, job.details, &bindings);
  if (!result.error.empty()) return result;
  // Maps a field to the letter after the @ in its control's picture: a text starting with @n gives
  // N. The size test protects picture[1], and if several controls print one field, the last one
  // decides.
  std::map<std::string, char> kinds;
  for (const Binding& binding : bindings) {
    const report::Control* control = report.FindControl(binding.control);
    if (control == nullptr) continue;
    const std::string picture = control->attributes().text.value_or("");
    if (control->kind() == report::ControlKind::kField && picture.size() >= 2 && picture[0] == '@') {
      kinds[binding.field] = static_cast<char>(std::toupper(static_cast<unsigned char>(picture[1])));
    }
  }
  result.error = FitValues(kinds, job.dataPath + ", report", &data.reportValues);
  // The empty-error condition ends the loop at the first misfit, so a later record cannot
  // overwrite its message.
  for (size_t i = 0; i < data.records.size() && result.error.empty(); ++i) {
    result.error = FitValues(kinds, job.dataPath + ", record " + std::to_string(i + 1),
                             &data.records[i].values);
  }
  if (!result.error.empty()) return result;

  report::Printer printer(report);
  report::PrintOptions options;
  options.format = job.format;
  options.path = job.output;
  options.pngDpi = job.dpi;
  options.title = job.typeName;
  options.printer = choice.printer;
  options.copies = choice.copies;
  options.duplex = choice.duplex;
  options.firstPage = choice.firstPage;
  options.lastPage = choice.lastPage;
  report::Status status = printer.Begin(options);
  // Set once before the loop so that a report without records still has its report values.
  SetValues(report, data.reportValues);
  for (const DataRecord& record : data.records) {
    if (!status) break;
    // Drops the previous record's values, so a field missing from this record does not print the
    // last one's. That removes the report values too, hence they are set again, before the
    // record's own.
    report.ClearValues();
    SetValues(report, data.reportValues);
    SetValues(report, record.values);
    status = printer.PrintDetail(kFirstDetailBand + record.detail);
  }
  // Called even when beginning or a detail failed; the earlier error is then the one reported.
  report::Status end = printer.End();
  if (!status) {
    result.error = status.message;
  } else if (!end) {
    result.error = end.message;
  }
  // Filled in on failure as well, so callers must look at error first.
  result.pages = printer.pageCount();
  result.files = printer.outputFiles();
  result.warnings = printer.warnings();
  return result;
}

}  // namespace velmor::demo
