// SPDX-License-Identifier: Apache-2.0
// The View menu on the headless toolkit: zoom steps, bounds, fitting, the
// handles at their screen size, and the zoom in the window's trace.
#include "tests/shell/designer_fixture.h"

namespace velmor::shell::testing {
namespace {

// The standard design on A4 paper, so that fitting has a page to fit.
class ZoomTest : public DesignerTest {
 protected:
  // Replaces the stored standard design before a test queues its steps. The paper is 210 by 297 mm
  // in thousandths of an inch, and the detail area lies within it: 800 + 6700 = 7500 of 8268
  // across, 800 + 10000 = 10800 of 11693 down.
  void SetUp() override {
    DesignerTest::SetUp();
    store::ReportSettings settings;
    settings.paperWidth = 8268;
    settings.paperHeight = 11693;
    settings.detailLeft = 800;
    settings.detailTop = 800;
    settings.detailWidth = 6700;
    settings.detailHeight = 10000;
    // The text is decoded to give it an explicit size and goes back into a record in the
    // WriteDesign() call.
    store::ContentRecord text = Text("Standard text");
    store::ControlRecord control = store::DecodeControl(text.data);
    control.width = 1000;
    control.height = 200;
    auto& contents = store::Store().contents;
    support::Acquire(contents);
    const table::Error error = store::WriteDesign(
        contents, kStandard,
        {store::ContentRecord::Of(settings), HeaderBand(), store::ContentRecord::Of(5, control)});
    support::Release(contents);
    // Checked after the release, because a failed ASSERT returns at once and would otherwise leave
    // the table acquired.
    ASSERT_EQ(error.code, 0) << error.text;
  }
};

int Zoom(ui::HeadlessWindow& window) { return window.GetInt(ui::kWindow, ui::Prop::kZoom); }

// Walks one window up and down the zoom scale, mixing buttons, keys and the wheel so that they
// prove to share the same steps.
TEST_F(ZoomTest, MenuKeysAndWheelStepThroughTheZoomWithinItsBounds) {
  dialogs_.openDesign = kStandard;
  Then("press 3");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Zoom(window), 100);
    EXPECT_TRUE(window.IsEnabled(kMenuView));
  });
  // One input and the zoom expected after it. Each row starts from the zoom the previous row left,
  // so the order matters: 400 and 25 appear twice in a row to show that a further step at a bound
  // changes nothing.
  struct Step {
    const char* input;
    int zoom;
  };
  const Step steps[] = {
      {"press \"Zoom in\"", 125},       {"key Ctrl+", 150},        {"key CtrlWheelUp", 200},
      {"key Ctrl=", 300},               {"press 74", 400},         {"press 74", 400},
      {"key CtrlWheelDown", 300},       {"key Ctrl0", 100},        {"press \"Actual size\"", 100},
      {"press \"Zoom out\"", 75},       {"key Ctrl-", 67},         {"press 75", 50},
      {"press 75", 33},                 {"press 75", 25},          {"key CtrlWheelDown", 25},
  };
  for (const Step& step : steps) {
    Then(step.input);
    // The step is captured by copy, as the check runs inside Run(), when this loop is over.
    Inspect([step](ui::HeadlessWindow& window) { EXPECT_EQ(Zoom(window), step.zoom) << step.input; });
  }
  Then("close");
  Run();
}

