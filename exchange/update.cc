// SPDX-License-Identifier: Apache-2.0
#include "exchange/update.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "exchange/common.h"
#include "platform/files.h"
#include "platform/table/table.h"
#include "platform/ui/message.h"
#include "platform/ui/procedures.h"
#include "platform/ui/toolkit.h"
#include "store/copy.h"
#include "store/tables.h"
#include "support/catalogue.h"

namespace velmor::exchange {
namespace {

enum Control : int { kTitle = 1, kBar, kPercent };

constexpr size_t kTitleLength = 50;

class ProgressWindow {
 public:
  explicit ProgressWindow(const UpdateObserver& observer) : observer_(observer) {
    ui::WindowDef def;
    def.name = "UPDATEDATABASE";
    def.title = Text("CaptionUpdatingDatabase");
    def.unit = ui::Unit::kDialogUnits;
    def.width = 220;
    def.height = 50;
    def.controls.push_back(ui::MakeControl(ui::ControlKind::kString, kTitle, "?Title", 8, 6, 204, 10));
    def.controls.push_back(ui::MakeControl(ui::ControlKind::kProgress, kBar, "?Progress", 8, 20, 170, 10)
                               .With(ui::Prop::kRangeLow, 0)
                               .With(ui::Prop::kRangeHigh, 100));
    def.controls.push_back(ui::MakeControl(ui::ControlKind::kString, kPercent, "?Percent", 184, 20, 28, 10, "0%"));
    window_ = ui::CurrentToolkit().OpenWindow(def);
  }

  void Begin(const std::string& title, int total) {
    state_ = UpdateProgress{support::CutToLength(title, kTitleLength), 0, total, 0};
    if (window_) window_->SetText(kTitle, ui::Prop::kText, state_.title);
    Show();
  }

  void Step() {
    ++state_.count;
    state_.percent = Percent(state_.count, state_.total);
    Show();
  }

 private:
  void Show() {
    if (window_) {
      window_->SetInt(kBar, ui::Prop::kValue, state_.percent);
      window_->SetText(kPercent, ui::Prop::kText, std::to_string(state_.percent) + "%");
      window_->Redisplay();
    }
    if (observer_) observer_(state_);
  }

