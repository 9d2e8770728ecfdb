// SPDX-License-Identifier: Apache-2.0
// The checked open of every table and the open counters.
//
// CheckedOpen opens a table shared for reading and writing and returns only
// with the table open: a missing table is created silently, a lock left by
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

void CheckedOpen(table::Table& table);

void Acquire(table::Table& table, int& used);
void Release(table::Table& table, int& used);

// The same for a table object with its counter in a member named Used
// (store::StoreTable).
template <class T>
void Acquire(T& table) {
  Acquire(table, table.Used);
}
template <class T>
void Release(T& table) {
  Release(table, table.Used);
}

}  // namespace velmor::support
