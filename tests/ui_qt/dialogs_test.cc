// SPDX-License-Identifier: Apache-2.0
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "tests/ui_qt/qt_fixture.h"

namespace velmor::ui::qt {
namespace {

using DialogsTest = QtFixture;

// Runs `inspect` on the modal widget (or pop-up) once it is open.
template <class W, class F>
void WhenOpen(F inspect) {
  // The zero timer fires only when an event loop runs, which here is the loop of the dialog opened
  // by the next call. So WhenOpen must come before that call. The lambdas passed in hold
  // references to the test's locals, which stay alive because the call blocks in the same scope.
  QTimer::singleShot(0, [inspect] {
    // A menu is a pop-up and not a modal widget, so the pop-up is looked for first and the modal
    // widget is the fallback.
    QWidget* open = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                      : QApplication::activeModalWidget();
    auto* widget = qobject_cast<W*>(open);
    // ASSERT_NE returns from this lambda only, not from the test, and it keeps `inspect` from
    // getting a null pointer when the open widget is of another type.
    ASSERT_NE(widget, nullptr);
    inspect(widget);
  });
}

TEST_F(DialogsTest, MessageBoxShowsTheRequestAndReturnsTheButton) {
  struct Case {
    // `defaultButton` and `expected` use the toolkit's button numbers, while `press` and
    // `expectedDefault` use Qt's, so a row checks the mapping in both directions.
    Buttons buttons;
    int defaultButton;
    QMessageBox::StandardButton press;  // NoButton = close with Esc
    int expected;
    QMessageBox::StandardButton expectedDefault;
  };
  // Closing without a button gives No for a yes/no box but Cancel where there is a Cancel button.
  // The last row has Yes as its default and still expects Cancel, so the answer to Esc can't
  // simply be the default button.
  const Case cases[] = {
      {Buttons::kOk, kButtonOk, QMessageBox::Ok, kButtonOk, QMessageBox::Ok},
      {Buttons::kYesNo, kButtonNo, QMessageBox::Yes, kButtonYes, QMessageBox::No},
      {Buttons::kYesNo, kButtonNo, QMessageBox::NoButton, kButtonNo, QMessageBox::No},
      {Buttons::kYesNoCancel, kButtonYes, QMessageBox::No, kButtonNo, QMessageBox::Yes},
      {Buttons::kYesNoCancel, kButtonYes, QMessageBox::NoButton, kButtonCancel, QMessageBox::Yes},
  };
  for (const Case& c : cases) {
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
    WhenOpen<QMessageBox>([&](QMessageBox* box) {
      // Everything is read before the box is dismissed, because the box can't be inspected once
      // ShowMessage has returned.
      shownText = box->text();
      shownIcon = box->icon();
      shownDefault = box->standardButton(box->defaultButton());
      if (c.press == QMessageBox::NoButton) box->reject();
      else box->button(c.press)->click();
    });
    // Through the library's own message routing, as the layers below call it.
    const int answer = ui::ShowMessage(
        MessageRequest{"Layout not saved|save now?", "Not saved", Icon::kQuestion, c.buttons, c.defaultButton});
    EXPECT_EQ(answer, c.expected);
    // The bar in the request's text is a line break by the time it reaches the box.
    EXPECT_EQ(shownText, "Layout not saved\nsave now?");
    EXPECT_EQ(shownIcon, QMessageBox::Question);
    EXPECT_EQ(shownDefault, c.expectedDefault);
  }
}

TEST_F(DialogsTest, MessageBoxIcons) {
  const std::pair<Icon, QMessageBox::Icon> icons[] = {
      {Icon::kStop, QMessageBox::Critical}, {Icon::kExclamation, QMessageBox::Warning}, {Icon::kNone, QMessageBox::NoIcon}};
  for (const auto& [icon, expected] : icons) {
    // Starts at an icon that no row expects. A lambda that never ran would then fail even the
    // kNone row, which it would pass if this began as NoIcon.
    QMessageBox::Icon shown = QMessageBox::Question;
    WhenOpen<QMessageBox>([&](QMessageBox* box) {
      shown = box->icon();
      box->button(QMessageBox::Ok)->click();
    });
    toolkit_->ShowMessage(MessageRequest{"t", "c", icon, Buttons::kOk, kButtonOk});
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(DialogsTest, PopupNumbersItemsWithoutSeparators) {
  auto window = Open(Dialog(Unit::kDialogUnits, 200, 100));
  QStringList texts;
  std::vector<bool> enabled;
  WhenOpen<QMenu>([&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      // A separator is a QAction like the others in the menu's list, so it is recorded as "-" to
      // keep `texts` and `enabled` in step with the four entries.
      texts << (action->isSeparator() ? QString("-") : action->text());
      enabled.push_back(action->isEnabled());
    }
    // Enter triggers whichever action is active, so the last one is made active first. The key
    // event goes straight to the menu and doesn't depend on which window has the keyboard focus.
    menu->setActiveAction(menu->actions().last());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &enter);
  });
  // The result counts from 1 and skips separators: Band view is 1, Form view is 2 although "~"
  // disables it, and Properties is 3, not 4.
  EXPECT_EQ(toolkit_->Popup("&Band view|~&Form view|-|&Properties", 10, 10), 3);
  EXPECT_EQ(texts, (QStringList{"&Band view", "&Form view", "-", "&Properties"}));
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, true}));

  // Closing the menu without a choice gives 0, which is free for this because items start at 1.
  WhenOpen<QMenu>([](QMenu* menu) { menu->close(); });
  EXPECT_EQ(toolkit_->Popup("A|B", 0, 0), 0);
}

