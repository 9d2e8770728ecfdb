// SPDX-License-Identifier: Apache-2.0
// Holds, deny-write opens and lock recovery against a second process. A
// data file is held whole; a server store holds the one record.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "fixture.h"

namespace velmor::table::testing {
namespace {

// The peer program running in the test's working directory.
class Peer {
 public:
  // Starts the peer with the steps as its arguments. Its standard input and output are pipes to
  // this object, so results arrive as lines while the peer is still running.
  explicit Peer(std::vector<std::string> steps) {
    int toChild[2];
    int fromChild[2];
    EXPECT_EQ(pipe(toChild), 0);
    EXPECT_EQ(pipe(fromChild), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      std::vector<char*> argv{const_cast<char*>(VELMOR_TABLE_PEER)};
      for (std::string& step : steps) argv.push_back(step.data());
      argv.push_back(nullptr);
      execv(VELMOR_TABLE_PEER, argv.data());
      // Reached only if execv failed; the child must leave at once and not go on running the test.
      _exit(127);
    }
    // The parent gives up the child's ends. If it kept the write end of fromChild, reading would
    // never meet end of file after the peer has gone.
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
  }
  ~Peer() {
    // Input is closed before waiting, so a peer still reading it sees the end instead of blocking
    // while this process waits for it.
    if (in_ != nullptr) fclose(in_);
    Wait();
    if (out_ != nullptr) fclose(out_);
  }

