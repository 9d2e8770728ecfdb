// SPDX-License-Identifier: Apache-2.0
// Fault injection for tests: every table file is opened through a thin SQLite
// VFS that wraps the default one, so a test can make the n-th write from now
// fail with an I/O error (errno EIO by default), as a full or failing disk
// would. With nothing armed the VFS passes every call straight through.
//
// Writes counted are xWrite calls on any file of any connection (database and
// journal). Thread safety: none.
#pragma once

#include <cerrno>

namespace velmor::table::fault {

// The nth write from now (1 = the next) fails; with persistent, every write
// after it fails too. Re-arming replaces the previous setting.
void FailNthWrite(int nth, bool persistent = false, int errnoValue = EIO);
// Disarms; all writes pass again.
void Clear();
// Writes seen since the last FailNthWrite or Clear.
int WritesSeen();
// Writes that were made to fail since then.
int WritesFailed();

}  // namespace velmor::table::fault
