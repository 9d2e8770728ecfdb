// SPDX-License-Identifier: Apache-2.0
// The designer's main window THEREPORTDESIGNER: its control numbers and its
// definition with every text, tool tip and icon taken from the catalogue.
//
// Numbers 1 to 59 are those the designer's commands and states speak of;
// containers and separators that have no number of their own lie in 60..99,
// so that the canvas's controls (100 upwards) never meet them.
#pragma once

#include <vector>

#include "platform/ui/toolkit.h"

namespace velmor::shell {

enum Control : int {
  kMenuFile = 1,
  kItemNew = 2,
  kItemOpen = 3,
  kItemSaveAs = 4,
  kItemSave = 5,
  kItemDelete = 6,
  kItemImport = 7,
  kItemExport = 8,
  kItemExit = 9,
  kMenuReport = 10,
  kItemReportProp = 11,
  kItemScaleInch = 12,
  kItemScaleMM = 13,
  kItemBandView = 14,
  kItemFormView = 15,
  kMenuBands = 16,
  kItemBandProp = 17,
  kItemInsBand = 18,
  kItemDelBand = 19,
  kMenuControls = 20,
  kItemControlProp = 21,
  kItemInsControl = 22,
  kItemDelControl = 23,
  kItemAlignTop = 24,
  kItemAlignBottom = 25,
  kItemAlignLeft = 26,
  kItemAlignRight = 27,
  kItemSameSize = 28,
  kItemSameHeight = 29,
  kItemSameWidth = 30,
  kMenuHelp = 31,
  kItemContents = 32,
  kItemSearchHelp = 33,
  kItemUseHelp = 34,
  kToolbarTail = 35,  // element without text placed after the help button
  kButtonSave = 36,
  kButtonOpen = 37,
  kButtonNew = 38,
  kButtonExit = 39,
  kButtonAlignLeft = 40,
  kButtonAlignRight = 41,
  kButtonAlignTop = 42,
  kButtonAlignBottom = 43,
  kButtonSameSize = 44,
  kButtonSameHeight = 45,
  kButtonSameWidth = 46,
  kButtonHelp = 47,
  kButtonSaveAs = 48,
  kButtonFormView = 49,
  kButtonBandView = 50,
  kButtonBandDelete = 51,
  kButtonBandNew = 52,
  kButtonControlProp = 53,
  kButtonReportProp = 54,
  kButtonBandProp = 55,
  kButtonControlDelete = 56,
  kButtonControlNew = 57,
  kStepLabel = 58,
  kStepBox = 59,
  kMenubar = 60,
  kToolbar = 61,
  kFirstSeparator = 62,
  // The View menu and Print preview (fixed numbers: the automatic separator
  // numbers of the older entries stay where they were).
  kMenuView = 73,
  kItemZoomIn = 74,
  kItemZoomOut = 75,
  kItemZoomActual = 76,
  kItemFitPage = 77,
  kItemFitWidth = 78,
  kItemShowGrid = 79,
  kItemSnapGrid = 93,
  kItemPrintPreview = 94,
  kSeparatorView = 95,
  kSeparatorPreview = 96,
  kItemVersions = 97,  // File → Versions…
  // The Edit menu and its buttons (fixed numbers as well).
  kMenuEdit = 80,
  kItemUndo = 81,
  kItemRedo = 82,
  kItemCut = 83,
  kItemCopy = 84,
  kItemPaste = 85,
  kItemDuplicate = 86,
  kButtonUndo = 87,
  kButtonRedo = 88,
  kEditSeparator = 89,
  kUndoSeparator = 90,
};

// The commands of the Edit menu.
inline bool IsEditCommand(int control) { return control >= kItemUndo && control <= kItemDuplicate; }

// The menu command a shortcut key issues; 0 for none.
int CommandOfKey(int key);
// Every key CommandOfKey knows, for registering on the window.
const std::vector<int>& ShortcutKeys();
// The View menu's keys (zoom, also with Ctrl and the wheel) and the
// command of each; they work whenever a design is open.
int ViewCommandOfKey(int key);
const std::vector<int>& ViewKeys();

inline constexpr int kEmptyWidth = 318;  // dialog units: menu bar and toolbar only
inline constexpr int kEmptyHeight = 0;

// The menu item a toolbar button issues; 0 for elements that issue none.
int CommandOfButton(int button);

// The window definition, texts from the catalogue; everything that starts
// disabled is disabled in it.
ui::WindowDef MainWindowDef();

}  // namespace velmor::shell