TEST_F(DialogsTest, FileFiltersAndCursors) {
  // The toolkit's filter alternates description and pattern, divided by bars. Qt wants the pattern
  // in brackets after its description and ";;" between filters. Several patterns for one
  // description are split by semicolons here and by spaces in Qt.
  EXPECT_EQ(QtFileFilter("Data files|*.tps|All files|*.*"), "Data files (*.tps);;All files (*.*)");
  EXPECT_EQ(QtFileFilter("Pictures|*.bmp;*.png"), "Pictures (*.bmp *.png)");
  EXPECT_EQ(QtFileFilter(""), "");
  toolkit_->SetCursor(kCursorWait);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  toolkit_->SetCursor(kCursorNormal);
  // Going back to the normal cursor must remove the override altogether. An arrow left as an
  // override would hide the cursors that single widgets set for themselves.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(toolkit_->GetCursor(), kCursorNormal);
}

TEST_F(DialogsTest, NestedWindowsTrackTheActiveOne) {
  auto outer = Open(Dialog(Unit::kDialogUnits, 200, 100));
  EXPECT_EQ(toolkit_->ActiveWindow(), outer.get());
  {
    auto inner = Open(Dialog(Unit::kDialogUnits, 100, 50));
    EXPECT_EQ(toolkit_->ActiveWindow(), inner.get());
    // Closing `inner` hands the active place back at once, while the object still exists. The
    // check after the block shows that destroying it later doesn't disturb this.
    inner->Close();
    EXPECT_EQ(toolkit_->ActiveWindow(), outer.get());
  }
  EXPECT_EQ(toolkit_->ActiveWindow(), outer.get());
}

}  // namespace
}  // namespace velmor::ui::qt

namespace velmor::ui::qt {
namespace {

TEST_F(DialogsTest, FileDialogsCarryTitleAndFilters) {
  QString title;
  QStringList filters;
  WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    filters = dialog->nameFilters();
    dialog->selectFile("/tmp/export.tps");
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept takes the selected file
  });
  std::string file = "start.tps";
  ASSERT_TRUE(toolkit_->SaveFileDialog("Select file to export to", file, "Data files|*.tps|All files|*.*",
                                       Toolkit::ExistingFile::kTake));
  EXPECT_EQ(title, "Select file to export to");
  EXPECT_EQ(filters, (QStringList{"Data files (*.tps)", "All files (*.*)"}));
  EXPECT_EQ(file, "/tmp/export.tps");

  WhenOpen<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  std::string unchanged = "keep.tps";
  EXPECT_FALSE(toolkit_->OpenFileDialog("Open", unchanged, "All files|*.*"));
  EXPECT_EQ(unchanged, "keep.tps");
}

