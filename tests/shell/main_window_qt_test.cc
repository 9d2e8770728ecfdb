// SPDX-License-Identifier: Apache-2.0
// The designer's main window as the Qt toolkit draws it.
#include <gtest/gtest.h>

#include <QAction>

#include "shell/main_window.h"
#include "support/catalogue.h"
#include "tests/ui_qt/qt_fixture.h"

namespace velmor::shell::testing {
namespace {

using MainWindowQtTest = ui::qt::QtFixture;

// Regression: Show grid and Snap to grid showed a check box only once they
// had been chosen, so one of the two had a box and the other none.
TEST_F(MainWindowQtTest, GridItemsShowTheirCheckBoxFromTheStart) {
  support::FillCatalogue();
  auto window = Open(MainWindowDef());
  ASSERT_NE(window, nullptr);
  for (int item : {kItemShowGrid, kItemSnapGrid}) {
    SCOPED_TRACE(item);
    QAction* action = window->ActionOf(item);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(window->GetInt(item, ui::Prop::kChecked), 0);
  }
  EXPECT_FALSE(window->ActionOf(kItemZoomIn)->isCheckable());
}

}  // namespace
}  // namespace velmor::shell::testing
