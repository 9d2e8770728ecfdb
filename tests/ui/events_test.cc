// SPDX-License-Identifier: Apache-2.0
// Event loop, scripted input and answers of the headless toolkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

namespace velmor::ui {
namespace {

// "Kind control" for each event, so a test can compare whole sequences.
std::string Describe(const Event& event) {
  // A control or key of zero is left out, so an event of the window itself reads as the bare kind,
  // such as "OpenWindow", and one with both reads like "AlertKey 101 MouseLeft".
  std::string text = EventKindName(event.kind);
  if (event.control) text += " " + std::to_string(event.control);
  if (event.key) text += std::string(" ") + KeyName(event.key);
  return text;
}

// Base of the event tests. A test queues a script, opens a window and lets Loop turn what arrives
// into strings that can be compared in one go.
class EventsTest : public HeadlessTest {
 protected:
  // Runs the window's loop, closing on a close request, and returns what it
  // saw. onEvent may act on each event.
  std::vector<std::string> Loop(Window& window,
                                const std::function<void(const Event&)>& onEvent = {}) {
    std::vector<std::string> seen;
    // Accept gives nothing once the window is closed, whether by the line below, by onEvent or by
    // the toolkit, and that ends the loop.
    while (auto event = window.Accept()) {
      // Recorded before onEvent runs, since the callback may run a nested loop for another window;
      // the list keeps the order of arrival.
      seen.push_back(Describe(*event));
      if (onEvent) onEvent(*event);
      // Comes after the callback, so onEvent still sees the close request with the window open.
      if (event->kind == EventKind::kCloseWindow) window.Close();
    }
    return seen;
  }
};

TEST_F(EventsTest, NestedModalWindowsTakeTheirOwnSteps) {
  // One queue serves both loops. Each window step names the window that has to take the steps
  // after it, so the inner loop uses up the steps as far as ?Ok and the outer loop resumes at the
  // second OUTER.
  ASSERT_TRUE(tk_->Queue(R"(
    window OUTER
    press ?Open
    window INNER
    type ?Name "inner text"
    press ?Ok
    window OUTER
    press ?Done
  )"));
  auto outer = tk_->OpenWindow(
      Dialog("OUTER", {MakeControl(ControlKind::kButton, 1, "?Open", 0, 0, 100, 100, "Open"),
                       MakeControl(ControlKind::kButton, 2, "?Done", 0, 200, 100, 100, "Done")}));
  ASSERT_NE(outer, nullptr);
  std::string innerText;
  std::vector<std::string> innerSeen;
  auto seen = Loop(*outer, [&](const Event& event) {
    if (event.kind == EventKind::kAccepted && event.control == 1) {
      auto inner = tk_->OpenWindow(
          Dialog("INNER", {MakeControl(ControlKind::kEntry, 1, "?Name", 0, 0, 100, 100),
                           MakeControl(ControlKind::kButton, 2, "?Ok", 0, 200, 100, 100, "OK")}));
      EXPECT_EQ(tk_->ActiveWindow(), inner.get());
      // Runs inside the outer loop's callback, so OUTER receives nothing until INNER has closed.
      innerSeen = Loop(*inner, [&](const Event& innerEvent) {
        if (innerEvent.kind == EventKind::kAccepted && innerEvent.control == 2) {
          innerText = inner->GetText(1, Prop::kText);
          inner->Close();
        }
      });
      // The inner object still exists here, so it is Close, not destruction, that makes the outer
      // window active again.
      EXPECT_EQ(tk_->ActiveWindow(), outer.get());
    }
    if (event.kind == EventKind::kAccepted && event.control == 2) outer->Close();
  });
  EXPECT_FALSE(tk_->Failed()) << tk_->TraceText();
  // Neither list ends in CloseWindow, because each window is closed by its own button before the
  // input runs out.
  EXPECT_EQ(seen, (std::vector<std::string>{"OpenWindow", "Accepted 1", "Accepted 2"}));
  EXPECT_EQ(innerSeen, (std::vector<std::string>{"OpenWindow", "Accepted 1", "Accepted 2"}));
  EXPECT_EQ(innerText, "inner text");
  ASSERT_EQ(tk_->WindowsOpened().size(), 2u);
  // The toolkit keeps a final dump of each window, readable after the window object is gone.
  // Entries are in opening order, so index 1 is INNER.
  EXPECT_NE(tk_->WindowsOpened()[1].finalDump.find("text \"inner text\""), std::string::npos);
}

TEST_F(EventsTest, PostedEventsComeBeforeScriptInputInOrder) {
  ASSERT_TRUE(tk_->Queue("press ?B\n"));
  auto window =
      tk_->OpenWindow(Dialog("W", {MakeControl(ControlKind::kButton, 7, "?B", 0, 0, 10, 10, "B"),
                                   MakeControl(ControlKind::kMenuItem, 8, "?M", 0, 0, 0, 0, "M")}));
  bool posted = false;
  auto seen = Loop(*window, [&](const Event& event) {
    if (event.kind == EventKind::kOpenWindow) {
      // Posted while the scripted press is still waiting, so both events arrive ahead of it, in
      // posting order. The event posted later, on the press of 7, likewise comes before the close
      // request that follows the end of the input.
      window->Post(Event{EventKind::kAccepted, 8});
      window->Post(Event{EventKind::kNewSelection, 8});
    }
    if (event.kind == EventKind::kAccepted && event.control == 7 && !posted) {
      posted = true;
      window->Post(Event{EventKind::kAccepted, 8});  // a toolbar button issuing its menu command
    }
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"OpenWindow", "Accepted 8", "NewSelection 8",
                                            "Accepted 7", "Accepted 8", "CloseWindow"}));
}

TEST_F(EventsTest, ExhaustedInputRequestsCloseAndEndsAnIgnoringLoop) {
  // With nothing queued, Accept turns to asking for a close. This loop ignores the requests, and
  // after five of them the toolkit closes the window itself, so a handler that never closes can't
  // hang a test.
  auto window = tk_->OpenWindow(Dialog("STUBBORN", {}));
  int closeRequests = 0;
  while (auto event = window->Accept())
    if (event->kind == EventKind::kCloseWindow) ++closeRequests;  // never closes
  EXPECT_EQ(closeRequests, 5);
  EXPECT_TRUE(window->IsClosed());
  EXPECT_NE(tk_->TraceText().find("[STUBBORN] no more input"), std::string::npos);
  EXPECT_EQ(tk_->ActiveWindow(), nullptr);
}

TEST_F(EventsTest, RejectedInputBeepsRefocusesAndKeepsTheValue) {
  auto def = Dialog("W", {MakeControl(ControlKind::kSpin, 1, "?Spin", 0, 0, -1, -1),
                          MakeControl(ControlKind::kEntry, 2, "?Num", 0, 300, -1, -1),
                          MakeControl(ControlKind::kButton, 3, "?Ok", 0, 600, -1, -1, "OK")});
  // The spin takes 1 to 9999 and starts at 40. The picture @n6 on the entry takes up to six digits
  // and no sign, so 123456 fits while 1234567 and -5 don't.
  def.controls[0].With(Prop::kRangeLow, 1).With(Prop::kRangeHigh, 9999).With(Prop::kValue, 40);
  def.controls[1].With(Prop::kPicture, std::string("@n6"));
  auto window = tk_->OpenWindow(def);
  // Out of range, not a number, too many digits, a sign the picture lacks;
  // then values that fit; the arrows stop at the top of the range.
  ASSERT_TRUE(tk_->Queue(R"(
    type ?Spin 10000
    focus ?Ok
    type ?Spin abc
    type ?Num 1234567
    type ?Num -5
    type ?Spin 9999
    type ?Num 123456
    spin ?Spin up
    spin ?Spin down
  )"));
  std::vector<int> focusAtRejection;
  auto seen = Loop(*window, [&](const Event& event) {
    if (event.kind == EventKind::kRejected) focusAtRejection.push_back(window->FocusedControl());
  });
  // Spinning up at 9999 still reports NewSelection although the value can't grow. Spinning down
  // then gives 9998, the value looked for in the dump.
  EXPECT_EQ(seen, (std::vector<std::string>{"OpenWindow", "Rejected 1", "Selected 3", "Rejected 1",
                                            "Rejected 2", "Rejected 2", "Accepted 1", "Accepted 2",
                                            "NewSelection 1", "NewSelection 1", "CloseWindow"}));
  // The focus goes to the control that refused the input. The step "focus ?Ok" had moved it to 3,
  // and the second rejection finds it on 1 again.
  EXPECT_EQ(focusAtRejection, (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ(tk_->BeepCount(), 4);
  EXPECT_NE(tk_->WindowsOpened().back().finalDump.find("Value=9998"), std::string::npos);
  EXPECT_NE(tk_->WindowsOpened().back().finalDump.find("text \"123456\""), std::string::npos);
}

// Canvas-like window: a box, a drag-source handle on it, left press pre-alerted.
class PrePressTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    // The handle covers 500 to 570 both ways and lies inside the box, so a press at 510,510 hits
    // both, and the tests expect the handle to get it. A press at 1500,1500 hits the box alone.
    auto def =
        Dialog("CANVAS", {MakeControl(ControlKind::kBox, 100, "", 0, 0, 2000, 2000),
                          MakeControl(ControlKind::kRegion, 101, "", 500, 500, 70, 70),
                          MakeControl(ControlKind::kButton, 102, "", 3000, 3000, 200, 200, "B")});
    // The drag id makes the region a drag source, and kMouseMove lets it report moves.
    def.controls[1].With(Prop::kDragId, std::string("handle")).With(Prop::kMouseMove, 1);
    window_ = tk_->OpenWindow(def);
    // The third argument asks for a PrePress event ahead of the click. A key registered without it
    // arrives as a plain AlertKey.
    window_->RegisterKey(kWindow, kKeyMouseLeft, true);
  }
  // Plays the script against the canvas and gives the same answer to each PrePress. With consume
  // true the press goes on to the control, as a drag or a button press; with false it comes back
  // as an alert key. The places of the drag events are collected in positions_.
  std::vector<std::string> Run(const std::string& script, bool consume) {
    EXPECT_TRUE(tk_->Queue(script));
    return Loop(*window_, [&](const Event& event) {
      if (event.kind == EventKind::kPrePress) window_->AnswerPrePress(consume);
      if (event.kind == EventKind::kDragStart || event.kind == EventKind::kMouseMove ||
          event.kind == EventKind::kDragEnd)
        positions_.push_back(std::to_string(event.x) + "," + std::to_string(event.y));
    });
  }
  std::unique_ptr<Window> window_;
  // One "x,y" for each drag start, move and end, in order of arrival.
  std::vector<std::string> positions_;
};

TEST_F(PrePressTest, ConsumedPressOnDragSourceDrags) {
  auto seen = Run("drag 510 510 610 560 2\n", true);
  EXPECT_EQ(seen, (std::vector<std::string>{"OpenWindow", "PrePress 101", "DragStart 101",
                                            "MouseMove 101", "MouseMove 101", "DragEnd 101",
                                            "CloseWindow"}));
  // The last number of the drag step splits the way into two moves: halfway from 510,510 to
  // 610,560 is 560,535. The end repeats the place of the last move.
  EXPECT_EQ(positions_, (std::vector<std::string>{"510,510", "560,535", "610,560", "610,560"}));
}

TEST_F(PrePressTest, PressNotConsumedArrivesAsLeftClick) {
  auto seen = Run("drag 510 510 610 560 1\nclick 3100 3100\n", false);
  // A press that isn't consumed starts no drag and doesn't set off the button either: there is no
  // DragStart and no Accepted 102.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"OpenWindow", "PrePress 101", "AlertKey 101 MouseLeft",
                                      "PrePress 102", "AlertKey 102 MouseLeft", "CloseWindow"}));
}

