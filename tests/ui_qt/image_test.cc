// SPDX-License-Identifier: Apache-2.0
// Image controls of the Qt back end read their file as the printer does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/ui/qt/widgets.h"
#include "tests/ui_qt/qt_fixture.h"

namespace velmor::ui::qt {
namespace {

namespace fs = std::filesystem;

class ImageTest : public QtFixture {};

// An image control named by a FIFO once hung the designer for ever.
TEST_F(ImageTest, FifoDeviceOrHugeFileShowsThePlaceholderAtOnce) {
  const fs::path dir = fs::temp_directory_path() / ("velmor-qt-image-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  QImage logo(8, 4, QImage::Format_RGB32);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(QString::fromStdString((dir / "logo.png").string())));
  ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  std::ofstream(dir / "huge.png") << "x";
  fs::resize_file(dir / "huge.png", (size_t{64} << 20) + 1);
  // Should the FIFO be opened for reading after all, a writer ends the wait
  // so that the test fails instead of hanging.
  std::atomic<bool> done{false};
  std::thread unblock([&] {
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int fd = ::open((dir / "fifo.png").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  ImageWidget widget(nullptr);
  widget.SetFile(QString::fromStdString((dir / "logo.png").string()));
  EXPECT_EQ(widget.sizeHint(), QSize(8, 4));
  for (const char* name : {"fifo.png", "huge.png"}) {
    auto start = std::chrono::steady_clock::now();
    widget.SetFile(QString::fromStdString((dir / name).string()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << name;
    EXPECT_EQ(widget.sizeHint(), QSize(32, 32)) << name;  // the placeholder
  }
  widget.SetFile("/dev/zero");
  EXPECT_EQ(widget.sizeHint(), QSize(32, 32));
  done = true;
  unblock.join();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmor::ui::qt
