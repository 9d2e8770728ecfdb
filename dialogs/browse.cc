// SPDX-License-Identifier: Apache-2.0
#include "dialogs/browse.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/table/record.h"
#include "support/warnings.h"

namespace velmor::dialogs {
namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kAlphabetSize = 26;
constexpr int kKeyLength = 32;
constexpr int kDistributionSize = 100;
constexpr int kEndOfView = table::kRecordNotAvailable;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

int AlphabetDigit(const std::string& text, size_t at) {
  // Digits run from 1 for A to 26 for Z; 0 stands for a missing place or another character.
  if (at >= text.size()) return 0;
  // strchr also finds the terminating zero, so without the *found test a zero byte in the text
  // would count as digit 27.
  const char* found = std::strchr(kAlphabet, text[at]);
  return found && *found ? static_cast<int>(found - kAlphabet) + 1 : 0;
}

int64_t FourDigits(const std::string& text, size_t from) {
  int64_t number = 0;
  // Base 27: "AB" gives 1 * 19683 + 2 * 729 = 21141, the two missing places counting as 0.
  for (size_t i = 0; i < 4; ++i) number = number * (kAlphabetSize + 1) + AlphabetDigit(text, from + i);
  return number;
}

std::string DigitsText(int64_t number) {
  int digits[4];
  // The remainders come out lowest place first, so the array is filled from its end.
  for (int i = 3; i >= 0; --i) {
    digits[i] = static_cast<int>(number % (kAlphabetSize + 1));
    number /= kAlphabetSize + 1;
  }
  std::string text;
  // Zero places leave no character: 21141 has the digits 1, 2, 0, 0 and gives "AB".
  for (int digit : digits)
    if (digit > 0) text += kAlphabet[digit - 1];
  return text;
}

bool Printable(int key) { return key > ' ' && key < 0x7F; }

}  // namespace

std::vector<std::string> KeyDistribution(const std::string& lowValue, const std::string& highValue) {
  std::string low = Upper(std::string(table::ClipRight(lowValue)));
  std::string high = Upper(std::string(table::ClipRight(highValue)));
  // A short high value is filled up with Z to 33 characters, so the range takes in longer keys
  // that begin with it.
  if (high.size() < kKeyLength) high.append(kKeyLength + 1 - high.size(), kAlphabet[kAlphabetSize - 1]);
  // The shared beginning is set aside, so the four places that are interpolated start where the
  // two keys differ.
  size_t prefix = 0;
  while (prefix < low.size() && prefix < high.size() && low[prefix] == high[prefix]) ++prefix;
  const std::string common = low.substr(0, prefix);
  const int64_t lowNumber = FourDigits(low, prefix);
  const int64_t highNumber = FourDigits(high, prefix);
  // 99 steps lead from entry 1 to entry 100. For "A" to "B" the numbers are 19683 and 59048 (B, Z,
  // Z, Z), the step is 39365 / 99 = 397, and entry 2 is 20080 with the digits 1, 0, 14, 19, which
  // gives "ANS".
  const int64_t step = (highNumber - lowNumber) / (kDistributionSize - 1);
  std::vector<std::string> entries(kDistributionSize);
  entries.front() = common + low.substr(prefix, 4);
  entries.back() = common + high.substr(prefix, 4);
  for (int k = 2; k < kDistributionSize; ++k) entries[k - 1] = common + DigitsText(lowNumber + step * (k - 1));
  return entries;
}

int ThumbOf(const std::vector<std::string>& distribution, const std::string& keyValue) {
  const std::string key = Upper(std::string(table::ClipRight(keyValue)));
  for (size_t k = 1; k <= distribution.size(); ++k) {
    // The first entry not below the key gives the position; entry 1 counts as 0, the very top, and
    // entry 40 as 40.
    if (distribution[k - 1] >= key) return k == 1 ? 0 : static_cast<int>(k);
  }
  return distribution.empty() ? 0 : kDistributionSize;
}

BrowseList::BrowseList(BrowseConfig config) : config_(std::move(config)) {
  ui::Window& window = *config_.window;
  window.RegisterKey(config_.list, ui::kKeyMouseLeft2);
  if (config_.locator != LocatorKind::kNone) {
    // The same range as Printable: the blank is left out. The keys come back as alert key events,
    // which Handle passes to Keys.
    for (int key = '!'; key < 0x7F; ++key) window.RegisterKey(config_.list, key);
  }
}