TEST_F(PrePressTest, ConsumedPressReachesButtonAndCtrlClickSkipsPrePress) {
  // Registered without the pre-press flag, so the ctrl click gives AlertKey straight away, while
  // the plain click on the same spot asks first.
  window_->RegisterKey(kWindow, kKeyCtrlMouseLeft);
  auto seen = Run("click 3100 3100\nclick 1500 1500 ctrl\nclick 1500 1500\n", true);
  // The box is no drag source and does nothing with a press.
  EXPECT_EQ(seen, (std::vector<std::string>{"OpenWindow", "PrePress 102", "Accepted 102",
                                            "AlertKey 100 CtrlMouseLeft", "PrePress 100",
                                            "CloseWindow"}));
}

TEST_F(EventsTest, MessageBoxAnswersComeFromTheScriptOrTheDefault) {
  ASSERT_TRUE(tk_->Queue("echo asking\nanswer no\n"));  // printing may stand between
  MessageRequest question{"Layout not saved, save now??", "Not saved", Icon::kQuestion,
                          Buttons::kYesNoCancel, kButtonYes};
  // ui::ShowMessage of the lower layers reaches the toolkit.
  EXPECT_EQ(ShowMessage(question), kButtonNo);
  EXPECT_EQ(ShowMessage(question), kButtonYes);  // nothing queued: the default
  // A default that is not among the buttons falls back to the first one.
  EXPECT_EQ(tk_->ShowMessage({"Error", "Oops", Icon::kStop, Buttons::kOk, kButtonNo}), kButtonOk);
  ASSERT_EQ(tk_->Messages().size(), 3u);
  EXPECT_TRUE(tk_->Messages()[0].scripted);
  EXPECT_FALSE(tk_->Messages()[1].scripted);
  EXPECT_EQ(tk_->Messages()[2].request.icon, Icon::kStop);
  EXPECT_FALSE(tk_->Failed());

  ASSERT_TRUE(tk_->Queue("answer cancel\n"));  // no Cancel button on a Yes/No box
  // The scripted answer doesn't fit these buttons. The call still returns the default, so the
  // caller can go on, but the run counts as failed.
  EXPECT_EQ(tk_->ShowMessage({"Delete?", "Delete", Icon::kQuestion, Buttons::kYesNo, kButtonNo}),
            kButtonNo);
  EXPECT_TRUE(tk_->Failed());
}

