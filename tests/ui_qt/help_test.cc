// SPDX-License-Identifier: Apache-2.0
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTimer>

#include "platform/ui/qt/help_window.h"
#include "tests/ui_qt/qt_fixture.h"

namespace velmor::ui::qt {
namespace {

// The first heading names the top of the guide, so a lookup that lands at the beginning reports
// the section "Guide".
constexpr const char* kGuide =
    "# Guide\n\nIntro.\n\n## Band Properties\n\nBands.\n\n## Using help\n\nHow.\n\n## Export layout\n\nFiles.\n";

// A dialog whose three buttons carry the standard help actions.
class HelpTest : public QtFixture {
 protected:
  std::unique_ptr<QtWindow> OpenDialog(const std::string& topic) {
    WindowDef def = Dialog(Unit::kDialogUnits, 200, 100);
    def.helpTopic = topic;
    def.controls.push_back(Def(ControlKind::kButton, 1, 5, 5, 40, 14, "Help").With(Prop::kStd, kStdHelpWindow));
    def.controls.push_back(Def(ControlKind::kButton, 2, 50, 5, 40, 14, "Contents").With(Prop::kStd, kStdHelpContents));
    def.controls.push_back(Def(ControlKind::kButton, 3, 95, 5, 40, 14, "Using").With(Prop::kStd, kStdHelpOnHelp));
    def.controls.push_back(Def(ControlKind::kButton, 4, 140, 5, 40, 14, "Search").With(Prop::kStd, kStdHelpSearch));
    return Open(def);
  }
  static QWidget* HelpWindowOf(QtWindow& window) {
    return window.TopLevel()->findChild<QWidget*>("velmorHelpWindow", Qt::FindDirectChildrenOnly);
  }
  static void Press(QtWindow& window, int button) {
    static_cast<QAbstractButton*>(window.WidgetOf(button))->click();
  }
  // The help window of a dialog on `topic` after a press of `button`.
  QWidget* HelpAfterPress(const std::string& markdown, const std::string& topic, int button) {
    HelpDocument document;
    document.markdown = markdown;
    toolkit_->SetHelpDocument(document);
    dialog_ = OpenDialog(topic);
    Press(*dialog_, button);
    QApplication::processEvents();
    return HelpWindowOf(*dialog_);
  }
  void TearDown() override {
    dialog_.reset();
    QtFixture::TearDown();
  }
  std::unique_ptr<QtWindow> dialog_;
};

TEST_F(HelpTest, EachHelpActionOpensTheGuideAtItsSection) {
  HelpDocument document;
  document.markdown = kGuide;
  document.topics["Eigenschaften des Bandes"] = "Band Properties";
  document.usingHelpHeading = "Using help";
  document.caption = "Velmor help";
  toolkit_->SetHelpDocument(document);
  struct Case {
    std::string topic;
    int button;
    std::string section;
  };
  const Case cases[] = {
      {"Eigenschaften des Bandes", 1, "Band Properties"},  // a translated topic, through the map
      {"Export layout", 1, "Export layout"},                // a topic that is itself a heading
      {"No such topic", 1, "Guide"},                        // unknown: the beginning
      {"Export layout", 2, "Guide"},                        // contents: the beginning
      {"Export layout", 3, "Using help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic + " / button " + std::to_string(c.button));
    auto window = OpenDialog(c.topic);
    ASSERT_TRUE(window);
    Press(*window, c.button);
    EXPECT_TRUE(Drain(*window).empty());  // help is the window's own business, not an event
    QWidget* help = HelpWindowOf(*window);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->isModal());
    EXPECT_EQ(help->windowTitle().toStdString(), "Velmor help");
    EXPECT_EQ(HelpWindowSection(help), c.section);
    // Asking again reuses the one window.
    Press(*window, c.button);
    EXPECT_EQ(window->TopLevel()->findChildren<QWidget*>("velmorHelpWindow").size(), 1);
  }
}

TEST_F(HelpTest, SearchPutsTheFocusInTheFindBox) {
  QWidget* help = HelpAfterPress(kGuide, "Export layout", 4);
  ASSERT_NE(help, nullptr);
  auto* find = help->findChild<QLineEdit*>();
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->hasFocus() || help->focusWidget() == find);
}

// Regression: Tab went from the text to the section list and then up to
// Find, against the order in which the window is read.
TEST_F(HelpTest, TabGoesFromFindToTheSectionsToTheText) {
  QWidget* help = HelpAfterPress(kGuide, "Export layout", 4);
  ASSERT_NE(help, nullptr);
  auto* find = help->findChild<QLineEdit*>();
  auto* list = help->findChild<QListWidget*>();
  auto* browser = help->findChild<QTextBrowser*>();
  ASSERT_TRUE(find && list && browser);
  help->activateWindow();
  QApplication::processEvents();
  find->setFocus(Qt::OtherFocusReason);
  auto tab = [help] {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(help->focusWidget(), &key);
    return help->focusWidget();
  };
  EXPECT_EQ(tab(), list);
  EXPECT_EQ(tab(), browser);
  EXPECT_EQ(tab(), find);
}

// Sections longer than the window, so that turning to one scrolls.
std::string LongGuide() {
  std::string guide = "# Guide\n\n";
  for (const char* heading : {"Band Properties", "Export layout", "Using help"}) {
    guide += std::string("## ") + heading + "\n\n";
    for (int i = 0; i < 80; ++i) guide += std::string(heading) + " paragraph " + std::to_string(i) + ".\n\n";
  }
  return guide;
}

TEST_F(HelpTest, TheSectionListFollowsFindAndAClickTurnsBackToTheHighlightedSection) {
  QWidget* help = HelpAfterPress(LongGuide(), "Band Properties", 1);
  ASSERT_NE(help, nullptr);
  auto* list = help->findChild<QListWidget*>();
  auto* browser = help->findChild<QTextBrowser*>();
  auto* find = help->findChild<QLineEdit*>();
  ASSERT_TRUE(list && browser && find);
  ASSERT_EQ(list->currentItem()->text().toStdString(), "Band Properties");

  find->setText("Export layout paragraph 3.");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(find, &enter);
  QApplication::processEvents();
  EXPECT_EQ(browser->textCursor().selectedText().toStdString(), "Export layout paragraph 3.");
  EXPECT_EQ(list->currentItem()->text().toStdString(), "Export layout");
  EXPECT_EQ(HelpWindowSection(help), "Export layout");

  // Scrolled away by hand, the highlighted section is one click away.
  QScrollBar* scroll = browser->verticalScrollBar();
  scroll->setValue(scroll->maximum());
  const QRect row = list->visualItemRect(list->currentItem());
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, QPointF(row.center()), QPointF(list->viewport()->mapToGlobal(row.center())),
                      Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &click);
  }
  QApplication::processEvents();
  const QTextBlock heading = browser->textCursor().block();
  EXPECT_EQ(heading.text().toStdString(), "Export layout");
  EXPECT_EQ(scroll->value(),
            static_cast<int>(browser->document()->documentLayout()->blockBoundingRect(heading).top()));
  EXPECT_LT(scroll->value(), scroll->maximum());

  // Text that is nowhere leaves the list as it is.
  find->setText("no such words");
  QApplication::sendEvent(find, &enter);
  EXPECT_EQ(list->currentItem()->text().toStdString(), "Export layout");
}

TEST_F(HelpTest, WithoutADocumentHelpSaysItIsNotInstalled) {
  QString shown;
  // Armed before the press because the message box waits inside Press(): the timer fires there,
  // reads the text and closes the box. Without it the press would not return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = box->text();
    box->accept();
  });
  auto window = OpenDialog("Export layout");
  Press(*window, 2);
  EXPECT_EQ(shown.toStdString(), "Help is not installed.");
  EXPECT_EQ(HelpWindowOf(*window), nullptr);
}

}  // namespace
}  // namespace velmor::ui::qt
