// SPDX-License-Identifier: Apache-2.0
#include "exchange/import.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "exchange/common.h"
#include "exchange/export.h"
#include "platform/table/fault.h"
#include "tests/exchange/designs.h"

namespace velmor::exchange {
namespace {

class ImportTest : public DesignsTest {
 protected:
  void SetUp() override {
    DesignsTest::SetUp();
    // Only types go in, not MakeStore's designs: with those in the store, the same names would be
    // refused as duplicates and the numbering would not start at 1.
    AddType(kInvoices, "Invoices");
    AddType(kOrders, "Orders");
    file_ = FilePath("in.tps");
    for (const DesignRow& d : exported_) AddDesign(DesignTable(file_), "E_D", d);
    for (int32_t design : {3, 5, 4}) {
      for (int32_t sequence : {2, 1, 3}) AddContent(ContentTable(file_), "E_C", design, sequence);
    }
  }

  // The export file's contents of one design, renumbered as the store keeps them.
  std::vector<ContentRow> ExportedContents(int32_t design, int32_t renumbered) const {
    std::vector<ContentRow> rows;
    for (int32_t sequence : {1, 2, 3}) {
      for (const ContentRow& row : Contents(ContentTable(file_))) {
        if (row.design == design && row.sequence == sequence) rows.push_back({renumbered, row.sequence, row.recordType, row.kind, row.data});
      }
    }
    return rows;
  }
  std::vector<ContentRow> StoreContentsOf(int32_t design) const { return ContentsOf(design); }

  // The file choice is queued before the window because ImportDesigns asks for it first. The
  // response checked here tells that the window was closed with ?Close; it is the same when the
  // import itself was refused or failed. Tests that cancel the file choice therefore can't use
  // this helper.
  void Import(const std::string& steps) {
    Script("file \"" + file_ + "\"\nwindow IMPORTDESIGNS\n" + steps + "press ?Close");
    ImportDesigns();
    EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
    EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCompleted);
  }
  static std::string Pick(const std::string& type, const std::string& design) {
    return "choose ?Types \"" + type + "\"\nchoose ?Designs \"" + design + "\"\n";
  }

  std::string file_;
  const std::vector<DesignRow> exported_{{3, kInvoices, "Alpha"}, {5, kInvoices, "Beta"}, {4, kOrders, "Gamma"}};
};

TEST_F(ImportTest, IntoAnEmptyStoreTheDesignGetsNumberOne) {
  Import(Pick("Invoices", "Beta") + "press ?Import\nexpect ?Counter Hidden \"1\"\n");
  EXPECT_EQ(Designs(store::Layouts::kName), (std::vector<DesignRow>{{1, kInvoices, "Beta"}}));
  EXPECT_EQ(StoreContentsOf(1), ExportedContents(5, 1)) << "sequence numbers, types, kinds and data kept";
  EXPECT_TRUE(toolkit_->Messages().empty());
  ASSERT_EQ(toolkit_->Dialogs().size(), 1u);
  const auto& dialog = toolkit_->Dialogs()[0];
  EXPECT_EQ(dialog.kind, "open");
  EXPECT_EQ(dialog.title, "Select file to import from");
  EXPECT_EQ(dialog.filters, "Data files|*.tps|All files|*.*");
  EXPECT_EQ(dialog.initial, "") << "the file name is blanked first";
  EXPECT_EQ(ExchangeFileName(), file_);
}

TEST_F(ImportTest, NewNumberFollowsTheHighestAndANewNameIsUsed) {
  // 41 is stored before 7, so a number taken from the last record would be 8; the highest plus one
  // is 42.
  AddDesign(store::Layouts::kName, "R_D", {41, kOrders, "Kept"});
  AddDesign(store::Layouts::kName, "R_D", {7, kInvoices, "Other"});
  Import(Pick("Orders", "Gamma") + "type ?NewName \"Renamed  \"\npress ?Import\nexpect ?NewName Text \"Renamed  \"\n");
  // The trailing spaces stay in the entry field but are gone from the name read back.
  EXPECT_EQ(Designs(store::Layouts::kName), (std::vector<DesignRow>{{41, kOrders, "Kept"}, {7, kInvoices, "Other"},
                                                                   {42, kOrders, "Renamed"}}));
  EXPECT_EQ(StoreContentsOf(42), ExportedContents(4, 42));
}

TEST_F(ImportTest, TheSameNameTwiceIsRefused) {
  // The first press stores Alpha as number 1; the second finds that name and must add neither a
  // design nor contents.
  Import(Pick("Invoices", "Alpha") + "press ?Import\npress ?Import\n");
  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  const auto& box = toolkit_->Messages()[0].request;
  EXPECT_EQ(box.text, "The design already exists.  Please type in a new name and try again");
  EXPECT_EQ(box.caption, "Alpha Design already exists");
  EXPECT_EQ(box.icon, ui::Icon::kStop);
  EXPECT_EQ(Designs(store::Layouts::kName), (std::vector<DesignRow>{{1, kInvoices, "Alpha"}}));
  EXPECT_EQ(StoreContentsOf(1).size(), 3u);
}

TEST_F(ImportTest, RefusedNameLeavesTheFocusOnTheNewNameAndAnotherNameGoesIn) {
  AddDesign(store::Layouts::kName, "R_D", {9, kInvoices, "Alpha"});
  Script("file \"" + file_ + "\"\nwindow IMPORTDESIGNS\n" + Pick("Invoices", "Alpha") + "press ?Import\n");
  // Queued between two scripts so that it runs after the refusal and before the new name is typed,
  // while the focus is still where the refusal put it.
  toolkit_->QueueCall([this] {
    ui::Window* window = toolkit_->ActiveWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->FocusedControl(), window->ControlNumber("?NewName"));
  });
  Script("type ?NewName \"Alpha 2\"\npress ?Import\npress ?Close");
  ImportDesigns();
  EXPECT_EQ(Designs(store::Layouts::kName), (std::vector<DesignRow>{{9, kInvoices, "Alpha"}, {10, kInvoices, "Alpha 2"}}));
}