TEST_F(EventsTest, PopupAnswersCountItemsWithoutSeparators) {
  // Items count from 1 with the separators left out: Properties 1, Scale inch 2, Scale millimeter
  // 3, Insert band 4. The tilde marks an item as disabled, and a script that names an item by its
  // text leaves out the ampersand.
  const std::string menu = "&Properties|-|~Scale &inch|Scale &millimeter|-|&Insert band";
  struct Case {
    const char* script;
    int answer;
    bool fails;
  } cases[] = {
      {"popup 3\n", 3, false}, {"popup \"Insert band\"\n", 4, false},
      {"popup 0\n", 0, false}, {"", 0, false},  // nothing queued
      {"popup 2\n", 0, true},                   // disabled
      {"popup 9\n", 0, true},                   // no such item
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case needs a new start, or a failure in one would still show in Failed for the next.
    Fresh();
    ASSERT_TRUE(tk_->Queue(c.script));
    // 0 can mean that nothing was chosen, that nothing was queued or that the step didn't fit;
    // Failed is what tells the last of these apart.
    EXPECT_EQ(tk_->Popup(menu, 10, 20), c.answer);
    EXPECT_EQ(tk_->Failed(), c.fails);
  }
}

TEST_F(EventsTest, StandardDialogsTakeScriptedResults) {
  ASSERT_TRUE(tk_->Queue(
      "color 255\ncolor cancel\nfont \"Arial\" 12 700 255\nfile \"out.tps\"\nfile cancel\n"));
  int colour = -1;
  EXPECT_TRUE(tk_->ColorDialog("Select line color", colour));
  EXPECT_EQ(colour, 255);
  EXPECT_FALSE(tk_->ColorDialog("Select fill color", colour));
  EXPECT_EQ(colour, 255);
  FontSpec font;
  EXPECT_TRUE(tk_->FontDialog("Select control font", font));
  EXPECT_EQ(font.name, "Arial");
  EXPECT_EQ(font.size, 12);
  EXPECT_EQ(font.style, kFontWeightBold);
  std::string file = "old.tps";
  EXPECT_TRUE(
      tk_->SaveFileDialog("Select file to export to", file, "Data files|*.tps|All files|*.*",
                          Toolkit::ExistingFile::kTake));
  EXPECT_EQ(file, "out.tps");
  EXPECT_FALSE(tk_->OpenFileDialog("Select file to import from", file, "All files|*.*"));
  EXPECT_EQ(file, "out.tps");
  EXPECT_FALSE(tk_->FontDialog("again", font));  // nothing queued: cancelled
  ASSERT_EQ(tk_->Dialogs().size(), 6u);
  EXPECT_EQ(tk_->Dialogs()[3].filters, "Data files|*.tps|All files|*.*");
  EXPECT_EQ(tk_->Dialogs()[3].kind, "save");
}

