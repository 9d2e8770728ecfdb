// SPDX-License-Identifier: Apache-2.0
// Decoded images shared between print runs: kept by the file's identity,
// bounded, and never standing in for a file that changed or may not be read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "platform/report/image_cache.h"
#include "tests/report/fixture.h"

namespace velmor::report::testing {
namespace {

namespace fs = std::filesystem;
using internal::ImageCache;

QImage Filled(int side, QColor colour) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

platform::FileIdentity File(uint64_t inode, int64_t modifiedNs = 1) {
  platform::FileIdentity file;
  file.device = 1;
  file.inode = inode;
  file.modifiedNs = modifiedNs;
  return file;
}

TEST(ImageCache, FindsWhatItKeptOnlyForTheSameStateOfTheFile) {
  ImageCache cache(1 << 20);
  EXPECT_FALSE(cache.Find(File(1)));
  cache.Keep(File(1), Filled(4, Qt::red));
  auto found = cache.Find(File(1));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->pixelColor(0, 0), QColor(Qt::red));
  EXPECT_FALSE(cache.Find(File(1, 2)));  // touched since
  EXPECT_FALSE(cache.Find(File(2)));
}

TEST(ImageCache, DropsTheLeastRecentlyUsedBeyondItsBoundAndNeverKeepsAGiant) {
  const size_t one = static_cast<size_t>(Filled(16, Qt::red).sizeInBytes());
  ImageCache cache(2 * one);
  cache.Keep(File(1), Filled(16, Qt::red));
  cache.Keep(File(2), Filled(16, Qt::green));
  ASSERT_TRUE(cache.Find(File(1)));  // now the more recently used
  cache.Keep(File(3), Filled(16, Qt::blue));
  EXPECT_TRUE(cache.Find(File(1)));
  EXPECT_FALSE(cache.Find(File(2)));
  EXPECT_TRUE(cache.Find(File(3)));
  EXPECT_EQ(cache.bytes(), 2 * one);
  cache.Keep(File(4), Filled(64, Qt::black));
  EXPECT_FALSE(cache.Find(File(4)));
  EXPECT_TRUE(cache.Find(File(1)));
}

class SharedImages : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velmor-images-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "images");
    logo_ = (dir_ / "images" / "logo.bmp").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Prints a page with the logo over 20 x 20 mm at 50 dpi; the colour in
  // its middle, or an invalid colour when the logo did not print.
  QColor PrintLogo(const std::string& within, std::vector<std::string>* warnings) {
    ReportFixture f;
    f.report.AddBand(BandKind::kPageForm, kForm);
    f.AddControl(ControlKind::kImage, kForm, 50, 50, 20, 20)->SetText(logo_);
    Printer printer(f.report);
    PrintOptions options;
    options.format = OutputFormat::kPng;
    options.path = (dir_ / "page.png").string();
    options.pngDpi = 50;
    options.imagesWithin = within;
    if (!printer.Begin(options).ok || !printer.End().ok) return QColor();
    *warnings = printer.warnings();
    QImage page(QString::fromStdString((dir_ / "page-1.png").string()));
    const double pxPerMm = 50 / 25.4;
    return page.pixelColor(static_cast<int>(60 * pxPerMm), static_cast<int>(60 * pxPerMm));
  }

  fs::path dir_;
  std::string logo_;
};

// A logo rewritten between two runs, even with its old modification time put
// back, prints as it is now; a run that may read images only elsewhere does
// not get it from the cache either.
TEST_F(SharedImages, AChangedFileIsReadAgainAndTheReadingRulesStillHold) {
  std::vector<std::string> warnings;
  // BMP: the same size whatever the colour; rewritten in place.
  ASSERT_TRUE(Filled(32, Qt::red).save(QString::fromStdString(logo_), "BMP"));
  struct stat before {};
  ASSERT_EQ(::stat(logo_.c_str(), &before), 0);
  EXPECT_EQ(PrintLogo("", &warnings), QColor(Qt::red));
  EXPECT_EQ(PrintLogo("", &warnings), QColor(Qt::red));

  ASSERT_TRUE(Filled(32, Qt::blue).save(QString::fromStdString(logo_), "BMP"));
  struct stat after {};
  ASSERT_EQ(::stat(logo_.c_str(), &after), 0);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, logo_.c_str(), times, 0), 0);
  EXPECT_EQ(PrintLogo("", &warnings), QColor(Qt::blue));
  EXPECT_TRUE(warnings.empty());

  fs::create_directories(dir_ / "elsewhere");
  EXPECT_EQ(PrintLogo((dir_ / "elsewhere").string(), &warnings), QColor(Qt::white));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("outside"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace velmor::report::testing
