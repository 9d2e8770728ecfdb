// SPDX-License-Identifier: Apache-2.0
#include <QLineEdit>
#include <QSpinBox>

#include "platform/ui/qt/widgets.h"
#include "tests/ui_qt/qt_fixture.h"

namespace velmor::ui::qt {
namespace {

// A page (box 1) with a handle (region 2, a drag source reporting mouse
// moves) and a button, in thousandths of an inch at 96 dpi: 1000 = 96 px.
class InputTest : public QtFixture {
 protected:
  // With preAlertLeft the plain left button is registered for the whole window with the pre-alert
  // flag, so a left press yields kPrePress first. With false the press goes straight to the
  // control under it.
  std::unique_ptr<QtWindow> OpenPage(bool preAlertLeft = true) {
    WindowDef def = Dialog(Unit::kThousandths, 6000, 4000);
    def.controls.push_back(Def(ControlKind::kBox, 1, 500, 500, 4000, 3000).With(Prop::kFillColor, 16777215));
    // The handle covers 96 to 120 px both ways and lies inside the box, which covers 48 to 432 px
    // across and 48 to 336 px down. A press there counts for the handle, not the box.
    def.controls.push_back(Def(ControlKind::kRegion, 2, 1000, 1000, 250, 250)
                               .With(Prop::kDragId, std::string("handle"))
                               .With(Prop::kMouseMove, 1)
                               .With(Prop::kFillColor, 255));
    def.controls.push_back(Def(ControlKind::kButton, 3, 5000, 3500, 800, 300, "OK"));
    auto window = Open(def);
    if (preAlertLeft) window->RegisterKey(kWindow, kKeyMouseLeft, true);
    return window;
  }
  // The window system's order: press, release, press, double click, release.
  static void DoubleClick(QtWindow& window, QPoint at) {
    Mouse(window, QEvent::MouseButtonPress, at);
    Mouse(window, QEvent::MouseButtonRelease, at);
    // The second press is an event of its own ahead of the double click, so with the left button
    // pre-alerted one double click asks twice.
    Mouse(window, QEvent::MouseButtonPress, at);
    Mouse(window, QEvent::MouseButtonDblClick, at);
    Mouse(window, QEvent::MouseButtonRelease, at);
  }
  // Keeps just the kinds in their order, so one comparison also catches an extra or missing event.
  static std::vector<EventKind> Kinds(const std::vector<Event>& events) {
    std::vector<EventKind> kinds;
    for (const Event& event : events) kinds.push_back(event.kind);
    return kinds;
  }
};

const QPoint kOnHandle(108, 108);  // 1125 thousandths
// Inside the box and clear of the handle; 200 * 1000 / 96 gives 2083 thousandths.
const QPoint kOnPage(200, 200);

TEST_F(InputTest, ConsumedPressOnDragSourceDragsUntilRelease) {
  auto window = OpenPage();
  Mouse(*window, QEvent::MouseButtonPress, kOnHandle);
  auto first = window->Accept();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, EventKind::kPrePress);
  EXPECT_EQ(first->control, 2);
  EXPECT_EQ(first->x, 1125);
  window->AnswerPrePress(true);
  Mouse(*window, QEvent::MouseMove, {120, 110});
  auto moved = Drain(*window);
  Mouse(*window, QEvent::MouseMove, {300, 250});
  Mouse(*window, QEvent::MouseButtonRelease, {300, 250});
  auto ended = Drain(*window);

