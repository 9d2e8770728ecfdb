// SPDX-License-Identifier: Apache-2.0
#include "platform/report/cells.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <variant>

namespace velmor::report::internal {

std::vector<const Control*> ValueControls(const Report& report, const Band& band) {
  std::vector<const Control*> controls;
  for (int32_t number : band.controls()) {
    const Control* control = report.FindControl(number);
    if (control == nullptr || control->attributes().hidden || control->fieldName().empty()) continue;
    const ControlKind kind = control->kind();
    if (kind == ControlKind::kField || kind == ControlKind::kText || kind == ControlKind::kCheckBox ||
        kind == ControlKind::kBarcode) {
      controls.push_back(control);
    }
  }
  std::stable_sort(controls.begin(), controls.end(), [](const Control* a, const Control* b) {
    const auto& first = a->attributes();
    const auto& second = b->attributes();
    if (first.x.value_or(0) != second.x.value_or(0)) return first.x.value_or(0) < second.x.value_or(0);
    return first.y.value_or(0) < second.y.value_or(0);
  });
  return controls;
}

std::string RawText(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(double number) const {
      if (!std::isfinite(number)) return {};
      char text[40];
      for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, number);
        if (std::strtod(text, nullptr) == number) break;
      }
      // Plain digits, never an exponent a reader might take for a word.
      std::string plain = text;
      if (plain.find_first_of("eE") != std::string::npos && std::fabs(number) < 1e21) {
        std::snprintf(text, sizeof text, "%.17f", number);
        plain = text;
        if (plain.find('.') != std::string::npos) {
          while (plain.back() == '0') plain.pop_back();
          if (plain.back() == '.') plain.pop_back();
        }
      }
      return plain;
    }
    std::string operator()(const Date& date) const {
      char text[16];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
      return text;
    }
    std::string operator()(const Time& time) const {
      char text[16];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
      return text;
    }
    std::string operator()(bool on) const { return on ? "true" : "false"; }
    std::string operator()(const ImageFile& file) const { return file.path; }
    std::string operator()(const ImageBytes&) const { return {}; }
  };
  return std::visit(Visitor{}, value);
}

bool IsPlainNumber(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  bool digit = false;
  bool mark = false;  // the previous character was a mark
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      digit = true;
      mark = false;
    } else if ((c == '.' || c == ',') && !mark) {
      mark = true;
    } else {
      return false;
    }
  }
  return digit && !mark;
}

std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace velmor::report::internal