TEST_F(ImportTest, AnotherReportTypeBlanksTheNewNameAndListsItsDesigns) {
  Import("type ?NewName \"Something\"\nexpect ?Designs Items \"Alpha|Beta\"\nchoose ?Types \"Orders\"\n"
         "expect ?NewName Text \"\"\nexpect ?Designs Items \"Gamma\"\n");
}

TEST_F(ImportTest, CancellingTheFileChoiceEndsWithoutAWindow) {
  Script("file cancel");
  ImportDesigns();
  EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCancelled);
  EXPECT_TRUE(toolkit_->WindowsOpened().empty());
}

TEST_F(ImportTest, AFileThatIsNotATableFileIsRefusedWithoutEndingTheApplication) {
  const std::string notes = FilePath("notes.txt");
  { std::ofstream(notes) << "just text"; }
  Script("file \"" + notes + "\"");
  ImportDesigns();  // a halt would throw
  EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCancelled);
  EXPECT_TRUE(toolkit_->WindowsOpened().empty());
  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_EQ(toolkit_->Messages()[0].request.caption, "File Access Error");
  std::ifstream in(notes);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "just text");
}

TEST_F(ImportTest, CancellingTheFileChoiceLeavesTheExportDialogNoOldName) {
  // ExchangeFileName returns a reference to the name both dialogs share. The import blanks it
  // before asking, so a cancelled choice leaves it blank for the export too.
  ExchangeFileName() = file_;
  Script("file cancel");
  ImportDesigns();
  EXPECT_EQ(ExchangeFileName(), "");
  ASSERT_EQ(toolkit_->Dialogs().size(), 1u);
  EXPECT_EQ(toolkit_->Dialogs()[0].initial, "");
  Script("window EXPORTDESIGNS\nexpect ?FileName Text \"\"\npress ?Close");
  ExportDesigns();
  EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
}

// A write failing at any point of an import: the store is what it was and
// the failure is reported.
// An export file's design of 2,000,000 records was read whole (a gigabyte)
// and imported; one beyond what a paste takes is refused as it is read.
TEST_F(ImportTest, ADesignOfMoreControlsThanAnImportTakesIsRefused) {
  AddDesign(DesignTable(file_), "E_D", {8, kInvoices, "Huge"});
  for (size_t records : {store::kMaxImportedRecords, store::kMaxImportedRecords + 1}) {
    SCOPED_TRACE(records);
    const int32_t design = 8 + static_cast<int32_t>(records - store::kMaxImportedRecords);
    if (design == 9) AddDesign(DesignTable(file_), "E_D", {9, kInvoices, "Too big"});
    table::Table content(store::Contents::Def(ContentTable(file_), "E_C"));
    ASSERT_EQ(content.Open(), 0);
    ASSERT_EQ(content.BeginTransaction(), 0);
    for (size_t sequence = 1; sequence <= records; ++sequence) {
      content.Clear();
      store::Contents::Record r(content.Buffer());
      r.SetDESIGNNUMBER(design);
      r.SetSEQUENCENUMBER(static_cast<int32_t>(sequence));
      r.SetRECORDTYPE(sequence == 1 ? "A" : "C");
      r.SetBCTYPE(sequence == 1 ? 0 : store::kBox);
      ASSERT_EQ(content.Add(), 0);
    }
    ASSERT_EQ(content.CommitTransaction(), 0);
  }
  Import(Pick("Invoices", "Huge") + "press ?Import\n" + Pick("Invoices", "Too big") + "press ?Import\n");
  EXPECT_EQ(Designs(store::Layouts::kName), (std::vector<DesignRow>{{1, kInvoices, "Huge"}}));
  EXPECT_EQ(StoreContentsOf(1).size(), store::kMaxImportedRecords);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{std::string(kImportFailedText) +
                                                     "47, the design holds more than 20000 controls, more than an "
                                                     "import takes"});
}

