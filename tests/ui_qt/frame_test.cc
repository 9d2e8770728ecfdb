// SPDX-License-Identifier: Apache-2.0
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>

#include "platform/ui/qt/icons.h"
#include "platform/ui/qt/widgets.h"
#include "platform/ui/sample.h"
#include "tests/ui_qt/qt_fixture.h"

namespace velmor::ui::qt {
namespace {

using FrameTest = QtFixture;

TEST_F(FrameTest, MainWindowHasMenusToolbarAndStatusZones) {
  auto window = Open(SampleWindowDef());
  ASSERT_TRUE(window);
  auto* frame = qobject_cast<QMainWindow*>(window->TopLevel());
  ASSERT_NE(frame, nullptr);
  const QList<QAction*> menus = frame->menuBar()->actions();
  ASSERT_EQ(menus.size(), 2);
  EXPECT_EQ(menus[0]->text(), "&File");
  // Qt counts a separator as an action, so the size is one more than the number of items.
  EXPECT_EQ(menus[0]->menu()->actions().size(), 6);  // five items and a separator

  // A tool bar button is reached through its QAction, as a menu item is, and the icon and tip are
  // read from there.
  QAction* open = window->ActionOf(kSampleToolOpen);
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->icon().isNull());
  EXPECT_EQ(open->toolTip(), "Open a file");
  EXPECT_EQ(window->GetText(kSampleToolOpen, Prop::kTip), "Open a file");

  window->SetStatusText(2, "Paper");
  window->SetStatusText(3, "nowhere");  // no third zone: ignored
  EXPECT_EQ(window->StatusText(2), "Paper");
  EXPECT_EQ(window->StatusText(3), "");
  const QList<QLabel*> zones = frame->statusBar()->findChildren<QLabel*>();
  // Looks for the text in whichever label holds it, so the test doesn't depend on the order in
  // which findChildren lists the zones.
  EXPECT_TRUE(std::any_of(zones.begin(), zones.end(), [](QLabel* zone) { return zone->text() == "Paper"; }));

  // kWindow in place of a control number addresses the window itself, and its text is the frame's
  // title.
  window->SetText(kWindow, Prop::kText, "Report Designer");
  EXPECT_EQ(frame->windowTitle(), "Report Designer");
  EXPECT_EQ(window->GetText(kWindow, Prop::kText), "Report Designer");
}

// A status text longer than its zone is read whole in the zone's tool tip;
// one that fits has none.
TEST_F(FrameTest, AStatusTextCutAtTheZoneEdgeIsShownWholeInItsToolTip) {
  auto window = Open(SampleWindowDef());
  ASSERT_TRUE(window);
  auto* frame = qobject_cast<QMainWindow*>(window->TopLevel());
  ASSERT_NE(frame, nullptr);
  window->SetStatusText(2, "Paper");
  QApplication::processEvents();
  QLabel* zone = nullptr;
  for (QLabel* label : frame->statusBar()->findChildren<QLabel*>()) {
    if (label->text() == "Paper") zone = label;
  }
  ASSERT_NE(zone, nullptr);
  // Asked as the window system asks when the mouse rests on the zone.
  auto tipOf = [zone] {
    QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), zone->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(zone, &ask);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tipOf(), QString());

  std::string text;
  for (int i = 1; i <= 30; ++i) text += "control " + std::to_string(i) + " lies partly outside the paper; ";
  text += "the end <b>";
  window->SetStatusText(2, text);
  const QString tip = tipOf();
  EXPECT_TRUE(tip.contains("control 30 lies partly outside the paper")) << tip.toStdString();
  EXPECT_TRUE(tip.contains("the end &lt;b&gt;")) << tip.toStdString();
  QToolTip::hideText();
}