  EXPECT_EQ(Kinds(moved), (std::vector<EventKind>{EventKind::kDragStart, EventKind::kMouseMove}));
  EXPECT_EQ(moved[0].control, 2);
  // The start carries the point of the press, 108 px or 1125, and not that of the move that
  // followed, 120 * 1000 / 96 = 1250.
  EXPECT_EQ(moved[0].x, 1125);
  EXPECT_EQ(moved[1].x, 1250);
  EXPECT_EQ(Kinds(ended), (std::vector<EventKind>{EventKind::kMouseMove, EventKind::kDragEnd}));
  for (const Event& event : ended) EXPECT_EQ(event.control, 2);  // the source, wherever the mouse is
  // 300 px gives 3125; 250 px gives 2604.17, reported as 2604.
  EXPECT_EQ(ended[1].x, 3125);
  EXPECT_EQ(ended[1].y, 2604);
}

TEST_F(InputTest, InputBeforeTheAnswerIsKeptForTheDrag) {
  // Fast hands: the whole gesture is over before the procedure answers.
  auto window = OpenPage();
  Mouse(*window, QEvent::MouseButtonPress, kOnHandle);
  Mouse(*window, QEvent::MouseMove, {150, 150});
  Mouse(*window, QEvent::MouseButtonRelease, {150, 150});
  auto first = window->Accept();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, EventKind::kPrePress);
  // Not answering counts as consumed once Accept() is called again.
  auto rest = Drain(*window);
  // The held move and release are replayed behind the press in the order they came, so a late
  // answer loses no part of the drag.
  EXPECT_EQ(Kinds(rest),
            (std::vector<EventKind>{EventKind::kDragStart, EventKind::kMouseMove, EventKind::kDragEnd}));
}

TEST_F(InputTest, PressNotConsumedBecomesLeftClick) {
  auto window = OpenPage();
  Mouse(*window, QEvent::MouseButtonPress, kOnPage);
  auto first = window->Accept();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, EventKind::kPrePress);
  EXPECT_EQ(first->control, 1);
  window->AnswerPrePress(false);
  Mouse(*window, QEvent::MouseMove, {210, 210});
  Mouse(*window, QEvent::MouseButtonRelease, {210, 210});
  auto events = Drain(*window);
  ASSERT_EQ(Kinds(events), std::vector<EventKind>{EventKind::kAlertKey});
  EXPECT_EQ(events[0].key, kKeyMouseLeft);
  EXPECT_EQ(events[0].control, 1);
  // 2083 is the press at 200 px; the release at 210 px would give about 2188.
  EXPECT_EQ(events[0].x, 2083);

  // Not consumed on the drag source: a click, no drag.
  Mouse(*window, QEvent::MouseButtonPress, kOnHandle);
  EXPECT_EQ(window->Accept()->kind, EventKind::kPrePress);
  window->AnswerPrePress(false);
  Mouse(*window, QEvent::MouseMove, {200, 200});
  Mouse(*window, QEvent::MouseButtonRelease, {200, 200});
  auto click = Drain(*window);
  ASSERT_EQ(Kinds(click), std::vector<EventKind>{EventKind::kAlertKey});
  // The mouse was over the page at the release, yet the click belongs to the control that was
  // pressed.
  EXPECT_EQ(click[0].control, 2);
}

TEST_F(InputTest, WithoutPrePressADragSourceDragsAndButtonsPress) {
  auto window = OpenPage(false);
  // No move lies between press and release: the press alone starts the drag, so a still click on a
  // drag source gives a start and an end.
  Mouse(*window, QEvent::MouseButtonPress, kOnHandle);
  Mouse(*window, QEvent::MouseButtonRelease, kOnHandle);
  EXPECT_EQ(Kinds(Drain(*window)), (std::vector<EventKind>{EventKind::kDragStart, EventKind::kDragEnd}));
  Click(*window, 3);
  auto pressed = Drain(*window);
  ASSERT_EQ(Kinds(pressed), std::vector<EventKind>{EventKind::kAccepted});
  EXPECT_EQ(pressed[0].control, 3);
}

TEST_F(InputTest, ConsumedPressReachesTheControl) {
  auto window = OpenPage();
  // The whole click is over before the answer, so the button is pressed by held input that is let
  // through afterwards.
  Click(*window, 3);
  auto first = window->Accept();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, EventKind::kPrePress);
  EXPECT_EQ(first->control, 3);
  window->AnswerPrePress(true);
  auto pressed = Drain(*window);
  ASSERT_EQ(Kinds(pressed), std::vector<EventKind>{EventKind::kAccepted});
  EXPECT_EQ(pressed[0].control, 3);
}

