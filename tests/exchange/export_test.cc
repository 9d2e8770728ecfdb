// SPDX-License-Identifier: Apache-2.0
#include "exchange/export.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "exchange/common.h"
#include "platform/table/fault.h"
#include "platform/ui/headless_window.h"
#include "tests/exchange/designs.h"

namespace velmor::exchange {
namespace {

class ExportTest : public DesignsTest {
 protected:
  void SetUp() override {
    DesignsTest::SetUp();
    MakeStore();
  }
  // Tags the named designs (type name, design name), then runs more steps.
  std::string TagScript(const std::vector<std::pair<std::string, std::string>>& designs) {
    // The type comes before the design because the design list shows only the designs of the
    // chosen type.
    std::string script;
    for (const auto& [type, design] : designs) {
      script += "choose ?Types \"" + type + "\"\nchoose ?Designs \"" + design + "\"\npress ?Tag\n";
    }
    return script;
  }
  // Queues first and then runs, as ExportDesigns takes its input from the queue. The steps must be
  // empty or end with a newline, or the closing step would join the last one. Tests that have
  // already queued steps for the window call this for the rest; the repeated window line then
  // names the window still open.
  void Export(const std::string& steps) {
    Script("window EXPORTDESIGNS\n" + steps + "press ?Close");
    ExportDesigns();
    EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  }
  // Checks the open export window at this point of the script.
  void Inspect(std::function<void(ui::HeadlessWindow&)> check) {
    // The check is copied into the queued call because it runs later, inside ExportDesigns; what
    // it captures by reference must live until then. The ASSERT ends only this call, not the test.
    toolkit_->QueueCall([this, check] {
      ui::HeadlessWindow* window = toolkit_->FindWindow("EXPORTDESIGNS");
      ASSERT_NE(window, nullptr);
      check(*window);
    });
  }
  int Control(ui::HeadlessWindow& w, const char* name) { return w.ControlNumber(name); }
};

// Gamma is number 4 and Beta 5, but the store holds Beta's record first and Beta's type has the
// lower number, so neither file order nor type order would put Gamma first.
TEST_F(ExportTest, TaggedDesignsOfTwoTypesGoOutInNumberOrderWithTheirContents) {
  const std::string file = FilePath();
  Script("window EXPORTDESIGNS\nexpect ?NewFile Disabled \"1\"\nexpect ?Append Disabled \"1\"\ntype ?FileName \"" +
         file + "\"\nexpect ?NewFile Disabled \"0\"\n" + TagScript({{"Orders", "Gamma"}, {"Invoices", "Beta"}}));
  Inspect([&](ui::HeadlessWindow& w) {
    EXPECT_EQ(w.GetText(Control(w, "?Designs"), ui::Prop::kItemIcons), "CHECKOFF.ICO|CHECKON.ICO")
        << "Alpha untagged, Beta tagged";
    // Beta is the last row, so tagging it leaves the highlight where it is.
    EXPECT_EQ(w.GetText(Control(w, "?DesignName"), ui::Prop::kText), "Beta");
  });
  Export("press ?NewFile\nexpect ?Progress Hidden \"1\"\nexpect ?Counter Hidden \"1\"\n"
         "expect ?Progress Value \"100\"\n");

  EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCompleted);
  EXPECT_TRUE(toolkit_->Messages().empty()) << "no message reports success";
  EXPECT_EQ(Designs(DesignTable(file)), (std::vector<DesignRow>{{4, kOrders, "Gamma"}, {5, kInvoices, "Beta"}}));
  std::vector<ContentRow> expected = ContentsOf(4);
  for (const ContentRow& row : ContentsOf(5)) expected.push_back(row);
  EXPECT_EQ(Contents(ContentTable(file)), expected) << "sequence order, store numbers, data unchanged";
  EXPECT_EQ(ExchangeFileName(), file);
}

TEST_F(ExportTest, TagMovesDownAndTagsAreEmptiedAfterAnExport) {
  const std::string file = FilePath();
  Script("window EXPORTDESIGNS\ntype ?FileName \"" + file + "\"\nchoose ?Designs \"Alpha\"\npress ?Tag\n" +
         "expect ?Designs Selected \"2\"\nexpect ?DesignName Text \"Beta\"\npress ?Tag\n" +
         "expect ?Designs ItemIcons \"CHECKON.ICO|CHECKON.ICO\"\npress ?UntagAll\n" +
         "expect ?Designs ItemIcons \"CHECKOFF.ICO|CHECKOFF.ICO\"\n" +
         // A double click on the highlighted design tags it as the button does.
         "choose ?Designs \"Alpha\"\ndclick 20 44\nexpect ?Designs ItemIcons \"CHECKON.ICO|CHECKOFF.ICO\"\n" +
         "expect ?Designs Selected \"2\"\n" +
         "press ?NewFile\nexpect ?Designs ItemIcons \"CHECKOFF.ICO|CHECKOFF.ICO\"\n");
  Export("press ?Append\n");  // nothing tagged any more
  // The press of ?NewFile emptied the tags, so the append finds nothing to write and gives the
  // single message.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No design selected - nothing to export"});
  EXPECT_EQ(Designs(DesignTable(file)), (std::vector<DesignRow>{{3, kInvoices, "Alpha"}}));
}

TEST_F(ExportTest, ATaggedDesignDeletedMeanwhileIsSkippedSilently) {
  const std::string file = FilePath();
  Script("window EXPORTDESIGNS\ntype ?FileName \"" + file + "\"\n" + TagScript({{"Invoices", "Alpha"}, {"Invoices", "Beta"}}));
  // Queued between tagging and the export, so the dialog still holds a tag for design 5 when its
  // record is gone.
  toolkit_->QueueCall([] {
    table::Table layouts(store::Layouts::Def());
    ASSERT_EQ(layouts.Open(), 0);
    // Get looks up by the key field in the record buffer, so the number is set first; Delete then
    // removes the record that Get fetched.
    store::Layouts::Record(layouts.Buffer()).SetDESIGNNUMBER(5);
    ASSERT_EQ(layouts.Get(store::Layouts::DesignNumberKey), 0);
    ASSERT_EQ(layouts.Delete(), 0) << "Beta deleted by another user";
  });
  Export("press ?NewFile\n");
  EXPECT_TRUE(toolkit_->Messages().empty());
  EXPECT_EQ(Designs(DesignTable(file)), (std::vector<DesignRow>{{3, kInvoices, "Alpha"}}));
}

TEST_F(ExportTest, NothingTaggedWritesNothing) {
  for (const char* button : {"?NewFile", "?Append"}) {
    SCOPED_TRACE(button);
    // Each button gets a fresh state, so one message is expected per round. gtest has already
    // called SetUp and calls TearDown at the end, so this order keeps the calls in pairs.
    TearDown();
    SetUp();
    const std::string file = FilePath();
    Export("type ?FileName \"" + file + "\"\npress " + button + "\n");
    ASSERT_EQ(toolkit_->Messages().size(), 1u);
    const auto& box = toolkit_->Messages()[0].request;
    EXPECT_EQ(box.text, "No design selected - nothing to export");
    EXPECT_EQ(box.caption, "No design selected");
    EXPECT_EQ(box.icon, ui::Icon::kNone);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST_F(ExportTest, AppendingADesignAlreadyInTheFileReportsItAndGoesOn) {
  const std::string file = FilePath();
  Export("type ?FileName \"" + file + "\"\n" + TagScript({{"Invoices", "Alpha"}}) + "press ?NewFile\n");
  Export("type ?FileName \"" + file + "\"\n" + TagScript({{"Invoices", "Alpha"}, {"Invoices", "Beta"}}) +
         "press ?Append\n");

  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  const auto& box = toolkit_->Messages()[0].request;
  EXPECT_EQ(box.text.rfind("Can not export the design, error: 40, ", 0), 0u) << box.text;
  EXPECT_EQ(box.caption, "Error in Export");
  // Alpha fails first and Beta still goes in, so an error ends the export of one design and not
  // the run.
  EXPECT_EQ(Designs(DesignTable(file)), (std::vector<DesignRow>{{3, kInvoices, "Alpha"}, {5, kInvoices, "Beta"}}));
  std::vector<ContentRow> expected = ContentsOf(3);
  for (const ContentRow& row : ContentsOf(5)) expected.push_back(row);
  EXPECT_EQ(Contents(ContentTable(file)), expected) << "Alpha's contents only once";
}

TEST_F(ExportTest, NewFileReplacesWhatTheFileHeld) {
  const std::string file = FilePath();
  Export("type ?FileName \"" + file + "\"\n" + TagScript({{"Invoices", "Alpha"}, {"Orders", "Gamma"}}) +
         "press ?NewFile\n");
  // The name is offered again; choosing it through the dialog enables the buttons.
  Export("expect ?FileName Text \"" + file + "\"\npress ?SelectFile\nfile \"" + file + "\"\n" +
         TagScript({{"Invoices", "Beta"}}) + "press ?NewFile\n");
  EXPECT_EQ(Designs(DesignTable(file)), (std::vector<DesignRow>{{5, kInvoices, "Beta"}}));
  EXPECT_EQ(Contents(ContentTable(file)), ContentsOf(5));
  ASSERT_EQ(toolkit_->Dialogs().size(), 1u);
  EXPECT_EQ(toolkit_->Dialogs()[0].kind, "save");
  EXPECT_EQ(toolkit_->Dialogs()[0].title, "Select file to export to");
  EXPECT_EQ(toolkit_->Dialogs()[0].filters, "Data files|*.tps|All files|*.*");
  EXPECT_FALSE(toolkit_->Dialogs()[0].asksToReplace) << "New file or Append decides what becomes of it";
}

TEST_F(ExportTest, ClosingOtherwiseThanWithCloseIsCancelled) {
  Script("window EXPORTDESIGNS\nclose");
  ExportDesigns();
  EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCancelled);
  EXPECT_EQ(store::Store().contents.Used, 0) << "tables released";
  EXPECT_EQ(store::R_Design().Used, 0);
  EXPECT_EQ(store::R_Types().Used, 0);
}

TEST_F(ExportTest, APathThatWouldNameAnotherTableIsNotTaken) {
  // The table separator of table names in a path: this one would write into
  // table "Layouts\!E_Design" of file VELMOR1.TPS.
  const std::string file = FilePath();
  // A valid name comes first, so the test can show that the refused one does not replace it and
  // that the buttons are disabled again.
  Export("type ?FileName \"" + file + "\"\ntype ?FileName \"VELMOR1.TPS\\\\!Layouts\"\n"
         "expect ?NewFile Disabled \"1\"\nexpect ?Append Disabled \"1\"\n");
  EXPECT_EQ(ExchangeFileName(), file);
}

TEST_F(ExportTest, FileThatIsNotATableFileIsReportedAndLeftAlone) {
  const std::string file = FilePath("notes.txt");
  { std::ofstream(file) << "not a table file"; }
  // The inner block above has closed the stream, so the text is on disk before the export opens
  // the file.
  Export("type ?FileName \"" + file + "\"\n" + TagScript({{"Invoices", "Alpha"}}) + "press ?NewFile\n");
  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_EQ(toolkit_->Messages()[0].request.text,
            "File (" + file + "\\!E_Design) could not be opened.  Error: Record layout does not match the file: "
            "not a table file (47).");
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "not a table file");
}

// A write failing at any point of an append: every design in the file has
// all of its contents records, the failure was reported, the store is as
// it was.
TEST_F(ExportTest, WriteFailureLeavesNoDesignHalfWritten) {
  const std::string file = FilePath();
  Export("type ?FileName \"" + file + "\"\n" + TagScript({{"Invoices", "Alpha"}}) + "press ?NewFile\n");
  ASSERT_EQ(table::CopyDataFile(file, FilePath("base.tps")).code, 0);
  const auto store = StoreSnapshot();
  const std::string appendBoth = "type ?FileName \"" + file + "\"\n" + TagScript({{"Invoices", "Beta"}, {"Orders", "Gamma"}}) + "press ?Append\n";

  // A write number that is not reached, so nothing fails and the run just counts the writes that
  // appending two designs takes.
  table::fault::FailNthWrite(1 << 30);
  Export(appendBoth);
  const int cleanWrites = table::fault::WritesSeen();
  table::fault::Clear();
  ASSERT_EQ(Designs(DesignTable(file)).size(), 3u);
  ASSERT_GT(cleanWrites, 2);

  for (int nth = 1; nth <= cleanWrites; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth));
    // Each round starts again from the file with Alpha alone, or designs appended in an earlier
    // round would be refused as duplicates.
    ASSERT_EQ(table::CopyDataFile(FilePath("base.tps"), file).code, 0);
    const size_t shown = toolkit_->Messages().size();
    table::fault::FailNthWrite(nth);
    Export(appendBoth);
    // Read before the fault is cleared; the checks that follow then run with no fault set.
    const bool hit = table::fault::WritesFailed() > 0;
    table::fault::Clear();
    EXPECT_TRUE(hit);
    EXPECT_GT(toolkit_->Messages().size(), shown) << "the failure is reported";
    // Beta and Gamma may be in the file or not, depending on which write failed; a design that is
    // there must have its three records in sequence order.
    for (const DesignRow& design : Designs(DesignTable(file))) {
      std::vector<ContentRow> written;
      for (const ContentRow& row : Contents(ContentTable(file))) {
        if (row.design == design.number) written.push_back(row);
      }
      EXPECT_EQ(written, ContentsOf(design.number)) << design;
    }
    EXPECT_EQ(StoreSnapshot(), store);
  }
}

// New file on a disk that refuses the new tables says why, not that the
// file is not found.
TEST_F(ExportTest, NewFileThatCannotBeWrittenReportsTheDisksError) {
  const std::string file = FilePath();
  table::fault::FailNthWrite(1, /*persistent=*/true, ENOSPC);
  Export("type ?FileName \"" + file + "\"\n" + TagScript({{"Invoices", "Alpha"}}) + "press ?NewFile\n");
  table::fault::Clear();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Can not export the design, error: 28, " +
                                                     std::string(std::strerror(ENOSPC))});
}

}  // namespace
}  // namespace velmor::exchange
