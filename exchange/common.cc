// SPDX-License-Identifier: Apache-2.0
#include "exchange/common.h"

#include <algorithm>
#include <cstdint>

#include "exchange/update.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/ui/message.h"
#include "store/tables.h"
#include "support/catalogue.h"
#include "support/warnings.h"

namespace velmor::exchange {
namespace {

// Reached through ExchangeFileName, which returns a reference, so callers assign to the name or
// clear it in place.
struct ExchangeState {
  std::string fileName;
};

// Matches the @s255 picture of the file name entries in both dialogs.
constexpr size_t kFileNameLength = 255;
// The wait for a lock another process holds, as the checked open's "Recover=10".
constexpr int kRecoverSeconds = 10;

}  // namespace

std::string Text(std::string_view key) { return support::Texts().Text(key); }

std::string PlatformError(const table::Error& error) {
  // A file-system error that carries no system code falls through to the table layer's own code
  // and text.
  if (error.code == table::kFileSystemError && error.fileErrorCode != 0) {
    return std::to_string(error.fileErrorCode) + ", " + error.fileErrorText;
  }
  return std::to_string(error.code) + ", " + error.text;
}

std::string ErrorMessage(std::string_view key, const table::Error& error) {
  return Text(key) + " " + PlatformError(error);
}

std::string& ExchangeFileName() { return Context::Current().Get<ExchangeState>().fileName; }

bool NameExportTables(const std::string& path) {
  // A path holding the table separator would name another file and table.
  if (path.empty() || path.find("\\!") != std::string::npos) return false;
  return store::SetExportFile(path) == 0;
}

bool UsableExchangeFile(bool forImport) {
  store::ExportTables& file = store::Export();
  const std::string path = file.design.FilePath();
  table::ExchangeFileCheck check;
  check.requireAll = forImport;
  check.checkValues = true;
  check.readOnly = forImport;
  check.refused = {table::StoreFilePath()};
  table::Error error = table::CheckExchangeFile(path, store::ExportDefs(), check);
  if (error.code == table::kFileLocked) {
    check.waitMs = kRecoverSeconds * 1000;
    error = table::CheckExchangeFile(path, store::ExportDefs(), check);
  }
  if (error.code == 0 || (!forImport && error.code == table::kFileNotFound && !platform::FileExists(path))) return true;
  support::StandardWarning(support::kWarningFileAccess, file.design.Name());
  return false;
}

void ShowError(const std::string& text, const std::string& caption, ui::Icon icon) {
  ui::ShowMessage({text, caption, icon, ui::Buttons::kOk, ui::kButtonOk});
}

ui::ControlDef TextControl(ui::ControlKind kind, int number, const char* useName, int x, int y,
                           const char* textKey) {
  return ui::MakeControl(kind, number, useName, x, y, -1, -1, textKey ? Text(textKey) : std::string());
}

ui::ControlDef ButtonControl(int number, const char* useName, int x, int y, int width, const char* textKey,
                             const char* tipKey, const char* icon) {
  ui::ControlDef def = ui::MakeControl(ui::ControlKind::kButton, number, useName, x, y, width, 14,
                                       textKey ? Text(textKey) : std::string());
  def.With(ui::Prop::kTip, Text(tipKey));
  if (icon) def.With(ui::Prop::kIcon, std::string(icon));
  return def;
}

bool ChooseFile(bool save, const char* titleKey, std::string& fileName) {
  ui::Toolkit& toolkit = ui::CurrentToolkit();
  const std::string directory = toolkit.WorkingDirectory();
  std::string chosen = fileName;
  const std::string title = Text(titleKey);
  const std::string types = Text("FileDialogFileTypes");
  const bool accepted =
      save ? toolkit.SaveFileDialog(title, chosen, types, ui::Toolkit::ExistingFile::kTake)
           : toolkit.OpenFileDialog(title, chosen, types);
  if (!directory.empty()) toolkit.SetWorkingDirectory(directory);
  if (!accepted) return false;
  fileName = support::CutToLength(chosen, kFileNameLength);
  return true;
}

void ShowCount(ui::Window& window, int control, int count) {
  const std::string text = std::to_string(count);
  if (window.GetText(control, ui::Prop::kText) != text) window.SetText(control, ui::Prop::kText, text);
  window.Redisplay(control);
}

int Percent(int64_t done, int64_t total) {
  if (total <= 0) return 0;
  // Multiplying first keeps the fraction: 1 of 3 gives 100 / 3 = 33, where 1 / 3 * 100 would give
  // 0.
  return static_cast<int>(std::clamp<int64_t>(done * 100 / total, 0, 100));
}

}  // namespace velmor::exchange