// Picking a file that exists: a dialog that only names the file (the export
// file, started afresh or added to later) takes it; one whose file is then
// written over asks first. Asked on an export file, "Do you want to replace
// it?" told a user about to add to it that it would be replaced.
TEST_F(DialogsTest, SaveDialogAsksAboutAFileThatExistsOnlyWhenItIsWrittenOver) {
  const std::string existing = (std::filesystem::temp_directory_path() / "velmor-dialogs-existing.tps").string();
  { std::ofstream(existing) << "designs"; }
  bool asked = false;
  for (const auto& [mode, asks] : {std::pair{Toolkit::ExistingFile::kTake, false},
                                   std::pair{Toolkit::ExistingFile::kAskToReplace, true}}) {
    asked = false;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
      dialog->selectFile(QString::fromStdString(existing));
      // The dialog's question, if it asks one, is open within accept.
      QTimer::singleShot(0, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          asked = true;
          box->button(QMessageBox::Yes)->click();
        }
      });
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, with its check of the file
    });
    std::string file = "start.tps";
    ASSERT_TRUE(toolkit_->SaveFileDialog("Select file to export to", file, "All files|*.*", mode));
    EXPECT_EQ(asked, asks);
    EXPECT_EQ(std::filesystem::path(file).filename(), std::filesystem::path(existing).filename());
  }
  QCoreApplication::processEvents();  // a question timer left from the first round
  std::filesystem::remove(existing);
}

}  // namespace
}  // namespace velmor::ui::qt