BrowseList::~BrowseList() {
  page_.clear();
  // The view exists from the first refresh on, so a list destroyed before that has nothing to
  // close.
  if (view_) view_->Close();
}

const uint8_t* BrowseList::Row(int row) const {
  if (row < 1 || row > Rows()) return nullptr;
  // The pointer leads into the page's own copy of the record and must not be kept across a scroll
  // or refill.
  return page_[row - 1].record.data();
}

// At least 1, so a list that reports no lines still asks for a record.
int BrowseList::PageSize() const { return std::max(1, config_.window->GetInt(config_.list, ui::Prop::kLines)); }

// The key field as text, numbers in decimal. The default row text, the step locator and the thumb
// all work on it.
std::string BrowseList::KeyText(const uint8_t* record) const {
  const table::FieldDef& field = config_.table->Def().fields[config_.keyField];
  const uint8_t* at = record + field.offset;
  switch (field.type) {
    case table::FieldType::kString: return table::ReadString(at, field.size);
    case table::FieldType::kLong: return std::to_string(table::ReadLong(at));
    case table::FieldType::kShort: return std::to_string(table::ReadShort(at));
    case table::FieldType::kByte: return std::to_string(table::ReadByte(at));
  }
  return {};
}

BrowseResult BrowseList::Handle(const ui::Event& event) {
  if (failed_) return BrowseResult::kIgnored;
  if (event.control == ui::kWindow) {
    if (event.kind == ui::EventKind::kOpenWindow) RefreshWindow();
    // Regaining the focus or a new size forces a refill, since records or the line count may have
    // changed meanwhile.
    if (event.kind == ui::EventKind::kGainFocus || event.kind == ui::EventKind::kSized) RefreshWindow(true);
    return BrowseResult::kIgnored;
  }
  if (config_.locator == LocatorKind::kEntry && event.control == config_.locatorEntry &&
      event.kind == ui::EventKind::kAccepted) {
    AcceptLocator();
    return BrowseResult::kHandled;
  }
  if (event.control != config_.list) return BrowseResult::kIgnored;
  switch (event.kind) {
    case ui::EventKind::kNewSelection:
      if (event.key == ui::kKeyMouseRight) {
        // This event ends here without NewSelection, so the flag is cleared here; left set, it
        // would keep PostNewSelection from queueing another event.
        selectionPosted_ = false;
        if (config_.popup) config_.popup(event.x, event.y);
        return BrowseResult::kHandled;
      }
      NewSelection(event);
      return BrowseResult::kNewSelection;
    case ui::EventKind::kScrollUp:
    case ui::EventKind::kScrollDown:
    case ui::EventKind::kPageUp:
    case ui::EventKind::kPageDown:
    case ui::EventKind::kScrollTop:
    case ui::EventKind::kScrollBottom:
      Scroll(event.kind);
      return BrowseResult::kHandled;
    case ui::EventKind::kScrollDrag:
      ThumbDrag();
      return BrowseResult::kHandled;
    case ui::EventKind::kAlertKey:
      if (event.key == ui::kKeyMouseRight) {
        if (config_.popup) config_.popup(event.x, event.y);
        return BrowseResult::kHandled;
      }
      // Without rows a double click must not come back as kDoubleClick, or the dialog would press
      // its button with nothing selected.
      if (page_.empty()) return BrowseResult::kHandled;
      if (event.key == ui::kKeyMouseLeft2) {
        PostNewSelection();
        return BrowseResult::kDoubleClick;
      }
      Keys(event.key);
      return BrowseResult::kHandled;
    default:
      return BrowseResult::kIgnored;
  }
}

void BrowseList::Fail35() {
  support::StandardWarning(support::kWarningRecordRetrieval, config_.table->Name());
  // Set before the window closes, so events still handled on the way out find the list switched
  // off.
  failed_ = true;
  config_.window->Close();
}