TEST_F(InputTest, MouseKeysArriveAsAlertedKeys) {
  auto window = OpenPage();
  // Registered without the pre-alert flag, so these are reported at once; the plain left button
  // keeps its flag from OpenPage().
  for (int key : {kKeyMouseRight, kKeyCtrlMouseLeft, kKeyMouseLeft2}) window->RegisterKey(kWindow, key);
  Mouse(*window, QEvent::MouseButtonPress, kOnPage, Qt::LeftButton, Qt::ControlModifier);
  Mouse(*window, QEvent::MouseButtonRelease, kOnPage, Qt::LeftButton, Qt::ControlModifier);
  Mouse(*window, QEvent::MouseButtonPress, kOnPage, Qt::RightButton);
  Mouse(*window, QEvent::MouseButtonRelease, kOnPage, Qt::RightButton);
  // Sent with no press ahead of it, since a plain left press would add a kPrePress.
  Mouse(*window, QEvent::MouseButtonDblClick, kOnHandle);
  Mouse(*window, QEvent::MouseButtonRelease, kOnHandle);
  auto events = Drain(*window);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].key, kKeyCtrlMouseLeft);  // no pre-press for Ctrl + click
  EXPECT_EQ(events[0].modifiers, kModCtrl);
  EXPECT_EQ(events[1].key, kKeyMouseRight);
  EXPECT_EQ(events[1].control, 1);
  EXPECT_EQ(events[2].key, kKeyMouseLeft2);
  EXPECT_EQ(events[2].control, 2);
  for (const Event& event : events) EXPECT_EQ(event.kind, EventKind::kAlertKey);
}

TEST_F(InputTest, RegisteredKeysArriveAsAlertedKeys) {
  auto window = OpenPage();
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    QString text;
    int expected;
  };
  // Pairs what Qt delivers with the code the program sees. Ctrl and an arrow have a code of their
  // own, and a character key is known by its text: Qt::Key_A is the code of 'A', but "a" must give
  // 'a'. In the last row the key says nothing and the two UTF-8 bytes decode to the one character
  // 0xe9.
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, "\r", kKeyEnter},    {Qt::Key_Escape, Qt::NoModifier, "", kKeyEsc},
      {Qt::Key_Tab, Qt::NoModifier, "\t", kKeyTab},         {Qt::Key_Backtab, Qt::ShiftModifier, "", kKeyShiftTab},
      {Qt::Key_Delete, Qt::NoModifier, "", kKeyDelete},     {Qt::Key_Left, Qt::NoModifier, "", kKeyLeft},
      {Qt::Key_Up, Qt::NoModifier, "", kKeyUp},             {Qt::Key_Right, Qt::NoModifier, "", kKeyRight},
      {Qt::Key_Down, Qt::NoModifier, "", kKeyDown},         {Qt::Key_Left, Qt::ControlModifier, "", kKeyCtrlLeft},
      {Qt::Key_Up, Qt::ControlModifier, "", kKeyCtrlUp},    {Qt::Key_Right, Qt::ControlModifier, "", kKeyCtrlRight},
      {Qt::Key_Down, Qt::ControlModifier, "", kKeyCtrlDown}, {Qt::Key_A, Qt::NoModifier, "a", 'a'},
      {Qt::Key_unknown, Qt::NoModifier, "\xc3\xa9", 0xe9},
  };
  // All codes are registered before the first key is sent, so a mix-up such as Ctrl+Left arriving
  // as Left shows as a wrong code.
  for (const Case& c : cases) window->RegisterKey(kWindow, c.expected);
  for (const Case& c : cases) {
    Key(*window, c.qtKey, c.modifiers, c.text);
    auto events = Drain(*window);
    ASSERT_EQ(events.size(), 1u) << KeyName(c.expected);
    EXPECT_EQ(events[0].kind, EventKind::kAlertKey);
    EXPECT_EQ(events[0].key, c.expected) << KeyName(c.expected);
  }
  // An unregistered key goes to the control as usual.
  window->UnregisterKey(kWindow, 'a');
  Key(*window, Qt::Key_A, Qt::NoModifier, "a");
  EXPECT_TRUE(Drain(*window).empty());
}

