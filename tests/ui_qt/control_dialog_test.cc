// SPDX-License-Identifier: Apache-2.0
// The control properties dialog on the Qt back end: what the real widgets
// do to the values the dialog puts into them.
#include <QApplication>
#include <QFontDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "dialogs/control_properties.h"
#include "dialogs/control_properties_window.h"
#include "dialogs/transfer.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/qt/widgets.h"
#include "platform/ui/qt/window.h"
#include "store/tables.h"
#include "support/checked_open.h"
#include "tests/common/scratch_test.h"
#include "tests/props/ok_round_trip.h"

namespace velmor::ui::qt {
namespace {

namespace cp = dialogs::control_properties;

class ControlDialogTest : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    toolkit_ = nullptr;
    qt_ = &InstallQtToolkit(Options{1.0, 96});
    auto& lTypes = store::Store().lTypes;
    support::Acquire(lTypes);
    lTypes.Clear();
    lTypes.RECORD().SetTYPENUMBER(1);
  }
  void TearDown() override {
    support::Release(store::Store().lTypes);
    ScratchTest::TearDown();
  }

  static void ClickOk(QtWindow& window) { static_cast<QPushButton*>(window.WidgetOf(cp::kOkButton))->click(); }

  // Runs the dialog on the record; once it waits for input, `inspect` looks
  // at it and OK is clicked. Returns the record handed back.
  dialogs::ControlPropertyRecord RunOk(const dialogs::ControlPropertyRecord& record,
                                       const std::function<void(QtWindow&)>& inspect = {}) {
    return RunSteps(record, {[&](QtWindow& window) {
                      if (inspect) inspect(window);
                      ClickOk(window);
                    }});
  }
  // Each time the dialog waits for input the next step acts on it (and must
  // give it input); after the last, the window is closed.
  dialogs::ControlPropertyRecord RunSteps(const dialogs::ControlPropertyRecord& record,
                                          std::vector<std::function<void(QtWindow&)>> steps) {
    size_t next = 0;
    qt_->SetIdleHook([&](QtWindow& window) {
      if (next < steps.size()) return steps[next++](window);
      window.Close();  // the steps did not end the dialog: end the test's wait
    });
    dialogs::Shared().control = record;
    dialogs::ControlProporties();
    qt_->SetIdleHook({});
    EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCompleted);
    return dialogs::Shared().control;
  }

  QtToolkit* qt_ = nullptr;
};

// Regression: OK on a box without border or fill turned it black; a text
// beyond 64 characters came back cut to 64.
TEST_F(ControlDialogTest, OkWithoutEditsReturnsWhatCameIn) {
  for (const dialogs::testing::OkRoundTrip& c : dialogs::testing::OkRoundTrips()) {
    SCOPED_TRACE(c.what);
    dialogs::testing::ExpectHandedBack(RunOk(c.control), c.control);
  }
}

// Regression: OK in the control font dialog, nothing changed, made the
// font oblique.
TEST_F(ControlDialogTest, FontDialogOkKeepsTheControlFont) {
  dialogs::ControlPropertyRecord record;
  record.type = 5;
  record.fontName = "DejaVu Sans";
  record.fontSize = 10;
  record.fontStyle = kFontWeightNormal;
  record.fontColor = 0x336699;
  bool shown = false;
  const dialogs::ControlPropertyRecord back = RunSteps(record, {[&](QtWindow& window) {
    QTimer::singleShot(0, [&] {
      auto* fonts = QApplication::activeModalWidget()->findChild<QFontDialog*>();
      ASSERT_NE(fonts, nullptr);
      shown = true;
      EXPECT_FALSE(fonts->currentFont().italic());
      static_cast<QDialog*>(QApplication::activeModalWidget())->accept();
    });
    static_cast<QPushButton*>(window.WidgetOf(cp::kFontButton))->click();
  }, ClickOk});
  EXPECT_TRUE(shown);
  EXPECT_EQ(back.fontName, record.fontName);
  EXPECT_EQ(back.fontSize, record.fontSize);
  EXPECT_EQ(back.fontStyle, record.fontStyle);
  EXPECT_EQ(back.fontColor, record.fontColor);
}

// Regression: spins defined blank when 0 showed "0", and the hidden Extra
// tab stayed in the tab bar, greyed.
TEST_F(ControlDialogTest, BlankZeroSpinsAndHiddenTabsFollowTheDefinition) {
  struct Case {
    uint8_t type;
    bool extraTab;
  };
  for (const Case c : {Case{2, true}, Case{5, false}, Case{3, true}, Case{6, false}}) {
    dialogs::ControlPropertyRecord record;
    record.type = c.type;
    record.width = -1;
    record.lineColor = 0;
    record.fillColor = 0;
    record.x = 0;
    RunOk(record, [&](QtWindow& window) {
      auto* sheet = static_cast<QTabWidget*>(window.WidgetOf(cp::kSheet));
      EXPECT_EQ(sheet->isTabVisible(1), c.extraTab) << "type " << int(c.type);
      EXPECT_EQ(sheet->count(), 3);
      auto shown = [&](int spin) { return static_cast<RangeSpin*>(window.WidgetOf(spin))->editor()->text(); };
      EXPECT_EQ(shown(cp::kLineColor), "");
      EXPECT_EQ(shown(cp::kWidthSpin), "") << "default width";
      EXPECT_EQ(shown(cp::kLeft), "0") << "no blank flag";
      EXPECT_EQ(window.GetText(cp::kFillColor, Prop::kText), "");
    });
  }
}

}  // namespace
}  // namespace velmor::ui::qt
