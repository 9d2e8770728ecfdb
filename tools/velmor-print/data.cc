// SPDX-License-Identifier: Apache-2.0
#include "tools/velmor-print/data.h"

#include <QByteArray>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace velmor::print {

namespace {

using nlohmann::json;

// The upper-cased second character of a picture picks the rule for a text value in ToValue:
// "@n8.2" gives 'N'. Shorter pictures give a blank, which lands in the default case there as plain
// text. The cast keeps bytes above 127 from reaching toupper as negative numbers, which is
// undefined.
char PictureKind(const std::string& picture) {
  return picture.size() >= 2
             ? static_cast<char>(std::toupper(static_cast<unsigned char>(picture[1])))
             : ' ';
}

// strtod stops at the first character it cannot use, so that must be the end of the text: "12.5"
// passes, "12.5kg" does not. It also accepts "inf" and "nan" and turns "1e999" into infinity,
// which isfinite refuses. *number is written even when the result is false.
bool ParseNumber(const std::string& text, double* number) {
  if (text.empty()) return false;
  char* end = nullptr;
  *number = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*number);
}

bool ParseDate(const std::string& text, report::Date* date) {
  int y = 0, m = 0, d = 0;
  char extra = 0;
  // %c catches a character after the day: "2024-02-10x" fills four values and is refused. The
  // widths are upper limits, so "2024-2-5" is taken too.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) != 3) return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes kDays. February's entry is 29, so the leap-year test
  // below has to refuse the 29th in other years: 1900 divides by 100 but not by 400 and has none,
  // 2000 has one.
  if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m == 2 && d == 29 && !leap) return false;
  *date = {y, m, d};
  return true;
}

bool ParseTime(const std::string& text, report::Time* time) {
  int h = 0, m = 0, s = 0;
  char extra = 0;
  int n = std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &extra);
  // Two values are HH:MM, and s keeps its 0; three include the seconds. A character after the
  // seconds makes four, as in "08:30:15x", and is refused.
  if (n != 2 && n != 3) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  *time = {h, m, s};
  return true;
}

// One JSON value as the value of a field; empty result = ok.
std::string ToValue(const json& given, const FieldInfo& field, const std::string& baseDir,
                    report::Value* value) {
  const char kind = PictureKind(field.picture);
  const bool imageOnly = field.controlKinds == 1;
  const bool checkOnly = field.controlKinds == 4;
  std::string text;
  if (given.is_object()) {
    if (checkOnly) return "is a check box field; give true or false";
    if (given.size() != 1) return "must be an object with one of date, time, image, imageBase64";
    const std::string key = given.begin().key();
    const json& inner = given.begin().value();
    if (!inner.is_string()) return "\"" + Brief(key) + "\" must be a text";
    text = inner.get<std::string>();
    if (key == "image") {
      std::filesystem::path path(text);
      if (path.is_relative()) path = std::filesystem::path(baseDir) / path;
      *value = report::ImageFile{path.string()};
      return {};
    }
    if (key == "imageBase64") {
      // As for image files: a larger image is not taken.
      if (text.size() / 4 * 3 > platform::kMaxImageFileBytes) {
        return "imageBase64 is larger than " + std::to_string(platform::kMaxImageFileBytes >> 20) + " MB";
      }
      QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(text),
                                                QByteArray::AbortOnBase64DecodingErrors);
      if (bytes.isEmpty()) return "imageBase64 is not base64 image data";
      *value = report::ImageBytes{std::vector<uint8_t>(bytes.begin(), bytes.end())};
      return {};
    }
    if (key == "date") {
      report::Date date;
      if (!ParseDate(text, &date)) return "\"" + Brief(text) + "\" is not a date YYYY-MM-DD";
      *value = date;
      return {};
    }
    if (key == "time") {
      report::Time time;
      if (!ParseTime(text, &time)) return "\"" + Brief(text) + "\" is not a time HH:MM or HH:MM:SS";
      *value = time;
      return {};
    }
    return "unknown value kind \"" + Brief(key) + "\"";
  }
  if (given.is_null()) {
    *value = std::monostate{};
    return {};
  }
  if (imageOnly) {
    if (!given.is_string()) return "is an image field; give a file name or {\"imageBase64\": …}";
    std::filesystem::path path(given.get<std::string>());
    if (path.is_relative()) path = std::filesystem::path(baseDir) / path;
    *value = report::ImageFile{path.string()};
    return {};
  }
  if (given.is_boolean()) {
    *value = given.get<bool>();
    return {};
  }
  if (checkOnly) {
    if (!given.is_number()) return "is a check box field; give true or false";
    *value = given.get<double>() != 0;
    return {};
  }
  if (given.is_number()) {
    if (kind == 'D' || kind == 'T')
      return "is a " + std::string(kind == 'D' ? "date" : "time") + " field, not a number";
    *value = given.get<double>();
    return {};
  }
  if (!given.is_string()) return "must be a text, number, boolean or object";
  text = given.get<std::string>();
  // Blank text is no value and prints blank, whatever the picture.
  if (text.find_first_not_of(' ') == std::string::npos) {
    *value = text;
    return {};
  }
  switch (kind) {
    case 'N': {
      double number = 0;
      if (!ParseNumber(text, &number)) {
        return "is a number field; \"" + Brief(text) + "\" is not a number";
      }
      *value = number;
      return {};
    }
    case 'D': {
      report::Date date;
      if (!ParseDate(text, &date))
        return "is a date field; \"" + Brief(text) + "\" is not a date YYYY-MM-DD";
      *value = date;
      return {};
    }
    case 'T': {
      report::Time time;
      if (!ParseTime(text, &time))
        return "is a time field; \"" + Brief(text) + "\" is not a time HH:MM[:SS]";
      *value = time;
      return {};
    }
    default:
      *value = text;
      return {};
  }
}