TEST_F(InputTest, PreAlertedKeyWaitsForTheAnswer) {
  WindowDef def = Dialog(Unit::kDialogUnits, 200, 100);
  def.controls.push_back(Def(ControlKind::kEntry, 1, 5, 5, 100, 12));
  auto window = Open(def);
  // Registered for control 1 and not for kWindow, so the entry must have the focus when the key is
  // typed.
  window->RegisterKey(1, 'x', true);
  window->Select(1);
  Key(*window, Qt::Key_X, Qt::NoModifier, "x");
  auto first = window->Accept();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kind, EventKind::kPreAlertKey);
  EXPECT_EQ(first->control, 1);
  window->AnswerPrePress(true);  // the entry gets the key
  // The answer itself delivers the held key; no Accept() is needed in between.
  EXPECT_EQ(window->GetText(1, Prop::kText), "x");
  Key(*window, Qt::Key_X, Qt::NoModifier, "x");
  EXPECT_EQ(window->Accept()->kind, EventKind::kPreAlertKey);
  window->AnswerPrePress(false);
  auto alerted = Drain(*window);
  ASSERT_EQ(Kinds(alerted), std::vector<EventKind>{EventKind::kAlertKey});
  // The refused key was kept from the entry: the text is still "x", not "xx".
  EXPECT_EQ(window->GetText(1, Prop::kText), "x");
}

TEST_F(InputTest, HoverReportsMovesInAndOutOnReportingControls) {
  auto window = OpenPage(false);
  // No button is down, so this is plain hovering, reported here because the handle has kMouseMove
  // set.
  Mouse(*window, QEvent::MouseMove, kOnHandle);
  auto events = Drain(*window);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, EventKind::kMouseMove);
  EXPECT_EQ(events.back().control, 2);
  Mouse(*window, QEvent::MouseMove, kOnPage);  // box 1 does not report
  EXPECT_TRUE(Drain(*window).empty());
}

TEST_F(InputTest, SpinOutsideItsRangeIsRejected) {
  WindowDef def = Dialog(Unit::kDialogUnits, 200, 100);
  def.controls.push_back(
      Def(ControlKind::kSpin, 1, 5, 5, 60, 12).With(Prop::kRangeLow, 1).With(Prop::kRangeHigh, 10).With(Prop::kValue, 4));
  def.controls.push_back(Def(ControlKind::kEntry, 2, 5, 30, 60, 12).With(Prop::kPicture, std::string("@n6")));
  auto window = Open(def);
  auto* spin = static_cast<RangeSpin*>(window->WidgetOf(1));
  window->Select(1);
  // setText() changes the editor without keystrokes; Return makes the window check it. 50 lies
  // outside 1 to 10, so value and text both fall back to 4.
  spin->editor()->setText("50");
  Key(*window, Qt::Key_Return, Qt::NoModifier, "\r");
  auto events = Drain(*window);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, EventKind::kRejected);
  EXPECT_EQ(events.back().control, 1);
  // The count runs on through the test: the accepted 7 adds nothing and the refused "12a" makes it
  // 2.
  EXPECT_EQ(toolkit_->BeepCount(), 1);
  EXPECT_EQ(window->GetInt(1, Prop::kValue), 4);
  EXPECT_EQ(spin->editor()->text(), "4");
  // The focus stays on the refused spin, so the next text can be entered without another Select().
  EXPECT_EQ(window->FocusedControl(), 1);

  spin->editor()->setText("7");
  Key(*window, Qt::Key_Return, Qt::NoModifier, "\r");
  auto accepted = Drain(*window);
  ASSERT_FALSE(accepted.empty());
  EXPECT_EQ(accepted.back().kind, EventKind::kAccepted);
  EXPECT_EQ(window->GetInt(1, Prop::kValue), 7);

  // A numeric picture refuses letters.
  window->Select(2);
  auto* edit = static_cast<QLineEdit*>(window->WidgetOf(2));
  edit->setText("12a");
  Key(*window, Qt::Key_Return, Qt::NoModifier, "\r");
  auto refused = Drain(*window);
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.back().kind, EventKind::kRejected);
  EXPECT_EQ(edit->text(), "");
  EXPECT_EQ(toolkit_->BeepCount(), 2);
}