// Returns the number of records that could not be fetched (the end of the
// view was reached when it is above 0); -1 after a read or positioning error.
int BrowseList::Fill(int items, bool downwards, bool add) {
  std::string startRow;
  if (!page_.empty()) {
    // Reading goes on from the outermost row in the wanted direction. With an empty page there is
    // no start row, and the view is read from wherever the caller has placed it.
    startRow = downwards ? page_.back().position : page_.front().position;
    if (view_->Reposition(startRow) != 0) {
      support::StandardWarning(support::kWarningViewOpen);
      return -1;
    }
  }
  const int size = PageSize();
  bool first = true;
  while (items > 0) {
    const int code = downwards ? view_->Next() : view_->Previous();
    if (code == kEndOfView) break;
    if (code != 0) {
      Fail35();
      return -1;
    }
    std::string position = view_->Position();
    // After the reposition the first record read may be the start row itself, which the page
    // already holds. It is passed over without counting, so Fill(1, true, true) on rows 1 to 10
    // still brings row 11.
    const bool skip = first && position == startRow;
    first = false;
    if (skip) continue;
    if (add) {
      // A full page gives up the row at the far end. The highlight index stays, so a scroll down
      // from the last row ends on the new last row.
      if (Rows() >= size) {
        if (downwards) page_.erase(page_.begin());
        else page_.pop_back();
      }
      // The next read reuses the table's buffer, so the page takes its own copy of the whole
      // record, along with the position needed to find it again.
      const uint8_t* buffer = config_.table->Buffer();
      table::View::PageRow row{std::vector<uint8_t>(buffer, buffer + config_.table->RecordSize()),
                               std::move(position)};
      if (downwards) page_.push_back(std::move(row));
      else page_.insert(page_.begin(), std::move(row));
    }
    --items;
  }
  return items;
}

void BrowseList::OpenView() {
  // at() throws for an order outside the list; ResetCheck has turned order 0 into 1 before this
  // runs.
  const BrowseSortOrder& order = config_.orders.at(static_cast<size_t>(sortOrder_ - 1));
  if (view_) view_->Close();
  view_ = std::make_unique<table::View>(*config_.table, order.key, order.filter);
  if (view_->Open() != 0) support::StandardWarning(support::kWarningViewOpen);
}

void BrowseList::EmptyPage() {
  page_.clear();
  // The highlight indexes the page, so the two are reset together.
  current_ = 0;
}

void BrowseList::CopyCurrentRow() {
  const uint8_t* row = Row(current_);
  if (!row) return;
  const auto& fields = config_.table->Def().fields;
  for (int field : config_.copiedFields) {
    // Row copy and buffer have the same layout. Fields not listed keep what the buffer held, so a
    // dialog that needs the whole record calls GetCurrentRecord.
    const table::FieldDef& def = fields[field];
    std::memcpy(config_.table->Buffer() + def.offset, row + def.offset, def.size);
  }
}

void BrowseList::ShowPage() {
  std::string items;
  for (size_t i = 0; i < page_.size(); ++i) {
    std::string text = config_.display ? config_.display(page_[i].record.data()) : KeyText(page_[i].record.data());
    std::replace(text.begin(), text.end(), '|', '/');  // "|" would split the row
    if (i > 0) items += '|';
    items += text;
  }
  ui::Window& window = *config_.window;
  // The list box is written only where it differs, which spares needless updates when a refresh
  // changes nothing.
  if (window.GetText(config_.list, ui::Prop::kItems) != items) window.SetText(config_.list, ui::Prop::kItems, items);
  if (window.GetInt(config_.list, ui::Prop::kSelected) != current_)
    window.SetInt(config_.list, ui::Prop::kSelected, current_);
}

void BrowseList::PostNewSelection() {
  // Several changes in one pass lead to one event; NewSelection clears the flag when it arrives.
  if (selectionPosted_) return;
  selectionPosted_ = true;
  ui::Event event;
  event.kind = ui::EventKind::kNewSelection;
  event.control = config_.list;
  config_.window->Post(event);
}

void BrowseList::EndMarkerThumb(bool upwards, bool reachedEnd) {
  // A page that is not full holds all there is to scroll through, so the thumb stays at the top.
  if (Rows() < PageSize()) thumb_ = 0;
  else if (reachedEnd) thumb_ = upwards ? 0 : 100;
  else thumb_ = 50;
}

void BrowseList::ShowThumb() {
  if (config_.window->GetInt(config_.list, ui::Prop::kThumb) != thumb_)
    config_.window->SetInt(config_.list, ui::Prop::kThumb, thumb_);
}

void BrowseList::ThumbFromCurrent() {
  const uint8_t* row = Row(current_);
  thumb_ = row ? ThumbOf(distribution_, KeyText(row)) : 0;
}