// A main window with a long tool bar, a page of the given size in dialog units.
WindowDef LongToolbarDef(int width, int height) {
  WindowDef def;
  def.name = "FRAME";
  def.mainWindow = true;
  def.width = width;
  def.height = height;
  def.statusZones = {80, -1};
  // The returned reference points into `def.controls`. Use it at once, as the With() call below
  // does, because a later add may move the elements.
  auto add = [&def](ControlKind kind, int number, int parent, std::string text) -> ControlDef& {
    ControlDef control;
    control.kind = kind;
    control.number = number;
    control.parent = parent;
    control.text = std::move(text);
    def.controls.push_back(std::move(control));
    return def.controls.back();
  };
  add(ControlKind::kToolbar, 1, 0, "");
  // Twelve buttons, numbered 2 to 13, all with the tool bar (1) as parent. Together with the
  // prompt and the spin they make the bar wider than a narrow page.
  for (int number = 2; number < 14; ++number) {
    add(ControlKind::kButton, number, 1, "").With(Prop::kIcon, std::string("FILOPEN.ICO"));
  }
  add(ControlKind::kPrompt, 26, 1, "Step");  // still within the 800-pixel test screen
  add(ControlKind::kSpin, 27, 1, "");
  return def;
}

TEST_F(FrameTest, FrameKeepsRoomForItsToolbarWhateverThePageSize) {
  struct Case {
    // A page narrower than the tool bar, the same width with no page at all, and a page with ample
    // room.
    int width, height;
  } cases[] = {{60, 80}, {60, 0}, {400, 300}};
  for (const Case& c : cases) {
    // Adds the page size to the message of a failure in this round, since the three rounds share
    // the same checks.
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    auto window = Open(LongToolbarDef(c.width, c.height));
    ASSERT_TRUE(window);
    window->ShowWholePage();
    auto* frame = qobject_cast<QMainWindow*>(window->TopLevel());
    QToolBar* toolbar = frame->findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    // Every tool bar entry is shown: nothing overflows behind the chevron.
    EXPECT_GE(toolbar->width(), toolbar->sizeHint().width());
    // Number 27 was added last, so it sits at the end of the bar, where entries are the first to
    // be pushed out when room runs short.
    EXPECT_TRUE(window->WidgetOf(27)->isVisible());
    // The window's own size is still the page's, not the frame's.
    EXPECT_EQ(window->GetInt(kWindow, Prop::kWidth), c.width);
    EXPECT_EQ(window->GetInt(kWindow, Prop::kHeight), c.height);
    // No page: the frame is bars only, with no empty page area between them.
    const int bars = toolbar->height() + frame->statusBar()->height();
    // The 8 pixels leave some slack for borders. With no page the frame may be no taller than its
    // bars plus that slack, and with a page it must be taller.
    if (c.height == 0) EXPECT_LE(frame->height(), bars + 8);
    else EXPECT_GT(frame->height(), bars + 8);
    if (c.height == 0) {
      // A page that comes later gets its room back.
      window->SetInt(kWindow, Prop::kHeight, 80);
      // Lets Qt carry out layout work that is still pending, so that the frame's new height can be
      // measured.
      QCoreApplication::processEvents();
      EXPECT_GT(frame->height(), bars + 8);
      EXPECT_EQ(window->GetInt(kWindow, Prop::kHeight), 80);
    }
  }
}

TEST_F(FrameTest, StatusZonesKeepTheirWidthWhenTheUnitChanges) {
  auto window = Open(LongToolbarDef(400, 300));
  // value(0) gives a null pointer for an empty list where [0] would be out of range, so a missing
  // zone ends at the assertion below.
  QLabel* first = window->TopLevel()->findChild<QStatusBar*>()->findChildren<QLabel*>().value(0);
  ASSERT_NE(first, nullptr);
  const int before = first->width();
  // Makes sure the zone has a real width, so the comparison at the end can't pass on two collapsed
  // labels.
  EXPECT_GT(before, 40);
  window->SetInt(kWindow, Prop::kUnit, static_cast<int>(Unit::kThousandths));
  // Writes the window's width back as it reads in the new unit, so the size is set again while
  // thousandths are in force. The zone's 80 was given in dialog units. Taken as thousandths it
  // would shrink to about 8 pixels at 96 dpi.
  window->SetInt(kWindow, Prop::kWidth, window->GetInt(kWindow, Prop::kWidth));
  QCoreApplication::processEvents();
  EXPECT_EQ(first->width(), before);
}