TEST_F(EventsTest, StepsThatDoNotFitFailTheRunAndDropTheRest) {
  struct Case {
    const char* script;
    const char* reason;
  } cases[] = {
      {"press ?Missing\npress ?B\n", "no control ?Missing"},
      {"window OTHER\npress ?B\n", "expected window OTHER"},
      {"answer yes\npress ?B\n", "no message box was shown"},
      {"press ?Off\npress ?B\n", "control 2 is disabled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Fresh();
    auto def = Dialog("W", {MakeControl(ControlKind::kButton, 1, "?B", 0, 0, 10, 10, "B"),
                            MakeControl(ControlKind::kButton, 2, "?Off", 0, 0, 10, 10, "Off")});
    // Needed by the last case, whose press has to find its control disabled.
    def.controls[1].With(Prop::kDisabled, 1);
    auto window = tk_->OpenWindow(def);
    ASSERT_TRUE(tk_->Queue(c.script));
    auto seen = Loop(*window);
    EXPECT_TRUE(tk_->Failed());
    EXPECT_NE(tk_->TraceText().find(c.reason), std::string::npos) << tk_->TraceText();
    // Each script ends in a press of ?B that would work by itself. No "Accepted 1" in the list
    // shows that it was dropped with the rest, and the window then closed for want of input.
    EXPECT_EQ(seen, (std::vector<std::string>{"OpenWindow", "CloseWindow"}));
  }
}

TEST_F(EventsTest, KeysAlertedOnControlOrWindowElseHandledByTheControl) {
  auto def = Dialog("W", {MakeControl(ControlKind::kList, 1, "?L", 0, 0, 1000, 1000),
                          MakeControl(ControlKind::kButton, 2, "?Ok", 0, 2000, 100, 100, "OK")});
  def.controls[0].With(Prop::kItems, std::string("a|b|c")).With(Prop::kSelected, 1);
  def.controls[1].With(Prop::kDefault, 1);
  auto window = tk_->OpenWindow(def);
  // The double click is registered for the list alone, Delete for the whole window. The Delete
  // event still names control 1, the control the key was sent to.
  window->RegisterKey(1, kKeyMouseLeft2);
  window->RegisterKey(kWindow, kKeyDelete);
  ASSERT_TRUE(
      tk_->Queue("key Down ?L\ndclick 10 10\nkey Delete ?L\nkey Enter ?L\nkey Tab\nkey Enter\n"
                 "rclick 10 300\n"));
  auto seen = Loop(*window);
  // Keys that aren't registered go to the control. Down selects the next item, and Enter on the
  // list accepts the list and not the default button. Tab then moves to the button, where Enter
  // presses it.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"OpenWindow", "NewSelection 1", "AlertKey 1 MouseLeft2",
                                      "AlertKey 1 Delete", "Accepted 1", "Selected 2", "Accepted 2",
                                      "NewSelection 1 MouseRight", "CloseWindow"}));
  // The right click at y 300 lands on the third row and selects it, after Down had moved the
  // selection to 2.
  EXPECT_NE(tk_->WindowsOpened()[0].finalDump.find("Selected=3"), std::string::npos);
}

