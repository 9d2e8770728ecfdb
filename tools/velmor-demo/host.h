// SPDX-License-Identifier: Apache-2.0
// The demo host's side of the library: what it reads of R_Types and
// R_Design, the reports it knows (paper, details, sample data), the
// RDREADTOREPORT call protocol and printing a design with sample data.
// Uses only what libvelmor.so exports.
//
// REQUIRES: the working directory holds the store VELMOR1.TPS. A HostSession
// holds R_Types and R_Design open for its lifetime.
// Thread safety: none; the host's user-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "velmor/report.h"

namespace velmor::demo {

// Host control numbers of the bands; detail n is kFirstDetailBand + n.
inline constexpr int32_t kPageFormBand = 1;
inline constexpr int32_t kPageHeaderBand = 2;
inline constexpr int32_t kPageFooterBand = 3;
inline constexpr int32_t kFirstDetailBand = 10;
inline constexpr int kFieldRequestLength = 32;

struct DesignRow {
  int32_t number = 0;
  std::string name;
  bool standard = false;
};

struct TypeRow {
  int32_t number = 0;
  std::string name;
  int32_t standardDesign = 0;
  int details = 0;  // R_T:NUMBEROFDETAILS
  std::vector<DesignRow> designs;
};

class HostSession {
 public:
  HostSession();
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;
};

// Every report type by number, each with its designs by number.
std::vector<TypeRow> ReadTypes();

// What the host itself knows of a report it prints: the paper (portrait,
// millimetres), the names of its details by detail number (index 0 = detail
// 1) and the sample data file in the data directory.
struct HostReport {
  std::string typeName;
  double paperWidthMm = 210, paperHeightMm = 297;
  std::vector<std::string> detailNames;
  std::string dataFile;
};
const HostReport* FindHostReport(const std::string& typeName);  // any case

// One control the library handed back: its number and the field it asked for.
struct Binding {
  int32_t control = 0;
  std::string field;
};

// Builds the bands of `report` (page form, header, footer, `details`
// details) and applies design `designNumber` through RDREADTOREPORT, making
// the design current in R_Design first and binding every control handed
// back. Empty on success, else the reason.
std::string ApplyDesign(report::Report& report, int32_t designNumber, int details,
                        std::vector<Binding>* bindings);

using FieldValues = std::vector<std::pair<std::string, report::Value>>;
struct DataRecord {
  int detail = 0;
  FieldValues values;
};
struct SampleData {
  FieldValues reportValues;
  std::vector<DataRecord> records;
};

// Reads a data file in the format of docs/print-data.md; detail names are
// those of `host`. Empty on success, else the reason.
std::string LoadSampleData(const std::string& path, const HostReport& host, SampleData* data);

struct PrintJob {
  int32_t designNumber = 0;
  std::string typeName;
  int details = 0;
  std::string dataPath;  // empty: page bands only, one page
  report::OutputFormat format = report::OutputFormat::kPdf;
  std::string output;  // PDF path, or PNG pattern with %d
  int dpi = 100;
};
// What the user chose in the print dialog: for kPrinter the queue (empty =
// the default one), copies and two-sided printing; for any output the pages.
struct PrinterChoice {
  std::string printer;
  int copies = 1;
  report::Duplex duplex = report::Duplex::kOff;
  int firstPage = 0, lastPage = 0;  // 0 = from the first / to the last page
};
struct PrintResult {
  std::string error;  // empty on success
  int pages = 0;
  std::vector<std::string> files;
  std::vector<std::string> warnings;
};
PrintResult PrintDesign(const PrintJob& job, const PrinterChoice& choice = {});

}  // namespace velmor::demo