// The designer hands the keys back to its page by giving the window itself
// the focus; the spin left so takes what was typed into it, as on Tab.
TEST_F(InputTest, SelectingTheWindowTakesTheFocusFromAField) {
  WindowDef def = Dialog(Unit::kDialogUnits, 200, 100);
  def.controls.push_back(Def(ControlKind::kSpin, 1, 5, 5, 60, 12).With(Prop::kValue, 40));
  auto window = Open(def);
  window->TopLevel()->activateWindow();
  QCoreApplication::processEvents();
  window->Select(1);
  ASSERT_EQ(window->FocusedControl(), 1);
  static_cast<RangeSpin*>(window->WidgetOf(1))->editor()->setText("80");
  window->Select(kWindow);
  EXPECT_EQ(window->FocusedControl(), 0);
  auto events = Drain(*window);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::kAccepted);
  EXPECT_EQ(window->GetInt(1, Prop::kValue), 80);
}

// Regression: every spin took only 0..999999999 and clamped what the
// program set, so a colour of -1 (none) came back as 0 (black).
TEST_F(InputTest, SpinHoldsWhatTheProgramSetsAndBlanksZeroWhenAsked) {
  WindowDef def = Dialog(Unit::kDialogUnits, 200, 100);
  def.controls.push_back(Def(ControlKind::kSpin, 1, 5, 5, 60, 12).With(Prop::kPicture, std::string("@n-10b")));
  def.controls.push_back(
      Def(ControlKind::kSpin, 2, 5, 30, 60, 12).With(Prop::kRangeLow, 0).With(Prop::kRangeHigh, 999999));
  auto window = Open(def);
  auto* colour = static_cast<RangeSpin*>(window->WidgetOf(1));
  EXPECT_EQ(colour->editor()->text(), "") << "blank when 0";
  EXPECT_EQ(window->GetText(1, Prop::kText), "");
  // The values leave 0..999999999 on both sides. The last is the lowest int, written as a
  // difference because 2147483648 does not fit an int.
  for (int value : {-1, 16777215, 2147483647, -2147483647 - 1}) {
    window->SetInt(1, Prop::kValue, value);
    EXPECT_EQ(window->GetInt(1, Prop::kValue), value) << "a spin without a range takes any value";
  }
  window->Select(1);
  colour->editor()->setText("-1");
  Key(*window, Qt::Key_Return, Qt::NoModifier, "\r");
  Drain(*window);
  EXPECT_EQ(window->GetInt(1, Prop::kValue), -1) << "typed too";
  colour->editor()->setText("");
  Key(*window, Qt::Key_Return, Qt::NoModifier, "\r");
  Drain(*window);
  EXPECT_EQ(window->GetInt(1, Prop::kValue), 0) << "blank is 0";

  // A stored value beyond the range is held, and leaving it untouched is
  // no rejected input; a typed one beyond the range still is.
  window->SetInt(2, Prop::kValue, 1500000);
  auto* position = static_cast<RangeSpin*>(window->WidgetOf(2));
  EXPECT_EQ(position->editor()->text(), "1500000");
  window->Select(2);
  Key(*window, Qt::Key_Return, Qt::NoModifier, "\r");
  for (const Event& event : Drain(*window)) EXPECT_NE(event.kind, EventKind::kRejected);
  EXPECT_EQ(window->GetInt(2, Prop::kValue), 1500000);
  // The refusal goes back to the stored 1500000, although that is itself above 999999; it is not
  // clamped to the range.
  position->editor()->setText("2000000");
  Key(*window, Qt::Key_Return, Qt::NoModifier, "\r");
  auto refused = Drain(*window);
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.back().kind, EventKind::kRejected);
  EXPECT_EQ(window->GetInt(2, Prop::kValue), 1500000);
}