namespace velmor::ui::qt {
namespace {

TEST_F(DialogsTest, ColourAndFontDialogsHandBackPlatformValues) {
  WhenOpen<QColorDialog>([](QColorDialog* dialog) {
    // The three channels differ, so a swapped order would show: 0x11 + (0x22 << 8) + (0x33 << 16)
    // = 0x332211.
    dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
    dialog->accept();
  });
  int colour = 255;
  ASSERT_TRUE(toolkit_->ColorDialog("Select fill color", colour));
  EXPECT_EQ(colour, 0x332211);  // red in the low byte

  // The modal widget here is a plain QDialog with the QFontDialog as a child. The font is
  // therefore set on the child, but the outer dialog is the one to accept.
  WhenOpen<QDialog>([](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Select report font");
    auto* fonts = dialog->findChild<QFontDialog*>();
    ASSERT_NE(fonts, nullptr);
    QFont chosen("Liberation Serif", 14);
    chosen.setBold(true);
    chosen.setItalic(true);
    fonts->setCurrentFont(chosen);
    dialog->accept();
  });
  FontSpec font{"", 10, 0, 0x0000ff};
  ASSERT_TRUE(toolkit_->FontDialog("Select report font", font));
  EXPECT_EQ(font.name, "Liberation Serif");
  EXPECT_EQ(font.size, 14);
  // The mask separates the weight from the style flags, so italic doesn't disturb the comparison
  // and is tested on its own.
  EXPECT_EQ(font.style & 0xfff, kFontWeightBold);
  EXPECT_TRUE(font.style & kFontItalic);
  EXPECT_EQ(font.color, 0x0000ff);  // kept when the colour was not touched

  WhenOpen<QDialog>([](QDialog* dialog) { dialog->reject(); });
  FontSpec unchanged{"Serif", 9, 0, 0};
  EXPECT_FALSE(toolkit_->FontDialog("Select report font", unchanged));
  EXPECT_EQ(unchanged.size, 9);
}

// Regression: OK in the font dialog without a change made DejaVu Sans at
// weight 400 oblique (the dialog preselected that face's "Oblique" style).
TEST_F(DialogsTest, FontDialogOkWithoutChangesReturnsTheFontUnchanged) {
  // What comes back must equal what went in, even where Qt would have to fill in a value: a style
  // of 0 must not turn into normal weight, nor a colour of -1 into a real colour.
  const FontSpec cases[] = {
      {"DejaVu Sans", 10, kFontWeightNormal, 0},
      {"DejaVu Sans", 12, kFontWeightBold, 0x00ff00},
      {"DejaVu Sans", 9, kFontWeightNormal | kFontItalic, 0},
      {"DejaVu Serif", 11, kFontWeightNormal | kFontItalic, 255},
      {"DejaVu Serif", 8, kFontWeightBold | kFontItalic, 0},
      {"Liberation Sans", 10, kFontWeightNormal | kFontUnderline | kFontStrikeout, 0},
      {"Liberation Serif", 14, kFontWeightBold | kFontUnderline, 0x123456},
      {"Liberation Mono", 10, 0, 0},  // style not set
      {"", 0, 0, 0},                  // nothing chosen yet
      {"DejaVu Sans Mono", 7, kFontWeightBold, -1},
  };
  for (const FontSpec& given : cases) {
    WhenOpen<QDialog>([](QDialog* dialog) { dialog->accept(); });
    FontSpec font = given;
    ASSERT_TRUE(toolkit_->FontDialog("Select report font", font));
    EXPECT_EQ(font.name, given.name);
    EXPECT_EQ(font.size, given.size) << given.name;
    EXPECT_EQ(font.style, given.style) << given.name;
    EXPECT_EQ(font.color, given.color) << given.name;
  }
}

// Regression: Esc in the font dialog hid the font lists inside it and left
// the dialog open and empty, and Enter on the list of faces did the same.
TEST_F(DialogsTest, EscAndEnterInTheFontDialogCloseItWhole) {
  struct Case {
    const char* where;
    int key;
    bool accepted;
  };
  const Case cases[] = {
      {"QLineEdit", Qt::Key_Escape, false},
      {"QLineEdit", Qt::Key_Return, true},
      {"QListView", Qt::Key_Escape, false},
      {"QListView", Qt::Key_Return, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where) + (c.key == Qt::Key_Escape ? " Esc" : " Enter"));
    bool stillOpen = false;
    WhenOpen<QDialog>([&](QDialog* dialog) {
      auto* fonts = dialog->findChild<QFontDialog*>();
      ASSERT_NE(fonts, nullptr);
      QWidget* target = c.where == std::string("QLineEdit") ? static_cast<QWidget*>(fonts->findChild<QLineEdit*>())
                                                            : fonts->findChild<QListView*>();
      ASSERT_NE(target, nullptr);
      target->setFocus();
      QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
      QApplication::sendEvent(target, &key);
      stillOpen = dialog->isVisible();
      EXPECT_TRUE(fonts->isVisible() || !stillOpen);
      if (stillOpen) dialog->reject();
    });
    FontSpec font{"DejaVu Sans", 10, kFontWeightNormal, 0};
    EXPECT_EQ(toolkit_->FontDialog("Select report font", font), c.accepted);
    EXPECT_FALSE(stillOpen);
  }
}

// A change of one property changes that one only.
TEST_F(DialogsTest, FontDialogChangesOnlyWhatWasChanged) {
  WhenOpen<QDialog>([](QDialog* dialog) {
    auto* fonts = dialog->findChild<QFontDialog*>();
    QFont now = fonts->currentFont();
    EXPECT_FALSE(now.italic()) << "preselected as given";
    EXPECT_EQ(now.weight(), QFont::Normal);
    // Starts from the dialog's current font and alters only the size, 10 to 16, so a difference in
    // name or style afterwards must come from the dialog code.
    now.setPointSize(16);
    fonts->setCurrentFont(now);
    dialog->accept();
  });
  FontSpec font{"DejaVu Sans", 10, kFontWeightNormal, 0};
  ASSERT_TRUE(toolkit_->FontDialog("Select report font", font));
  EXPECT_EQ(font.name, "DejaVu Sans");
  EXPECT_EQ(font.size, 16);
  EXPECT_EQ(font.style, kFontWeightNormal);
}

}  // namespace
}  // namespace velmor::ui::qt

namespace velmor::ui::qt {
namespace {

TEST(ChosenFileNameTest, FilesInTheWorkingDirectoryOrBelowAreNamedRelativeToIt) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // The path is tidied before it is compared: /srv/store/../store/images/a.bmp becomes
  // /srv/store/images/a.bmp and so lies below the directory. Files elsewhere keep their full path.
  const Case cases[] = {
      {"/srv/store/logo.png", "logo.png"},
      {"/srv/store/images/logo.png", "images/logo.png"},
      {"/srv/store/../store/images/a.bmp", "images/a.bmp"},
      {"/srv/other/logo.png", "/srv/other/logo.png"},
      {"/srv/storehouse/logo.png", "/srv/storehouse/logo.png"},  // a name that only begins like it
      {"/logo.png", "/logo.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChosenFileName(c.path, "/srv/store"), c.expected) << c.path;
  EXPECT_EQ(ChosenFileName("/srv/store/logo.png", ""), "/srv/store/logo.png");
}

}  // namespace
}  // namespace velmor::ui::qt
