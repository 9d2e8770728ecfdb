// SPDX-License-Identifier: Apache-2.0
// Qt's own dialogs speak the user's language through the system's Qt
// translations. In a child process, so that the German catalogue reaches
// no other test.
#include <sys/wait.h>
#include <unistd.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <filesystem>

#include "tests/ui_qt/qt_fixture.h"

namespace velmor::ui::qt {
namespace {

using QtTranslationsTest = QtFixture;

// 0 when the colour dialog's title is translated, 1 when not, 2 when no
// translation of the locale was found.
int TranslatedInChild(const QLocale& locale) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (!InstallQtTranslations(locale)) ::_exit(2);
    const QString title = QCoreApplication::translate("QColorDialog", "Select Color");
    ::_exit(title != QStringLiteral("Select Color") && !title.isEmpty() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(QtTranslationsTest, QtsOwnDialogsFollowTheLocale) {
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!std::filesystem::exists((dir + "/qtbase_de.qm").toStdString())) {
    GTEST_SKIP() << "no Qt translations in " << dir.toStdString() << " (Debian: qt6-translations-l10n)";
  }
  EXPECT_EQ(TranslatedInChild(QLocale(QLocale::German, QLocale::Germany)), 0);
  EXPECT_EQ(TranslatedInChild(QLocale(QLocale::French, QLocale::France)), 0);
  // English stays English, with or without a catalogue of its own.
  EXPECT_NE(TranslatedInChild(QLocale(QLocale::English, QLocale::UnitedStates)), 0);
}

}  // namespace
}  // namespace velmor::ui::qt