// Regression: the report font written as the window font reached the
// designer's own menu bar, tool bar and status bar.
TEST_F(FrameTest, WindowFontReachesTheClientAreaOnly) {
  WindowDef def = LongToolbarDef(400, 300);
  ControlDef menubar;
  menubar.kind = ControlKind::kMenubar;
  menubar.number = 40;
  def.controls.push_back(menubar);
  ControlDef menu;
  menu.kind = ControlKind::kMenu;
  menu.number = 41;
  menu.parent = 40;
  menu.text = "&File";
  def.controls.push_back(menu);
  // The string lies on the page, not in a bar, so it is the control that must take on the window
  // font. The tests on the bars alone would also pass if the font went nowhere.
  def.controls.push_back(Def(ControlKind::kString, 50, 10, 10, -1, -1, "Invoice"));
  auto window = Open(def);
  auto* frame = qobject_cast<QMainWindow*>(window->TopLevel());
  QLabel* zone = frame->statusBar()->findChildren<QLabel*>().value(0);
  ASSERT_NE(zone, nullptr);
  // Taken before the font is written, as the state that the bars and the zone must still have
  // afterwards.
  const QFont chrome = frame->menuBar()->font();
  const int zoneWidth = zone->width();

  window->SetText(kWindow, Prop::kFontName, "DejaVu Serif");
  window->SetInt(kWindow, Prop::kFontSize, 20);
  window->SetInt(kWindow, Prop::kFontStyle, kFontWeightBold | kFontItalic);
  // The width is the one the window already has. Setting it again after the font change would
  // expose a zone whose width is worked out from the new, larger font.
  window->SetInt(kWindow, Prop::kWidth, 400);
  QCoreApplication::processEvents();

  // The casts give the list a single element type. Without them the loop's braced list couldn't be
  // deduced from four different pointer types.
  for (QWidget* bar : {static_cast<QWidget*>(frame->menuBar()), static_cast<QWidget*>(frame->findChild<QToolBar*>()),
                       static_cast<QWidget*>(frame->statusBar()), static_cast<QWidget*>(zone)}) {
    EXPECT_EQ(bar->font(), chrome) << bar->metaObject()->className();
  }
  EXPECT_EQ(zone->width(), zoneWidth);
  const QFont text = window->WidgetOf(50)->font();
  EXPECT_EQ(text.family(), "DejaVu Serif");
  EXPECT_EQ(text.pointSize(), 20);
  EXPECT_TRUE(text.italic());
  EXPECT_EQ(window->GetText(kWindow, Prop::kFontName), "DejaVu Serif");
}

TEST_F(FrameTest, MenuItemsAndToolButtonsAreAccepted) {
  auto window = Open(SampleWindowDef());
  // Throws away whatever opening the window queued, so that the two events counted below come from
  // the two triggers.
  Drain(*window);
  window->ActionOf(kSampleItemFont)->trigger();
  window->ActionOf(kSampleToolOpen)->trigger();
  auto events = Drain(*window);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, EventKind::kAccepted);
  EXPECT_EQ(events[0].control, kSampleItemFont);
  EXPECT_EQ(events[1].control, kSampleToolOpen);

  // A menu item, a whole menu and a tool button all take these properties through their QAction,
  // which is why the checks look there and not at a widget.
  window->SetInt(kSampleItemFont, Prop::kDisabled, 1);
  window->SetInt(kSampleMenuHelp, Prop::kDisabled, 1);
  window->SetInt(kSampleToolOpen, Prop::kHidden, 1);
  EXPECT_FALSE(window->ActionOf(kSampleItemFont)->isEnabled());
  EXPECT_FALSE(window->ActionOf(kSampleMenuHelp)->isEnabled());
  EXPECT_FALSE(window->ActionOf(kSampleToolOpen)->isVisible());
  EXPECT_EQ(window->GetInt(kSampleItemFont, Prop::kDisabled), 1);
  window->SetInt(kSampleItemFont, Prop::kDisabled, 0);
  EXPECT_TRUE(window->ActionOf(kSampleItemFont)->isEnabled());
}