  const UpdateObserver& observer_;
  std::unique_ptr<ui::Window> window_;
  UpdateProgress state_;
};

struct Pair {
  table::Table& store;
  table::Table& update;
  const char* titleKey;
};

int64_t CountOf(table::Table& table) {
  if (!table.IsOpen()) return 0;
  return std::max<int64_t>(table.Records(), 0);
}

// Replaces the store table's records with the update table's; false when
// anything failed (the pair is still carried as far as it goes).
bool CarryPair(const Pair& pair, ProgressWindow& progress) {
  bool ok = true;
  if (pair.store.Open(table::OpenMode::kDenyWrite) != 0) ok = false;
  if (pair.update.Open(table::OpenMode::kDenyWrite) != 0) ok = false;
  const int64_t total = CountOf(pair.store) + CountOf(pair.update);
  progress.Begin(Text(pair.titleKey), static_cast<int>(std::min<int64_t>(total, INT32_MAX)));

  if (pair.store.IsOpen()) {
    pair.store.SetStart();
    int read = 0;
    while ((read = pair.store.Next()) == 0) {
      if (pair.store.Delete() != 0) ok = false;
      progress.Step();
    }
    if (read != table::kRecordNotAvailable) ok = false;
  }
  if (pair.update.IsOpen()) {
    pair.update.SetStart();
    int read = 0;
    while ((read = pair.update.Next()) == 0) {
      if (pair.store.IsOpen()) {
        std::memcpy(pair.store.Buffer(), pair.update.Buffer(), pair.store.RecordSize());
        if (pair.store.Add() != 0) ok = false;
      } else {
        ok = false;
      }
      progress.Step();
    }
    if (read != table::kRecordNotAvailable) ok = false;
  }
  if (pair.update.Close() != 0) ok = false;
  if (pair.store.Close() != 0) ok = false;
  return ok;
}

// A free name beside the backup under which a broken one is kept for the user.
std::string AsideName(const std::string& backup) {
  std::string name = backup + ".damaged";
  for (int n = 2; platform::FileExists(name) || platform::FileExists(name + "-journal"); ++n) {
    name = backup + ".damaged-" + std::to_string(n);
  }
  return name;
}

// Moves a backup that is not a whole store out of the way (with the journal
// it may have) and tells the user; the store is not touched.
void KeepBrokenBackup() {
  const std::string backup = table::StoreFilePath(kBackupFile);
  std::string kept = backup;
  const std::string aside = AsideName(backup);
  if (platform::RenameNoReplace(backup, aside).ok()) {
    kept = aside;
    const std::string journal = backup + "-journal";
    if (platform::FileExists(journal)) platform::RenameNoReplace(journal, aside + "-journal");
  }
  ui::ShowMessage({Text("MsgBackupNotWhole") + " " + kept, Text("MsgCapImportError"), ui::Icon::kExclamation,
                   ui::Buttons::kOk, ui::kButtonOk});
}

// Copies the backup onto the store, but only a backup that is a whole store;
// false (after telling the user) when a whole backup could not be copied.
bool Restore() {
  if (store::VerifyStoreBackup().code != 0) {
    KeepBrokenBackup();
    return true;
  }
  table::Error error = store::RestoreStore();
  if (error.code == 0) return true;
  ui::ShowMessage({ErrorMessage("MsgRestoreFailed", error), Text("MsgCapImportError"), ui::Icon::kNone,
                   ui::Buttons::kOk, ui::kButtonOk});
  return false;
}

bool AskRestore(const char* textKey) {
  return ui::ShowMessage({Text(textKey), Text("MsgCapImportError"), ui::Icon::kQuestion, ui::Buttons::kYesNo,
                          ui::kButtonYes}) == ui::kButtonYes;
}

// Makes the backup; it appears under its name only when complete.
bool MakeBackup() { return store::BackupStore().code == 0; }

int Run(const UpdateObserver& observer) {
  using dialogs::kResponseCancelled;
  using dialogs::kResponseCompleted;
  if (store::StoreBackupExists()) {
    if (!AskRestore("MsgLastImportFailed")) return kResponseCancelled;
    if (!Restore()) return kResponseCancelled;
  }
  if (!platform::FileExists(kUpdateFile)) return kResponseCompleted;

  ProgressWindow progress(observer);
  ui::Toolkit& toolkit = ui::CurrentToolkit();
  toolkit.SetCursor(ui::kCursorWait);
  // Without a backup a failed update could not be undone, so the store is
  // left alone.
  if (!MakeBackup()) {
    toolkit.SetCursor(ui::kCursorNormal);
    return kResponseCancelled;
  }
  store::StoreTables& s = store::Store();
  store::UpdateTables& u = store::Update();
  const std::vector<Pair> pairs{
      {s.lTypes, u.lTypes, "TypesFileName"},
      {s.fonTypes, u.fonTypes, "FonTFileName"},
      {s.bonTypes, u.bonTypes, "BonTypesFileName"},
      {s.allFields, u.allFields, "FieldsFileName"},
  };
  bool ok = true;
  for (const Pair& pair : pairs) ok = CarryPair(pair, progress) && ok;
  toolkit.SetCursor(ui::kCursorNormal);

  if (ok) {
    // The backup goes first: a start after a kill between the two removals
    // then runs the update again instead of restoring the old store.
    store::RemoveStoreBackup();
    platform::RemoveFile(kUpdateFile);
    return kResponseCompleted;
  }
  if (AskRestore("MsgThisImportFailed")) Restore();
  return kResponseCancelled;
}

VELMOR_UI_PROCEDURE("UPDATEDATABASE", [](const std::vector<std::string>&) { UpdateDatabase(); });

}  // namespace

void UpdateDatabase(const UpdateObserver& observer) {
  dialogs::Shared().response = dialogs::kResponseNone;
  dialogs::Shared().response = Run(observer);
}

}  // namespace velmor::exchange
