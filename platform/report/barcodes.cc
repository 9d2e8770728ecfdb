// SPDX-License-Identifier: Apache-2.0
#include "platform/report/barcodes.h"

#include <cmath>
#include <cstdio>
#include <variant>

namespace velmor::report::internal {

namespace {

std::string TextOf(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(double number) const {
      char buffer[64];
      if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.0f", number);
      } else {
        std::snprintf(buffer, sizeof buffer, "%.15g", number);
      }
      return buffer;
    }
    std::string operator()(const Date& date) const {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
      return buffer;
    }
    std::string operator()(const Time& time) const {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", time.hour, time.minute, time.second);
      return buffer;
    }
    std::string operator()(bool on) const { return on ? "1" : "0"; }
    std::string operator()(const ImageFile&) const { return ""; }
    std::string operator()(const ImageBytes&) const { return ""; }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace

barcode::Options BarcodeOptions(const ControlAttributes& attributes) {
  BarcodeAttributes a = attributes.barcode.value_or(BarcodeAttributes{});
  barcode::Options options;
  options.symbology = barcode::IsSymbology(a.symbology) ? static_cast<barcode::Symbology>(a.symbology)
                                                       : barcode::Symbology::kCode128;
  options.errorCorrection = barcode::ErrorCorrectionOf(a.errorCorrection);
  options.showText = a.showText;
  options.quietZone = a.quietZone;
  options.checkDigit = a.checkDigit;
  options.rotation = a.rotation;
  options.barColour = a.barColour;
  return options;
}

std::string BarcodeValue(const Report& report, const Control& control) {
  if (!control.fieldName().empty()) {
    const Value* value = report.FindValue(control.fieldName());
    return value != nullptr ? TextOf(*value) : "";
  }
  const std::string text = control.attributes().text.value_or("");
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|') {
      out += '\n';
      continue;
    }
    size_t close = text[i] == '[' ? text.find(']', i + 1) : std::string::npos;
    if (close == std::string::npos) {
      out += text[i];
      continue;
    }
    std::string name = text.substr(i + 1, close - i - 1);
    const Value* value = name.empty() ? nullptr : report.FindValue(name);
    out += value != nullptr ? TextOf(*value) : "";
    i = close;
  }
  return out;
}

QSizeF DefaultBarcodeSizeMm(const ControlAttributes& attributes) {
  barcode::Options options = BarcodeOptions(attributes);
  return barcode::DefaultSizeMm(options.symbology, options.rotation);
}

}  // namespace velmor::report::internal