// The key shows after a tab, where Qt draws shortcuts; the item's text and
// what the window reads back stay the caption alone, and Qt holds no
// shortcut of its own that would take the key from the window.
TEST_F(FrameTest, MenuItemsShowTheirKeyBesideTheirText) {
  auto window = Open(SampleWindowDef());
  QAction* open = window->ActionOf(kSampleItemOpen);
  ASSERT_NE(open, nullptr);
  const std::string caption = window->GetText(kSampleItemOpen, Prop::kText);
  window->SetInt(kSampleItemOpen, Prop::kShortcut, CtrlKey('O'));
  EXPECT_EQ(open->text(), QString::fromStdString(caption) + "\tCtrl+O");
  EXPECT_EQ(window->GetText(kSampleItemOpen, Prop::kText), caption);
  EXPECT_EQ(window->GetInt(kSampleItemOpen, Prop::kShortcut), CtrlKey('O'));
  EXPECT_TRUE(open->shortcut().isEmpty());

  window->SetText(kSampleItemOpen, Prop::kText, "&Load");
  EXPECT_EQ(open->text(), "&Load\tCtrl+O");
  window->SetInt(kSampleItemOpen, Prop::kShortcut, CtrlShiftKey('S'));
  EXPECT_EQ(open->text(), "&Load\tCtrl+Shift+S");
  window->SetInt(kSampleItemOpen, Prop::kShortcut, kKeyF4);
  EXPECT_EQ(open->text(), "&Load\tF4");
  window->SetInt(kSampleItemOpen, Prop::kShortcut, 0);
  EXPECT_EQ(open->text(), "&Load");
}

// Rows of the client area right of `fromX` that hold dark (text) pixels.
std::vector<int> InkedRows(const QImage& page, int fromX) {
  std::vector<int> rows;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = fromX; x < page.width(); ++x) {
      if (qGray(page.pixel(x, y)) < 160) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

TEST_F(FrameTest, LabelsAreDrawnBesideShownControlsAndMoveDownWhereTheyMeet) {
  WindowDef def;
  def.name = "PAGE";
  def.mainWindow = true;
  def.unit = Unit::kThousandths;
  def.width = 3000;
  def.height = 3000;
  auto box = [&](int number, int y, int height, const char* label) {
    def.controls.push_back(Def(ControlKind::kBox, number, 100, y, 1500, height)
                               .With(Prop::kLabel, std::string(label))
                               .With(Prop::kLabelX, 1700));
  };
  box(1, 200, 600, "Alpha");
  box(2, 200, 600, "Beta");  // at Alpha's top: drawn below it
  box(3, 2000, 400, "Gamma");
  def.controls.back().With(Prop::kHidden, 1);
  auto window = Open(def);
  ASSERT_TRUE(window);
  const QPoint labelLeft = window->ToClientPixels(1700, 0);
  const int lineHeight = QFontMetrics(window->Client()->font()).height();

  std::vector<int> rows = InkedRows(window->Client()->grab().toImage(), labelLeft.x());
  ASSERT_FALSE(rows.empty());
  const int top = window->ToClientPixels(0, 200).y();
  EXPECT_GE(rows.front(), top);
  EXPECT_LT(rows.front(), top + lineHeight);
  EXPECT_GT(rows.back(), top + lineHeight * 2 / 3) << "Beta lies below Alpha";
  EXPECT_LT(rows.back(), window->ToClientPixels(0, 2000).y()) << "a hidden control's label is not drawn";
  EXPECT_EQ(window->LabelAt(QPoint(labelLeft.x() + 3, top + 2)), "Alpha");
  EXPECT_EQ(window->LabelAt(QPoint(2, top + 2)), "");

  window->SetInt(3, Prop::kHidden, 0);
  window->SetInt(2, Prop::kY, 2600);
  rows = InkedRows(window->Client()->grab().toImage(), labelLeft.x());
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.front(), top + lineHeight);
  EXPECT_GE(rows.back(), window->ToClientPixels(0, 2600).y()) << "Beta follows its control";
  const int gamma = window->ToClientPixels(0, 2000).y();
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](int row) { return row >= gamma && row < gamma + lineHeight; }));

  // A name too long for the margin is drawn cut; its tool tip holds it whole.
  window->SetText(1, Prop::kLabel, std::string(200, 'W'));
  window->Client()->grab();
  EXPECT_EQ(window->LabelAt(QPoint(labelLeft.x() + 3, top + 2)), QString(200, 'W'));
}

