// SPDX-License-Identifier: Apache-2.0
// The checked open of every table and the open counters.
//
// CheckedOpen opens a table shared for reading and writing and returns only
// with the table open: a missing table is created silently (unless the caller
// refuses, see Missing), a lock left by
// another process is waited for ("Recover=10"), damaged keys are rebuilt if
// the user agrees; every other failure shows a standard warning and ends the
// application through platform::Halt (see support/warnings.h).
//
// Acquire/Release implement the open counters: Acquire opens the table with
// the checked open when its counter is 0 and raises the counter; Release
// lowers it and closes the table when it reaches 0 (a counter already at 0 is
// left alone and the table is not touched).
#pragma once

#include "platform/table/table.h"

namespace velmor::support {

// What the checked open does with a table that does not exist. The printing
// path refuses: an empty new store would only print nothing.
enum class Missing { kCreate, kRefuse };

// True with the table open; false only with Missing::kRefuse and a missing
// table (error 2 in the table's GetError and table::LastError).
bool CheckedOpen(table::Table& table, Missing missing = Missing::kCreate);

// True when the table is open afterwards; a refused open leaves `used` as it
// was.
bool Acquire(table::Table& table, int& used, Missing missing = Missing::kCreate);
void Release(table::Table& table, int& used);

// The same for a table object with its counter in a member named Used
// (store::StoreTable).
template <class T>
bool Acquire(T& table, Missing missing = Missing::kCreate) {
  return Acquire(table, table.Used, missing);
}
template <class T>
void Release(T& table) {
  Release(table, table.Used);
}

}  // namespace velmor::support