// Regression: an entry's picture cut a longer text the program put in.
TEST_F(InputTest, EntryHoldsALongerTextThanItsPicture) {
  WindowDef def = Dialog(Unit::kDialogUnits, 200, 100);
  def.controls.push_back(Def(ControlKind::kEntry, 1, 5, 5, 60, 12).With(Prop::kPicture, std::string("@s8")));
  auto window = Open(def);
  // 33 characters against a picture of 8: the limit is for typed input, not for text set by the
  // program.
  const std::string text = "a text well over eight characters";
  window->SetText(1, Prop::kText, text);
  EXPECT_EQ(window->GetText(1, Prop::kText), text);
  window->SetText(1, Prop::kPicture, "@s4");
  EXPECT_EQ(window->GetText(1, Prop::kText), text) << "a picture set later cuts nothing either";
  // Empties the entry first, so that the typed characters are its whole text and "" is what a
  // refusal must restore.
  window->SetText(1, Prop::kText, "");
  window->SetText(1, Prop::kPicture, "@s8");
  window->Select(1);
  // Ten characters with the space, two over the limit; cutting would have left "nine cha".
  // Qt::Key_unknown leaves the text as the sole clue to each character.
  for (const char c : std::string("nine chars")) Key(*window, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
  Key(*window, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(Kinds(Drain(*window)), std::vector<EventKind>{EventKind::kRejected})
      << "a typed text too long for the picture is refused whole, as on headless, not cut";
  EXPECT_EQ(window->GetText(1, Prop::kText), "");
}

TEST_F(InputTest, PostedEventsComeFirstAndCloseEndsTheLoop) {
  auto window = OpenPage(false);
  Click(*window, 3);
  // Posted after the click was made, yet it must come out ahead of it.
  window->Post(Event{EventKind::kAccepted, 1});
  auto events = Drain(*window);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].control, 1);
  EXPECT_EQ(events[1].control, 3);
  // A close request is just reported and the window stays up; the program decides, and Close() is
  // what hides it.
  window->TopLevel()->close();  // the window system's close request
  auto request = Drain(*window);
  ASSERT_EQ(Kinds(request), std::vector<EventKind>{EventKind::kCloseWindow});
  EXPECT_TRUE(window->TopLevel()->isVisible());
  window->Close();
  // After Close() the result is empty, which ends a loop of the form while (auto event =
  // window->Accept()).
  EXPECT_FALSE(window->Accept());
  EXPECT_FALSE(window->TopLevel()->isVisible());
}

}  // namespace
}  // namespace velmor::ui::qt