TEST_F(FrameTest, PagedListReportsScrollingAndKeepsItsThumb) {
  WindowDef def = Dialog(Unit::kDialogUnits, 200, 120);
  def.controls.push_back(Def(ControlKind::kList, 1, 5, 5, 100, 60)
                             .With(Prop::kItems, std::string("a|b|c"))
                             .With(Prop::kVScroll, 1)
                             .With(Prop::kThumb, 50)
                             .With(Prop::kSelected, 3));
  auto window = Open(def);
  auto* list = static_cast<PagedList*>(window->WidgetOf(1));
  QScrollBar* bar = list->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  // triggerAction does what a click on the arrow, on the trough or a drag to the end would do, and
  // would normally move the bar. Here the list reports the wish as an event and leaves the
  // position to the program.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  window->Select(1);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);  // past the last row
  QCoreApplication::sendEvent(list, &down);
  std::vector<EventKind> kinds;
  for (const Event& event : Drain(*window)) kinds.push_back(event.kind);
  // One event for each action, in order. The Down key on the last row counts as a scroll down like
  // the arrow does, and no selection event appears, because row 3 stays selected.
  EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::kScrollDown, EventKind::kPageUp, EventKind::kScrollBottom,
                                           EventKind::kScrollDown}));
  EXPECT_EQ(window->GetInt(1, Prop::kThumb), 50);
  // Both the property and the real scroll bar are back at 50 after three moves, since the program
  // never wrote a new thumb position.
  EXPECT_EQ(bar->value(), 50);
  EXPECT_EQ(window->GetInt(1, Prop::kSelected), 3);
  EXPECT_GE(window->GetInt(1, Prop::kLines), 2);
}

// The browse lists fill as many rows as the line count says: every one of
// them must show, also when the rows carry icons (the export's tag marks).
TEST_F(FrameTest, AListOfTenLinesShowsTenRowsWithOrWithoutIcons) {
  for (bool icons : {false, true}) {
    WindowDef def = Dialog(Unit::kDialogUnits, 200, 200);
    def.controls.push_back(Def(ControlKind::kList, 1, 5, 5, 100, 104).With(Prop::kVScroll, 1));
    auto window = Open(def);
    window->SetInt(1, Prop::kLines, 10);
    window->SetText(1, Prop::kItems, "1|2|3|4|5|6|7|8|9|10");
    if (icons) window->SetText(1, Prop::kItemIcons, "CHECKON.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO|"
                                                    "CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKON.ICO");
    auto* list = static_cast<PagedList*>(window->WidgetOf(1));
    // Index 9 is the tenth row. QRect::bottom() is the last pixel row inside the rectangle, so it
    // may equal the viewport's height minus one but not exceed it.
    EXPECT_LE(list->visualItemRect(list->item(9)).bottom(), list->viewport()->height() - 1) << "icons " << icons;
    EXPECT_EQ(window->GetInt(1, Prop::kLines), 10);
  }
}

