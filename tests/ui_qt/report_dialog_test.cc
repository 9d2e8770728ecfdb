// SPDX-License-Identifier: Apache-2.0
// The report properties dialog on the Qt back end: its font as the real
// font dialog shows it and hands it back.
#include <QApplication>
#include <QFontDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "dialogs/report_properties.h"
#include "dialogs/transfer.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/qt/window.h"
#include "tests/common/scratch_test.h"

namespace velmor::ui::qt {
namespace {

class ReportDialogTest : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    toolkit_ = nullptr;
    qt_ = &InstallQtToolkit(Options{1.0, 96});
  }

  static QPushButton* Button(QtWindow& window, const QString& text) {
    for (QPushButton* button : window.TopLevel()->findChildren<QPushButton*>()) {
      if (button->text() == text) return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
  }

  // Opens the font dialog from the report properties, lets `choose` act on
  // it and accepts it, then presses OK. Returns the record handed back.
  dialogs::ReportPropertyRecord ChooseFont(const dialogs::ReportPropertyRecord& record,
                                           const std::function<void(QFontDialog&)>& choose) {
    int step = 0;
    qt_->SetIdleHook([&](QtWindow& window) {
      if (step++ == 0) {
        QTimer::singleShot(0, [&] {
          auto* dialog = static_cast<QDialog*>(QApplication::activeModalWidget());
          auto* fonts = dialog ? dialog->findChild<QFontDialog*>() : nullptr;
          ASSERT_NE(fonts, nullptr);
          choose(*fonts);
          dialog->accept();
        });
        if (QPushButton* font = Button(window, "&Font")) font->click();
      } else if (QPushButton* ok = Button(window, "OK")) {
        ok->click();
      } else {
        window.Close();
      }
    });
    dialogs::Shared().report = record;
    dialogs::ReportProporties();
    qt_->SetIdleHook({});
    EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCompleted);
    return dialogs::Shared().report;
  }

  QtToolkit* qt_ = nullptr;
};

dialogs::ReportPropertyRecord Letter() {
  dialogs::ReportPropertyRecord record;
  record.unit = '1';
  record.orientation = 'P';
  record.paperWidth = 8500;
  record.paperHeight = 11000;
  record.detailLeft = 800;
  record.detailTop = 800;
  record.detailWidth = 6900;
  record.detailHeight = 9400;
  return record;
}

// Regression: a report font of no style set showed as Regular; Regular
// chosen there came back as no style, which prints bold.
TEST_F(ReportDialogTest, RegularChosenForAFontWithoutStyleIsKept) {
  dialogs::ReportPropertyRecord record = Letter();
  record.fontName = "Liberation Serif";
  record.fontSize = 11;
  const dialogs::ReportPropertyRecord back = ChooseFont(record, [](QFontDialog& fonts) {
    EXPECT_TRUE(fonts.currentFont().bold());  // as the report prints it
    QFont regular = fonts.currentFont();
    regular.setStyleName("Regular");  // the style list's row
    fonts.setCurrentFont(regular);
  });
  EXPECT_EQ(back.fontName, "Liberation Serif");
  EXPECT_EQ(back.fontSize, 11);
  EXPECT_EQ(back.fontStyle, kFontWeightNormal);

  // No font at all: OK without a change gives the font the report printed.
  const dialogs::ReportPropertyRecord unset = ChooseFont(Letter(), [](QFontDialog&) {});
  EXPECT_EQ(unset.fontName, "Arial");
  EXPECT_EQ(unset.fontSize, 10);
  EXPECT_EQ(unset.fontStyle, kFontWeightBold);
}

}  // namespace
}  // namespace velmor::ui::qt
