// SPDX-License-Identifier: Apache-2.0
// Pagination read from the page tree the printer hands out (no files).
#include <gtest/gtest.h>

#include <string>

#include "tests/report/fixture.h"

namespace velmor::report::testing {
namespace {

constexpr int32_t kDetail = 10;
constexpr int32_t kOther = 11;

// Strips blanks only, at both ends; a text of nothing but blanks becomes empty.
std::string Trim(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> DetailTexts(const PageLayout& page) {
  std::vector<std::string> texts;
  for (const PlacedItem& item : page.items) {
    // The band limit leaves out the footer's page number, which is also a field but sits in band
    // 3; control number 0 would be the band itself.
    if (item.controlNumber != 0 && item.bandNumber >= kDetail && item.kind == ControlKind::kField) {
      texts.push_back(item.text);
    }
  }
  return texts;
}

// Both ends are included: Names(3, 5) gives R3, R4, R5, and Names(6, 6) gives just R6.
std::vector<std::string> Names(int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) names.push_back("R" + std::to_string(i));
  return names;
}

TEST(Pagination, DetailsFlowAndEveryPageHasHeaderAndFooter) {
  ReportFixture f;
  f.AddDetail(kDetail, 1, 10);
  // Parentheses matter here: they make 60 copies of the band number, where braces would make a
  // list of two entries. The 60 details split into 25, 25 and 10.
  auto pages = f.Run(std::vector<int32_t>(60, kDetail));
  ASSERT_EQ(pages.size(), 3u);  // 257 mm hold 25 details of 10 mm
  EXPECT_EQ(DetailTexts(pages[0]), Names(1, 25));
  EXPECT_EQ(DetailTexts(pages[1]), Names(26, 50));
  EXPECT_EQ(DetailTexts(pages[2]), Names(51, 60));
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_DOUBLE_EQ(pages[i].widthMm, 210);
    EXPECT_DOUBLE_EQ(pages[i].heightMm, 297);
    auto header = ItemsOf(pages[i], kHeader, false);
    // The band comes first and its one control second, so index 1 below is the title, and in the
    // footer the page field.
    ASSERT_EQ(header.size(), 2u);
    EXPECT_DOUBLE_EQ(header[1].x, 10);
    EXPECT_DOUBLE_EQ(header[1].y, 5);
    EXPECT_EQ(header[1].text, "Title");
    auto footer = ItemsOf(pages[i], kFooter, false);
    ASSERT_EQ(footer.size(), 2u);
    EXPECT_DOUBLE_EQ(footer[1].y, 280);
    EXPECT_EQ(Trim(footer[1].text), std::to_string(i + 1));
  }
  auto bands = DetailBands(pages[0], kDetail, kDetail);
  ASSERT_EQ(bands.size(), 25u);
  EXPECT_DOUBLE_EQ(bands[0].x, 10);
  EXPECT_DOUBLE_EQ(bands[0].y, 20);
  // The 25th detail starts at 20 + 24 x 10 = 260 and ends at 270; the area ends at 277, so the 7
  // mm left cannot take another.
  EXPECT_DOUBLE_EQ(bands[24].y, 260);
  EXPECT_DOUBLE_EQ(bands[0].width, 190);  // unset width: the print area's
}

TEST(Pagination, ReportWithoutDetailsStillPrintsItsPageBands) {
  ReportFixture f;
  // With no PrintDetail between Begin and End, the single page still has to come out.
  auto pages = f.Run({});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(ItemsOf(pages[0], kHeader, true).size(), 1u);
  EXPECT_EQ(ItemsOf(pages[0], kFooter, true).size(), 1u);
}

TEST(Pagination, DetailOffsetsAndLandscapeAndThousandths) {
  ReportFixture f;
  // The unit applies to numbers already set as well, so everything the constructor gave in
  // millimetres is now read as thousandths of an inch. The area and the footer are therefore set
  // again below.
  f.report.SetUnit(Unit::kThousandths);
  f.report.SetLandscape();
  f.report.SetX(500);   // 12.7 mm
  f.report.SetY(1000);  // 25.4 mm
  f.report.SetWidth(10000);
  f.report.SetHeight(6000);
  // 7500 is 190.5 mm, below the print area, which ends at 1000 + 6000 = 7000 or 177.8 mm, and
  // still on the 210 mm high landscape page.
  f.report.FindBand(kFooter)->SetY(7500);
  Band* detail = f.AddDetail(kDetail, 1, 1000);
  detail->SetX(250);
  detail->SetY(100);
  auto pages = f.Run({kDetail, kDetail});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_DOUBLE_EQ(pages[0].widthMm, 297);
  EXPECT_DOUBLE_EQ(pages[0].heightMm, 210);
  auto bands = DetailBands(pages[0], kDetail, kDetail);
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_NEAR(bands[0].x, 12.7 + 6.35, 1e-9);
  EXPECT_NEAR(bands[0].y, 25.4 + 2.54, 1e-9);
  // The first detail starts at 27.94 mm; its height of 25.4 and the second one's own offset of
  // 2.54 put the next at 55.88 mm.
  EXPECT_NEAR(bands[1].y, 25.4 + 2.54 + 25.4 + 2.54, 1e-9);  // Y offset repeats per detail
}

TEST(Pagination, PageBeforeAndAfterBreakThePage) {
  ReportFixture f;
  f.AddDetail(kDetail, 1, 10);
  f.AddDetail(kOther, 2, 10)->SetPageBefore();
  f.AddDetail(12, 3, 10)->SetPageAfter();
  // A A B A C A: B opens page 2, C closes it.
  auto pages = f.Run({kDetail, kDetail, kOther, kDetail, 12, kDetail});
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(DetailTexts(pages[0]), Names(1, 2));
  EXPECT_EQ(DetailTexts(pages[1]), Names(3, 5));
  EXPECT_EQ(DetailTexts(pages[2]), Names(6, 6));
}

TEST(Pagination, PageAfterOnTheLastDetailAddsNoEmptyPage) {
  ReportFixture f;
  f.AddDetail(kDetail, 1, 10)->SetPageAfter();
  // Each detail closes its page, giving two pages; the break after the second must wait for a
  // further detail, or a third page with only header and footer would appear.
  EXPECT_EQ(f.Run({kDetail, kDetail}).size(), 2u);
}

TEST(Pagination, FixedDetailPrintsAtItsOwnPositionOutsideTheFlow) {
  ReportFixture f;
  f.AddDetail(kDetail, 1, 10);
  Band* fixed = f.AddDetail(kOther, 2, 15);
  fixed->SetAbsolute();
  fixed->SetX(50);
  fixed->SetY(200);
  auto pages = f.Run({kDetail, kOther, kDetail});
  ASSERT_EQ(pages.size(), 1u);
  auto fixedBands = DetailBands(pages[0], kOther, kOther);
  ASSERT_EQ(fixedBands.size(), 1u);
  EXPECT_DOUBLE_EQ(fixedBands[0].x, 50);
  EXPECT_DOUBLE_EQ(fixedBands[0].y, 200);
  auto flow = DetailBands(pages[0], kDetail, kDetail);
  ASSERT_EQ(flow.size(), 2u);
  // The first flowing detail fills 20 to 30, so the next one starts at 30 although the fixed band
  // was printed between them.
  EXPECT_DOUBLE_EQ(flow[1].y, 30);  // the fixed detail took no room
}

// One row of the keep-together table: the two keep counts and how many details should remain on
// page 1.
struct KeepCase {
  const char* name;
  int withPrior;  // of the detail printed 26th
  int withNext;   // of the detail printed 25th
  size_t firstPage;
};

class KeepTogether : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepTogether, MovesTiedDetailsToTheNextPage) {
  const KeepCase& c = GetParam();
  ReportFixture f;
  f.AddDetail(kDetail, 1, 10);
  f.AddDetail(kOther, 2, 10)->SetKeepWithNext(c.withNext);
  f.AddDetail(12, 3, 10)->SetKeepWithPrior(c.withPrior);
  // 24 plain details take 240 mm, so the 25th ends at 250 and the 26th would need 260 of the 257
  // available. The natural break thus falls exactly between the two bands that carry the keep
  // counts.
  std::vector<int32_t> run(24, kDetail);
  run.push_back(kOther);  // 25th: fits as the last of page 1
  run.push_back(12);      // 26th: starts page 2
  run.push_back(kDetail);
  auto pages = f.Run(run);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(DetailTexts(pages[0]).size(), c.firstPage) << c.name;
  // 24 + 1 + 1 + 1 = 27: moving a group to page 2 must neither drop a detail nor print one twice.
  EXPECT_EQ(DetailTexts(pages[0]).size() + DetailTexts(pages[1]).size(), 27u);
}