TEST_F(ZoomTest, FitPageAndFitWidthFillTheViewAndHandlesKeepTheirScreenSize) {
  dialogs_.openDesign = kStandard;
  // The page header band is selected: its handles show.
  Then("press 3\nkey Tab\nkey Tab");
  // Filled by the first inspection and read by a later one. Capturing them by reference works
  // because Run() plays the steps before this function returns.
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
    // A failed ASSERT in here leaves the lambda but not the test; the queued steps after it still
    // run.
    ASSERT_NE(handle, 0);
  });
  Then("press \"Fit page\"");
  Inspect([](ui::HeadlessWindow& window) {
    const int width = window.GetInt(ui::kWindow, ui::Prop::kWidth);
    const int height = window.GetInt(ui::kWindow, ui::Prop::kHeight);
    const int viewWidth = window.GetInt(ui::kWindow, ui::Prop::kViewWidth);
    const int viewHeight = window.GetInt(ui::kWindow, ui::Prop::kViewHeight);
    ASSERT_GT(viewWidth, 0);
    // The comparisons multiply instead of dividing, so no rounding blurs the bound. With a width
    // of 8268 and a view of 4000, zoom 48 fits (396864 against 400000) and 49 does not (405132).
    // One direction overrunning at zoom + 1 is enough, since the tighter one decides.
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
    // The expected zoom is rounded down by the integer division and then held within the zoom
    // bounds.
    EXPECT_EQ(Zoom(window), std::clamp(viewWidth * 100 / width, ui::kZoomMin, ui::kZoomMax));
  });
  Then("press \"Actual size\"\npress 74\npress 74\npress 74");  // 200 %
  Inspect([&](ui::HeadlessWindow& window) {
    EXPECT_EQ(Zoom(window), 200);
    // Control sizes are in page units, which the zoom enlarges: a handle 70 wide at 100 % must be
    // 35 wide at 200 % to look the same.
    EXPECT_EQ(window.GetInt(handle, ui::Prop::kWidth), handleWidth / 2);
  });
  // The dump has to come before Exit, while the window still has a zoom to write into the trace.
  Then("dump\npress 1\npress 9");  // Exit
  Run();
  EXPECT_NE(toolkit_->TraceText().find(" zoom 200\n"), std::string::npos) << toolkit_->TraceText();
}

// A menu item shows the key that runs it, and only such keys; the window's
// dump lists neither the keys nor the band names, which only decorate.
TEST_F(ZoomTest, MenuItemsShowTheKeysThatRunThem) {
  const std::pair<int, int> shown[] = {
      {kItemNew, ui::CtrlKey('N')},       {kItemOpen, ui::CtrlKey('O')},      {kItemSave, ui::CtrlKey('S')},
      {kItemSaveAs, ui::CtrlShiftKey('S')}, {kItemUndo, ui::CtrlKey('Z')},    {kItemRedo, ui::CtrlKey('Y')},
      {kItemCut, ui::CtrlKey('X')},       {kItemCopy, ui::CtrlKey('C')},      {kItemPaste, ui::CtrlKey('V')},
      {kItemDuplicate, ui::CtrlKey('D')}, {kItemZoomIn, ui::CtrlKey('+')},    {kItemZoomOut, ui::CtrlKey('-')},
      {kItemZoomActual, ui::CtrlKey('0')},
  };
  dialogs_.openDesign = kStandard;
  Then("press 3");
  Inspect([&](ui::HeadlessWindow& window) {
    for (int control : window.Controls()) {
      if (window.Kind(control) != ui::ControlKind::kMenuItem) continue;
      const int key = window.GetInt(control, ui::Prop::kShortcut);
      const auto entry = std::find_if(std::begin(shown), std::end(shown),
                                      [control](const auto& item) { return item.first == control; });
      EXPECT_EQ(key, entry == std::end(shown) ? 0 : entry->second) << window.GetText(control, ui::Prop::kText);
      if (key != 0) {
        EXPECT_EQ(CommandOfKey(key) != 0 ? CommandOfKey(key) : ViewCommandOfKey(key), control);
      }
    }
    EXPECT_EQ(window.GetText(103, ui::Prop::kLabel), "PageHeader");
  });
  Then("dump\npress 1\npress 9");  // Exit
  Run();
  const std::string trace = toolkit_->TraceText();
  EXPECT_NE(trace.find("window THEREPORTDESIGNER"), std::string::npos) << "no dump of the window\n" << trace;
  EXPECT_EQ(trace.find("Shortcut="), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Label"), std::string::npos) << trace;
}

// Control positions are page coordinates, so zooming must leave them alone; otherwise a mere look
// at a design would count as a change to it.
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
  // The answer confirms the deletion. With no design left, the zoom falls back to 100 and the View
  // menu is disabled.
  Then("press 6\nanswer yes");  // Delete empties the window
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Zoom(window), 100);
    EXPECT_FALSE(window.IsEnabled(kMenuView));
  });
  Then("close");
  Run();
  EXPECT_FALSE(DesignRowExists(kStandard));
}