// Appends the values under the store's spelling of each name, in the sorted key order of the JSON
// object, not in file order. Two spellings of one field, such as "Name" and "NAME", are separate
// keys and give two entries. On failure `values` keeps what was converted before the bad field.
std::string LoadValues(const json& object, const ReportType& type, const std::string& baseDir,
                       const std::string& where, FieldValues* values) {
  if (!object.is_object()) return where + ": the values must be an object of field names";
  for (const auto& [name, given] : object.items()) {
    auto field = type.fields.find(report::UpperField(name));
    if (field == type.fields.end()) {
      return where + ": report type " + type.name + " has no field " + Brief(name);
    }
    report::Value value;
    std::string problem = ToValue(given, field->second, baseDir, &value);
    if (!problem.empty()) return where + ": field " + Brief(name) + " " + problem;
    values->emplace_back(field->second.name, std::move(value));
  }
  return {};
}

// A value from the file as a message may show it.
std::string Describe(const json& value) {
  if (value.is_string()) return "\"" + Brief(value.get<std::string>()) + "\"";
  if (value.is_object()) return "(an object)";
  if (value.is_array()) return "(a list)";
  return value.dump();  // a number, boolean or null: short
}

std::string MakeRecord(const json& entry, const ReportType& type, const std::string& baseDir,
                       DataRecord* record) {
  std::string where = "record " + std::to_string(record->index);
  if (!entry.is_object() || !entry.contains("detail")) {
    return where + ": must be an object with \"detail\" and \"values\"";
  }
  const json& detail = entry["detail"];
  if (detail.is_number_integer()) {
    // Out-of-range numbers stay unknown instead of wrapping onto a detail.
    int64_t number = detail.get<int64_t>();
    // 4294967297 would become 1 if simply cast to a 32-bit int. Left alone, record->detail stays 0
    // and the lookup in detailNames below decides.
    if (number > 0 && number <= std::numeric_limits<int>::max()) {
      record->detail = static_cast<int>(number);
    }
  } else if (detail.is_string()) {
    // A text is matched as a detail name, not as a number: "2" does not select detail 2 unless
    // that is its name.
    for (const auto& [number, name] : type.detailNames) {
      if (report::UpperField(name) == report::UpperField(detail.get<std::string>())) {
        record->detail = number;
      }
    }
  }
  // One test for all the ways to miss: a number the type lacks, an unmatched name, or a detail of
  // another JSON type, such as 1.5 or null.
  if (type.detailNames.count(record->detail) == 0) {
    return where + ": report type " + type.name + " has no detail " + Describe(detail);
  }
  // Refusing other entries catches a misspelt "values", which would otherwise print as a record
  // without data.
  for (const auto& [key, unused] : entry.items()) {
    if (key != "detail" && key != "values") return where + ": unknown entry \"" + Brief(key) + "\"";
  }
  if (entry.contains("values")) {
    return LoadValues(entry["values"], type, baseDir, where, &record->values);
  }
  return {};
}

// UTF-8 continuation bytes have 10 as their top two bits: in "é" (C3 A9) the second byte gives 80
// under the mask, the first C0.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string Brief(const std::string& text) {
  constexpr size_t kMaxQuoted = 40;  // bytes
  if (text.size() <= kMaxQuoted) return text;
  // text[end] is the first byte left out. If it continues a character, the cut moves back to that
  // character's lead byte and drops it whole: a two-byte character at bytes 39 and 40 leaves 39
  // bytes.
  size_t end = kMaxQuoted;
  while (end > 0 && IsContinuation(text[end])) --end;
  return text.substr(0, end) + "…";
}