// Without ties 25 details stay on page 1. Either count of 1 ties the 25th to the 26th, so both
// move and 24 stay. A prior count of 3 ties the 23rd to 25th to the 26th, leaving 22. A count of
// 40 reaches back over all 25 earlier details, and 26 x 10 = 260 mm is more than a page holds.
INSTANTIATE_TEST_SUITE_P(
    Counts, KeepTogether,
    ::testing::Values(KeepCase{"none", 0, 0, 25}, KeepCase{"with next 1", 0, 1, 24},
                      KeepCase{"with prior 1", 1, 0, 24}, KeepCase{"with prior 3", 3, 0, 22},
                      // a group that would fill a page by itself breaks as usual
                      KeepCase{"with prior 40", 40, 0, 25}));

TEST(Pagination, KeepWithNextReachesTheDetailAfterTheNext) {
  ReportFixture f;
  f.AddDetail(kDetail, 1, 10);
  // When the 25th is placed everything still fits; only the 26th shows that the group must move,
  // so the 24th has to be taken back after a later detail was already accepted.
  f.AddDetail(kOther, 2, 10)->SetKeepWithNext(2);
  std::vector<int32_t> run(23, kDetail);
  run.push_back(kOther);   // 24th, tied to the 25th and 26th
  run.push_back(kDetail);  // 25th fits
  run.push_back(kDetail);  // 26th does not: 24 to 26 go to page 2
  auto pages = f.Run(run);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(DetailTexts(pages[0]), Names(1, 23));
  EXPECT_EQ(DetailTexts(pages[1]), Names(24, 26));
}

