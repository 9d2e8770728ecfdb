// SPDX-License-Identifier: Apache-2.0
// velmor-print in every output format on the sample store, each read back
// by a program of its own: what the user's viewer, browser or spreadsheet
// will make of it.
#ifdef VELMOR_HAVE_PRINT_TOOL

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/programs.h"
#include "tests/common/sample_store.h"
#include "tests/formats/page_compare.h"

namespace {

namespace fs = std::filesystem;
using velmor::test_support::PageDifference;
using velmor::test_support::Quoted;
using velmor::test_support::ReadFile;
using velmor::test_support::RunCommand;

const std::string kSource = VELMOR_SOURCE_DIR;
const std::string kPrint = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-print/velmor-print";

// The sample report types with their data.
struct Sample {
  const char* type;
  const char* data;
  int pages;
};
const Sample kSamples[] = {
    {"Invoice", "invoice.json", 2},
    {"Customer list", "customer-list.json", 4},
    {"Delivery note", "delivery-note.json", 2},
};

class Formats : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("velmor-formats-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "store");
    ASSERT_TRUE(velmor::test_support::MakeSampleStore(dir_ / "store"));
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Runs velmor-print in the test directory; returns the exit code.
  int Print(const std::string& arguments) {
    std::string command = "cd " + Quoted(dir_.string()) + " && env QT_QPA_PLATFORM=offscreen " +
                          Quoted(kPrint) + " --store store " + arguments + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    err_ = ReadFile((dir_ / "err.txt").string());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int PrintSample(const Sample& sample, const std::string& more) {
    return Print("--type " + Quoted(sample.type) + " --data " +
                 Quoted(kSource + "/samples/data/" + sample.data) + " " + more);
  }
  static std::string Path(const std::string& name) { return (dir_ / name).string(); }

  static fs::path dir_;
  std::string err_;
};

fs::path Formats::dir_;

// Every page of the three samples, rendered back from its SVG by librsvg, is
// the PNG page; a page compared with another page of the same report is not.
TEST_F(Formats, SvgPagesRenderAsThePngPages) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(sample.type);
    const std::string stem = std::string("svg-") + sample.data;
    ASSERT_EQ(PrintSample(sample, "--output " + stem + ".png --dpi 150"), 0) << err_;
    ASSERT_EQ(PrintSample(sample, "--output " + stem + ".svg"), 0) << err_;
    for (int page = 1; page <= sample.pages; ++page) {
      const std::string svg = Path(stem + "-" + std::to_string(page) + ".svg");
      const std::string back = Path(stem + "-" + std::to_string(page) + ".back.png");
      auto [status, output] = RunCommand("rsvg-convert -d 150 -p 150 " + Quoted(svg) + " -o " +
                                         Quoted(back));
      ASSERT_EQ(status, 0) << svg;
      double difference = PageDifference(back, Path(stem + "-" + std::to_string(page) + ".png"));
      EXPECT_GE(difference, 0) << page;
      EXPECT_LT(difference, 4.0) << page;
    }
    EXPECT_FALSE(fs::exists(Path(stem + "-" + std::to_string(sample.pages + 1) + ".svg")));
    // Text stays text.
    const std::string first = ReadFile(Path(stem + "-1.svg"));
    EXPECT_NE(first.find("<text"), std::string::npos);
  }
  const double other = PageDifference(Path("svg-invoice.json-1.back.png"),
                                      Path("svg-invoice.json-2.png"));
  EXPECT_GT(other, 8.0);
}

TEST_F(Formats, FormatComesFromTheOptionOrTheExtension) {
  ASSERT_EQ(Print("--type 3 --output note.svg"), 0) << err_;
  EXPECT_TRUE(fs::exists(Path("note-1.svg")));
  ASSERT_EQ(Print("--type 3 --output 'note-%d.out' --format SVG"), 0) << err_;
  EXPECT_NE(ReadFile(Path("note-1.out")).find("<svg"), std::string::npos);
  EXPECT_EQ(Print("--type 3 --output note.svg --format odt"), 1);
  EXPECT_NE(err_.find("--format must be pdf, png"), std::string::npos) << err_;
}

// A file of another kind under a page's name is the user's: nothing is
// written over it.
TEST_F(Formats, SvgPagesNeverReplaceAnotherFile) {
  std::ofstream(Path("kept-1.svg")) << "my notes";
  EXPECT_EQ(Print("--type 3 --output kept.svg"), 4);
  EXPECT_NE(err_.find("kept-1.svg is not a SVG file"), std::string::npos) << err_;
  EXPECT_EQ(ReadFile(Path("kept-1.svg")), "my notes");
  EXPECT_EQ(Print("--type 3 --output no/such/dir/page.svg"), 4);
  EXPECT_NE(err_.find("cannot write"), std::string::npos) << err_;
  // No temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
  }
}

}  // namespace

#endif  // VELMOR_HAVE_PRINT_TOOL
