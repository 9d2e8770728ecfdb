// SPDX-License-Identifier: Apache-2.0
// Names of the output formats, shared by every program that prints.
#include <array>
#include <utility>

#include "platform/report/printer.h"

namespace velmor::report {

namespace {

constexpr std::array<std::pair<const char*, OutputFormat>, 7> kFileFormats = {{
    {"pdf", OutputFormat::kPdf},
    {"png", OutputFormat::kPng},
    {"svg", OutputFormat::kSvg},
    {"html", OutputFormat::kHtml},
    {"htm", OutputFormat::kHtml},  // read, never named
    {"csv", OutputFormat::kCsv},
    {"xlsx", OutputFormat::kXlsx},
}};

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool ParseOutputFormat(std::string_view name, OutputFormat* format) {
  for (const auto& [text, value] : kFileFormats) {
    if (SameLetters(name, text)) {
      *format = value;
      return true;
    }
  }
  return false;
}

OutputFormat FormatForPath(std::string_view path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return OutputFormat::kPdf;
  }
  OutputFormat format = OutputFormat::kPdf;
  return ParseOutputFormat(path.substr(dot + 1), &format) ? format : OutputFormat::kPdf;
}

const char* OutputFormatName(OutputFormat format) {
  for (const auto& [text, value] : kFileFormats) {
    if (value == format) return text;
  }
  return format == OutputFormat::kPrinter ? "printer" : "none";
}

}  // namespace velmor::report