TEST(Pagination, BandTallerThanThePrintAreaGetsAPageOfItsOwnAndAWarning) {
  ReportFixture f;
  f.AddDetail(kDetail, 1, 10);
  f.AddDetail(kOther, 2, 300);
  Printer printer(f.report);
  // The test passes its own printer because the one Run makes is gone, with its warnings, when Run
  // returns.
  auto pages = f.Run({kDetail, kOther, kDetail}, &printer);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(DetailTexts(pages[1]), Names(2, 2));
  // The 300 mm band starts at the top of the area like any other, and the details before and after
  // it land on pages 1 and 3.
  EXPECT_DOUBLE_EQ(DetailBands(pages[1], kOther, kOther).at(0).y, 20);
  ASSERT_EQ(printer.warnings().size(), 1u);
  EXPECT_NE(printer.warnings()[0].find("taller than the print area"), std::string::npos);
}

TEST(Pagination, ResizingTextGrowsItsBand) {
  for (bool resize : {true, false}) {
    ReportFixture f;
    Band* band = f.report.AddBand(BandKind::kDetail, kDetail, 1);
    band->SetHeight(8);
    Control* text = f.AddControl(ControlKind::kText, kDetail, 0, 0, 30, 5);
    text->SetResize(resize);
    f.report.BindControl(text->number(), "NAME");
    Control* rule = f.AddControl(ControlKind::kLine, kDetail, 0, 6, 30, 0);
    Printer printer(f.report);
    std::vector<PageLayout> pages;
    PrintOptions options;
    options.format = OutputFormat::kNone;
    options.onPage = [&](const PageLayout& page) { pages.push_back(page); };
    ASSERT_TRUE(printer.Begin(options).ok);
    // The blanks at 10 and 50 split the 200 letters into runs of 10, 39 and 149, too much for one
    // line of 30 mm. The value is set as "name" but bound as "NAME", so the lookup has to ignore
    // case.
    f.report.SetValue("name", std::string(200, 'w').replace(10, 1, " ").replace(50, 1, " "));
    ASSERT_TRUE(printer.PrintDetail(kDetail).ok);
    f.report.SetValue("name", std::string("short"));
    ASSERT_TRUE(printer.PrintDetail(kDetail).ok);
    ASSERT_TRUE(printer.End().ok);
    auto bands = DetailBands(pages.at(0), kDetail, kDetail);
    ASSERT_EQ(bands.size(), 2u);
    double ruleY = -1;
    for (const PlacedItem& item : pages[0].items) {
      // The rule prints once per record; stopping at the first match takes the first record's, the
      // one measured against bands[0].
      if (item.controlNumber == rule->number()) {
        ruleY = item.y - bands[0].y;
        break;
      }
    }
    if (resize) {
      // More than 13 mm means the band grew by more than one whole control height of 5 mm, not
      // just by a small correction.
      EXPECT_GT(bands[0].height, 8 + 5);
      // The rule keeps its distance from the band's bottom: it was 8 - 6 = 2 mm and stays so
      // however far the text grows.
      EXPECT_DOUBLE_EQ(ruleY, 6 + (bands[0].height - 8));  // moved down with the text
      EXPECT_DOUBLE_EQ(bands[1].y, bands[0].y + bands[0].height);
      // Growth belongs to one record only; the short second text gets the height the band was
      // given.
      EXPECT_DOUBLE_EQ(bands[1].height, 8);
      EXPECT_TRUE(printer.warnings().empty());
    } else {
      EXPECT_DOUBLE_EQ(bands[0].height, 8);
      EXPECT_DOUBLE_EQ(ruleY, 6);
      EXPECT_EQ(printer.warnings().size(), 1u);  // once per control, not per record
    }
  }
}