// File -> Print preview of a design changed and not saved: the preview
// window shows it, the store is not written, and the designer goes on with
// its design and buffers as they were.
TEST_F(ZoomTest, PrintPreviewShowsTheOpenDesignWithoutSavingIt) {
  // Read before the session starts, as the reference for the comparison after Run().
  const std::vector<store::ContentRecord> before = StoredContents(kStandard);
  dialogs_.openDesign = kStandard;
  Then("press 3\npress 13");  // millimetres: changed, not saved
  Then("press \"Print preview\"\nwindow PRINTPREVIEW\nexpect status 1 \"Page 1 of 1\"\npress ?Close");
  Then("window THEREPORTDESIGNER");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(Title(window), "Report Designer (Invoice / Standard)");
    // The preview must leave the store's design and type records on the open design, because the
    // designer goes on working from them.
    EXPECT_EQ(store::R_Design().RECORD().DESIGNNUMBER(), kStandard);
    EXPECT_EQ(store::R_Types().RECORD().TYPENUMBER(), kInvoice);
  });
  // Closing asks about the unsaved unit change; "no" discards it, so any difference found below
  // could come only from the preview.
  Then("close\nanswer no");
  Run();
  EXPECT_EQ(StoredContents(kStandard), before);
}

using GridTest = ZoomTest;

// The largest grid step among the window's controls. The result is 0 when no control shows a grid,
// which is how the tests recognise a hidden one.
int GridStepOfPage(ui::HeadlessWindow& window) {
  int step = 0;
  for (int control : window.Controls()) step = std::max(step, window.GetInt(control, ui::Prop::kGridStep));
  return step;
}

TEST_F(GridTest, GridAndSnapAreRememberedSettingsAndTheGridFollowsTheStep) {
  // Written before Run() opens the window. Snap is left unset, so the first inspection also shows
  // that it starts switched off.
  toolkit_->WriteSetting("View/ShowGrid", "1");
  dialogs_.openDesign = kStandard;
  Then("press 3");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(GridStepOfPage(window), 40);
    EXPECT_EQ(window.GetInt(kItemShowGrid, ui::Prop::kChecked), 1);
    EXPECT_EQ(window.GetInt(kItemSnapGrid, ui::Prop::kChecked), 0);
  });
  // Typing into control 59 must reach the drawn grid at once. The unit change that follows
  // converts the step: 100 thousandths of an inch are 2.54 mm, which becomes 3.
  Then("type 59 \"100\"");
  Inspect([](ui::HeadlessWindow& window) { EXPECT_EQ(GridStepOfPage(window), 100); });
  Then("press 13");  // millimetres: the step becomes 3 mm
  Inspect([](ui::HeadlessWindow& window) { EXPECT_EQ(GridStepOfPage(window), 3); });
  // Both items toggle: the grid goes from shown to hidden, snapping from off to on.
  Then("press \"Show grid\"\npress \"Snap to grid\"");
  Inspect([](ui::HeadlessWindow& window) {
    EXPECT_EQ(GridStepOfPage(window), 0);
    EXPECT_EQ(window.GetInt(kItemShowGrid, ui::Prop::kChecked), 0);
    EXPECT_EQ(window.GetInt(kItemSnapGrid, ui::Prop::kChecked), 1);
  });
  // The unit change is discarded with the design, yet both View settings persist, because they
  // belong to the toolkit's settings.
  Then("close\nanswer no");
  Run();
  EXPECT_EQ(toolkit_->ReadSetting("View/ShowGrid"), "0");
  EXPECT_EQ(toolkit_->ReadSetting("View/SnapToGrid"), "1");
}

