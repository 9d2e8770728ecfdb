// SPDX-License-Identifier: Apache-2.0
#include "shell/recovery_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/recovery_keeper.h"
#include "tests/shell/designer_fixture.h"

namespace velmor::shell::testing {
namespace {

namespace fs = std::filesystem;

RecoveryFile Sample() {
  RecoveryFile file;
  file.store = "file /tmp/some store/VELMOR1.TPS";
  file.design = 3;
  file.type = 7;
  file.designName = "Rechnung \xc3\xbc%|\nzwei";
  file.typeName = "Invoice";
  file.host = "desk";
  file.pid = 4242;
  file.started = 99;
  file.changedAt = 1800000000;
  file.storedDigest = 0x0123456789abcdefull;
  store::ControlRecord control;
  control.bandIndex = 2;
  control.text = "hello";
  file.records = {store::ContentRecord::Of(store::ReportSettings{}), store::ContentRecord::Of(5, control)};
  for (size_t i = 0; i < file.records.size(); ++i) file.records[i].sequenceNumber = int32_t(i + 1);
  return file;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RecoveryFileTest, RoundTripsAndRefusesEveryCutOrChangedFile) {
  const RecoveryFile sample = Sample();
  const std::string bytes = EncodeRecovery(sample);
  std::string problem;
  std::optional<RecoveryFile> back = DecodeRecovery(bytes, &problem);
  ASSERT_TRUE(back) << problem;
  EXPECT_EQ(back->store, sample.store);
  EXPECT_EQ(back->designName, sample.designName);
  EXPECT_EQ(back->storedDigest, sample.storedDigest);
  EXPECT_EQ(back->changedAt, sample.changedAt);
  EXPECT_EQ(back->records, sample.records);

  // A kill during the write leaves a prefix at worst: none of them loads.
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(DecodeRecovery(std::string_view(bytes).substr(0, length), &problem)) << length;
  }
  for (size_t at = 0; at < bytes.size(); at += 7) {
    std::string changed = bytes;
    changed[at] ^= 0x20;
    EXPECT_FALSE(DecodeRecovery(changed, &problem)) << at;
  }
  struct Case {
    std::string bytes;
    const char* problem;
  };
  std::string newer = bytes;
  newer.replace(newer.find("format 1"), 8, "format 2");
  const Case cases[] = {
      {"PK\x03\x04 a zip file", "it is not a recovery file of this designer"},
      {newer, "it was written by a newer designer"},
      {bytes.substr(0, bytes.size() / 2), "it is damaged (cut short)"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(DecodeRecovery(c.bytes, &problem));
    EXPECT_EQ(problem, c.problem);
  }
}

TEST(RecoveryFileTest, WritesAtomicallyForTheOwnerOnly) {
  const std::string dir = ::testing::TempDir() + "velmor-recovery-" + std::to_string(getpid());
  const std::string path = dir + "/a.recovery";
  std::string error;
  ASSERT_TRUE(WriteRecoveryFile(path, Sample(), &error)) << error;
  struct stat info{};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(path + ".part"));
  EXPECT_TRUE(DecodeRecovery(ReadAll(path), &error));
  fs::remove_all(dir);
}

class RecoveryTest : public DesignerTest {
 protected:
  // The recovery files in the working directory (where headless runs keep them).
  static std::vector<std::string> Files() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().extension() == ".recovery") files.push_back(entry.path().string());
    return files;
  }
  static RecoveryFile Only() {
    const std::vector<std::string> files = Files();
    EXPECT_EQ(files.size(), 1u);
    std::string problem;
    std::optional<RecoveryFile> file = DecodeRecovery(files.empty() ? "" : ReadAll(files[0]), &problem);
    EXPECT_TRUE(file) << problem;
    return file.value_or(RecoveryFile{});
  }
  // A pid no process has now.
  static int64_t DeadPid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
  }
  // Leaves a recovery file as a designer that died would have.
  std::string LeaveFile(const RecoveryFile& file) {
    const int64_t pid = DeadPid();
    std::string path = RecoveryPath(StoreIdentity());
    const std::string own = "-" + std::to_string(getpid()) + ".recovery";
    path.replace(path.size() - own.size(), own.size(), "-" + std::to_string(pid) + ".recovery");
    RecoveryFile left = file;
    left.pid = pid;
    std::string error;
    EXPECT_TRUE(WriteRecoveryFile(path, left, &error)) << error;
    return path;
  }
  // The Standard design changed to millimetres, as the user left it.
  RecoveryFile Changed(int32_t design = kStandard) {
    RecoveryFile file;
    file.store = StoreIdentity();
    file.design = design;
    file.type = kInvoice;
    file.designName = design != 0 ? "Standard" : "";
    file.typeName = "Invoice";
    file.host = "here";
    file.changedAt = 1800000000;
    file.records = StoredContents(kStandard);
    file.storedDigest = store::DesignDigest(file.records);
    file.records = {Settings("M"), HeaderBand(), Text("Recovered text")};
    for (size_t i = 0; i < file.records.size(); ++i) file.records[i].sequenceNumber = int32_t(i + 1);
    return file;
  }
};