TEST(Pagination, HiddenBandsAndControlsPrintNothing) {
  ReportFixture f;
  f.AddDetail(kDetail, 1, 10);
  f.AddDetail(kOther, 2, 10)->SetHidden(true);
  // A band lists its controls by number, hence the second lookup; the title is the first one
  // because the constructor adds it first.
  f.report.FindControl(f.report.FindBand(kHeader)->controls()[0])->SetHidden(true);
  auto pages = f.Run({kOther, kDetail, kOther});
  ASSERT_EQ(pages.size(), 1u);
  // The hidden detail at the front used up R1, so the visible one shows R2.
  EXPECT_EQ(DetailTexts(pages[0]), Names(2, 2));
  EXPECT_EQ(ItemsOf(pages[0], kHeader, false).size(), 1u);  // the band only
}

TEST(Pagination, ErrorsAreValues) {
  ReportFixture f;
  f.AddDetail(kDetail, 1, 10);
  Printer printer(f.report);
  EXPECT_FALSE(printer.PrintDetail(kDetail).ok);  // before Begin
  PrintOptions options;
  options.format = OutputFormat::kNone;
  ASSERT_TRUE(printer.Begin(options).ok);
  Status unknown = printer.PrintDetail(99);
  EXPECT_FALSE(unknown.ok);
  EXPECT_NE(unknown.message.find("99"), std::string::npos);
  EXPECT_FALSE(printer.PrintDetail(kHeader).ok);  // not a detail
  // The refused calls above must leave the print usable: a valid detail and End still succeed
  // after them.
  EXPECT_TRUE(printer.PrintDetail(kDetail).ok);
  EXPECT_TRUE(printer.End().ok);
}

TEST(Pagination, PrintAreaOffThePageIsRefused) {
  ReportFixture f;
  // The area starts at 20, so it would end at 420 on a page 297 mm high.
  f.report.SetHeight(400);
  Printer printer(f.report);
  PrintOptions options;
  options.format = OutputFormat::kNone;
  Status begun = printer.Begin(options);
  EXPECT_FALSE(begun.ok);
  EXPECT_NE(begun.message.find("print area"), std::string::npos);
}

}  // namespace
}  // namespace velmor::report::testing