// Drags of the text (window position found at the start) by an amount off
// the grid: with snap the dragged edges land on it, without it they do not.
TEST_F(GridTest, SnapLandsMovesAndResizesOnTheGrid) {
  struct Case {
    bool snap;
    const char* what;
  };
  for (const Case& c : {Case{false, "free"}, Case{true, "snapped"}}) {
    SCOPED_TRACE(c.what);
    // The framework has already called SetUp() once, so that fixture is torn down first and each
    // case starts with a fresh one. The framework's own TearDown() ends the last.
    TearDown();
    SetUp();
    toolkit_->WriteSetting("View/SnapToGrid", c.snap ? "1" : "0");
    dialogs_.openDesign = kStandard;
    int text = 0;
    int x = 0, y = 0, w = 0, h = 0;
    Then("press 3");
    Inspect([&](ui::HeadlessWindow& window) {
      for (int control : window.Controls())
        if (window.GetText(control, ui::Prop::kText) == "Standard text") text = control;
      ASSERT_NE(text, 0);
      x = window.GetInt(text, ui::Prop::kX);
      y = window.GetInt(text, ui::Prop::kY);
      w = window.GetInt(text, ui::Prop::kWidth);
      h = window.GetInt(text, ui::Prop::kHeight);
    });
    // The drag texts need the position measured by the step above, which is unknown while the
    // script is being queued. They are therefore built in a running step, and steps added from
    // there play after it.
    Inspect([&](ui::HeadlessWindow&) {
      // A click selects the text; a move drags it by (+157, +93).
      const int cx = x + w / 2, cy = y + h / 2;
      Then("click " + std::to_string(cx) + " " + std::to_string(cy));
      // Neither 157 nor 93 is a multiple of the grid step of 40, so a text that starts on the grid
      // would leave it without snapping.
      Then("drag " + std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(cx + 157) + " " +
           std::to_string(cy + 93));
      Inspect([&](ui::HeadlessWindow& window) {
        const int nx = window.GetInt(text, ui::Prop::kX), ny = window.GetInt(text, ui::Prop::kY);
        if (c.snap) {
          EXPECT_EQ(nx % 40, 0) << nx;
          EXPECT_EQ(ny % 40, 0) << ny;
          // Snapping goes to the nearest grid line, at most half a step away: an edge that would
          // land at 957 goes to 960, not to 920.
          EXPECT_LE(std::abs(nx - (x + 157)), 20);
          EXPECT_LE(std::abs(ny - (y + 93)), 20);
        } else {
          EXPECT_EQ(nx, x + 157);
          EXPECT_EQ(ny, y + 93);
        }
        EXPECT_EQ(window.GetInt(text, ui::Prop::kWidth), w) << "a move keeps the size";
        // The right edge dragged by +71 from the middle of the right handle.
        const int right = nx + w, middle = ny + h / 2;
        // The handle is 70 wide and lies inside the right edge, so its middle is at right - 35.
        // Ending at right + 36 makes the drag 71 long.
        Then("drag " + std::to_string(right - 35) + " " + std::to_string(middle) + " " + std::to_string(right + 36) +
             " " + std::to_string(middle));
        // nx, ny and right are copied because they vanish when the enclosing lambda returns,
        // before this one runs. The variables captured by reference belong to the loop body and
        // live until Run() is done.
        Inspect([&, nx, ny, right](ui::HeadlessWindow& after) {
          const int newRight = after.GetInt(text, ui::Prop::kX) + after.GetInt(text, ui::Prop::kWidth);
          // A resize at the right edge moves that edge alone; the left and top edges stay put even
          // with snapping on.
          EXPECT_EQ(after.GetInt(text, ui::Prop::kX), nx);
          EXPECT_EQ(after.GetInt(text, ui::Prop::kY), ny);
          if (c.snap) {
            EXPECT_EQ(newRight % 40, 0) << newRight;
            EXPECT_LE(std::abs(newRight - (right + 71)), 20);
          } else {
            EXPECT_EQ(newRight, right + 71);
          }
        });
        // Queued from the innermost running step so that the window closes after the last check.
        // The text was moved, hence the question about saving.
        Then("close\nanswer no");
      });
    });
    // Called inside the loop, while the locals that the lambdas refer to still exist.
    Run();
  }
}

}  // namespace
}  // namespace velmor::shell::testing