  // Reads result lines up to and including the one starting with step.
  std::string Until(const std::string& step) {
    char line[256];
    while (fgets(line, sizeof line, out_) != nullptr) {
      std::string text(line);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      size_t blank = text.rfind(' ');  // a step may hold blanks, its code never
      std::string name = text.substr(0, blank);
      results_[name] = blank == std::string::npos ? "" : text.substr(blank + 1);
      if (name == step) return results_[name];
    }
    return "(no " + step + ")";
  }
  int Code(const std::string& step) {
    const std::string result = Until(step);
    if (result.rfind("(no ", 0) == 0) {
      ADD_FAILURE() << "the peer never ran " << step;
      return -1;
    }
    return std::stoi("0" + result);
  }
  void Continue() {
    fputs("go\n", in_);
    fflush(in_);
  }
  void Kill() { kill(pid_, SIGKILL); }
  int Wait() {
    if (pid_ <= 0) return status_;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

 private:
  pid_t pid_ = 0;
  int status_ = 0;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  std::map<std::string, std::string> results_;
};

class Locking : public StoreTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked here
    // before a table is created.
    if (IsSkipped()) return;
    OpenNew(designs_);
    ASSERT_EQ(AddDesign(designs_, 1, 1, "First"), 0);
  }
  // As a member of the derived class it is destroyed before the base's server_, so the table is
  // closed by the time the server store is dropped.
  Table designs_{DesignDef()};
};
VELMOR_ON_BOTH_STORES(Locking);

TEST_P(Locking, AHeldRecordLocksOutAnotherProcessUntilReleased) {
  // Hold comes before the Get because a server store takes the record only when it is read under
  // the hold, while a data file is locked by Hold itself. That is why the peer is refused at
  // different steps below.
  ASSERT_EQ(designs_.Hold(), 0);
  designs_.SetLong(kNumber, 1);
  ASSERT_EQ(designs_.Get(kByNumber), 0);
  designs_.SetString(kName, "Changed while held");
  ASSERT_EQ(designs_.Put(), 0);
  if (!OnServer()) {
    Peer peer({"open", "hold", "add:50", "get:1"});
    EXPECT_EQ(peer.Code("open"), 0);
    EXPECT_EQ(peer.Code("hold"), kRecordHeld);
    EXPECT_EQ(peer.Code("add:50"), kFileLocked);
    EXPECT_EQ(peer.Code("get:1"), 0) << "reading goes on";
  } else {
    Peer peer({"open", "get:1", "put:Blocked", "hold", "get:1", "release", "add:50"});
    EXPECT_EQ(peer.Code("open"), 0);
    EXPECT_EQ(peer.Code("get:1"), 0) << "reading goes on";
    EXPECT_EQ(peer.Code("put:Blocked"), kFileLocked);
    EXPECT_EQ(peer.Code("hold"), 0);
    EXPECT_EQ(peer.Code("get:1"), kRecordHeld) << "the held record cannot be held twice";
    EXPECT_EQ(peer.Code("release"), 0);
    EXPECT_EQ(peer.Code("add:50"), 0) << "other records stay free";
  }
  ASSERT_EQ(designs_.Release(), 0);
  Peer peer({"open", "hold", "get:1", "put:Peer was here", "release"});
  EXPECT_EQ(peer.Code("hold"), 0);
  EXPECT_EQ(peer.Code("put:Peer was here"), 0);
  EXPECT_EQ(peer.Code("release"), 0);
  // The key field still holds 1 from the earlier Get, so it need not be set again.
  ASSERT_EQ(designs_.Get(kByNumber), 0);
  EXPECT_EQ(designs_.GetString(kName), "Peer was here") << "the peer saw our released change and made its own";
}

TEST_P(Locking, AnotherProcessHoldingMakesOurHoldAndWritesWaitThenFail) {
  Peer peer({"open", "hold", "get:1", "ready", "wait", "release"});
  // Once "ready" is read, the peer has its hold and stays in its wait step until Continue, so the
  // refusals below do not depend on timing.
  ASSERT_EQ(peer.Until("ready"), "");
  if (!OnServer()) {
    EXPECT_EQ(designs_.Hold(), kRecordHeld);
    EXPECT_EQ(designs_.ErrorText(), "Record is held by another process");
    EXPECT_FALSE(designs_.Holding());
    EXPECT_EQ(AddDesign(designs_, 2, 1, "Second"), kFileLocked);
    // AddDesign cleared the buffer and left number 2 in it, even though the add failed, so the key
    // has to be set again.
    designs_.SetLong(kNumber, 1);
    EXPECT_EQ(designs_.Get(kByNumber), 0);
  } else {
    EXPECT_EQ(designs_.Hold(), 0);
    // Emptying the buffer first makes the check on the name meaningful: a refused read that filled
    // it would show "First".
    designs_.Clear();
    designs_.SetLong(kNumber, 1);
    EXPECT_EQ(designs_.Get(kByNumber), kRecordHeld);
    EXPECT_EQ(designs_.ErrorText(), "Record is held by another process");
    EXPECT_EQ(designs_.GetString(kName), "") << "a failed read leaves the buffer alone";
    EXPECT_EQ(designs_.Release(), 0);
    EXPECT_EQ(designs_.Get(kByNumber), 0) << "reading goes on";
    designs_.SetString(kName, "Ours");
    EXPECT_EQ(designs_.Put(), kFileLocked);
    EXPECT_EQ(designs_.ErrorText(), "File is locked by another process");
  }
  peer.Continue();
  EXPECT_EQ(peer.Code("release"), 0);
  EXPECT_EQ(designs_.Hold(), 0);
  EXPECT_EQ(AddDesign(designs_, 2, 1, "Second"), 0);
  EXPECT_EQ(designs_.Release(), 0);
}

TEST_P(Locking, ANewBusyTimeoutHoldsForFilesAlreadyOpen) {
  SetBusyTimeout(5000);
  Table other(ContentsDef());
  ASSERT_EQ(other.Create(), 0);
  ASSERT_EQ(other.Open(), 0);
  // The table opened under 5000 ms must now follow the 50 ms. The limit of 2 seconds below lies
  // between the two, so a table that kept its old timeout would fail the test.
  SetBusyTimeout(50);
  Peer peer({"open", "hold", "get:1", "ready", "wait"});
  ASSERT_EQ(peer.Until("ready"), "");
  // Started only after the peer is ready, so its start-up time is not measured.
  auto start = std::chrono::steady_clock::now();
  if (!OnServer()) {
    EXPECT_EQ(other.Hold(), kRecordHeld);
  } else {
    ASSERT_EQ(designs_.Hold(), 0);
    designs_.SetLong(kNumber, 1);
    EXPECT_EQ(designs_.Get(kByNumber), kRecordHeld);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  peer.Continue();
}

TEST_P(Locking, TablesOfOneFileNeverLockEachOtherOut) {
  Table contents(ContentsDef());
  ASSERT_EQ(contents.Create(), 0);
  ASSERT_EQ(contents.Open(), 0);
  ASSERT_EQ(designs_.Hold(), 0);
  contents.Clear();
  // Fields 0 and 1 are the design and sequence numbers, which together form the unique key.
  contents.SetLong(0, 1);
  contents.SetLong(1, 1);
  EXPECT_EQ(contents.Add(), 0);
  Table second(DesignDef());
  ASSERT_EQ(second.Open(), 0);
  EXPECT_EQ(second.Hold(), 0);
  EXPECT_EQ(second.Release(), 0);
  EXPECT_EQ(designs_.Release(), 0);
  Peer peer({"open", "records"});
  EXPECT_EQ(peer.Code("records"), 1) << "released changes are committed";
}

TEST_P(Locking, ReleasingAfterAHoldLoopCommitsAllItsDeletes) {
  for (int number = 2; number <= 5; ++number) ASSERT_EQ(AddDesign(designs_, number, 1, "D" + std::to_string(number)), 0);
  // Places the reading behind the last record, so Previous returns 5, 4, 3 and then 2.
  designs_.Clear(1);
  ASSERT_EQ(designs_.SetKeyAt(kByNumber), 0);
  for (;;) {
    // Hold is called again on every pass, also on the last one, where number 2 ends the loop
    // undeleted. One Release ends them all: of 5 records 3 are deleted and 2 remain.
    ASSERT_EQ(designs_.Hold(), 0);
    if (designs_.Previous() != 0 || designs_.GetLong(kNumber) < 3) break;
    ASSERT_EQ(designs_.Delete(), 0);
  }
  {
    Peer peer({"open", "records"});
    EXPECT_EQ(peer.Code("records"), 5) << "nothing is visible before the release";
  }
  ASSERT_EQ(designs_.Release(), 0);
  Peer peer({"open", "records"});
  EXPECT_EQ(peer.Code("records"), 2);
}

TEST_P(Locking, DenyWriteLetsOthersReadButNotWrite) {
  ASSERT_EQ(designs_.Close(), 0);
  ASSERT_EQ(designs_.Open(OpenMode::kDenyWrite), 0);
  {
    Peer peer({"open", "get:1", "add:60"});
    EXPECT_EQ(peer.Code("open"), 0);
    EXPECT_EQ(peer.Code("get:1"), 0);
    EXPECT_EQ(peer.Code("add:60"), kFileLocked);
  }
  Peer deny({"opendeny"});
  EXPECT_EQ(deny.Code("opendeny"), kFileLocked) << "one deny-write open at a time";
  // Waits until the refused peer has ended, so nothing of it can interfere with the opens that
  // follow.
  deny.Wait();
  ASSERT_EQ(designs_.Close(), 0);
  Peer after({"open", "add:60"});
  EXPECT_EQ(after.Code("add:60"), 0);
}

TEST_P(Locking, RecoverWaitsForAnotherProcesssLock) {
  ASSERT_EQ(designs_.Close(), 0);
  Peer peer({"opendeny", "ready", "wait", "sleep:300", "close"});
  ASSERT_EQ(peer.Until("ready"), "");
  EXPECT_EQ(designs_.Open(OpenMode::kDenyWrite), kFileLocked) << "100 ms are not enough";
  // Has to be sent before the open below, which blocks this process and could not release the peer
  // any more.
  peer.Continue();  // the peer lets go in 300 ms
  EXPECT_EQ(designs_.Send("Recover=10"), 0);
  auto start = std::chrono::steady_clock::now();
  // With Recover set, the same open that failed after 100 ms outlasts the 300 ms the peer still
  // sleeps.
  EXPECT_EQ(designs_.Open(OpenMode::kDenyWrite), 0) << designs_.ErrorText();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(peer.Code("close"), 0);
}

// A reader of many records (a design being loaded, printed or exported) must
// not see half of one save and half of the next.
TEST_P(Locking, AConsistentReadSeesNoChangeAnotherProcessCommitsMeanwhile) {
  ASSERT_EQ(AddDesign(designs_, 2, 1, "Second"), 0);
  ASSERT_EQ(designs_.BeginReading(), 0);
  designs_.SetLong(kNumber, 1);
  ASSERT_EQ(designs_.Get(kByNumber), 0);
  {
    Peer peer({"open", "get:2", "put:ChangedMeanwhile"});
    const int put = peer.Code("put:ChangedMeanwhile");
    // A data file keeps the writer waiting (here past its 100 ms); a server
    // lets it commit beside the reader's snapshot.
    EXPECT_EQ(put, OnServer() ? 0 : kFileLocked);
  }
  designs_.SetLong(kNumber, 2);
  ASSERT_EQ(designs_.Get(kByNumber), 0);
  EXPECT_EQ(designs_.GetString(kName), "Second") << "the read sees the store as it was when it began";
  ASSERT_EQ(designs_.EndReading(), 0);
  Peer after({"open", "get:2", "put:ChangedAfter"});
  EXPECT_EQ(after.Code("put:ChangedAfter"), 0) << "the reader lets go at its end";
  after.Wait();
  ASSERT_EQ(designs_.Get(kByNumber), 0);
  EXPECT_EQ(designs_.GetString(kName), "ChangedAfter");
}

TEST_P(Locking, AProcessThatDiesHoldingLeavesNoLockAndNoHalfChange) {
  Peer peer({"open", "begin", "add:77", "hold", "get:1", "put:Half done", "ready", "wait"});
  ASSERT_EQ(peer.Until("ready"), "");
  peer.Kill();
  // The system frees a process's locks when it ends, so the peer must be gone before Hold is
  // tried.
  peer.Wait();
  EXPECT_EQ(designs_.Hold(), 0) << "the dead process's lock is gone";
  EXPECT_EQ(designs_.Release(), 0);
  // Only the record from SetUp is left; number 77 was added inside the peer's open transaction and
  // went with it.
  EXPECT_EQ(designs_.Records(), 1);
  designs_.SetLong(kNumber, 1);
  ASSERT_EQ(designs_.Get(kByNumber), 0);
  EXPECT_EQ(designs_.GetString(kName), "First") << "its unfinished change was rolled back";
}

}  // namespace
}  // namespace velmor::table::testing
