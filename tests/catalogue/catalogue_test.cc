// SPDX-License-Identifier: Apache-2.0
#include "support/catalogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/ini.h"
#include "platform/ui/headless.h"
#include "platform/ui/toolkit.h"

namespace velmor::support {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh working directory and a freshly loaded library.
class CatalogueTest : public testing::Test {
 protected:
  void SetUp() override {
    Context::Reset();
    previous_ = fs::current_path();
    // mkdtemp() replaces the six X's in place, so the pattern has to be a writable string;
    // afterwards it holds the real directory name.
    std::string pattern = (fs::temp_directory_path() / "velmor-catalogue-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    fs::current_path(directory_);
  }
  void TearDown() override {
    // Leave the directory before deleting it: the working directory belongs to the whole process,
    // and the next SetUp() could not read a current path that no longer exists.
    fs::current_path(previous_);
    fs::remove_all(directory_);
    Context::Reset();
  }
  static void WriteIni(const std::string& text) {
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // test goes on. An earlier file is replaced, and binary mode keeps the line ends as given.
    std::ofstream(kCatalogueFile, std::ios::binary) << text;
  }

  fs::path previous_;
  fs::path directory_;
};

TEST_F(CatalogueTest, WithoutFileEveryEntryHasItsDefault) {
  Catalogue& texts = Texts();
  EXPECT_TRUE(texts.filled());
  EXPECT_EQ(texts.Text("DesignerItemScaleMM"), "Scale &milimeter");
  EXPECT_EQ(texts.Text("MsgLayoutNotSaved"), "Layout not saved, save now??");
  EXPECT_EQ(texts.Text("FileDialogFileTypes"), "Data files|*.tps|All files|*.*");
  // The trailing blank of a default is not part of the text in use.
  EXPECT_EQ(texts.Text("TextsTranspInfo"), "-1 for transparent colour");
  for (const CatalogueEntry& entry : CatalogueEntries()) {
    std::string expected = entry.defaultText;
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    // Compared without trailing blanks, as in use; the length check below takes the default with
    // its blanks, so the table itself must fit too.
    EXPECT_EQ(texts.Text(entry.key, entry.place), expected) << entry.key;
    EXPECT_LE(std::string(entry.defaultText).size(), entry.length) << entry.key;
  }
}

// The template, read back as it is, changes no text: values with blanks at
// their ends keep them, and a key of two entries stays a comment.
TEST_F(CatalogueTest, TheTemplateReadAsItIsGivesEveryDefault) {
  const std::string text = CatalogueTemplate();
  WriteIni(text);
  Catalogue catalogue;
  catalogue.Fill(kCatalogueFile);
  std::set<std::string> keys;
  for (const CatalogueEntry& entry : CatalogueEntries()) {
    std::string expected = entry.defaultText;
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    EXPECT_EQ(catalogue.Text(entry.key, entry.place), expected) << entry.key;
    keys.insert(entry.key);
  }
  // Every key is there to translate, as a line of its own.
  for (const std::string& key : keys) {
    EXPECT_TRUE(text.find("\n" + key + "=") != std::string::npos || text.find("\n;" + key + "=") != std::string::npos)
        << key;
  }
  // A translated value takes effect.
  std::string translated = text;
  const size_t at = translated.find("\nDesignerMenuFiles=&File\n");
  ASSERT_NE(at, std::string::npos);
  translated.replace(at, std::string("\nDesignerMenuFiles=&File\n").size(), "\nDesignerMenuFiles=&Datei\n");
  fs::remove(kCatalogueFile);
  WriteIni(translated);
  Catalogue german;
  german.Fill(kCatalogueFile);
  EXPECT_EQ(german.Text("DesignerMenuFiles"), "&Datei");
}

TEST_F(CatalogueTest, KeysAreUniqueExceptTheTwoDoubleEntries) {
  std::set<std::pair<std::string, Place>> seen;
  std::vector<std::string> doubles;
  for (const CatalogueEntry& entry : CatalogueEntries()) {
    // The same key may occur again only with another place; emplace() reports a repeated pair with
    // second == false.
    EXPECT_TRUE(seen.emplace(entry.key, entry.place).second) << entry.key;
    if (entry.place == Place::kReportProperties) doubles.push_back(entry.key);
  }
  EXPECT_EQ(doubles, (std::vector<std::string>{"TextsPaper", "TextsDetailArea"}));
  // The 200 texts of the designer's windows come first, in catalogue order;
  // the texts of later commands follow them.
  ASSERT_GE(CatalogueEntries().size(), 200u);
  EXPECT_STREQ(CatalogueEntries()[0].key, "DesignerMenuFiles");
  EXPECT_STREQ(CatalogueEntries()[199].key, "MsgRestoreFailed");
}

TEST_F(CatalogueTest, DoubleKeysHaveTwoDefaultsAndOneOverride) {
  EXPECT_EQ(Texts().Text("TextsDetailArea"), "DetailArea");
  EXPECT_EQ(Texts().Text("TextsDetailArea", Place::kReportProperties), "Detail area");
  // The lookups above have already filled the catalogue with defaults; without a reset the new
  // file would not be read.
  Context::Reset();
  // The file has one line for a key, without a place, so its value replaces both defaults.
  WriteIni("[ReportDesigner]\nTextsDetailArea=Body\nTextsPaper=Sheet\n");
  EXPECT_EQ(Texts().Text("TextsDetailArea"), "Body");
  EXPECT_EQ(Texts().Text("TextsDetailArea", Place::kReportProperties), "Body");
  EXPECT_EQ(Texts().Text("TextsPaper"), "Sheet");
  EXPECT_EQ(Texts().Text("TextsPaper", Place::kReportProperties), "Sheet");
}

// Lengths differ by entry: 50 characters are cut to 40, 70 to 60 and 300 to 255. The text also
// holds what must not disturb the lookup: the same key in another section, names in other case,
// blanks around the value, and a long line without an equals sign.
TEST_F(CatalogueTest, FileOverridesAreCutToTheEntryLength) {
  std::string fifty = "12345678901234567890123456789012345678901234567890";
  std::string threeHundred(300, 'm');
  WriteIni(
      "; texts for the designer\n"
      "[Other]\nTipSave=not this one\n"
      "[reportdesigner]\n"
      "tipsave = Store it  \n"
      "DesignerItemNewLayout=" +
      fifty +
      "\n"
      "CaptionUpdatingDatabase=" +
      std::string(70, 'u') +
      "\n"
      "MsgLayoutDelete=" +
      threeHundred +
      "\n"
      "TextButtonOk=\n"
      "this line is junk\n" +
      std::string(5000, '#') + "\n");
  Catalogue& texts = Texts();
  EXPECT_EQ(texts.Text("TipSave"), "Store it");
  EXPECT_EQ(texts.Text("DesignerItemNewLayout"), fifty.substr(0, 40));
  EXPECT_EQ(texts.Text("CaptionUpdatingDatabase"), std::string(60, 'u'));
  EXPECT_EQ(texts.Text("MsgLayoutDelete"), threeHundred.substr(0, 255));
  EXPECT_EQ(texts.Text("TextButtonOk"), "");            // empty value is a value
  EXPECT_EQ(texts.Text("TextButtonCancel"), "Cancel");  // key missing: default
}

TEST_F(CatalogueTest, CutKeepsWholeUtf8Characters) {
  std::string umlauts;
  // Two bytes each, so 90 bytes in all. The limit of 40 counts characters and keeps 80 bytes;
  // counting bytes would leave only 20 characters.
  for (int i = 0; i < 45; ++i) umlauts += "\xC3\xA4";  // 45 x U+00E4
  WriteIni("[ReportDesigner]\nTipSave=" + umlauts + "\n");
  EXPECT_EQ(Texts().Text("TipSave"), umlauts.substr(0, 80));  // 40 characters
  // A stray continuation byte counts as one character and is kept as it is.
  EXPECT_EQ(CutToLength("\x80"
                        "abc",
                        2),
            "\x80"
            "a");
  EXPECT_EQ(CutToLength("ab\xE2\x82", 3), "ab\xE2");  // truncated sequence
  EXPECT_EQ(CutToLength("", 40), "");
}

TEST_F(CatalogueTest, FilledOncePerLibraryLifetime) {
  WriteIni("[ReportDesigner]\nTipSave=First\n");
  Catalogue& catalogue = Context::Current().Get<Catalogue>();
  int busyCalls = 0;
  // Adds 1 for busy and 10 for done, so one call of each gives 11; a callback from a later fill
  // would change the sum.
  catalogue.Fill(kCatalogueFile, [&](bool busy) { busyCalls += busy ? 1 : 10; });
  EXPECT_EQ(busyCalls, 11);  // wait cursor on, then off
  WriteIni("[ReportDesigner]\nTipSave=Second\n");
  catalogue.Fill(kCatalogueFile, [&](bool) { ++busyCalls; });
  FillCatalogue();
  EXPECT_EQ(busyCalls, 11);  // later fills do nothing
  EXPECT_EQ(Texts().Text("TipSave"), "First");
  Context::Reset();  // the host restarts
  EXPECT_EQ(Texts().Text("TipSave"), "Second");
}

TEST_F(CatalogueTest, FillShowsTheWaitCursorAndRestoresIt) {
  auto toolkit = std::make_shared<ui::HeadlessToolkit>();
  ui::SetToolkit(toolkit);
  FillCatalogue();
  FillCatalogue();
  // Two fills leave one pair of cursor calls, since the second finds the catalogue filled.
  EXPECT_EQ(toolkit->Trace(), (std::vector<std::string>{"cursor 1", "cursor 0"}));
  EXPECT_EQ(toolkit->GetCursor(), ui::kCursorNormal);
  ui::SetToolkit(nullptr);
}

// Regression: a directory named velmors.ini ended the process with an
// exception from the stream buffer.
TEST_F(CatalogueTest, UnreadableFileGivesDefaults) {
  fs::create_directory(kCatalogueFile);
  EXPECT_EQ(platform::ReadIniValue("ReportDesigner", "TipSave", "d", kCatalogueFile), "d");
  EXPECT_EQ(Texts().Text("TipSave"), "Save layout");
}

TEST_F(CatalogueTest, UnknownKeyGivesEmptyText) {
  // Text() gives "" both for an unknown key and for an empty override; Has() tells whether the key
  // exists.
  EXPECT_FALSE(Texts().Has("NoSuchKey"));
  EXPECT_TRUE(Texts().Has("TipSave"));
  EXPECT_EQ(Texts().Text("NoSuchKey"), "");
  EXPECT_EQ(Texts().Text("tipsave"), "");  // program keys compare exactly
}

TEST_F(CatalogueTest, SingleValueReadFromFile) {
  WriteIni("[ReportDesigner]\nTipSave=Kept\n");
  EXPECT_EQ(platform::ReadIniValue("ReportDesigner", "TipSave", "d", kCatalogueFile), "Kept");
  EXPECT_EQ(platform::ReadIniValue("ReportDesigner", "Missing", "d", kCatalogueFile), "d");
}

}  // namespace
}  // namespace velmor::support