// The SAX events of one pass over the file. The top level and the records
// array are followed as events; "report" and each record are built as a
// small JSON value of their own and handed on when complete.
class DataReader::Parser {
 public:
  Parser(DataReader& reader, const RecordHandler& onRecord, bool reportFirst, bool keepReport)
      : reader_(reader), onRecord_(onRecord), reportFirst_(reportFirst), keepReport_(keepReport) {}

  std::string problem;
  // Set when the handler asked to stop. The parser returns false then as it does on errors, so
  // Pass needs this to tell them apart; `problem` stays empty.
  bool stopped = false;

  bool null() { return Value(nullptr); }
  bool boolean(bool value) { return Value(value); }
  bool number_integer(json::number_integer_t value) { return Value(value); }
  bool number_unsigned(json::number_unsigned_t value) { return Value(value); }
  bool number_float(json::number_float_t value, const std::string&) { return Value(value); }
  bool string(std::string& value) { return Value(std::move(value)); }
  // The SAX interface requires this event, though JSON text does not produce it.
  bool binary(json::binary_t&) { return Fail("the data file holds binary data"); }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& name) {
    // Inside a report or record the name just waits for Insert; the section checks below are for
    // the top-level object.
    if (building_) {
      key_ = std::move(name);
      return true;
    }
    if (name != "report" && name != "records") {
      return Fail("the data file has an unknown entry \"" + Brief(name) + "\"");
    }
    bool report = name == "report";
    // By the second time, the first section has already been converted or its records handed on,
    // so it could not be replaced.
    if (report ? seenReport_ : seenRecords_) return Fail("the data file gives \"" + name + "\" twice");
    // In a single pass the records would reach the handler before the report values that belong to
    // them.
    if (report && reportFirst_ && seenRecords_) {
      return Fail("\"report\" must come before \"records\" when the data is not read from a file");
    }
    (report ? seenReport_ : seenRecords_) = true;
    section_ = report ? Section::kReport : Section::kRecords;
    at_ = At::kTopValue;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    problem = "the data file " + reader_.path_ + " is not valid JSON (at byte " +
              std::to_string(position) + ")";
    return false;
  }

 private:
  // Where the parser stands outside a value being built: before anything, between sections, after
  // a section's name, inside the records list, or past the closing brace.
  enum class At { kStart, kTop, kTopValue, kRecords, kDone };
  enum class Section { kReport, kRecords };

  bool Fail(std::string text) {
    problem = std::move(text);
    return false;
  }

  // Places a value in the one being built; returns where it now lives.
  json* Insert(json value) {
    json& parent = *stack_.back();
    if (parent.is_object()) {
      json& slot = parent[key_];
      slot = std::move(value);
      return &slot;
    }
    parent.push_back(std::move(value));
    return &parent.back();
  }

  // Leaves stack_ empty. Open pushes built_ itself afterwards; a plain value has nothing to close
  // and goes straight to Finish.
  bool StartBuilding(json value) {
    building_ = true;
    built_ = std::move(value);
    stack_.clear();
    return true;
  }

  bool Value(json value) {
    if (building_) {
      Insert(std::move(value));
      return true;
    }
    switch (at_) {
      case At::kTopValue:
        if (section_ == Section::kRecords) return Fail("\"records\" must be a list");
        // A plain value is built and finished like an object, so that the refusal comes from
        // LoadValues or MakeRecord and names the place: a 5 in the list gives "record 1: must be
        // an object…".
        StartBuilding(std::move(value));
        return Finish();
      case At::kRecords:
        StartBuilding(std::move(value));
        return Finish();
      default:
        return Fail("the data file must hold an object with \"report\" and \"records\"");
    }
  }

  bool Open(json container) {
    // Counts the top object and the records list too, so a record starts at level 3 and has 62
    // levels, itself included. A refused container ends the parse, so it needs no matching Close.
    if (++depth_ > kMaxDataDepth) {
      return Fail("the data file nests objects and lists deeper than " +
                  std::to_string(kMaxDataDepth) + " levels");
    }
    if (building_) {
      stack_.push_back(Insert(std::move(container)));
      return true;
    }
    switch (at_) {
      case At::kStart:
        if (!container.is_object()) {
          return Fail("the data file must hold an object with \"report\" and \"records\"");
        }
        at_ = At::kTop;
        return true;
      case At::kTopValue:
        if (section_ == Section::kRecords) {
          if (!container.is_array()) return Fail("\"records\" must be a list");
          at_ = At::kRecords;
          return true;
        }
        // A report container is built just as a record is; a list in its place is refused later,
        // by LoadValues.
        [[fallthrough]];
      case At::kRecords:
        StartBuilding(std::move(container));
        stack_.push_back(&built_);
        return true;
      default:
        return Fail("the data file must hold an object with \"report\" and \"records\"");
    }
  }

  bool Close() {
    --depth_;
    if (building_) {
      stack_.pop_back();
      // An empty stack means the outermost container has closed and the value is complete.
      return stack_.empty() ? Finish() : true;
    }
    // Outside a value, the closing container is either the records list or the top object.
    at_ = at_ == At::kRecords ? At::kTop : At::kDone;
    return true;
  }

  // A value of "report" or a record is complete.
  bool Finish() {
    building_ = false;
    json value = std::move(built_);
    built_ = json();
    if (at_ == At::kTopValue) {  // the report
      at_ = At::kTop;
      // On the delivering pass the values are already there; loading them again would append
      // duplicates.
      if (!keepReport_) return true;
      std::string failure =
          LoadValues(value, reader_.type_, reader_.baseDir_, "report", &reader_.reportValues_);
      return failure.empty() ? true : Fail(std::move(failure));
    }
    DataRecord record;
    // Counted before the checks, so a message names the failing record itself, the first being 1.
    record.index = ++reader_.recordCount_;
    std::string failure = MakeRecord(value, reader_.type_, reader_.baseDir_, &record);
    if (!failure.empty()) return Fail(std::move(failure));
    // The handler is empty on a checking pass. The record is a local, so a handler that needs it
    // later must copy it.
    if (onRecord_ && !onRecord_(record)) {
      stopped = true;
      return false;
    }
    return true;
  }

  DataReader& reader_;
  const RecordHandler& onRecord_;
  const bool reportFirst_;
  const bool keepReport_;
  At at_ = At::kStart;
  Section section_ = Section::kReport;
  bool seenReport_ = false;
  bool seenRecords_ = false;
  int depth_ = 0;
  bool building_ = false;
  json built_;                // the report or record being built
  std::vector<json*> stack_;  // its open objects and lists, innermost last
  std::string key_;           // of the next value in an object being built
};

