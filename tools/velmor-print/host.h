// SPDX-License-Identifier: Apache-2.0
// What velmor-print does as the host application: finds a report type and a
// design in the store, builds the report object of the type (page form, page
// header, page footer, one detail per BonTypes row), sets the paper from the
// design's report-settings record and applies the design through the
// RDREADTOREPORT call protocol, binding every control the runtime hands back
// to the field it names.
//
// REQUIRES: the working directory is the store's; the store tables are
// acquired by Open and released by the destructor.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/report.h"
#include "runtime/runtime.h"

namespace velmor::print {

// Host control numbers of the bands; detail n is kFirstDetailBand + n.
inline constexpr int32_t kPageFormBand = 1;
inline constexpr int32_t kPageHeaderBand = 2;
inline constexpr int32_t kPageFooterBand = 3;
inline constexpr int32_t kFirstDetailBand = 10;

// A field the report type offers (FonTypes + AllFields).
struct FieldInfo {
  std::string name;      // R_F:FIELDNAME as stored
  std::string userName;  // R_F:USERFIELDNAME
  std::string picture;   // R_F:PICTURE
  uint8_t controlKinds = 0;
};

struct ReportType {
  int32_t number = 0;
  std::string name;
  int32_t standardDesign = 0;
  std::vector<int> details;                 // detail numbers in key order
  std::map<int, std::string> detailNames;   // by detail number
  std::map<std::string, FieldInfo> fields;  // by upper-cased field name
};

struct Design {
  int32_t number = 0;
  std::string name;
};

class Host {
 public:
  Host() = default;
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Acquires the store tables. Empty on success, else the reason.
  std::string Open();

  // By number (all digits) or by name (without regard to case).
  std::string FindType(const std::string& wanted, ReportType* type);
  // By number or name among the type's designs; empty `wanted` = the type's
  // standard design.
  std::string FindDesign(const ReportType& type, const std::string& wanted, Design* design);

  // Builds `report` for the type and applies the design. The paper comes
  // from the design's report-settings record unless `paperMm` is given
  // (portrait width, height). `trace` collects the calls when not null.
  // `records`, when not null, are the design's records as they are now (a
  // design open in the designer, saved or not): applied through the same
  // calls instead of the stored ones, the store left as it is.
  std::string Apply(const ReportType& type, const Design& design,
                    const std::optional<std::pair<double, double>>& paperMm, report::Report* report,
                    std::vector<runtime::CallTrace>* trace,
                    const std::vector<store::ContentRecord>* records = nullptr);

 private:
  bool open_ = false;
};

int32_t DetailBand(int detailNumber);

}  // namespace velmor::print
