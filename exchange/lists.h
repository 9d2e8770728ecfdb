// SPDX-License-Identifier: Apache-2.0
// The two browse lists of the export and import dialogs: all report types by
// name on the right, and on the left the designs of the highlighted report
// type, from a table of the Layouts layout (the store's Layouts or an export
// file's E_Design) in the order of a given key. Switching the report type
// refills the designs list from its start.
//
// REQUIRES: R_Types and the designs table are open before the window's first
// event and outlive the lists; the window outlives them too.
#pragma once

#include <cstdint>
#include <memory>

#include "dialogs/browse.h"
#include "platform/table/table.h"
#include "platform/ui/toolkit.h"

namespace velmor::exchange {

enum class ListEvent {
  kIgnored,            // not an event of either list
  kHandled,            // the lists dealt with it
  kTypeChanged,        // another report type is highlighted (designs refilled)
  kTypeAccepted,       // the report types list was double-clicked
  kDesignSelected,     // the highlighted design is in the designs table's buffer
  kDesignDoubleClick,  // a design was double-clicked
};

// A list control of 32 characters and ten lines, in dialog units; the lists
// set their line count to ten when they are made.
ui::ControlDef ListControl(int number, const char* useName, int x, int y);

class TypeAndDesignLists {
 public:
  TypeAndDesignLists(ui::Window& window, int typesList, int designsList, table::Table& designs, int designKey);
  ~TypeAndDesignLists();
  TypeAndDesignLists(const TypeAndDesignLists&) = delete;
  TypeAndDesignLists& operator=(const TypeAndDesignLists&) = delete;

  ListEvent Handle(const ui::Event& event);

  dialogs::BrowseList& types() { return *types_; }
  dialogs::BrowseList& designs() { return *designs_; }
  // The type number of the highlighted report type; 0 when the list is empty.
  int32_t TypeNumber() const { return type_; }
  bool Failed() const { return types_->Failed() || designs_->Failed(); }

 private:
  bool TakeType();

  int32_t type_ = 0;
  std::unique_ptr<dialogs::BrowseList> types_;
  std::unique_ptr<dialogs::BrowseList> designs_;
};

}  // namespace velmor::exchange
