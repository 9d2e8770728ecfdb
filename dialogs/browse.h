// SPDX-License-Identifier: Apache-2.0
// A browse list: a list box that shows one page of a table's rows, read on
// demand through an ordered, optionally filtered view.
//
// The list holds in memory only the rows its list box shows (the page size
// is the list's visible line count, read each time a page is filled).
// Scrolling, paging, the ends, the thumb and the locators fetch rows from the
// table; every refill keeps the highlight on the same record where it can.
// After every operation the highlighted row's copied fields are in the
// table's record buffer and one new-selection event is pending on the list.
//
// Use: the dialog acquires the table, opens its window, builds a BrowseList
// over it and hands every event to Handle() before acting on it itself.
// Window events (opened, regained the focus, resized) refresh the list and
// come back as kIgnored, so the dialog may act on them too. For list and
// locator events:
//   kNewSelection: the browse took the highlighted row into the buffer; the
//                  dialog updates what depends on the selection.
//   kDoubleClick:  the dialog presses its Select or OK button.
//   kHandled:      the event was the browse's; nothing more to do.
//   kIgnored:      not the browse's event.
// A right click on the list calls config.popup and nothing else.
// Before a button acts on the selection the dialog calls GetCurrentRecord();
// the record is re-read by its position, not watched for later changes.
// A read error while filling shows standard warning 35 naming the table and
// closes the window (Failed() then says so); a positioning error shows
// standard warning 36.
//
// Lifetime: REQUIRES the table to be open at the first refresh and the
// table and window to outlive the list. Single UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/table/table.h"
#include "platform/ui/toolkit.h"

namespace velmor::dialogs {

enum class LocatorKind {
  kNone,
  kEntry,  // a text entry bound to the key field; typed characters go there
  kStep,   // the first character (digit) of the key steps through the list
};

enum class ThumbKind {
  kEndMarkers,       // 0 at the top, 100 at the bottom, 50 between
  kKeyDistribution,  // spread over the text key values of the view
};

struct BrowseSortOrder {
  int key = 0;                 // key index of the table definition
  table::View::Filter filter;  // empty: every record
};

struct BrowseConfig {
  table::Table* table = nullptr;
  ui::Window* window = nullptr;
  int list = 0;                          // list control number
  std::vector<BrowseSortOrder> orders;   // sort order n is orders[n - 1]
  int keyField = 0;                      // the field the locators and the thumb work on
  std::vector<int> copiedFields;         // copied into the buffer when a row becomes current
  std::function<std::string(const uint8_t* record)> display;  // the row's text in the list
  LocatorKind locator = LocatorKind::kNone;
  int locatorEntry = 0;                  // entry control of an entry locator
  ThumbKind thumb = ThumbKind::kEndMarkers;
  std::function<int64_t()> resetValue;   // a change forces a refill from the start; may be empty
  std::function<void(int x, int y)> popup;  // right click on the list; may be empty
  bool selecting = false;                // request 4: the first refresh locates on the buffer
};

enum class BrowseResult { kIgnored, kHandled, kNewSelection, kDoubleClick };

class BrowseList {
 public:
  // Registers the double click and, for a locator, the typed characters on
  // the list. Reads nothing yet: the first RefreshWindow opens the view.
  explicit BrowseList(BrowseConfig config);
  ~BrowseList();
  BrowseList(const BrowseList&) = delete;
  BrowseList& operator=(const BrowseList&) = delete;

  BrowseResult Handle(const ui::Event& event);

  // Window opened, regained the focus (force = true) or resized (force).
  void RefreshWindow(bool force = false);
  // Re-reads the highlighted row's whole record into the buffer; 0 done,
  // 35 the page is empty or the record is gone (the buffer is unchanged).
  int GetCurrentRecord();
  // Fills the page again around the highlighted row (after the dialog
  // changed a record of the view).
  void RefillAroundCurrent();
  void SetSortOrder(int order);
  // Locates on the first record whose key is not below the key fields of the
  // buffer, as an accepted locator value does.
  void LocateByValue();

  // --- state, for the dialog and for tests
  int Rows() const { return static_cast<int>(page_.size()); }
  int Current() const { return current_; }  // 1-based; 0 when empty
  const uint8_t* Row(int row) const;        // 1-based; nullptr outside the page
  int Thumb() const { return thumb_; }
  bool Failed() const { return failed_; }
  // The key distribution's 100 entries (empty for an end-marker thumb).
  const std::vector<std::string>& Distribution() const { return distribution_; }

 private:
  enum RefreshMode { kReposition = 1, kFromStart = 3, kFromEnd = 4, kAroundCurrent = 5 };

  int Fill(int items, bool downwards, bool add);
  void Scroll(ui::EventKind kind);
  void NewSelection(const ui::Event& event);
  void RefreshPage(RefreshMode mode);
  // Repositions on the first key not below the buffer's key fields.
  void Locate();
  void ResetCheck();
  void Keys(int key);
  void ThumbDrag();
  void AcceptLocator();
  void SetKeyFromText(const std::string& text);
  void OpenView();
  void EmptyPage();
  void CopyCurrentRow();
  void ShowPage();
  void PostNewSelection();
  void ComputeDistribution();
  void ThumbFromCurrent();
  void ShowThumb();
  void EndMarkerThumb(bool upwards, bool reachedEnd);
  void Fail35();
  int PageSize() const;
  std::string KeyText(const uint8_t* record) const;

  BrowseConfig config_;
  std::unique_ptr<table::View> view_;
  std::vector<table::View::PageRow> page_;
  int current_ = 0;
  std::string savedPosition_;
  bool selectionPosted_ = false;
  int sortOrder_ = 0;
  int appliedSortOrder_ = 0;
  int64_t lastResetValue_ = 0;
  bool refreshedOnce_ = false;
  bool forceRefresh_ = false;
  int thumb_ = 0;
  std::vector<std::string> distribution_;
  bool failed_ = false;
};

// The key distribution of a text key between the first and the last key
// value of a view: 100 texts, entry 1 for low, entry 100 for high.
std::vector<std::string> KeyDistribution(const std::string& low, const std::string& high);
// The thumb position (0 to 100) of a key value within a distribution.
int ThumbOf(const std::vector<std::string>& distribution, const std::string& keyValue);

}  // namespace velmor::dialogs