void BrowseList::Scroll(ui::EventKind kind) {
  if (page_.empty() || failed_) return;
  const int size = PageSize();
  bool upwards = false;
  int missing = 0;
  switch (kind) {
    case ui::EventKind::kScrollUp:
      upwards = true;
      // The highlight moves inside the page first; a record is fetched only when it already stands
      // on the edge row.
      if (current_ > 1) --current_;
      else missing = Fill(1, false, true);
      break;
    case ui::EventKind::kScrollDown:
      if (current_ < Rows()) ++current_;
      else missing = Fill(1, true, true);
      break;
    case ui::EventKind::kPageUp:
      upwards = true;
      missing = Fill(size, false, true);
      // The page moved by the rows found and the highlight makes up the rest. With 10 lines, the
      // highlight on 8 and 4 records above, 6 are missing and the highlight goes to 2, ten records
      // up in all.
      if (missing > 0) current_ = std::max(1, current_ - missing);
      break;
    case ui::EventKind::kPageDown:
      missing = Fill(size, true, true);
      if (missing > 0) current_ = std::min(Rows(), current_ + missing);
      break;
    case ui::EventKind::kScrollTop:
    case ui::EventKind::kScrollBottom: {
      const bool top = kind == ui::EventKind::kScrollTop;
      upwards = top;  // the thumb goes to the end the list went to
      // With the page empty Fill does not reposition, so it reads from the end of the freshly
      // opened view that matches its direction.
      EmptyPage();
      view_->Close();
      if (view_->Open() != 0) support::StandardWarning(support::kWarningViewOpen);
      // Any success counts as 1, end reached, even when the page came back full; otherwise the
      // thumb would go to 50.
      missing = Fill(size, /*downwards=*/top, true) < 0 ? -1 : 1;
      current_ = page_.empty() ? 0 : (top ? 1 : Rows());
      break;
    }
    default:
      return;
  }
  if (missing < 0) return;
  // An empty page has the range 0 to 0, a filled one 1 to Rows().
  current_ = std::clamp(current_, page_.empty() ? 0 : 1, Rows());
  if (config_.thumb == ThumbKind::kKeyDistribution) ThumbFromCurrent();
  else EndMarkerThumb(upwards, missing > 0);
  CopyCurrentRow();
  // NewSelection takes the highlight back from the list box, so it must be written there before
  // the posted event is handled.
  ShowPage();
  ShowThumb();
  PostNewSelection();
}

void BrowseList::NewSelection(const ui::Event&) {
  selectionPosted_ = false;
  if (page_.empty()) return;
  ui::Window& window = *config_.window;
  // The list box knows which row the user picked; a value of 0 or beyond the page is pulled to the
  // nearest row.
  current_ = std::clamp(window.GetInt(config_.list, ui::Prop::kSelected), 1, Rows());
  CopyCurrentRow();
  // The scroll bar shows only while the page is full.
  const int scrollBar = Rows() == PageSize() ? 1 : 0;
  if (window.GetInt(config_.list, ui::Prop::kVScroll) != scrollBar)
    window.SetInt(config_.list, ui::Prop::kVScroll, scrollBar);
  if (config_.thumb == ThumbKind::kKeyDistribution) ThumbFromCurrent();
  else if (Rows() < PageSize()) thumb_ = 0;
  RefreshWindow();
}

