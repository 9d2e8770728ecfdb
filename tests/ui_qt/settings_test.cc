// SPDX-License-Identifier: Apache-2.0
// The user's settings on the Qt back end: kept in memory unless the options
// name a place, and then read back by a later toolkit as a later run would.
#include <QSettings>
#include <unistd.h>

#include <filesystem>

#include "tests/ui_qt/qt_fixture.h"

namespace velmor::ui::qt {
namespace {

using QtSettingsTest = QtFixture;

TEST_F(QtSettingsTest, FileSettingsOutliveTheToolkitAndMemorySettingsDoNot) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velmor-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "settings.ini").string();
  Options options;
  options.settings = Options::Settings::kFile;
  options.settingsFile = file;
  Install(options);
  EXPECT_EQ(toolkit_->ReadSetting("View/ShowGrid"), std::nullopt);
  toolkit_->WriteSetting("View/ShowGrid", "1");
  Install(options);  // the next run
  EXPECT_EQ(toolkit_->ReadSetting("View/ShowGrid"), "1");
  EXPECT_EQ(QSettings(QString::fromStdString(file), QSettings::IniFormat).value("View/ShowGrid").toString(), "1");

  Install(Options{});  // tests and scripts: memory only
  EXPECT_EQ(toolkit_->ReadSetting("View/ShowGrid"), std::nullopt);
  toolkit_->WriteSetting("View/SnapToGrid", "1");
  EXPECT_EQ(toolkit_->ReadSetting("View/SnapToGrid"), "1");
  Install(Options{});
  EXPECT_EQ(toolkit_->ReadSetting("View/SnapToGrid"), std::nullopt);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmor::ui::qt
