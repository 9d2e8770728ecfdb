#include "tools/velmor-print/data.h"

#include <QByteArray>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

namespace velmor::print {

namespace {

using nlohmann::json;

char PictureKind(const std::string& picture) {
  return picture.size() >= 2
             ? static_cast<char>(std::toupper(static_cast<unsigned char>(picture[1])))
             : ' ';
}

bool ParseNumber(const std::string& text, double* number) {
  if (text.empty()) return false;
  char* end = nullptr;
  *number = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*number);
}

bool ParseDate(const std::string& text, report::Date* date) {
  int y = 0, m = 0, d = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) != 3) return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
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
    if (given.size() != 1) return "must be an object with one of date, time, image, imageBase64";
    const std::string key = given.begin().key();
    const json& inner = given.begin().value();
    if (!inner.is_string()) return "\"" + key + "\" must be a text";
    text = inner.get<std::string>();
    if (key == "image") {
      std::filesystem::path path(text);
      if (path.is_relative()) path = std::filesystem::path(baseDir) / path;
      *value = report::ImageFile{path.string()};
      return {};
    }
    if (key == "imageBase64") {
      QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(text),
                                                QByteArray::AbortOnBase64DecodingErrors);
      if (bytes.isEmpty()) return "imageBase64 is not base64 image data";
      *value = report::ImageBytes{std::vector<uint8_t>(bytes.begin(), bytes.end())};
      return {};
    }
    if (key == "date") {
      report::Date date;
      if (!ParseDate(text, &date)) return "\"" + text + "\" is not a date YYYY-MM-DD";
      *value = date;
      return {};
    }
    if (key == "time") {
      report::Time time;
      if (!ParseTime(text, &time)) return "\"" + text + "\" is not a time HH:MM or HH:MM:SS";
      *value = time;
      return {};
    }
    return "unknown value kind \"" + key + "\"";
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
      if (!ParseNumber(text, &number)) return "is a number field; \"" + text + "\" is not a number";
      *value = number;
      return {};
    }
    case 'D': {
      report::Date date;
      if (!ParseDate(text, &date))
        return "is a date field; \"" + text + "\" is not a date YYYY-MM-DD";
      *value = date;
      return {};
    }
    case 'T': {
      report::Time time;
      if (!ParseTime(text, &time))
        return "is a time field; \"" + text + "\" is not a time HH:MM[:SS]";
      *value = time;
      return {};
    }
    default:
      *value = text;
      return {};
  }
}

std::string LoadValues(const json& object, const ReportType& type, const std::string& baseDir,
                       const std::string& where, FieldValues* values) {
  if (!object.is_object()) return where + ": the values must be an object of field names";
  for (const auto& [name, given] : object.items()) {
    auto field = type.fields.find(report::UpperField(name));
    if (field == type.fields.end()) {
      return where + ": report type " + type.name + " has no field " + name;
    }
    report::Value value;
    std::string problem = ToValue(given, field->second, baseDir, &value);
    if (!problem.empty()) return where + ": field " + name + " " + problem;
    values->emplace_back(field->second.name, std::move(value));
  }
  return {};
}

}  // namespace

std::string LoadData(const std::string& path, const std::string& baseDir, const ReportType& type,
                     PrintData* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read the data file " + path;
  json root = json::parse(in, nullptr, false);
  if (root.is_discarded()) return "the data file " + path + " is not valid JSON";
  if (!root.is_object()) return "the data file must hold an object with \"report\" and \"records\"";
  for (const auto& [key, unused] : root.items()) {
    if (key != "report" && key != "records")
      return "the data file has an unknown entry \"" + key + "\"";
  }
  if (root.contains("report")) {
    std::string problem = LoadValues(root["report"], type, baseDir, "report", &data->reportValues);
    if (!problem.empty()) return problem;
  }
  if (!root.contains("records")) return {};
  const json& records = root["records"];
  if (!records.is_array()) return "\"records\" must be a list";
  for (size_t i = 0; i < records.size(); ++i) {
    const json& entry = records[i];
    std::string where = "record " + std::to_string(i + 1);
    if (!entry.is_object() || !entry.contains("detail")) {
      return where + ": must be an object with \"detail\" and \"values\"";
    }
    DataRecord record;
    const json& detail = entry["detail"];
    if (detail.is_number_integer()) {
      // Out-of-range numbers stay unknown instead of wrapping onto a detail.
      int64_t number = detail.get<int64_t>();
      if (number > 0 && number <= std::numeric_limits<int>::max()) record.detail = static_cast<int>(number);
    } else if (detail.is_string()) {
      for (const auto& [number, name] : type.detailNames) {
        if (report::UpperField(name) == report::UpperField(detail.get<std::string>()))
          record.detail = number;
      }
    }
    if (type.detailNames.count(record.detail) == 0) {
      return where + ": report type " + type.name + " has no detail " + detail.dump();
    }
    for (const auto& [key, unused] : entry.items()) {
      if (key != "detail" && key != "values") return where + ": unknown entry \"" + key + "\"";
    }
    if (entry.contains("values")) {
      std::string problem = LoadValues(entry["values"], type, baseDir, where, &record.values);
      if (!problem.empty()) return problem;
    }
    data->records.push_back(std::move(record));
  }
  return {};
}

}  // namespace velmor::print