void BrowseList::RefreshPage(RefreshMode mode) {
  std::string saved;
  // Locate has just read the record that is to head the page; its position is saved so that it
  // also gets the highlight.
  if (mode == kReposition) {
    saved = view_->Position();
    view_->Reposition(saved);
    mode = kFromStart;
  } else if (!page_.empty()) {
    // A page that still has rows is refilled from its own first row whatever mode was asked for,
    // so callers wanting the start or the end empty it first.
    saved = (Row(current_) ? page_[current_ - 1] : page_.back()).position;
    view_->Reposition(page_.front().position);
    mode = kAroundCurrent;
  } else {
    view_->SetStart();
  }
  EmptyPage();
  const bool upwards = mode == kFromEnd;
  int missing = Fill(PageSize(), !upwards, true);
  if (missing < 0) return;
  // Too few rows followed, so the page is completed in the other direction. With 10 lines and a
  // located record third from the end, the first pass finds 3 rows, the second adds 7 before them,
  // and the highlight ends on row 8.
  if (!saved.empty() && missing > 0) {
    if (page_.empty()) view_->SetStart();
    if (Fill(missing, upwards, true) < 0) return;
  }
  ui::Window& window = *config_.window;
  const int locatorDisabled = page_.empty() ? 1 : 0;
  if (config_.locator == LocatorKind::kEntry &&
      window.GetInt(config_.locatorEntry, ui::Prop::kDisabled) != locatorDisabled) {
    window.SetInt(config_.locatorEntry, ui::Prop::kDisabled, locatorDisabled);
  }
  if (page_.empty()) {
    // No record may linger in the buffer when the list shows none.
    config_.table->Clear();
    current_ = 0;
  } else if (!saved.empty()) {
    auto found = std::find_if(page_.begin(), page_.end(),
                              [&](const table::View::PageRow& row) { return row.position == saved; });
    // If the saved record is gone, the highlight falls on the last row.
    current_ = found == page_.end() ? Rows() : static_cast<int>(found - page_.begin()) + 1;
  } else {
    current_ = mode == kFromEnd ? Rows() : 1;
  }
  CopyCurrentRow();
  if (config_.thumb == ThumbKind::kEndMarkers && Rows() < PageSize()) thumb_ = 0;
  ShowPage();
}

void BrowseList::Locate() {
  view_->Close();
  int code = view_->Open();
  // The search key is taken from the table's buffer, so callers fill the key fields before
  // calling; the reads that follow overwrite them.
  if (code == 0) code = view_->SetAt();
  if (code != 0) {
    support::StandardWarning(support::kWarningViewOpen);
    return;
  }
  EmptyPage();
  code = view_->Next();
  if (code == kEndOfView) {
    // Every key is below the one searched, so the last page is shown with its last row
    // highlighted.
    RefreshPage(kFromEnd);
  } else if (code != 0) {
    Fail35();
    return;
  } else {
    RefreshPage(kReposition);
  }
  PostNewSelection();
}

void BrowseList::ComputeDistribution() {
  distribution_.clear();
  if (config_.thumb != ThumbKind::kKeyDistribution) return;
  table::Table& table = *config_.table;
  // The two reads below go through the shared buffer, which must afterwards hold the selected
  // row's fields again.
  std::vector<uint8_t> kept(table.Buffer(), table.Buffer() + table.RecordSize());
  const BrowseSortOrder& order = config_.orders.at(static_cast<size_t>(sortOrder_ - 1));
  // A view of its own leaves the page's view where it stands.
  table::View ends(table, order.key, order.filter);
  if (ends.Open() == 0 && ends.Next() == 0) {
    std::string low = KeyText(table.Buffer());
    ends.SetStart();
    // Going back from the start position gives the last record. If a read fails the distribution
    // stays empty and the thumb rests at 0.
    if (ends.Previous() == 0) distribution_ = KeyDistribution(low, KeyText(table.Buffer()));
  }
  ends.Close();
  std::memcpy(table.Buffer(), kept.data(), kept.size());
}

void BrowseList::ResetCheck() {
  if (sortOrder_ == 0) sortOrder_ = 1;
  const int64_t resetValue = config_.resetValue ? config_.resetValue() : 0;
  // Before the first refresh there is no earlier reset value to compare with.
  const bool resetChanged = refreshedOnce_ && resetValue != lastResetValue_;
  const bool orderChanged = sortOrder_ != appliedSortOrder_;
  if (!orderChanged && !resetChanged && !forceRefresh_) {
    CopyCurrentRow();
    return;
  }
  // Must come before OpenView, as it fetches through the old view. It puts the highlighted
  // record's fields, including the key of a new sort order, in the buffer for Locate. On the first
  // refresh it does nothing and the dialog's own key stays.
  GetCurrentRecord();
  OpenView();
  lastResetValue_ = resetValue;
  appliedSortOrder_ = sortOrder_;
  if (!refreshedOnce_) {
    refreshedOnce_ = true;
    if (config_.selecting) {
      Locate();
    } else {
      EmptyPage();
      RefreshPage(kFromStart);
      PostNewSelection();
    }
  } else if (resetChanged) {
    EmptyPage();
    RefreshPage(kFromStart);
    PostNewSelection();
  } else {
    // A new sort order or a forced refresh searches for the record just fetched, so the user stays
    // near it.
    Locate();
  }
  if (failed_) return;
  CopyCurrentRow();
  ComputeDistribution();
  if (config_.thumb == ThumbKind::kKeyDistribution) ThumbFromCurrent();
}

