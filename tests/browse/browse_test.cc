// SPDX-License-Identifier: Apache-2.0
#include "dialogs/browse.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"

namespace velmor::dialogs {
namespace {

constexpr int kList = 1;
constexpr int kLocator = 2;
// The expected pages in the tests are written for five visible rows.
constexpr int kLines = 5;

class BrowseListTest : public BrowseFixture {
 protected:
  // With the stem "T" numbers below 10 get a leading zero, so name order equals number order: T02
  // sorts before T10. Another stem gets a letter instead, A for 1.
  void AddTypes(int count, const std::string& stem = "T") {
    for (int i = 1; i <= count; ++i) {
      std::string suffix = stem == "T" ? (i < 10 ? "0" : "") + std::to_string(i) : std::string(1, char('A' + i - 1));
      AddType(i, stem + suffix);
    }
  }

  // Runs a window with one browse list over LTypes in name order.
  void Run(ThumbKind thumb = ThumbKind::kEndMarkers) {
    auto& types = store::Store().lTypes;
    // Held open for the life of the list and matched by the Release after the window is gone.
    support::Acquire(types);
    ui::WindowDef def;
    def.name = "BROWSETEST";
    def.width = 200;
    def.height = 120;
    def.controls.push_back(ui::MakeControl(ui::ControlKind::kList, kList, "?List", 4, 4, 130, 80));
    def.controls.push_back(ui::MakeControl(ui::ControlKind::kEntry, kLocator, "?Locator", 4, 90, 130, 12));
    std::unique_ptr<ui::Window> window = ui::CurrentToolkit().OpenWindow(def);
    ASSERT_TRUE(window);
    window->SetInt(kList, ui::Prop::kLines, kLines);
    BrowseConfig config;
    config.table = &types;
    config.window = window.get();
    config.list = kList;
    config.orders = {{store::LTypes::TypeNameKey, {}}};
    config.keyField = store::LTypes::TYPENAME;
    config.copiedFields = {store::LTypes::TYPENAME, store::LTypes::TYPENUMBER};
    config.locator = LocatorKind::kEntry;
    config.locatorEntry = kLocator;
    config.thumb = thumb;
    BrowseList list(std::move(config));
    // Points at a local object, so it is cleared again before Run returns.
    browse_ = &list;
    while (std::optional<ui::Event> event = window->Accept()) {
      list.Handle(*event);
      if (event->kind == ui::EventKind::kCloseWindow) window->Close();
    }
    // Copied out because the list ends with this function, while tests ask for the result after
    // it.
    failed_ = list.Failed();
    browse_ = nullptr;
    window.reset();
    support::Release(types);
    ExpectScriptRan();
  }

  // Joins the names of the filled rows, counted from 1; an empty list gives an empty text. The
  // const_cast only satisfies Record's parameter, since the row is just read.
  std::string Page() const {
    std::string names;
    for (int row = 1; row <= browse_->Rows(); ++row) {
      if (row > 1) names += ",";
      names += store::LTypes::Record(const_cast<uint8_t*>(browse_->Row(row))).TYPENAME();
    }
    return names;
  }
  std::string CurrentName() const {
    const uint8_t* row = browse_->Row(browse_->Current());
    // Without a highlighted row the pointer is null and the name is empty.
    return row ? store::LTypes::Record(const_cast<uint8_t*>(row)).TYPENAME() : "";
  }

  // After the script step: the page, the highlighted name (also in the list
  // and the record buffer) and the thumb (-1: not checked).
  void ExpectPage(const std::string& step, const std::string& page, const std::string& current, int thumb) {
    Then(step);
    // Captured by value because the check runs during Run, when this function's arguments no
    // longer exist.
    Inspect("BROWSETEST", [=, this](ui::HeadlessWindow& window) {
      SCOPED_TRACE(step);
      EXPECT_EQ(Page(), page);
      EXPECT_EQ(CurrentName(), current);
      EXPECT_EQ(window.GetInt(kList, ui::Prop::kSelected), browse_->Current());
      EXPECT_EQ(store::Store().lTypes.RECORD().TYPENAME(), current);
      if (thumb >= 0) {
        EXPECT_EQ(window.GetInt(kList, ui::Prop::kThumb), thumb);
      }
    });
  }