TEST_F(RecoveryTest, TheFileFollowsTheChangedDesignAndGoesOnSaveAndDiscard) {
  struct Case {
    const char* end;  // how the run ends
    char storedUnit;
  } cases[] = {{"press 5\nclose", 'M'}, {"close\nanswer no", '1'}, {"press 81\nclose", '1'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    TearDown();
    SetUp();
    dialogs_.openDesign = kStandard;
    Then("press 3");
    Inspect([](ui::HeadlessWindow&) { EXPECT_TRUE(Files().empty()); });
    Then("press 13");  // millimetres
    Inspect([this](ui::HeadlessWindow&) {
      const RecoveryFile file = Only();
      EXPECT_EQ(file.design, kStandard);
      EXPECT_EQ(file.type, kInvoice);
      EXPECT_EQ(file.designName, "Standard");
      EXPECT_EQ(file.typeName, "Invoice");
      EXPECT_EQ(file.pid, getpid());
      EXPECT_EQ(StoredUnit(file.records), 'M');
      EXPECT_EQ(file.storedDigest, store::DesignDigest(StoredContents(kStandard)));
    });
    Then(c.end);  // saved, discarded, or undone (unchanged again: nothing to keep)
    Run();
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(StoredUnit(StoredContents(kStandard)), c.storedUnit);
  }
}

// While changes keep coming the file is written at most every two seconds;
// when they stop, the last one is written once the two seconds are up.
TEST_F(RecoveryTest, ChangesInQuickSuccessionAreWrittenAtMostEveryTwoSeconds) {
  dialogs_.openDesign = kStandard;
  Then("press 3\npress 13");
  Then("press 12");  // back to thousandths: the file still holds millimetres
  Inspect([](ui::HeadlessWindow&) { EXPECT_EQ(StoredUnit(Only().records), 'M'); });
  Then("press 13\npress 15\npress 14");  // the form view and back
  Then("wait 1999");
  Inspect([](ui::HeadlessWindow&) { EXPECT_EQ(StoredUnit(Only().records), 'M'); });
  Then("press 12");
  Then("wait 1");
  Inspect([](ui::HeadlessWindow&) { EXPECT_EQ(StoredUnit(Only().records), '1'); });
  Then("close\nanswer no");
  Run();
  EXPECT_TRUE(Files().empty());
}

TEST_F(RecoveryTest, AtTheStartRecoverDiscardOrLater) {
  struct Case {
    const char* answer;
    bool recovered;
    bool fileKept;
  } cases[] = {{"answer recover", true, false}, {"answer discard", false, false}, {"answer later", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TearDown();
    SetUp();
    const std::string left = LeaveFile(Changed());
    Then(c.answer);
    Inspect([&](ui::HeadlessWindow& window) {
      ASSERT_EQ(toolkit_->Messages().size(), 1u);
      const ui::MessageRequest& question = toolkit_->Messages()[0].request;
      EXPECT_THAT(question.text, ::testing::HasSubstr("\"Standard\" (Invoice)"));
      EXPECT_THAT(question.text, ::testing::HasSubstr("Last changed 20"));
      EXPECT_THAT(question.text, ::testing::Not(::testing::HasSubstr("Someone else")));
      EXPECT_EQ(question.defaultButton, ui::kButtonYes);
      EXPECT_THAT(question.buttonTexts, ::testing::ElementsAre("&Recover", "&Discard", "&Later"));
      EXPECT_EQ(Title(window), c.recovered ? "Report Designer (Invoice / Standard)" : "Report Designer");
      EXPECT_EQ(fs::exists(left), c.fileKept);
      if (c.recovered) {
        // This designer keeps the changes now.
        EXPECT_EQ(Only().pid, getpid());
        EXPECT_EQ(Enabled(window, {kItemSave}), "1");
      }
    });
    // Nothing reached the store: closing without saving keeps it as it was.
    Then(c.recovered ? "close\nanswer no" : "close");
    Run();
    EXPECT_EQ(StoredUnit(StoredContents(kStandard)), '1');
    EXPECT_EQ(fs::exists(left), c.fileKept);
  }
}

TEST_F(RecoveryTest, RecoveredChangesSaveAsUsualAndTheLostUpdateRuleHolds) {
  LeaveFile(Changed());
  Then("answer recover\npress 5\nclose");
  Run();
  EXPECT_EQ(StoredUnit(StoredContents(kStandard)), 'M');
  EXPECT_TRUE(Files().empty());

  // Someone saved the design after the changes were made: said before
  // Recover, and Save asks before it overwrites.
  TearDown();
  SetUp();
  LeaveFile(Changed());
  {
    auto& contents = store::Store().contents;
    support::Acquire(contents);
    ASSERT_EQ(store::WriteDesign(contents, kStandard, {Settings("1"), HeaderBand(), Text("Theirs")}).code, 0);
    support::Release(contents);
  }
  Then("answer recover\npress 5\nanswer cancel\nclose\nanswer no");
  Run();
  ASSERT_GE(toolkit_->Messages().size(), 2u);
  EXPECT_THAT(toolkit_->Messages()[0].request.text, ::testing::HasSubstr("Someone else has saved this design"));
  EXPECT_EQ(toolkit_->Messages()[1].request.caption, "Design changed by someone else");
  const auto stored = StoredContents(kStandard);
  EXPECT_EQ(store::DecodeControl(stored.back().data).text, "Theirs");
}

TEST_F(RecoveryTest, ANeverSavedDesignComesBackAsANewOne) {
  LeaveFile(Changed(0));
  Then("answer recover");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Not saved)");
    EXPECT_EQ(Enabled(window, {kItemSave, kItemSaveAs}), "01");
  });
  Then("close\nanswer no");
  Run();
}

