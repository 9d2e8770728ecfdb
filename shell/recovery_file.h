// SPDX-License-Identifier: Apache-2.0
// Recovery files: what the designer keeps of a changed design while it is
// open, so that a designer that dies (a crash, a kill, a power cut) loses
// nothing but the last moments.
//
// A file holds the design's records as a save would write them (the edit
// history's snapshot), the design number, name and report type, the store it
// belongs to, the process that wrote it and when the design was last
// changed, behind a checksum. It is written whole or not at all: to a
// temporary file beside it, flushed, then renamed over it; mode 0600.
//
// Where: RecoveryDirectory(). One file per store and designer process
// (named after both, with the host), so that two desks on one server store,
// or two designers on one desk, never write the same file.
//
// Thread safety: none; the user-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/contents.h"

namespace velmor::shell {

struct RecoveryFile {
  std::string store;          // StoreIdentity() of the store the design belongs to
  int32_t design = 0;         // R_D:DESIGNNUMBER; 0 never saved
  int32_t type = 0;           // R_T:TYPENUMBER
  std::string designName;     // "" when never saved
  std::string typeName;
  std::string host;           // of the process that wrote it
  int64_t pid = 0;
  int64_t started = 0;        // the process's start time (ticks since boot), so a reused pid is not taken for it
  int64_t changedAt = 0;      // seconds since the epoch: the design's last change
  uint64_t storedDigest = 0;  // store::DesignDigest of the design as it was loaded; 0 never saved
  std::vector<store::ContentRecord> records;
};

std::string EncodeRecovery(const RecoveryFile& file);
// The file, or nullopt with *problem saying why it cannot be used: not a
// recovery file, from a newer format, or damaged (cut short, changed).
std::optional<RecoveryFile> DecodeRecovery(std::string_view bytes, std::string* problem);

// Where recovery files are kept: VELMOR_RECOVERY_DIR when set; else the
// directory a caller set (scripts: their --dir or the working directory);
// else, on the headless toolkit, the working directory; else
// $XDG_STATE_HOME/velmor/recovery, else ~/.local/state/velmor/recovery.
std::string RecoveryDirectory();
void SetRecoveryDirectory(std::string directory);  // "" goes back to the user's

// The store the working directory's setting names: the absolute path of the
// store file, or the server's connection string without its password.
std::string StoreIdentity();

// This process's recovery file for the store.
std::string RecoveryPath(const std::string& store);

// Writes the file atomically; false with *error on failure (the previous
// file, if any, is then left as it was).
bool WriteRecoveryFile(const std::string& path, const RecoveryFile& file, std::string* error);

// A recovery file of the store left by a designer that is gone.
struct LeftRecovery {
  std::string path;
  std::optional<RecoveryFile> file;  // nullopt: unusable, see problem
  std::string problem;
};
// Oldest change first. Files of live processes, of other hosts (whose
// processes cannot be seen from here) and of other stores are left alone.
std::vector<LeftRecovery> LeftRecoveries(const std::string& store);

// Moves an unusable file out of the way (beside it, ".set-aside", never over
// another); returns where it went, "" when it could not be moved.
std::string SetAside(const std::string& path);

// This process's start time, as RecoveryFile::started.
int64_t ProcessStarted(int64_t pid);

}  // namespace velmor::shell
