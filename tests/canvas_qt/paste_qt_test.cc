// SPDX-License-Identifier: Apache-2.0
// A paste of as many controls as a clipboard may hold, on the Qt back end
// (offscreen): every control and its handle box is made and drawn where its
// entry says, and the page shows again once the window takes its next turn.
// (It cost the square of the count: 20,000 controls did not finish in five
// minutes.)
#include <QCoreApplication>
#include <QWidget>

#include "../canvas/canvas_fixture.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/qt/window.h"

namespace velmor::canvas::testing {
namespace {

class QtPasteTest : public CanvasTest {
 protected:
  ui::Toolkit& InstallToolkit() override { return ui::qt::InstallQtToolkit(ui::qt::Options{1.0, 96}); }

  // A clipboard of `count` boxes, lines and strings spread over a band.
  static std::string Clipboard(int count) {
    std::string controls;
    for (int n = 0; n < count; ++n) {
      const int kind = n % 3 == 0 ? kBox : n % 3 == 1 ? kLine : kString;
      const int left = (n * 37) % 6000, top = (n * 53) % 700;
      controls += std::string(n ? "," : "") + "{\"kind\":" + std::to_string(kind) + ",\"pageLeft\":" +
                  std::to_string(800 + left) + ",\"pageTop\":" + std::to_string(1600 + top) +
                  ",\"data\":{\"left\":" + std::to_string(left) + ",\"top\":" + std::to_string(top) +
                  ",\"width\":600,\"height\":180,\"text\":\"Text " + std::to_string(n) + "\"}}";
    }
    return "{\"velmor\":\"controls\",\"unit\":\"1\",\"controls\":[" + controls + "]}";
  }
};

TEST_F(QtPasteTest, TwentyThousandControlsArePastedSelectedAndDrawn) {
  AddReportType({{"Lines"}});
  canvas_.BuildDesign(*window_);
  canvas_.NewDesign();
  canvas_.SetSelection(kSelectBand, 4, 0);
  canvas_.ShowSelection();
  constexpr int kCount = 20000;
  ASSERT_TRUE(canvas_.PasteJson(Clipboard(kCount)));
  // The window's next turn, and what the page posted when it showed again.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();

  const BandEntry& band = BandAt(4);
  ASSERT_EQ(band.controls.size(), size_t{kCount});
  EXPECT_EQ(canvas_.SecondaryCount(), kCount - 1);
  EXPECT_EQ(canvas_.CurrentControlNumber(), band.controls.front().element.controlNumber);
  auto* page = static_cast<ui::qt::QtWindow*>(window_.get())->Client();
  EXPECT_TRUE(page->isVisible());
  int misplaced = 0;
  for (const ControlEntry& control : band.controls) {
    const Element& e = control.element;
    if (WindowRect(e.controlNumber) != Rect{e.windowX, e.windowY, e.windowWidth, e.windowHeight} ||
        !window_->Kind(e.controlNumber) || Hidden(e.controlNumber))
      ++misplaced;
  }
  EXPECT_EQ(misplaced, 0);
  // Each secondary box frames its control, above every control.
  int framedWrong = 0;
  for (const HandleBox& box : canvas_.Secondaries()) {
    const Element& target = *box.target;
    if (WindowRect(box.frame.controlNumber) != Rect{target.windowX, target.windowY, target.windowWidth,
                                                     target.windowHeight} ||
        !window_->Kind(box.handles[0].controlNumber))
      ++framedWrong;
  }
  EXPECT_EQ(framedWrong, 0);
}

}  // namespace
}  // namespace velmor::canvas::testing