TEST_F(RecoveryTest, UnusableFilesAreSetAsideWithAMessageAndNothingLoads) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> spoil;
    const char* problem;
  } cases[] = {
      {"cut", [](std::string& bytes) { bytes.resize(bytes.size() - 30); }, "damaged"},
      {"newer", [](std::string& bytes) { bytes.replace(bytes.find("format 1"), 8, "format 9"); }, "newer designer"},
      {"foreign", [](std::string& bytes) { bytes = "just some text\n"; }, "not a recovery file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const std::string path = LeaveFile(Changed());
    std::string bytes = ReadAll(path);
    c.spoil(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    Then("close");
    Run();
    ASSERT_EQ(toolkit_->Messages().size(), 1u);
    EXPECT_EQ(toolkit_->Messages()[0].request.caption, "Recovery file set aside");
    EXPECT_THAT(toolkit_->Messages()[0].request.text, ::testing::HasSubstr(c.problem));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ReadAll(path + ".set-aside"), bytes);
  }
  // A file of another store under this store's name is set aside too.
  TearDown();
  SetUp();
  RecoveryFile other = Changed();
  other.store = "file /elsewhere/VELMOR1.TPS";
  const std::string path = LeaveFile(other);
  Then("close");
  Run();
  EXPECT_TRUE(fs::exists(path + ".set-aside"));
  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_THAT(toolkit_->Messages()[0].request.text, ::testing::HasSubstr("another store"));
}

TEST_F(RecoveryTest, FilesOfLiveDesignersAndOtherStoresAreLeftAlone) {
  // Our parent is alive: its file is its own.
  RecoveryFile live = Changed();
  const std::string own = RecoveryPath(StoreIdentity());
  const std::string suffix = "-" + std::to_string(getpid()) + ".recovery";
  const std::string parentPath =
      own.substr(0, own.size() - suffix.size()) + "-" + std::to_string(getppid()) + ".recovery";
  live.pid = getppid();
  live.started = ProcessStarted(getppid());
  std::string error;
  ASSERT_TRUE(WriteRecoveryFile(parentPath, live, &error)) << error;
  const std::string otherStore = "./0000000000000000-x-1.recovery";
  std::ofstream(otherStore) << "whatever";
  Then("close");
  Run();
  EXPECT_TRUE(toolkit_->Messages().empty());
  EXPECT_TRUE(fs::exists(parentPath));
  EXPECT_TRUE(fs::exists(otherStore));
}

}  // namespace
}  // namespace velmor::shell::testing
