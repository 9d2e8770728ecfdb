// SPDX-License-Identifier: Apache-2.0
// A store in a temporary working directory, a host report with the five
// bands of a report type, and a host that drives RDREADTOREPORT's call
// protocol.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/report/report.h"
#include "runtime/runtime.h"
#include "store/contents.h"

namespace velmor::runtime::testing_support {

// The host's band control numbers.
inline constexpr int32_t kFormBand = 10;
inline constexpr int32_t kHeaderBand = 11;
inline constexpr int32_t kFooterBand = 12;
inline constexpr int32_t kDetail1Band = 20;
inline constexpr int32_t kDetail2Band = 21;

// A control the runtime handed to the host: its number and the request.
struct Handed {
  int32_t control = 0;
  std::string field;
  bool operator==(const Handed&) const = default;
  friend void PrintTo(const Handed& handed, std::ostream* out) {
    *out << "{" << handed.control << ", \"" << handed.field << "\"}";
  }
};

class RuntimeTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores a design's records (sequence numbers 1..N in the order given).
  void WriteDesign(int32_t design, const std::vector<store::ContentRecord>& records);
  // Makes `design` the current R_Design row, as the host does.
  void SelectDesign(int32_t design);
  int ContentsOpenCounter() const;
  bool ContentsOpen() const;

  int16_t Call(int16_t action, int16_t detail = 0, int32_t band = 0);
  // Action 1, result checked.
  void Prepare();
  // One band by the protocol: repeats while the result is 1 and collects what
  // was handed out; the request is blank again at the end.
  std::vector<Handed> RunBand(int16_t action, int16_t detail, int32_t band);
  void Close();

  const report::ControlAttributes& ControlAt(int32_t number);
  const report::BandAttributes& BandAt(int32_t number);

  report::Report report_;
  int32_t counter_ = 0;
  std::string request_ = std::string(32, ' ');
  std::vector<std::string> messages_;  // message boxes shown (none expected)

 private:
  std::filesystem::path previous_;
  std::filesystem::path directory_;
};

// Record builders with the stored defaults of the design writer.
store::ContentRecord Settings(const store::ReportSettings& settings = {});
store::ContentRecord BandRec(uint8_t kind, const store::BandRecord& band);
store::ContentRecord ControlRec(uint8_t kind, const store::ControlRecord& control);
// A control of `kind` in band `bandIndex` at (left, top) with a field name.
store::ContentRecord Simple(uint8_t kind, uint8_t bandIndex, const std::string& fieldName = {},
                            int32_t left = 0);

}  // namespace velmor::runtime::testing_support
