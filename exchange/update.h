// SPDX-License-Identifier: Apache-2.0
// UpdateDatabase: carries the new-reports file RPTNEW1.TPS into the store
// VELMOR1.TPS, replacing the records of LTypes, FonTypes, BonTypes and
// AllFields with those of the file's tables of the same names. A backup
// VELMOR1.TPB of the whole store is made first and kept until the update
// succeeds; a backup found at start means an earlier update went wrong, and
// the user is asked whether to restore it. Backup and restore copy the data
// file through the table layer, never byte by byte: the backup appears under
// its name only when complete, and only a backup that is a whole store is
// restored (one that is not is kept aside as VELMOR1.TPB.damaged, the user is
// told, and the store stays as it is). A restore puts back only the four
// tables the update changes, so that designs saved by other desks since the
// backup was made are kept; a store that is no table file any more is
// replaced whole by the restore.
//
// Leaves dialogs::Shared().response: kResponseCompleted when there was nothing
// to do or the update succeeded; kResponseCancelled when the update or a
// restore failed, the user declined to restore, or no backup could be made
// (then the store is not touched). Runs before any store table is open, on
// the current toolkit (a progress window, message boxes). Registered as
// procedure "UPDATEDATABASE".
#pragma once

#include <functional>
#include <string>

namespace velmor::exchange {

inline constexpr const char* kStoreFile = "VELMOR1.TPS";
inline constexpr const char* kBackupFile = "VELMOR1.TPB";
inline constexpr const char* kUpdateFile = "RPTNEW1.TPS";

// What the progress window shows, handed to an observer after every redraw.
struct UpdateProgress {
  std::string title;  // the step title
  int count = 0;      // operations done in this step
  int total = 0;      // records of both tables of the step
  int percent = 0;    // 0..100
};
using UpdateObserver = std::function<void(const UpdateProgress&)>;

void UpdateDatabase(const UpdateObserver& observer = {});

}  // namespace velmor::exchange
