// SPDX-License-Identifier: Apache-2.0
#include "store/open.h"

#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::store {

namespace {

// A table added to StoreTables also needs a line here.
template <class Visit>
void EachInOrder(Visit&& visit) {
  StoreTables& s = Store();
  visit(s.bonTypes);
  visit(s.contents);
  visit(s.layouts);
  visit(s.allFields);
  visit(s.fonTypes);
  visit(s.paperFor);
  visit(s.lTypes);
}

}  // namespace

void AcquireStoreTables() {
  EachInOrder([](auto& table) { support::Acquire(table); });
}

void ReleaseStoreTables() {
  EachInOrder([](auto& table) { support::Release(table); });
}

}  // namespace velmor::store
