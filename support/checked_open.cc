// SPDX-License-Identifier: Apache-2.0
#include "support/checked_open.h"

#include "platform/halt.h"
#include "support/warnings.h"

namespace velmor::support {

namespace {

bool Opened(int code) { return code == table::kNoError || code == table::kAlreadyOpen; }

}  // namespace

bool CheckedOpen(table::Table& table, Missing missing) {
  const std::string name = table.Name();
  int code = table.Open(table::OpenMode::kShared);
  if (code == table::kFileLocked) {
    table.Send("Recover=10");
    code = table.Open(table::OpenMode::kShared);
  }
  switch (code) {
    case table::kNoError:
    case table::kAlreadyOpen:
      return true;
    case table::kFileNotFound:
      if (missing == Missing::kRefuse) return false;
      if (table.Create() != table::kNoError) StandardWarning(kWarningCreate, name);
      if (!Opened(table.Open(table::OpenMode::kShared))) StandardWarning(kWarningOpenCreated, name);
      return true;
    case table::kLayoutMismatch:
      StandardWarning(kWarningInvalidFile, name);
      return true;
    case table::kRebuildKeys:
      StandardWarning(kWarningInvalidKey, name);
      if (table.BuildKeys() != table::kNoError) StandardWarning(kWarningKeyRebuild, name);
      code = table.Open(table::OpenMode::kShared);
      break;
    default:
      break;
  }
  if (!Opened(code)) {
    StandardWarning(kWarningFileAccess, name);
    platform::Halt(platform::kHaltStatus, "Disk Error");
  }
  return true;
}

bool Acquire(table::Table& table, int& used, Missing missing) {
  if (used == 0 && !CheckedOpen(table, missing)) return false;
  ++used;
  return true;
}

void Release(table::Table& table, int& used) {
  if (used <= 0) return;
  if (--used == 0) table.Close();
}

}  // namespace velmor::support