// A write failing at any point of an import: the store is what it was and
// the failure is reported.
TEST_F(ImportTest, WriteFailureLeavesTheStoreAsItWas) {
  // Gives the store something to lose: Kept with one contents record, after which an imported
  // design gets number 42.
  AddDesign(store::Layouts::kName, "R_D", {41, kOrders, "Kept"});
  AddContent(store::Contents::kName, "R_C", 41, 1);
  const std::string importAlpha = Pick("Invoices", "Alpha") + "press ?Import\n";
  ASSERT_EQ(table::CopyDataFile("VELMOR1.TPS", "base.tps").code, 0);
  const auto before = StoreSnapshot();

  // Far beyond the writes of one import, so nothing fails and the run only counts them; two
  // designs in the store afterwards show that the import went through.
  table::fault::FailNthWrite(1 << 30);
  Import(importAlpha);
  const int cleanWrites = table::fault::WritesSeen();
  table::fault::Clear();
  ASSERT_EQ(Designs(store::Layouts::kName).size(), 2u);
  ASSERT_GT(cleanWrites, 0);

  for (int nth = 1; nth <= cleanWrites; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth));
    ASSERT_EQ(table::CopyDataFile("base.tps", "VELMOR1.TPS").code, 0);
    // Checked before the import, so that a difference found after it can only come from the failed
    // import and not from the copy.
    ASSERT_EQ(StoreSnapshot(), before);
    const size_t shown = toolkit_->Messages().size();
    table::fault::FailNthWrite(nth);
    Import(importAlpha);
    const bool hit = table::fault::WritesFailed() > 0;
    table::fault::Clear();
    EXPECT_TRUE(hit);
    EXPECT_EQ(StoreSnapshot(), before);
    ASSERT_EQ(toolkit_->Messages().size(), shown + 1);
    EXPECT_EQ(toolkit_->Messages()[shown].request.text.rfind(kImportFailedText, 0), 0u)
        << toolkit_->Messages()[shown].request.text;
  }
}

// Another designer holds the store for a save longer than one lock wait and
// adds a design meanwhile: the import waits as a save does, and takes the
// number after that design's.
class ImportBesideAWriterTest : public ImportTest {};

TEST_F(ImportBesideAWriterTest, WaitsForTheWriterAndTakesTheNextNumber) {
  CreateTable<store::Layouts>(store::Layouts::kName, "R_D");
  CreateTable<store::Contents>(store::Contents::kName, "R_C");
  AddContent(ContentTable(file_), "E_C", 5, 9);  // a gap in the numbers, kept
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    sqlite3* db = nullptr;
    sqlite3_open("VELMOR1.TPS", &db);
    const bool locked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    const char byte = locked ? '1' : '0';
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    usleep(2500 * 1000);
    sqlite3_exec(db, "INSERT INTO \"Layouts\" VALUES(1, 2, 'Saved meanwhile'); COMMIT", nullptr, nullptr, nullptr);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(byte, '1');
  Import(Pick("Invoices", "Beta") + "press ?Import\n");
  int status = 0;
  waitpid(writer, &status, 0);

  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(Designs(store::Layouts::kName),
            (std::vector<DesignRow>{{1, kOrders, "Saved meanwhile"}, {2, kInvoices, "Beta"}}));
  std::vector<ContentRow> expected = ExportedContents(5, 2);
  expected.push_back({2, 9, "C", 13, DataOf(5, 9)});
  EXPECT_EQ(StoreContentsOf(2), expected);
}

}  // namespace
}  // namespace velmor::exchange
