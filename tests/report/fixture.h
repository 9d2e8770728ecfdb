// SPDX-License-Identifier: Apache-2.0
// A small report built in code for the engine tests: A4 portrait in
// millimetres, print area (10, 20, 190 x 257), a page header, a page footer
// with a page-number field, and details made on demand.
#pragma once

#include <string>
#include <vector>

#include "platform/report/printer.h"
#include "platform/report/report.h"

namespace velmor::report::testing {

inline constexpr int32_t kHeader = 2;
inline constexpr int32_t kFooter = 3;
inline constexpr int32_t kForm = 1;

class ReportFixture {
 public:
  ReportFixture();

  Report report;
  int32_t nextControl = 101;

  // A detail of `heightMm` with one field bound to `field` at (0, 0).
  Band* AddDetail(int32_t number, int detailNumber, int32_t heightMm,
                  const std::string& field = "NAME");
  Control* AddControl(ControlKind kind, int32_t band, int32_t x, int32_t y, int32_t width,
                      int32_t height);

  // Lays out without writing anything; returns the pages.
  std::vector<PageLayout> Run(const std::vector<int32_t>& details, Printer* printer = nullptr);
};

// Items of one band on a page.
std::vector<PlacedItem> ItemsOf(const PageLayout& page, int32_t bandNumber, bool bandsOnly);
// The detail bands of a page, in painting order.
std::vector<PlacedItem> DetailBands(const PageLayout& page, int32_t firstDetail,
                                    int32_t lastDetail);

}  // namespace velmor::report::testing
