// The View menu on the headless toolkit: zoom steps, bounds, fitting, the
// handles at their screen size, and the zoom in the window's trace.
#include "tests/shell/designer_fixture.h"

namespace velmor::shell::testing {
namespace {

// The standard design on A4 paper, so that fitting has a page to fit.
class ZoomTest : public DesignerTest {
 protected:
  void SetUp() override {
    DesignerTest::SetUp();
    store::ReportSettings settings;
    settings.paperWidth = 8268;
    settings.paperHeight = 11693;
    auto& contents = store::Store().contents;
    support::Acquire(contents);
    const table::Error error = store::WriteDesign(
        contents, kStandard, {store::ContentRecord::Of(settings), HeaderBand(), Text("Standard text")});
    support::Release(contents);
    ASSERT_EQ(error.code, 0) << error.text;
  }
};

int Zoom(ui::HeadlessWindow& window) { return window.GetInt(ui::kWindow, ui::Prop::kZoom); }

TEST_F(ZoomTest, MenuKeysAndWheelStepThroughTheZoomWithinItsBounds) {
  dialogs_.openDesign = kStandard;
  Then("press 3");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Zoom(window), 100);
    EXPECT_TRUE(window.IsEnabled(kMenuView));
  });
  struct Step {
    const char* input;
    int zoom;
  };
  const Step steps[] = {
      {"press \"Zoom in\"", 125},       {"press 74", 150},         {"key CtrlWheelUp", 200},
      {"press 74", 300},                {"press 74", 400},         {"press 74", 400},
      {"key CtrlWheelDown", 300},       {"press \"Actual size\"", 100},
      {"press \"Zoom out\"", 75},       {"press 75", 67},          {"press 75", 50},
      {"press 75", 33},                 {"press 75", 25},          {"key CtrlWheelDown", 25},
  };
  for (const Step& step : steps) {
    Then(step.input);
    Inspect([step](ui::HeadlessWindow& window) { EXPECT_EQ(Zoom(window), step.zoom) << step.input; });
  }
  Then("close");
  Run();
}

TEST_F(ZoomTest, FitPageAndFitWidthFillTheViewAndHandlesKeepTheirScreenSize) {
  dialogs_.openDesign = kStandard;
  // The page header band is selected: its handles show.
  Then("press 3\nkey Tab\nkey Tab");
  int handle = 0;
  int handleWidth = 0;
  Inspect([&](ui::HeadlessWindow& window) {
    for (int control : window.Controls()) {
      // A handle: a visible square of the handle size at 100 %.
      if (window.GetInt(control, ui::Prop::kHidden) || window.GetInt(control, ui::Prop::kWidth) != 70 ||
          window.GetInt(control, ui::Prop::kHeight) != 70)
        continue;
      handle = control;
      handleWidth = window.GetInt(control, ui::Prop::kWidth);
      break;
    }
    ASSERT_NE(handle, 0);
  });
  Then("press \"Fit page\"");
  Inspect([](ui::HeadlessWindow& window) {
    const int width = window.GetInt(ui::kWindow, ui::Prop::kWidth);
    const int height = window.GetInt(ui::kWindow, ui::Prop::kHeight);
    const int viewWidth = window.GetInt(ui::kWindow, ui::Prop::kViewWidth);
    const int viewHeight = window.GetInt(ui::kWindow, ui::Prop::kViewHeight);
    ASSERT_GT(viewWidth, 0);
    const int zoom = Zoom(window);
    // The whole page fits, and one percent more would not.
    EXPECT_LE(int64_t{width} * zoom, int64_t{viewWidth} * 100);
    EXPECT_LE(int64_t{height} * zoom, int64_t{viewHeight} * 100);
    EXPECT_TRUE(int64_t{width} * (zoom + 1) > int64_t{viewWidth} * 100 ||
                int64_t{height} * (zoom + 1) > int64_t{viewHeight} * 100);
  });
  Then("press \"Fit width\"");
  Inspect([](ui::HeadlessWindow& window) {
    const int width = window.GetInt(ui::kWindow, ui::Prop::kWidth);
    const int viewWidth = window.GetInt(ui::kWindow, ui::Prop::kViewWidth);
    EXPECT_EQ(Zoom(window), std::clamp(viewWidth * 100 / width, ui::kZoomMin, ui::kZoomMax));
  });
  Then("press \"Actual size\"\npress 74\npress 74\npress 74");  // 200 %
  Inspect([&](ui::HeadlessWindow& window) {
    EXPECT_EQ(Zoom(window), 200);
    EXPECT_EQ(window.GetInt(handle, ui::Prop::kWidth), handleWidth / 2);
  });
  Then("dump\npress 1\npress 9");  // Exit
  Run();
  EXPECT_NE(toolkit_->TraceText().find(" zoom 200\n"), std::string::npos) << toolkit_->TraceText();
}

TEST_F(ZoomTest, ZoomChangesNoDesignAndAnEmptyWindowIsNotZoomed) {
  dialogs_.openDesign = kStandard;
  int text = 0;
  int textX = 0;
  Then("press 3");
  Inspect([&](ui::HeadlessWindow& window) {
    for (int control : window.Controls())
      if (window.GetText(control, ui::Prop::kText) == "Standard text") text = control;
    ASSERT_NE(text, 0);
    textX = window.GetInt(text, ui::Prop::kX);
  });
  Then("press 74\npress 74\npress 74");
  Inspect([&](ui::HeadlessWindow& window) {
    EXPECT_EQ(Zoom(window), 200);
    EXPECT_EQ(window.GetInt(text, ui::Prop::kX), textX);
  });
  // Unchanged: opening again asks nothing, and the zoom stays.
  Then("press 3");
  Inspect([](ui::HeadlessWindow& window) { EXPECT_EQ(Zoom(window), 200); });
  Then("press 6\nanswer yes");  // Delete empties the window
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Zoom(window), 100);
    EXPECT_FALSE(window.IsEnabled(kMenuView));
  });
  Then("close");
  Run();
  EXPECT_FALSE(DesignRowExists(kStandard));
}

}  // namespace
}  // namespace velmor::shell::testing
