// SPDX-License-Identifier: Apache-2.0
// Reading a file someone else named: only regular files, never blocking,
// bounded in size and, when asked, confined to one directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/files.h"

namespace velmor::platform {
namespace {

namespace fs = std::filesystem;

class ReadRegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs in parallel apart; the removal that follows clears what an earlier
    // process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("velmor-files-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "inside");
    fs::create_directories(dir_ / "outside");
    std::ofstream(dir_ / "inside" / "logo.png") << "bytes";
    std::ofstream(dir_ / "outside" / "secret.png") << "secret";
    // The two links cross the border in opposite directions: link.png lies inside but leads out,
    // back.png lies outside but leads in. Confinement therefore has to go by the resolved target,
    // not by the path as written.
    fs::create_symlink(dir_ / "outside" / "secret.png", dir_ / "inside" / "link.png");
    fs::create_symlink(dir_ / "inside" / "logo.png", dir_ / "outside" / "back.png");
    // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo((dir_ / "inside" / "fifo.png").c_str(), 0600), 0);
    std::ofstream(dir_ / "inside" / "big.png") << "x";
    // One byte more than the limit of 1000 that the test passes.
    fs::resize_file(dir_ / "inside" / "big.png", 1001);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ReadRegularFileTest, ReadsOnlyWhatIsSafeToRead) {
  struct Case {
    std::string path;
    bool confined;
    int code;
    std::string text;  // part of the status text; for a success, the bytes
  };
  const std::string in = (dir_ / "inside").string();
  // Code 90 goes with refusals by the function's own rules, and 2 with the system's error for a
  // missing file. A path with ".." is not refused for that alone: "/../inside/logo.png" ends up in
  // the directory and is read.
  const Case cases[] = {
      {in + "/logo.png", false, 0, "bytes"},
      {in + "/logo.png", true, 0, "bytes"},
      {in + "/../inside/logo.png", true, 0, "bytes"},
      {(dir_ / "outside" / "back.png").string(), true, 0, "bytes"},  // a link into the directory
      {in + "/fifo.png", false, 90, "not a regular file"},
      {"/dev/zero", false, 90, "not a regular file"},
      {in, false, 90, "not a regular file"},
      {in + "/big.png", false, 90, "larger than 1000 bytes"},
      {in + "/missing.png", false, 2, "No such file"},
      {(dir_ / "outside" / "secret.png").string(), true, 90, "outside " + in},
      {in + "/../outside/secret.png", true, 90, "outside " + in},
      {in + "/link.png", true, 90, "outside " + in},
      {in + "/link.png", false, 0, "secret"},
  };
  for (const Case& c : cases) {
    auto start = std::chrono::steady_clock::now();
    std::string bytes;
    // An empty last argument means no confinement, which is why link.png yields "secret" in one
    // row and is refused in another.
    FileStatus status = ReadRegularFile(c.path, 1000, &bytes, c.confined ? in : "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.path;
    EXPECT_EQ(status.code, c.code) << c.path << ": " << status.text;
    if (c.code == 0) {
      EXPECT_EQ(bytes, c.text) << c.path;
    } else {
      // Only part of the message is matched, so the wording around it may change.
      EXPECT_NE(status.text.find(c.text), std::string::npos) << c.path << ": " << status.text;
    }
  }
}

}  // namespace
}  // namespace velmor::platform
