// SPDX-License-Identifier: Apache-2.0
// Any bytes as a data file of velmor-print, read as a stream. Checks that
// every record handed on names a detail of the type and only fields it
// offers, with at most one value of each kind a field may take, and that a
// refusal is a short message whatever the input holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/velmor-print/data.h"

using namespace velmor;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

print::ReportType Type() {
  print::ReportType type;
  type.number = 1;
  type.name = "Fuzz";
  type.details = {1, 2, 3};
  type.detailNames = {{1, "Heading"}, {2, "Line"}, {3, "Totals"}};
  auto add = [&](const char* name, const char* picture, uint8_t kinds) {
    type.fields[report::UpperField(name)] = {name, name, picture, kinds};
  };
  add("Amount", "@n-12.2", 2);
  add("Day", "@d6.", 2);
  add("At", "@t1", 2);
  add("Note", "@s20", 10);
  add("Logo", "", 1);
  add("Paid", "", 4);
  add("Code", "@P###-##P", 2);
  return type;
}

void RequireFits(const print::ReportType& type, const print::FieldValues& values) {
  for (const auto& [name, value] : values) {
    auto field = type.fields.find(report::UpperField(name));
    Require(field != type.fields.end());
    if (field->second.controlKinds == 4) {
      Require(std::holds_alternative<bool>(value) || std::holds_alternative<std::monostate>(value));
    }
    if (field->second.picture == "@d6." && std::holds_alternative<double>(value)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const print::ReportType type = Type();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  print::DataReader reader(type, "/nowhere");
  size_t seen = 0;
  std::string problem = reader.Read(in, [&](const print::DataRecord& record) {
    Require(record.index == ++seen);
    Require(type.detailNames.count(record.detail) == 1);
    RequireFits(type, record.values);
    RequireFits(type, reader.reportValues());
    return seen < 100000;
  });
  Require(problem.size() < 400);
  Require(problem.empty() || !reader.stopped());
  RequireFits(type, reader.reportValues());
  return 0;
}
