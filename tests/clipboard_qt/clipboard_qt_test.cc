// SPDX-License-Identifier: Apache-2.0
// The clipboard between two designer processes on one X display: one copies
// the "INVOICE" heading of the sample invoice and stays up to serve it, the
// other (velmor-designer on a script) pastes it into a design of another
// report type and saves. The offscreen platform keeps its clipboard inside
// the process, so both run on the xcb platform of an Xvfb this test starts.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "canvas/layout_canvas.h"
#include "platform/context.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "store/tables.h"
#include "support/checked_open.h"
#include "tests/common/programs.h"

namespace velmor {
namespace {

using test_support::Quoted;
using test_support::RunCommand;

const std::string kSource = VELMOR_SOURCE_DIR;

// An Xvfb on a display it chooses itself, stopped whatever happens.
class Display {
 public:
  // Xvfb picks a free display and writes its number and a newline to the descriptor given with
  // -displayfd; "99\n" becomes the name ":99". If the pipe fails or no number arrives, the name
  // stays empty, which the test checks.
  Display() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1600x1600x24",
             static_cast<char*>(nullptr));
      // Reached only when execlp() fails. _exit() ends the child without running the exit handlers
      // it inherited from the test process.
      _exit(127);
    }
    // With the parent's own write end still open, read() would not see the end of the pipe if Xvfb
    // died, and the loop would wait for its timeout of 10 seconds.
    close(fds[1]);
    std::string number;
    char c;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~Display() {
    // pid_ is -1 when nothing was started, and kill(-1, ...) would signal every process the user
    // may signal. waitpid() then collects the ended server.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

class ClipboardQtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps parallel runs apart; remove_all() clears what an earlier process
    // with the same number may have left.
    root_ = std::filesystem::temp_directory_path() / ("velmor-clip-" + std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    // Each designer gets a store of its own, so a control can get from a to b only through the
    // clipboard.
    for (const char* side : {"a", "b"}) {
      std::filesystem::create_directories(root_ / side);
      ASSERT_EQ(Store(side, "create").first, 0);
      ASSERT_EQ(Store(side, "load " + Quoted(kSource + "/samples/store.json")).first, 0);
    }
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::pair<int, std::string> Store(const std::string& side, const std::string& arguments) {
    return RunCommand("cd " + Quoted((root_ / side).string()) + " && " + Quoted(VELMOR_STORE_TOOL) + " " +
                      arguments);
  }

  std::filesystem::path root_;
};

// The copying designer: design 1 of store a, its "INVOICE" heading
// selected and copied; then it serves the clipboard until `done` closes.
[[noreturn]] void CopyingDesigner(const std::filesystem::path& dir, int copied, int done) {
  std::filesystem::current_path(dir);
  Context::Reset();
  auto& toolkit = ui::qt::InstallQtToolkit(ui::qt::Options{1.0, 96});
  auto& tables = store::Store();
  support::Acquire(tables.bonTypes);
  support::Acquire(tables.contents);
  support::Acquire(tables.layouts);
  support::Acquire(tables.lTypes);
  // LoadDesign() takes no arguments: the design and its type have to be current in the shared
  // records first. Each is read by clearing the record, setting the key field and getting it by
  // that key.
  store::R_Design().Clear();
  store::R_Design().RECORD().SetDESIGNNUMBER(1);
  store::R_Design().Get(store::Layouts::DesignNumberKey);
  store::R_Types().Clear();
  store::R_Types().RECORD().SetTYPENUMBER(1);
  store::R_Types().Get(store::LTypes::TypeNumberKey);
  ui::WindowDef def;
  def.name = "THEREPORTDESIGNER";
  def.unit = ui::Unit::kThousandths;
  def.mainWindow = true;
  def.statusZones = {1000, -1};
  auto window = toolkit.OpenWindow(def);
  canvas::LayoutCanvas canvas;
  canvas.BuildDesign(*window);
  canvas.LoadDesign();
  for (size_t i = 0; i < canvas.Bands().size(); ++i) {
    for (const canvas::ControlEntry& control : canvas.Bands()[i].controls) {
      if (control.text == "INVOICE") {
        // The loop counts bands from 0, SetSelection() from 1.
        canvas.SetSelection(canvas::kSelectControl, static_cast<int>(i) + 1, control.element.controlNumber);
      }
    }
  }
  canvas.ShowSelection();
  canvas.Copy();
  // The result goes to the parent as one byte, because a failed expectation in this child process
  // would not count in the parent's test.
  const char answer = toolkit.ClipboardText() == "String: INVOICE" ? 'y' : 'n';
  (void)!write(copied, &answer, 1);
  // Under X the owner of the clipboard hands over the data when another program asks, so events
  // must be processed until the paste is done. poll() gives 0 while the pipe is open and quiet;
  // when the parent closes its end, it reports the hang-up and the loop stops. The 60 seconds
  // bound the wait.
  pollfd wait{done, POLLIN, 0};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until && poll(&wait, 1, 10) == 0) QCoreApplication::processEvents();
  // Returning instead would run the fixture's TearDown() and the destructor of Display in the
  // child, deleting the stores and stopping Xvfb under the parent.
  _exit(0);
}

TEST_F(ClipboardQtTest, ControlsCopiedInOneDesignerArePastedInAnother) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
  Display display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  // Set before the fork and the command below, so that both designers inherit the display and the
  // platform.
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  int copied[2], done[2];
  ASSERT_EQ(pipe(copied), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t copier = fork();
  if (copier == 0) {
    close(copied[0]);
    close(done[1]);
    CopyingDesigner(root_ / "a", copied[1], done[0]);
  }
  // Only the copier may hold this write end: if it dies early, the pipe then closes and the read
  // below fails at once.
  close(copied[1]);
  close(done[0]);
  char answer = 0;
  pollfd wait{copied[0], POLLIN, 0};
  ASSERT_GT(poll(&wait, 1, 30000), 0) << "the copying designer did not copy";
  ASSERT_EQ(read(copied[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y') << "the copy's plain text";

  // Design 2 is a customer list: paste into its first band and save.
  const std::filesystem::path script = root_ / "paste.vhs";
  std::ofstream(script) << "run designer 2\nwindow THEREPORTDESIGNER\nkey Tab\nkey Tab\n"
                           "key CtrlV\nexpect status 2 \"String: INVOICE\"\n"
                           "press \"Save layout\"\npress \"Exit Designer\"\n";
  const auto [status, trace] = RunCommand(Quoted(VELMOR_DESIGNER_TOOL) + " --script " + Quoted(script.string()) +
                                          " --dir " + Quoted((root_ / "b").string()) + " --dpi 96");
  // Lets the copier end. This must wait until the pasting designer has finished, as the clipboard
  // is served up to here.
  close(done[1]);
  int copierStatus = 0;
  waitpid(copier, &copierStatus, 0);
  close(copied[0]);
  EXPECT_EQ(status, 0) << trace;
  EXPECT_NE(trace.find("AlertKey key CtrlV"), std::string::npos) << trace;

  const auto [dumped, contents] = Store("b", "dump Contents");
  ASSERT_EQ(dumped, 0);
  int pasted = 0;
  std::istringstream lines(contents);
  for (std::string line; std::getline(lines, line);) {
    // The sample's own "INVOICE" heading belongs to design 1 and is not counted, so the one line
    // expected is the pasted control.
    if (line.find("\"DESIGNNUMBER\":2") != std::string::npos && line.find("\"INVOICE\"") != std::string::npos) {
      ++pasted;
    }
  }
  EXPECT_EQ(pasted, 1) << contents;
}

}  // namespace
}  // namespace velmor
