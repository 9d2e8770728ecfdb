// SPDX-License-Identifier: Apache-2.0
// A design applied from records in memory (one not saved yet) gives the
// report the same records give once stored, and the store is left alone.
#include <gtest/gtest.h>

#include "platform/report/describe.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/checked_open.h"
#include "tests/runtime/runtime_fixture.h"

namespace velmor::runtime::testing_support {
namespace {

using MemoryTest = RuntimeTest;

// The whole protocol over a report of the fixture's bands, every control
// bound to the field it asks for; the report as text.
std::string Apply() {
  report::Report report;
  report.AddBand(report::BandKind::kPageForm, kFormBand);
  report.AddBand(report::BandKind::kPageHeader, kHeaderBand);
  report.AddBand(report::BandKind::kPageFooter, kFooterBand);
  report.AddBand(report::BandKind::kDetail, kDetail1Band, 1);
  report.AddBand(report::BandKind::kDetail, kDetail2Band, 2);
  int32_t counter = 0;
  std::string request(32, ' ');
  ReadToReport(report, kActionPrepare, 0, 0, counter, request);
  const struct {
    int16_t action, detail;
    int32_t band;
  } bands[] = {{kActionPageForm, 0, kFormBand},
               {kActionPageHeader, 0, kHeaderBand},
               {kActionPageFooter, 0, kFooterBand},
               {kActionDetail, 1, kDetail1Band},
               {kActionDetail, 2, kDetail2Band}};
  for (const auto& band : bands) {
    for (int guard = 0; guard < 100; ++guard) {
      if (ReadToReport(report, band.action, band.detail, band.band, counter, request) != kResultNeedsData) break;
      report.BindControl(counter, RequestText(request));
    }
  }
  counter = 0;
  ReadToReport(report, kActionClose, 0, 0, counter, request);
  return report::DescribeReport(report);
}

TEST_F(MemoryTest, RecordsInMemoryApplyAsTheStoredOnesAndTheStoreStaysAsItIs) {
  store::ReportSettings settings;
  settings.detailWidth = 7300;
  store::BandRecord header;
  header.bandIndex = 2;
  header.top = 120;
  header.height = 900;
  // In the order a canvas writes them, not the table's key order: controls
  // of several kinds and bands between them.
  std::vector<store::ContentRecord> records = {
      Settings(settings),
      Simple(store::kString, 2, "", 10),
      Simple(store::kLine, 2, "", 30),
      BandRec(store::kPageHeader, header),
      Simple(store::kField, 4, "AMOUNT", 20),
      Simple(store::kString, 2, "", 40)};
  for (size_t i = 0; i < records.size(); ++i) records[i].sequenceNumber = static_cast<int32_t>(i + 1);
  WriteDesign(1, records);
  SelectDesign(1);
  const std::string stored = Apply();
  ASSERT_NE(stored.find("AMOUNT"), std::string::npos) << stored;

  {
    DesignRecordsInMemory memory(9, records);
    SelectDesign(9);
    EXPECT_EQ(Apply(), stored);
    // Another design current: the store's.
      SelectDesign(1);
    EXPECT_EQ(Apply(), stored);
  }
  auto& contents = store::Store().contents;
  support::Acquire(contents);
  std::vector<store::ContentRecord> left;
  store::ReadDesign(contents, 9, left);
  support::Release(contents);
  EXPECT_TRUE(left.empty()) << "nothing of the design in memory was written";

  // Once the scope has ended, design 9 is the store's again: none.
  SelectDesign(9);
  EXPECT_EQ(Apply().find("AMOUNT"), std::string::npos);
}

}  // namespace
}  // namespace velmor::runtime::testing_support