namespace velmor::ui::qt {
namespace {

// Regression: the designer registers the arrow keys and Delete on its
// window for the page, and so took them from the Step box too: the cursor
// could not move in it and Delete deleted nothing.
TEST_F(InputTest, AFieldKeepsTheCursorKeysAndDeleteTheWindowRegistered) {
  WindowDef def = Dialog(Unit::kDialogUnits, 200, 100);
  def.controls.push_back(Def(ControlKind::kSpin, 1, 5, 5, 60, 12).With(Prop::kValue, 40));
  def.controls.push_back(Def(ControlKind::kButton, 2, 5, 25, 40, 14, "OK"));
  auto window = Open(def);
  for (int key : {kKeyLeft, kKeyRight, kKeyDelete}) window->RegisterKey(kWindow, key);
  window->TopLevel()->activateWindow();
  QCoreApplication::processEvents();
  window->Select(1);
  Key(*window, Qt::Key_End);
  Key(*window, Qt::Key_Left);
  Key(*window, Qt::Key_Delete);
  Key(*window, Qt::Key_5, Qt::NoModifier, "5");
  EXPECT_EQ(static_cast<RangeSpin*>(window->WidgetOf(1))->editor()->text().toStdString(), "45");
  EXPECT_TRUE(Drain(*window).empty());
  // Elsewhere the window's keys still arrive.
  window->Select(2);
  Key(*window, Qt::Key_Left);
  auto events = Drain(*window);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::kAlertKey);
  EXPECT_EQ(events[0].key, kKeyLeft);
}

// Regression: Save layout As gave the proposed name the focus with the
// cursor at its end, so a new name typed was added to the old one.
TEST_F(InputTest, AnEntryTheProgramChoosesHasItsTextSelected) {
  WindowDef def = Dialog(Unit::kDialogUnits, 200, 100);
  def.controls.push_back(Def(ControlKind::kEntry, 1, 5, 5, 100, 12, "Standard invoice"));
  def.controls.push_back(Def(ControlKind::kButton, 2, 5, 25, 40, 14, "OK"));
  auto window = Open(def);
  window->TopLevel()->activateWindow();
  QCoreApplication::processEvents();
  window->Select(2);
  window->Select(1);
  Key(*window, Qt::Key_N, Qt::ShiftModifier, "N");
  Key(*window, Qt::Key_E, Qt::NoModifier, "e");
  EXPECT_EQ(window->GetText(1, Prop::kText), "Ne");
}

// Regression: Enter on a focused Cancel pressed the default OK instead, so
// Tab to Cancel and Enter in Save as saved the design.
TEST_F(InputTest, EnterPressesTheFocusedButtonAndAFieldsEnterIsTheFields) {
  WindowDef def = Dialog(Unit::kDialogUnits, 200, 100);
  def.controls.push_back(Def(ControlKind::kEntry, 1, 5, 5, 100, 12));
  def.controls.push_back(Def(ControlKind::kButton, 2, 5, 25, 40, 14, "OK").With(Prop::kDefault, 1));
  def.controls.push_back(Def(ControlKind::kButton, 3, 50, 25, 40, 14, "Cancel"));
  auto window = Open(def);
  window->TopLevel()->activateWindow();
  QCoreApplication::processEvents();
  for (int focused : {3, 2, 1}) {
    SCOPED_TRACE("focus on " + std::to_string(focused));
    window->Select(focused);
    Drain(*window);
    Key(*window, Qt::Key_Return, Qt::NoModifier, "\r");
    auto events = Drain(*window);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::kAccepted);
    EXPECT_EQ(events[0].control, focused);
  }
}

TEST_F(InputTest, FocusTakenByTheUserIsReportedButNotFocusGivenBySelect) {
  WindowDef def = Dialog(Unit::kDialogUnits, 200, 100);
  def.controls.push_back(Def(ControlKind::kEntry, 1, 5, 5, 100, 12));
  def.controls.push_back(Def(ControlKind::kEntry, 2, 5, 25, 100, 12));
  auto window = Open(def);
  // Qt gives widgets keyboard focus only in the active window, so activation must have taken
  // effect before focus events can be judged; the assertion stops the test where it has not.
  window->TopLevel()->activateWindow();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), window->TopLevel());
  window->Select(1);
  EXPECT_TRUE(Drain(*window).empty());
  EXPECT_EQ(window->FocusedControl(), 1);
  // Tab is not registered here, so it moves the focus. The one event names the control entered,
  // and leaving the unchanged first entry adds none.
  Key(*window, Qt::Key_Tab, Qt::NoModifier, "\t");
  auto events = Drain(*window);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::kSelected);
  EXPECT_EQ(events[0].control, 2);
  EXPECT_EQ(window->FocusedControl(), 2);
}

}  // namespace
}  // namespace velmor::ui::qt