TEST_F(FrameTest, EveryNamedIconIsDrawn) {
  // The order matters: the tool bar's icons come first, up to A_SWIDT.ICO, and the count of 23
  // below relies on that. The last entries check that a name also works without its .ICO ending or
  // in lower case.
  const char* names[] = {"FILNEW.ICO",  "FILOPEN.ICO",  "FILSAVE.ICO", "TODISK.ICO",   "S_EXIT.ICO",
                         "UNDO.ICO",    "REDO.ICO",     "LAYOUT.ICO",  "BANDVIEW.ICO", "FORMVIEW.ICO", "BANDNEW.ICO", "BANDDEL.ICO",
                         "LISTNUM.ICO", "NEWCONT.ICO",  "DELCONT.ICO", "PROPCONT.ICO", "A_LEFT.ICO",
                         "A_RIGHT.ICO", "A_TOP.ICO",    "A_BOTT.ICO",  "A_SSIZE.ICO",  "A_SHEIGH.ICO",
                         "A_SWIDT.ICO", "PILNED.ICO",   "CHECKON.ICO", "CHECKOFF.ICO", "FROMDISK.ICO",
                         "OK.ICO",      "CANCEL",      "filsave",     "Help"};
  std::vector<QImage> seen;
  for (const char* name : names) {
    const QIcon icon = DrawnIcon(name);
    ASSERT_FALSE(icon.isNull()) << name;
    const QImage image = icon.pixmap(16, 16).toImage();
    // Counts the pixels that aren't fully transparent. More than 20 of the 256 in a 16 by 16
    // picture must be drawn, so an icon that exists but is blank fails.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(inked, 20) << name << " is (nearly) empty";
    seen.push_back(image);
  }
  // No two toolbar icons alike (the first 23 are the tool bar's).
  for (size_t i = 0; i < 23; ++i)
    for (size_t j = i + 1; j < 23; ++j) EXPECT_NE(seen[i], seen[j]) << names[i] << " looks like " << names[j];
  EXPECT_TRUE(DrawnIcon("NOSUCH.ICO").isNull());
}

}  // namespace
}  // namespace velmor::ui::qt

namespace velmor::ui::qt {
namespace {

TEST_F(FrameTest, SampleProcedureDragsItsHandleOnRealWidgets) {
  // The procedure answers the pre-press itself; input is fed each time its
  // loop would wait.
  int round = 0;
  std::string status;
  QPoint target;
  // The hook has to be in place before RunSampleWindow, which doesn't return until the window is
  // closed. It works on the test's own variables by reference.
  toolkit_->SetIdleHook([&](QtWindow& window) {
    // The counter tells which wait this is: the first feeds the mouse, the second checks the
    // result and asks for the close. The default branch closes the window outright, so a procedure
    // that waits again ends with a wrong count instead of running on.
    switch (round++) {
      case 0: {
        window.SetInt(kSampleSheet, Prop::kSelected, 2);
        const QPoint handle = window.WidgetOf(kSampleHandle)->geometry().center();
        target = handle + QPoint(-40, -30);
        Mouse(window, QEvent::MouseButtonPress, handle);
        Mouse(window, QEvent::MouseButtonRelease, handle);  // a press is a drag of no distance
        // The press, both moves and the release are queued in one go, before the procedure can
        // read the first of them. That is what lets the two moves merge into one.
        Mouse(window, QEvent::MouseButtonPress, handle);
        Mouse(window, QEvent::MouseMove, handle + QPoint(-20, -10));
        Mouse(window, QEvent::MouseMove, target);
        Mouse(window, QEvent::MouseButtonRelease, target);
        break;
      }
      case 1: {
        // Both moves were waiting at once: only the latest position is reported.
        status = window.StatusText(1);
        const UnitScale& scale = window.Scale();
        // The expected text uses the pointer's target converted to window units, not the corner of
        // the handle, and "1 moves" although two were sent.
        const std::string expected = "Dragged to " + std::to_string(scale.FromPixelsX(target.x())) + "," +
                                     std::to_string(scale.FromPixelsY(target.y())) + " in 1 moves";
        EXPECT_EQ(status, expected);
        // Posts the close as an event, so the procedure leaves through its own handling of it.
        window.Post(Event{EventKind::kCloseWindow});
        break;
      }
      default: window.Close();
    }
  });
  RunSampleWindow();
  EXPECT_EQ(round, 2);
  EXPECT_EQ(status.rfind("Dragged to ", 0), 0u) << status;
}

}  // namespace
}  // namespace velmor::ui::qt