void BrowseList::RefreshWindow(bool force) {
  // The flag stays set if the refresh is put off by a closing pass, and is cleared only after a
  // completed one.
  if (force) forceRefresh_ = true;
  ui::Window& window = *config_.window;
  if (failed_ || window.InClosingPass()) return;
  ResetCheck();
  if (failed_) return;
  ShowThumb();
  // The locator shows blank between searches, but not under the user's typing.
  if (config_.locator == LocatorKind::kEntry && window.FocusedControl() != config_.locatorEntry &&
      !window.GetText(config_.locatorEntry, ui::Prop::kText).empty()) {
    window.SetText(config_.locatorEntry, ui::Prop::kText, "");
  }
  window.Redisplay(config_.list);
  forceRefresh_ = false;
}

int BrowseList::GetCurrentRecord() {
  if (!view_ || !Row(current_)) return table::kRecordNotFound;
  return view_->Fetch(page_[current_ - 1].position);
}

void BrowseList::RefillAroundCurrent() {
  if (!view_ || failed_) return;
  // With an empty page this fills from the start and highlights row 1, so the first record added
  // to a view appears.
  RefreshPage(kAroundCurrent);
  if (config_.thumb == ThumbKind::kKeyDistribution) ThumbFromCurrent();
  PostNewSelection();
}

// Takes effect at the next refresh, when ResetCheck sees that it differs from the order applied.
void BrowseList::SetSortOrder(int order) { sortOrder_ = order; }

void BrowseList::LocateByValue() {
  if (!view_ || failed_) return;
  Locate();
}

void BrowseList::SetKeyFromText(const std::string& text) {
  table::Table& table = *config_.table;
  const table::FieldDef& field = table.Def().fields[config_.keyField];
  if (field.type == table::FieldType::kString) {
    table.SetString(config_.keyField, text);
  } else {
    // A number key takes just the first character: "7" gives 7, a letter gives 0.
    table.SetNumber(config_.keyField, std::isdigit(static_cast<unsigned char>(text[0])) ? text[0] - '0' : 0);
  }
}

void BrowseList::Keys(int key) {
  if (Printable(key)) {
    const char typed = static_cast<char>(key);
    if (config_.locator == LocatorKind::kEntry) {
      config_.window->Select(config_.locatorEntry);
      config_.window->SetText(config_.locatorEntry, ui::Prop::kText, std::string(1, typed));
    } else if (config_.locator == LocatorKind::kStep) {
      auto startsWith = [&](const uint8_t* row) {
        std::string text = row ? KeyText(row) : std::string();
        return !text.empty() && std::toupper(static_cast<unsigned char>(text[0])) ==
                                    std::toupper(static_cast<unsigned char>(typed));
      };
      // Repeating a character steps through its rows, then starts over: with Adams, Alt and Baker,
      // "a" goes from Adams to Alt; from Alt the scroll lands on Baker, so the search below
      // returns to Adams.
      if (startsWith(Row(current_))) Scroll(ui::EventKind::kScrollDown);
      if (!failed_ && !startsWith(Row(current_))) {
        SetKeyFromText(std::string(1, typed));
        Locate();
      }
    }
  }
  if (!failed_) PostNewSelection();
}

void BrowseList::ThumbDrag() {
  ui::Window& window = *config_.window;
  const int position = window.GetInt(config_.list, ui::Prop::kThumb);
  if (position <= 1) {
    Scroll(ui::EventKind::kScrollTop);
  } else if (position >= kDistributionSize) {
    // Between the ends an end-marker thumb moves nothing; a distribution turns position 40 into
    // its entry 40 and searches for that key.
    Scroll(ui::EventKind::kScrollBottom);
  } else if (config_.thumb == ThumbKind::kKeyDistribution && distribution_.size() == kDistributionSize) {
    config_.table->SetString(config_.keyField, distribution_[position - 1]);
    Locate();
  }
}

void BrowseList::AcceptLocator() {
  ui::Window& window = *config_.window;
  std::string text(table::ClipRight(window.GetText(config_.locatorEntry, ui::Prop::kText)));
  // A blank entry is no search, so the highlight stays.
  if (text.empty()) return;
  config_.table->SetString(config_.keyField, text);
  Locate();
  window.Select(config_.list);
}

}  // namespace velmor::dialogs
