// SPDX-License-Identifier: Apache-2.0
// A page of tens of thousands of controls on the Qt back end.
#include <QCoreApplication>
#include <QPixmap>

#include "tests/ui_qt/qt_fixture.h"

namespace velmor::ui::qt {
namespace {

using BigPageTest = QtFixture;

// Regression: Qt paints overlapping children through one recursion per
// child, which overflowed the usual 8 MB stack (a crash) once a page held
// some 40,000 visible controls.
TEST_F(BigPageTest, PageOfFiftyThousandOverlappingControlsIsPainted) {
  WindowDef def = Dialog(Unit::kThousandths, 8500, 11700);
  def.mainWindow = true;
  auto window = Open(def);
  ASSERT_TRUE(window);
  constexpr int kControls = 50000;
  for (int n = 0; n < kControls; ++n) {
    ControlDef box = Def(ControlKind::kBox, 100 + n, (n * 37) % 6000, (n * 53) % 9000, 600, 180);
    box.ints[Prop::kColor] = 0;
    box.ints[Prop::kFillColor] = -1;
    ASSERT_TRUE(window->CreateControl(box));
  }
  // What the window system does next: Qt's posted events, then a paint.
  QCoreApplication::processEvents();
  const QPixmap page = window->Client()->grab();
  EXPECT_FALSE(page.isNull());
  EXPECT_EQ(window->Controls().size(), static_cast<size_t>(kControls));
}

}  // namespace
}  // namespace velmor::ui::qt