// Esc asks a dialog to close from whichever control has the focus, as on
// Qt; a main window has no such key, and a registered Esc stays an alerted key.
TEST_F(EventsTest, EscRequestsADialogsCloseButNotAMainWindows) {
  struct Case {
    bool mainWindow;
    bool registered;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {false, false, {"OpenWindow", "Selected 1", "CloseWindow", "Selected 2", "CloseWindow", "Accepted 3"}},
      {true, false, {"OpenWindow", "Selected 1", "Selected 2", "Accepted 3"}},
      {false, true, {"OpenWindow", "Selected 1", "AlertKey 1 Esc", "Selected 2", "AlertKey 2 Esc", "Accepted 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mainWindow ? "main window" : "dialog") + (c.registered ? ", Esc registered" : ""));
    auto def = Dialog("W", {MakeControl(ControlKind::kEntry, 1, "?Name", 0, 0, 100, 100),
                            MakeControl(ControlKind::kDropList, 2, "?Kind", 0, 200, 100, 100),
                            MakeControl(ControlKind::kButton, 3, "?Done", 0, 400, 100, 100, "Done")});
    def.controls[1].With(Prop::kItems, std::string("a|b"));
    def.mainWindow = c.mainWindow;
    auto window = tk_->OpenWindow(def);
    if (c.registered) window->RegisterKey(kWindow, kKeyEsc);
    ASSERT_TRUE(tk_->Queue("focus ?Name\nkey Esc\nfocus ?Kind\nkey Esc\npress ?Done\n"));
    // The loop ignores close requests, so that each key's own effect shows.
    std::vector<std::string> seen;
    while (auto event = window->Accept()) {
      seen.push_back(Describe(*event));
      if (event->kind == EventKind::kAccepted && event->control == 3) window->Close();
    }
    EXPECT_EQ(seen, c.seen) << tk_->TraceText();
  }
}

// An entry reached other than by a click has its text selected, so the
// first key typed replaces it, as on Qt; a text the program puts in, or a
// click into the field, leaves nothing selected.
TEST_F(EventsTest, KeysTypedIntoAnEntryReachedByTabOrChoiceReplaceItsText) {
  struct Case {
    const char* input;
    const char* text;
  };
  const Case cases[] = {
      {"key X ?Name\nkey Y\n", "XY"},               // the opening focus selects, once
      {"key Tab\nkey ShiftTab\nkey X\n", "X"},       // back by Shift+Tab
      {"focus ?Other\nfocus ?Name\nkey X\n", "X"},   // the focus statement
      {"type ?Name \"abc\"\nkey X\n", "X"},          // left and chosen again
      {"post Accepted ?Ok\nkey X\n", "X"},           // chosen by the program
      {"post Accepted ?Fill\nkey X\n", "setX"},      // its text set by the program
      {"focus ?Other\nclick 10 10\nkey X\n", "oldX"},  // clicked into
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto window = tk_->OpenWindow(Dialog("W", {MakeControl(ControlKind::kEntry, 1, "?Name", 0, 0, 100, 100, "old"),
                                               MakeControl(ControlKind::kEntry, 2, "?Other", 0, 200, 100, 100),
                                               MakeControl(ControlKind::kButton, 3, "?Ok", 0, 400, 100, 100, "OK"),
                                               MakeControl(ControlKind::kButton, 4, "?Fill", 0, 600, 100, 100, "Fill")}));
    ASSERT_TRUE(tk_->Queue(c.input));
    Loop(*window, [&](const Event& event) {
      if (event.kind == EventKind::kAccepted && event.control == 3) window->Select(1);
      if (event.kind == EventKind::kAccepted && event.control == 4) {
        window->Select(1);
        window->SetText(1, Prop::kText, "set");
      }
    });
    EXPECT_FALSE(tk_->Failed()) << tk_->TraceText();
    EXPECT_NE(tk_->WindowsOpened().back().finalDump.find("?Name at 0,0 size 100x100 text \"" + std::string(c.text) + "\""),
              std::string::npos)
        << tk_->WindowsOpened().back().finalDump;
  }
}

// As on Qt: the sheet's tab bar is a stop of its own (and, first, where the
// dialog opens), a group of radios is one stop, the radio that had the focus
// last, and a disabled control cannot be given the focus.
TEST_F(EventsTest, TabStopsOnTheTabBarAndOnceInEachGroupOfRadios) {
  auto window = tk_->OpenWindow(Dialog("W", {MakeControl(ControlKind::kSheet, 1, "?Sheet", 0, 0, 3000, 3000),
                                             MakeControl(ControlKind::kTab, 2, "?Tab", 0, 0, 3000, 3000, "One", 1),
                                             MakeControl(ControlKind::kOption, 3, "?A", 0, 0, 1000, 500, "", 2),
                                             MakeControl(ControlKind::kRadio, 4, "?A1", 0, 0, 400, 200, "a1", 3),
                                             MakeControl(ControlKind::kRadio, 5, "?A2", 500, 0, 400, 200, "a2", 3),
                                             MakeControl(ControlKind::kOption, 6, "?B", 0, 600, 1000, 500, "", 2),
                                             MakeControl(ControlKind::kRadio, 7, "?B1", 0, 600, 400, 200, "b1", 6),
                                             MakeControl(ControlKind::kRadio, 8, "?B2", 500, 600, 400, 200, "b2", 6),
                                             MakeControl(ControlKind::kButton, 9, "?Ok", 0, 1200, 400, 200, "OK", 2),
                                             MakeControl(ControlKind::kButton, 10, "?Off", 0, 1500, 400, 200, "Off", 2)}));
  window->SetInt(10, Prop::kDisabled, 1);
  EXPECT_EQ(window->FocusedControl(), 1);
  window->Select(10);
  EXPECT_EQ(window->FocusedControl(), 1);
  ASSERT_TRUE(tk_->Queue("key Tab\nkey Tab\nkey Tab\nkey Tab\nkey ShiftTab\nkey ShiftTab\nkey ShiftTab\nkey ShiftTab\n"));
  auto seen = Loop(*window);
  EXPECT_EQ(seen, (std::vector<std::string>{"OpenWindow", "Selected 4", "Selected 7", "Selected 9", "Selected 1",
                                            "Selected 9", "Selected 7", "Selected 4", "Selected 1", "CloseWindow"}));
}

// The window's Left, Right and Delete are left to an entry or spin that has
// the focus (its cursor and Delete); registered on the field they arrive.
TEST_F(EventsTest, AFieldKeepsTheCursorKeysAndDeleteTheWindowRegistered) {
  auto window = tk_->OpenWindow(Dialog("W", {MakeControl(ControlKind::kSpin, 1, "?Step", 0, 0, 100, 100),
                                             MakeControl(ControlKind::kEntry, 2, "?Name", 0, 200, 100, 100),
                                             MakeControl(ControlKind::kButton, 3, "?Ok", 0, 400, 100, 100, "OK")}));
  for (int key : {kKeyLeft, kKeyRight, kKeyDelete}) window->RegisterKey(kWindow, key);
  window->RegisterKey(2, kKeyDelete);
  ASSERT_TRUE(tk_->Queue("key Left ?Step\nkey Delete ?Step\nkey Right ?Name\nkey Delete ?Name\nkey Left ?Ok\n"));
  auto seen = Loop(*window);
  EXPECT_EQ(seen, (std::vector<std::string>{"OpenWindow", "AlertKey 2 Delete", "AlertKey 3 Left", "CloseWindow"}));
}

TEST_F(EventsTest, MouseReportingScrollingAndWindowEvents) {
  auto def = Dialog("W", {MakeControl(ControlKind::kRegion, 1, "?Hot", 0, 0, 100, 100),
                          MakeControl(ControlKind::kBox, 2, "?Quiet", 200, 0, 100, 100),
                          MakeControl(ControlKind::kList, 3, "?L", 0, 1000, 1000, 1000)});
  def.controls[0].With(Prop::kMouseMove, 1);
  auto window = tk_->OpenWindow(def);
  ASSERT_TRUE(
      tk_->Queue("move 50 50\nmove 60 60\nmove 250 50\nmove 260 50\n"
                 "scroll ?L pagedown\nthumb ?L 150\nsized 3000 2000\npost NewSelection ?Hot\n"));
  // The first move enters the region and gives both MouseIn and MouseMove. The step to 250,50
  // leaves it for the box, which gives MouseOut, and the next move stays within the box and gives
  // nothing.
  auto seen = Loop(*window);
  // Only the control that reports moves hears of the mouse; moves over the
  // quiet box say nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"OpenWindow", "MouseIn 1", "MouseMove 1", "MouseMove 1",
                                            "MouseOut 1", "PageDown 3", "ScrollDrag 3", "Sized",
                                            "NewSelection 1", "CloseWindow"}));
  const std::string& dump = tk_->WindowsOpened()[0].finalDump;
  EXPECT_NE(dump.find("Thumb=100"), std::string::npos);  // clamped to 0..100
  EXPECT_NE(dump.find("size 3000x2000"), std::string::npos);
}

}  // namespace
}  // namespace velmor::ui