namespace velmor::ui::qt {
namespace {

TEST_F(InputTest, DoubleClickAfterPrePressesArrives) {
  auto window = OpenPage();
  window->RegisterKey(kWindow, kKeyMouseLeft2);
  // All five mouse events are sent before the first answer, so the second press and the double
  // click must survive a refusal of the first press.
  DoubleClick(*window, kOnPage);
  EXPECT_EQ(window->Accept()->kind, EventKind::kPrePress);
  window->AnswerPrePress(false);  // the first press selects
  auto click = window->Accept();
  EXPECT_EQ(click->kind, EventKind::kAlertKey);
  EXPECT_EQ(click->key, kKeyMouseLeft);
  EXPECT_EQ(window->Accept()->kind, EventKind::kPrePress);
  window->AnswerPrePress(true);  // now on the selection: the press goes on
  auto rest = Drain(*window);
  // The consumed press on the box makes no event of its own, since the box is no drag source; the
  // double click is all that is left.
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].kind, EventKind::kAlertKey);
  EXPECT_EQ(rest[0].key, kKeyMouseLeft2);
  EXPECT_EQ(rest[0].control, 1);
}

TEST_F(InputTest, CtrlPressOnADragSourceDragsWhenCtrlClickIsNotRegistered) {
  // Only the plain left button is registered. A press with Ctrl does not match it, so no kPrePress
  // is raised, and with no kKeyCtrlMouseLeft to report, the press reaches the handle and drags.
  auto window = OpenPage();
  Mouse(*window, QEvent::MouseButtonPress, kOnHandle, Qt::LeftButton, Qt::ControlModifier);
  Mouse(*window, QEvent::MouseButtonRelease, kOnHandle, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(Kinds(Drain(*window)), (std::vector<EventKind>{EventKind::kDragStart, EventKind::kDragEnd}));
}

}  // namespace
}  // namespace velmor::ui::qt

namespace velmor::ui::qt {
namespace {

TEST_F(InputTest, DoubleClickOnADragSourceEndsTheDragFirst) {
  // A double click on the selected control: both presses are consumed and
  // land on its frame, a drag source.
  auto window = OpenPage();
  window->RegisterKey(kWindow, kKeyMouseLeft2);
  DoubleClick(*window, kOnHandle);
  std::vector<EventKind> kinds;
  // No answer is given, so each kPrePress counts as consumed at the next Accept(). kNone means
  // that nothing is waiting, while an empty result would mean a closed window.
  while (auto event = window->Accept()) {
    if (event->kind == EventKind::kNone) break;
    kinds.push_back(event->kind);
    if (event->kind == EventKind::kAlertKey) {
      EXPECT_EQ(event->key, kKeyMouseLeft2);
    }
  }
  // The first release ends the first drag. The second drag is ended by the double click itself,
  // which comes before the last release, so kDragEnd precedes kAlertKey and that release adds
  // nothing.
  EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::kPrePress, EventKind::kDragStart, EventKind::kDragEnd,
                                           EventKind::kPrePress, EventKind::kDragStart, EventKind::kDragEnd,
                                           EventKind::kAlertKey}));
}

TEST_F(InputTest, ReleaseLostToAnotherWindowEndsTheDrag) {
  auto window = OpenPage(false);
  Mouse(*window, QEvent::MouseButtonPress, kOnHandle);
  ASSERT_EQ(Kinds(Drain(*window)), std::vector<EventKind>{EventKind::kDragStart});
  // The button went up while a dialog had the mouse; the next press is new.
  Click(*window, 3);
  auto events = Drain(*window);
  ASSERT_EQ(Kinds(events), (std::vector<EventKind>{EventKind::kDragEnd, EventKind::kAccepted}));
  // The late end still names the drag source, although the mouse is over the button by then.
  EXPECT_EQ(events[0].control, 2);
  EXPECT_EQ(events[1].control, 3);
}

}  // namespace
}  // namespace velmor::ui::qt
