// SPDX-License-Identifier: Apache-2.0
#include "exchange/lists.h"

#include <algorithm>
#include <string>

#include "platform/table/record.h"
#include "store/tables.h"

namespace velmor::exchange {
namespace {

constexpr int kListWidth = 150;
constexpr int kListLines = 10;
constexpr int kListHeight = kListLines * 10 + 4;

// "|" would split a row of the list in two.
std::string ListText(std::string text) {
  // The text is a copy, so a name such as A|B shows as A/B while the record keeps its bar.
  std::replace(text.begin(), text.end(), '|', '/');
  return text;
}

}  // namespace

ui::ControlDef ListControl(int number, const char* useName, int x, int y) {
  return ui::MakeControl(ui::ControlKind::kList, number, useName, x, y, kListWidth, kListHeight)
      .With(ui::Prop::kVScroll, 1);
}

TypeAndDesignLists::TypeAndDesignLists(ui::Window& window, int typesList, int designsList, table::Table& designs,
                                       int designKey) {
  using store::Layouts;
  using store::LTypes;
  // The page is the list's line count: the same on every toolkit, whatever
  // the height of a line in its font.
  window.SetInt(typesList, ui::Prop::kLines, kListLines);
  window.SetInt(designsList, ui::Prop::kLines, kListLines);
  dialogs::BrowseConfig types;
  types.table = &store::R_Types();
  types.window = &window;
  types.list = typesList;
  types.orders = {{LTypes::TypeNameKey, {}}};
  types.keyField = LTypes::TYPENAME;
  types.copiedFields = {LTypes::TYPENUMBER, LTypes::TYPENAME, LTypes::STANDARDDESIGN, LTypes::NUMBEROFDETAILS};
  types.display = [](const uint8_t* record) { return ListText(table::ReadString(record + 4, 32)); };
  types_ = std::make_unique<dialogs::BrowseList>(std::move(types));

  dialogs::BrowseConfig list;
  list.table = &designs;
  list.window = &window;
  list.list = designsList;
  // The filter reads type_ when it is called, so a new type needs a refresh but no new
  // configuration. This lambda and resetValue hold this, so the object must stay at its address
  // while the list lives.
  list.orders = {{designKey, [this](const uint8_t* record) { return table::ReadLong(record + 4) == type_; }}};
  list.keyField = Layouts::DESIGNNAME;
  list.copiedFields = {Layouts::DESIGNNUMBER, Layouts::TYPENUMBER, Layouts::DESIGNNAME};
  list.display = [](const uint8_t* record) { return ListText(table::ReadString(record + 8, 32)); };
  list.resetValue = [this] { return static_cast<int64_t>(type_); };
  designs_ = std::make_unique<dialogs::BrowseList>(std::move(list));
}

TypeAndDesignLists::~TypeAndDesignLists() = default;

bool TypeAndDesignLists::TakeType() {
  // Reads the buffer as the types list left it, so that list must handle the event first. With no
  // rows the type becomes 0, whatever the buffer still holds.
  const int32_t now = types_->Rows() > 0 ? store::R_Types().RECORD().TYPENUMBER() : 0;
  const bool changed = now != type_;
  type_ = now;
  return changed;
}

ListEvent TypeAndDesignLists::Handle(const ui::Event& event) {
  using dialogs::BrowseResult;
  const BrowseResult onTypes = types_->Handle(event);
  if (event.control == ui::kWindow) {
    // The designs list follows the type the types list has just taken.
    TakeType();
    designs_->Handle(event);
    return ListEvent::kIgnored;
  }
  switch (onTypes) {
    case BrowseResult::kNewSelection: {
      const bool changed = TakeType();
      // Refreshes even when the type number stays the same; only the returned event tells the two
      // cases apart.
      designs_->RefreshWindow();
      return changed ? ListEvent::kTypeChanged : ListEvent::kHandled;
    }
    case BrowseResult::kDoubleClick: return ListEvent::kTypeAccepted;
    case BrowseResult::kHandled: return ListEvent::kHandled;
    case BrowseResult::kIgnored: break;
  }
  switch (designs_->Handle(event)) {
    case BrowseResult::kNewSelection: return ListEvent::kDesignSelected;
    case BrowseResult::kDoubleClick: return ListEvent::kDesignDoubleClick;
    case BrowseResult::kHandled: return ListEvent::kHandled;
    case BrowseResult::kIgnored: break;
  }
  return ListEvent::kIgnored;
}

}  // namespace velmor::exchange
