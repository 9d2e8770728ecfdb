// The control properties dialog on the Qt back end: what the real widgets
// do to the values the dialog puts into them.
#include <QPushButton>
#include <QTabWidget>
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

  // Runs the dialog on the record; once it waits for input, `inspect` looks
  // at it and OK is clicked. Returns the record handed back.
  dialogs::ControlPropertyRecord RunOk(const dialogs::ControlPropertyRecord& record,
                                       const std::function<void(QtWindow&)>& inspect = {}) {
    bool pressed = false;
    qt_->SetIdleHook([&](QtWindow& window) {
      if (pressed) return window.Close();  // OK did not close it: end the test's wait
      pressed = true;
      if (inspect) inspect(window);
      static_cast<QPushButton*>(window.WidgetOf(cp::kOkButton))->click();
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