  BrowseList* browse_ = nullptr;
  bool failed_ = false;
};

// With 12 records and 5 rows the last full page starts at T08. The second page up from T03 finds
// only two records above, so the highlight goes up by the three missing, from row 5 to row 2, T02.
// Paging or jumping to an end sets the thumb to 0 or 100, while moving by single rows gives 50,
// even on arriving back at T01.
TEST_F(BrowseListTest, ScrollsAndPagesWithinBothEnds) {
  AddTypes(12);
  struct Step {
    const char* script;
    const char* page;
    const char* current;
    int thumb;
  };
  const Step steps[] = {
      {"echo opened", "T01,T02,T03,T04,T05", "T01", 0},
      {"scroll ?List pagedown", "T06,T07,T08,T09,T10", "T06", 50},
      // Only two records were left: the highlight moves down by the three missing.
      {"scroll ?List pagedown", "T08,T09,T10,T11,T12", "T11", 100},
      {"scroll ?List pagedown", "T08,T09,T10,T11,T12", "T12", 100},
      {"scroll ?List down", "T08,T09,T10,T11,T12", "T12", 100},
      {"scroll ?List top", "T01,T02,T03,T04,T05", "T01", 0},
      {"scroll ?List up", "T01,T02,T03,T04,T05", "T01", 0},
      {"scroll ?List bottom", "T08,T09,T10,T11,T12", "T12", 100},
      {"scroll ?List pageup", "T03,T04,T05,T06,T07", "T07", 50},
      {"scroll ?List pageup", "T01,T02,T03,T04,T05", "T02", 0},
      {"scroll ?List down\nscroll ?List down\nscroll ?List down", "T01,T02,T03,T04,T05", "T05", 50},
      {"scroll ?List down", "T02,T03,T04,T05,T06", "T06", 50},
      {"scroll ?List up\nscroll ?List up\nscroll ?List up\nscroll ?List up", "T02,T03,T04,T05,T06", "T02", 50},
      {"scroll ?List up", "T01,T02,T03,T04,T05", "T01", 50},
  };
  // Each step starts from the position the one before it left, so their order cannot be changed.
  for (const Step& step : steps) ExpectPage(step.script, step.page, step.current, step.thumb);
  Inspect("BROWSETEST", [](ui::HeadlessWindow& window) { EXPECT_EQ(window.GetInt(kList, ui::Prop::kVScroll), 1); });
  Run();
}

TEST_F(BrowseListTest, PartPageAndEmptyTable) {
  struct Case {
    int records;
    const char* page;
  };
  for (const Case& c : {Case{0, ""}, Case{3, "T01,T02,T03"}}) {
    SCOPED_TRACE(c.records);
    // Rebuilds the fixture by hand, so that each case starts without the records of the one
    // before.
    TearDown();
    SetUp();
    AddTypes(c.records);
    auto& types = store::Store().lTypes;
    types.RECORD().SetTYPENUMBER(99);  // an empty list must clear what the buffer held
    // Paging down a part page: the highlight moves to its last row.
    Then("scroll ?List pagedown");
    Inspect("BROWSETEST", [&](ui::HeadlessWindow& window) {
      EXPECT_EQ(Page(), c.page);
      EXPECT_EQ(window.GetInt(kList, ui::Prop::kVScroll), 0);
      EXPECT_EQ(window.GetInt(kList, ui::Prop::kThumb), 0);
      EXPECT_EQ(window.GetInt(kLocator, ui::Prop::kDisabled), c.records == 0 ? 1 : 0);
      // Records are numbered from 1, so the count is also the number of the last record: 3 for the
      // part page, and 0 for the cleared buffer, where 99 would have stayed.
      EXPECT_EQ(types.RECORD().TYPENUMBER(), c.records);
      EXPECT_EQ(browse_->Current(), c.records);
    });
    Run();
  }
}

TEST_F(BrowseListTest, LocatorFindsTheFirstKeyNotBelowTheValue) {
  AddTypes(12);
  // "T045" sorts after "T04" and before "T05", so the page starts at T05.
  ExpectPage("type ?Locator \"T045\"", "T05,T06,T07,T08,T09", "T05", -1);
  // Above the last key: the last page, its last row highlighted.
  ExpectPage("type ?Locator \"ZZ\"", "T08,T09,T10,T11,T12", "T12", -1);
  // A finished search empties the locator and hands the focus back to the list.
  Inspect("BROWSETEST", [](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.GetText(kLocator, ui::Prop::kText), "");
    EXPECT_EQ(window.FocusedControl(), kList);
  });
  Run();
}

TEST_F(BrowseListTest, RegainingTheFocusMovesTheHighlightedRecordToTheTop) {
  AddTypes(12);
  // Paging down lands on T06 and two rows further is T08, the third row. After the focus returns
  // T08 is the first row, and the five records from there fill the page exactly.
  ExpectPage("scroll ?List pagedown\nscroll ?List down\nscroll ?List down", "T06,T07,T08,T09,T10", "T08", 50);
  ExpectPage("gainfocus", "T08,T09,T10,T11,T12", "T08", 50);
  Run();
}

// A record deleted by someone else between two refills: the highlight falls
// back to the last row of the refilled page.
TEST_F(BrowseListTest, DeletedRecordFallsBackToTheLastRow) {
  AddTypes(12);
  ExpectPage("scroll ?List down\nscroll ?List down", "T01,T02,T03,T04,T05", "T03", 50);
  // A second table object plays the other user and deletes number 3, which is the highlighted T03,
  // before the list refills around it.
  toolkit_->QueueCall([this] {
    table::Table other(store::LTypes::Def());
    ASSERT_EQ(other.Open(), 0);
    other.SetNumber(store::LTypes::TYPENUMBER, 3);
    ASSERT_EQ(other.Get(store::LTypes::TypeNumberKey), 0);
    ASSERT_EQ(other.Delete(), 0);
    browse_->RefillAroundCurrent();
  });
  Inspect("BROWSETEST", [this](ui::HeadlessWindow&) {
    EXPECT_EQ(Page(), "T01,T02,T04,T05,T06");
    EXPECT_EQ(CurrentName(), "T06");
  });
  Run();
}

TEST_F(BrowseListTest, ThumbOfAKeyDistributionList) {
  for (int i = 0; i < 12; ++i) AddType(i + 1, std::string("TYPE ") + char('A' + i));
  Inspect("BROWSETEST", [this](ui::HeadlessWindow&) {
    ASSERT_EQ(browse_->Distribution().size(), 100u);
    EXPECT_EQ(browse_->Distribution().front(), "TYPE A");
    // The high end is filled up with Z to four characters after the common "TYPE ", so it lies
    // above the last real key.
    EXPECT_EQ(browse_->Distribution().back(), "TYPE LZZZ");
  });
  // Entry 50 lies between "TYPE F" and "TYPE G".
  const auto distribution = KeyDistribution("TYPE A", "TYPE L");
  // The expected thumb is that of the record found, not the 50 it was dragged to.
  ExpectPage("thumb ?List 50", "TYPE G,TYPE H,TYPE I,TYPE J,TYPE K", "TYPE G", ThumbOf(distribution, "TYPE G"));
  // The last key sits below the padded high entry, so the thumb stops short of 100.
  ExpectPage("thumb ?List 100", "TYPE H,TYPE I,TYPE J,TYPE K,TYPE L", "TYPE L", ThumbOf(distribution, "TYPE L"));
  ExpectPage("thumb ?List 1", "TYPE A,TYPE B,TYPE C,TYPE D,TYPE E", "TYPE A", 0);
  Run(ThumbKind::kKeyDistribution);
}

TEST_F(BrowseListTest, AReadErrorWarnsAndClosesTheWindow) {
  AddTypes(12);
  // Closing the table behind the list makes the read for the next scroll fail.
  toolkit_->QueueCall([] { store::Store().lTypes.Close(); });
  Then("scroll ?List top");
  Run();
  ASSERT_EQ(toolkit_->Messages().size(), 2u);
  EXPECT_EQ(toolkit_->Messages()[1].request.caption, "Record Retrieval Error");
  EXPECT_NE(toolkit_->Messages()[1].request.text.find("Velmor1\\!LTypes"), std::string::npos)
      << toolkit_->Messages()[1].request.text;
  EXPECT_TRUE(failed_);
}

// The entries come out in capitals and keep four characters after the common prefix: "Alpha" gives
// "ALPH".
TEST(KeyDistributionTest, SpreadsOverTheCharactersAfterALongCommonPrefix) {
  const std::string prefix = "MONTHLY SALES REPORT ";
  const auto entries = KeyDistribution("Monthly sales report Alpha", "Monthly sales report Zulu");
  ASSERT_EQ(entries.size(), 100u);
  EXPECT_EQ(entries.front(), prefix + "ALPH");
  EXPECT_EQ(entries.back(), prefix + "ZULU");
  for (const std::string& entry : entries) EXPECT_EQ(entry.compare(0, prefix.size(), prefix), 0) << entry;
  // From A to Z there are 25 steps: B is 1 of them, about 4 in 100, M is 12, about 48, and Y is
  // 24, about 96. The limits leave room around these values.
  const int low = ThumbOf(entries, "Monthly sales report Bravo");
  const int middle = ThumbOf(entries, "Monthly sales report Mike");
  const int high = ThumbOf(entries, "Monthly sales report Yankee");
  EXPECT_LT(low, 10);
  EXPECT_GT(middle, 35);
  EXPECT_LT(middle, 65);
  EXPECT_GT(high, 90);
  // A key that sorts below the first entry gives 0.
  EXPECT_EQ(ThumbOf(entries, "Monthly sales report Aaaa"), 0);
}

}  // namespace
}  // namespace velmor::dialogs
