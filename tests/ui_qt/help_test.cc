/*
 * Checks that the help buttons of a dialog open a guide window at the right section. A test hands
 * the toolkit a HelpDocument, opens a dialog that carries a help topic, presses a button by its
 * control number and looks for the help window among the children of the dialog's top-level
 * widget. The document belongs to the toolkit and the topic to the dialog, so both must be in
 * place before the press.
 */
#include <QApplication>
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
  // Gives null when no help window hangs directly under the dialog; the last test relies on this.
  static QWidget* HelpWindowOf(QtWindow& window) {
    return window.TopLevel()->findChild<QWidget*>("velmorHelpWindow", Qt::FindDirectChildrenOnly);
  }
  // click() runs the button's handlers before it returns, so results can be checked on the next
  // line. The cast is unchecked: the number must be that of a button.
  static void Press(QtWindow& window, int button) {
    static_cast<QAbstractButton*>(window.WidgetOf(button))->click();
  }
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
  HelpDocument document;
  document.markdown = kGuide;
  toolkit_->SetHelpDocument(document);
  auto window = OpenDialog("Export layout");
  Press(*window, 4);
  QWidget* help = HelpWindowOf(*window);
  ASSERT_NE(help, nullptr);
  QApplication::processEvents();
  auto* find = help->findChild<QLineEdit*>();
  ASSERT_NE(find, nullptr);
  // hasFocus() needs an active window; focusWidget() still names the box when the platform has not
  // activated the help window.
  EXPECT_TRUE(find->hasFocus() || help->focusWidget() == find);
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