DataReader::DataReader(const ReportType& type, std::string baseDir)
    : type_(type), baseDir_(std::move(baseDir)) {}
DataReader::~DataReader() = default;

std::string DataReader::Pass(std::istream& in, const RecordHandler& onRecord, bool reportFirst) {
  recordCount_ = 0;
  stopped_ = false;
  // A second pass over a checked file keeps the report values of the first.
  bool keepReport = !checked_;
  // LoadValues appends, so values from an earlier reading have to go first.
  if (keepReport) reportValues_.clear();
  Parser parser(*this, onRecord, reportFirst, keepReport);
  bool complete = json::sax_parse(in, &parser);
  stopped_ = parser.stopped;
  // A handler that stops the reading is no failure, although sax_parse returns false for it.
  if (complete || stopped_) return {};
  return parser.problem.empty() ? "the data file " + path_ + " is not valid JSON" : parser.problem;
}

namespace {

// Large reads: the parser takes the file a character at a time.
struct DataStream {
  std::vector<char> buffer = std::vector<char>(1 << 20);
  std::ifstream in;
  std::string why;  // ": " and the system's reason when the file did not open
  explicit DataStream(const std::string& path) {
    in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    errno = 0;
    in.open(path, std::ios::binary);
    if (!in && errno != 0) why = std::string(": ") + std::strerror(errno);
  }
};

}  // namespace

std::string DataReader::Open(const std::string& path) {
  path_ = path;
  checked_ = false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    // Read once, by ForEachRecord; refusing here what cannot be read.
    if (!std::filesystem::exists(path, error)) {
      return "cannot read the data file " + path + ": " + std::strerror(ENOENT);
    }
    // A directory opens, then fails its first read with an exception.
    if (std::filesystem::is_directory(path, error)) {
      return "cannot read the data file " + path + ": " + std::strerror(EISDIR);
    }
    return {};
  }
  DataStream stream(path);
  if (!stream.in) return "cannot read the data file " + path + stream.why;
  std::string problem = Pass(stream.in, nullptr, false);
  if (!problem.empty()) return problem;
  checked_ = true;
  return {};
}

std::string DataReader::ForEachRecord(const RecordHandler& onRecord) {
  DataStream stream(path_);
  if (!stream.in) return "cannot read the data file " + path_ + stream.why;
  return Pass(stream.in, onRecord, !checked_);
}

std::string DataReader::Read(std::istream& in, const RecordHandler& onRecord) {
  checked_ = false;
  return Pass(in, onRecord, true);
}

// Records are appended to what `data` already holds. After a failure it may hold part of the file,
// so go by the returned text.
std::string LoadData(const std::string& path, const std::string& baseDir, const ReportType& type,
                     PrintData* data) {
  DataReader reader(type, baseDir);
  std::string problem = reader.Open(path);
  if (problem.empty()) {
    problem = reader.ForEachRecord([data](const DataRecord& record) {
      data->records.push_back(record);
      return true;
    });
  }
  data->reportValues = reader.reportValues();
  return problem;
}

}  // namespace velmor::print