namespace velmor::report::testing {
namespace {

// Random runs of details with small keep counts: every detail prints once,
// in order, no page overflows, and every keep count is honoured (the tied
// groups are always far smaller than a page).
TEST(Pagination, RandomRunsKeepOrderRoomAndKeepCounts) {
  // The seeds are fixed, so a failure can be repeated from the seed in its message.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    ReportFixture f;
    struct Kind {
      int32_t band;
      int height, prior, next;
    };
    std::vector<Kind> kinds;
    unsigned state = seed;
    auto random = [&state](int below) {
      // Unsigned arithmetic wraps by definition, which this generator relies on. The upper bits
      // are used because the low bits of such a sequence repeat quickly; the result lies between 0
      // and below - 1.
      state = state * 1103515245u + 12345u;
      return static_cast<int>((state >> 16) % static_cast<unsigned>(below));
    };
    for (int k = 0; k < 6; ++k) {
      // A braced list is evaluated from left to right, so the three draws come in a fixed order.
      // Heights are 5 to 24 mm and keep counts 0 to 2.
      Kind kind{kDetail + k, 5 + random(20), random(3), random(3)};
      Band* band = f.AddDetail(kind.band, k + 1, kind.height);
      if (kind.prior) band->SetKeepWithPrior(kind.prior);
      if (kind.next) band->SetKeepWithNext(kind.next);
      kinds.push_back(kind);
    }
    std::vector<int> run;
    std::vector<int32_t> bands;
    for (int i = 0; i < 300; ++i) {
      // run holds indexes into kinds, for heights and counts later; bands holds the matching band
      // numbers that the printer wants.
      run.push_back(random(6));
      bands.push_back(kinds[run.back()].band);
    }
    auto pages = f.Run(bands);
    std::vector<int> pageOf;  // by record
    for (const PageLayout& page : pages) {
      double used = 0;
      for (const PlacedItem& band : DetailBands(page, kDetail, kDetail + 5)) used += band.height;
      EXPECT_LE(used, 257 + 1e-6) << "seed " << seed << " page " << page.pageNumber;
      for (const std::string& text : DetailTexts(page)) {
        // The number of texts seen so far gives the next expected record, so this catches a lost,
        // doubled or misplaced detail at once.
        EXPECT_EQ(text, "R" + std::to_string(pageOf.size() + 1)) << "seed " << seed;
        pageOf.push_back(page.pageNumber);
      }
    }
    ASSERT_EQ(pageOf.size(), run.size()) << "seed " << seed;
    // Tied details form groups (a keep count joins two details and all
    // between); a group that fits a page must share one.
    std::vector<size_t> groupEnd(run.size());
    for (size_t i = 0; i < run.size(); ++i) {
      groupEnd[i] = i;
      for (int d = 1; d <= kinds[run[i]].next && i + d < run.size(); ++d) groupEnd[i] = i + d;
      // These writes go only to earlier records, whose entries are already set, so the maximum
      // keeps whichever tie reaches further.
      for (int d = 1; d <= kinds[run[i]].prior && i >= static_cast<size_t>(d); ++d) {
        groupEnd[i - d] = std::max(groupEnd[i - d], i);
      }
    }
    size_t first = 0;
    while (first < run.size()) {
      size_t last = groupEnd[first];
      double need = 0;
      // The group grows while it is walked: with direct ends 1 for index 0 and 3 for index 1, it
      // runs from 0 to 3. The first condition holds on entry, so groupEnd[i - 1] is not read when
      // i is 0.
      for (size_t i = first; i <= last || (i < run.size() && i <= groupEnd[i - 1]); ++i) {
        last = std::max(last, groupEnd[i]);
        need += kinds[run[i]].height;
      }
      // A group taller than the area cannot stay on one page, so nothing is asked of it.
      if (need <= 257) {
        for (size_t i = first; i <= last; ++i) {
          EXPECT_EQ(pageOf[i], pageOf[first])
              << "seed " << seed << " records " << first + 1 << " to " << last + 1;
        }
      }
      first = last + 1;
    }
  }
}

}  // namespace
}  // namespace velmor::report::testing
