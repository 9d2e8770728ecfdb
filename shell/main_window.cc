// SPDX-License-Identifier: Apache-2.0
// The main window's definition; see shell/main_window.h.
#include "shell/main_window.h"

#include <string>

#include "support/catalogue.h"

namespace velmor::shell {
namespace {

// There are two kinds of separator: number 0 takes the next automatic separator number, while a
// non-zero number with a null key makes a separator with that fixed number. The disabled field is
// ignored for both.
struct MenuEntry {
  int number;  // 0 = separator
  const char* key;
  bool disabled;
};

struct ButtonEntry {
  int number;
  const char* icon;
  const char* tipKey;
  int command;
  bool disabled;
};

// The rows stand in toolbar order, and CommandOfButton reads the same table, so one row here both
// places a button and gives it its command. New, Open and Exit start enabled, the other rows
// disabled.
constexpr ButtonEntry kButtons[] = {
    {kButtonNew, "FILNEW.ICO", "TipNewLayout", kItemNew, false},
    {kButtonOpen, "FILOPEN.ICO", "TipOpenLayout", kItemOpen, false},
    {kButtonSave, "FILSAVE.ICO", "TipSave", kItemSave, true},
    {kButtonSaveAs, "TODISK.ICO", "TipButtonSaveAs", kItemSaveAs, true},
    {kButtonExit, "S_EXIT.ICO", "TipExitDesigner", kItemExit, false},
    {kButtonUndo, "UNDO.ICO", "TipUndo", kItemUndo, true},
    {kButtonRedo, "REDO.ICO", "TipRedo", kItemRedo, true},
    {kButtonReportProp, "LAYOUT.ICO", "TipReportProp", kItemReportProp, true},
    {kButtonBandView, "BANDVIEW.ICO", "TipBandView", kItemBandView, true},
    {kButtonFormView, "FORMVIEW.ICO", "TipFormView", kItemFormView, true},
    {kButtonBandNew, "BANDNEW.ICO", "TipBandNew", kItemInsBand, true},
    {kButtonBandDelete, "BANDDEL.ICO", "TipBandDelete", kItemDelBand, true},
    {kButtonBandProp, "LISTNUM.ICO", "TipBandProp", kItemBandProp, true},
    {kButtonControlNew, "NEWCONT.ICO", "TipControlNew", kItemInsControl, true},
    {kButtonControlDelete, "DELCONT.ICO", "TipControlDelete", kItemDelControl, true},
    {kButtonControlProp, "PROPCONT.ICO", "TipControlProp", kItemControlProp, true},
    {kButtonAlignLeft, "A_LEFT.ICO", "TipAlignLeft", kItemAlignLeft, true},
    {kButtonAlignRight, "A_RIGHT.ICO", "TipAlignRight", kItemAlignRight, true},
    {kButtonAlignTop, "A_TOP.ICO", "TipAlignTop", kItemAlignTop, true},
    {kButtonAlignBottom, "A_BOTT.ICO", "TipAlignBottom", kItemAlignBottom, true},
    {kButtonSameSize, "A_SSIZE.ICO", "TipSameSize", kItemSameSize, true},
    {kButtonSameHeight, "A_SHEIGH.ICO", "TipSameHeight", kItemSameHeight, true},
    {kButtonSameWidth, "A_SWIDT.ICO", "TipSameWidth", kItemSameWidth, true},
};

// Appends controls to a definition it refers to but does not own, so the definition has to outlive
// it. One separator counter serves menus and toolbar, which keeps the automatic numbers distinct.
class DefBuilder {
 public:
  explicit DefBuilder(ui::WindowDef& def) : def_(def) {}

  void Add(ui::ControlKind kind, int number, int parent, std::string text, bool disabled = false) {
    ui::ControlDef control;
    control.kind = kind;
    control.number = number;
    control.parent = parent;
    control.text = std::move(text);
    if (disabled) control.With(ui::Prop::kDisabled, 1);
    def_.controls.push_back(std::move(control));
  }

  // The reference holds until the next Add, because push_back may move the controls to new memory.
  ui::ControlDef& Last() { return def_.controls.back(); }

  // Adds the menu itself first, under the menu bar, and then its entries with the menu's number as
  // their parent.
  void Menu(int number, const char* key, bool disabled, std::initializer_list<MenuEntry> items) {
    Add(ui::ControlKind::kMenu, number, kMenubar, support::Texts().Text(key), disabled);
    for (const MenuEntry& item : items) {
      // Zero is tested before the key, since such a row has a null key as well and would otherwise
      // become a separator numbered 0.
      if (item.number == 0) {
        Add(ui::ControlKind::kSeparator, nextSeparator_++, number, "");
      } else if (item.key == nullptr) {
        Add(ui::ControlKind::kSeparator, item.number, number, "");
      } else {
        Add(ui::ControlKind::kMenuItem, item.number, number, support::Texts().Text(item.key),
            item.disabled);
      }
    }
  }

  int NextSeparator() { return nextSeparator_++; }

 private:
  ui::WindowDef& def_;
  // MainWindowDef draws eleven automatic numbers, six in the menus and five in the toolbar, so
  // kFirstSeparator to kFirstSeparator + 10 must not number another control.
  int nextSeparator_ = kFirstSeparator;
};

struct ShortcutEntry {
  int key;
  int command;
};

// Ctrl+Y and Ctrl+Shift+Z both redo. A key may stand here once, as CommandOfKey returns the first
// match.
const ShortcutEntry kShortcuts[] = {
    {ui::CtrlKey('N'), kItemNew},
    {ui::CtrlKey('O'), kItemOpen},
    {ui::CtrlKey('S'), kItemSave},
    {ui::CtrlShiftKey('S'), kItemSaveAs},
    {ui::CtrlKey('Z'), kItemUndo},
    {ui::CtrlKey('Y'), kItemRedo},
    {ui::CtrlShiftKey('Z'), kItemRedo},
    {ui::CtrlKey('X'), kItemCut},
    {ui::CtrlKey('C'), kItemCopy},
    {ui::CtrlKey('V'), kItemPaste},
    {ui::CtrlKey('D'), kItemDuplicate},
};

// Ctrl+plus also as Ctrl+= (the same key without Shift on many keyboards).
const ShortcutEntry kViewKeys[] = {
    {ui::CtrlKey('+'), kItemZoomIn},      {ui::CtrlKey('='), kItemZoomIn},
    {ui::CtrlKey('-'), kItemZoomOut},     {ui::CtrlKey('0'), kItemZoomActual},
    {ui::kKeyCtrlWheelUp, kItemZoomIn},   {ui::kKeyCtrlWheelDown, kItemZoomOut},
};

template <size_t N>
int CommandIn(const ShortcutEntry (&table)[N], int key) {
  for (const ShortcutEntry& entry : table) {
    if (entry.key == key) return entry.command;
  }
  return 0;
}

template <size_t N>
std::vector<int> KeysOf(const ShortcutEntry (&table)[N]) {
  std::vector<int> keys;
  for (const ShortcutEntry& entry : table) keys.push_back(entry.key);
  return keys;
}

// The key a menu item shows: the first of its keys (the wheel comes last).
int ShownKey(int command) {
  for (const ShortcutEntry& entry : kShortcuts) {
    if (entry.command == command) return entry.key;
  }
  for (const ShortcutEntry& entry : kViewKeys) {
    if (entry.command == command) return entry.key;
  }
  return 0;
}

}  // namespace

int CommandOfKey(int key) { return CommandIn(kShortcuts, key); }

const std::vector<int>& ShortcutKeys() {
  static const std::vector<int> keys = KeysOf(kShortcuts);
  return keys;
}

int ViewCommandOfKey(int key) { return CommandIn(kViewKeys, key); }

const std::vector<int>& ViewKeys() {
  static const std::vector<int> keys = KeysOf(kViewKeys);
  return keys;
}

// Lets a button and its menu item share one command number: kButtonSave gives kItemSave. The help
// button has no row and yields 0; its action comes from the kStd property.
int CommandOfButton(int button) {
  for (const ButtonEntry& entry : kButtons) {
    if (entry.number == button) return entry.command;
  }
  return 0;
}

ui::WindowDef MainWindowDef() {
  ui::WindowDef def;
  def.name = "THEREPORTDESIGNER";
  def.title = "Report Designer";
  def.unit = ui::Unit::kDialogUnits;
  def.width = kEmptyWidth;
  def.height = kEmptyHeight;
  def.mainWindow = true;
  def.statusZones = {80, -1};
  def.helpTopic = support::Texts().Text("HelpReportDesigner");

  DefBuilder add(def);
  add.Add(ui::ControlKind::kMenubar, kMenubar, 0, "");
  add.Menu(kMenuFile, "DesignerMenuFiles", false,
           {{kItemNew, "DesignerItemNewLayout", false},
            {kItemOpen, "DesignerItemOpenLayout", false},
            {kItemSaveAs, "DesignerItemSaveLayoutAs", true},
            {kItemSave, "DesignerItemSaveLayout", true},
            {kItemDelete, "DesignerItemDeleteLayout", true},
            {kItemVersions, "DesignerItemVersions", true},
            {0, nullptr, false},
            {kItemImport, "DesignerItemImportLayout", false},
            {kItemExport, "DesignerItemExportLayout", false},
            {kSeparatorPreview, nullptr, false},
            {kItemPrintPreview, "DesignerItemPrintPreview", true},
            {0, nullptr, false},
            {kItemExit, "DesignerItemExitDesigner", false}});
  add.Menu(kMenuEdit, "DesignerMenuEdit", true,
           {{kItemUndo, "DesignerItemUndo", true},
            {kItemRedo, "DesignerItemRedo", true},
            {kEditSeparator, nullptr, false},
            {kItemCut, "DesignerItemCut", true},
            {kItemCopy, "DesignerItemCopy", true},
            {kItemPaste, "DesignerItemPaste", true},
            {kItemDuplicate, "DesignerItemDuplicate", true}});
  add.Menu(kMenuView, "DesignerMenuView", true,
           {{kItemZoomIn, "DesignerItemZoomIn", false},
            {kItemZoomOut, "DesignerItemZoomOut", false},
            {kItemZoomActual, "DesignerItemZoomActual", false},
            {kItemFitPage, "DesignerItemFitPage", false},
            {kItemFitWidth, "DesignerItemFitWidth", false},
            {kSeparatorView, nullptr, false},
            {kItemShowGrid, "DesignerItemShowGrid", false},
            {kItemSnapGrid, "DesignerItemSnapGrid", false}});
  add.Menu(kMenuReport, "DesignerMenuReport", true,
           {{kItemReportProp, "DesignerItemReportProp", false},
            {0, nullptr, false},
            {kItemScaleInch, "DesignerItemScaleInch", false},
            {kItemScaleMM, "DesignerItemScaleMM", false},
            {0, nullptr, false},
            {kItemBandView, "DesignerItemBandView", false},
            {kItemFormView, "DesignerItemFormView", false}});
  add.Menu(kMenuBands, "DesignerMenuBands", true,
           {{kItemBandProp, "DesignerItemBandProp", false},
            {kItemInsBand, "DesignerItemInsBand", false},
            {kItemDelBand, "DesignerItemDelBand", false}});
  add.Menu(kMenuControls, "DesignerMenuControls", true,
           {{kItemControlProp, "DesignerItemControlProp", false},
            {kItemInsControl, "DesignerItemInsControl", false},
            {kItemDelControl, "DesignerItemDelControl", false},
            {0, nullptr, false},
            {kItemAlignTop, "DesignerItemAlignTop", false},
            {kItemAlignBottom, "DesignerItemAlignBottom", false},
            {kItemAlignLeft, "DesignerItemAlignLeft", false},
            {kItemAlignRight, "DesignerItemAlignRight", false},
            {0, nullptr, false},
            {kItemSameSize, "DesignerItemSameSize", false},
            {kItemSameHeight, "DesignerItemSameHeight", false},
            {kItemSameWidth, "DesignerItemSameWidth", false}});
  add.Menu(kMenuHelp, "DesignerMenuHelp", false,
           {{kItemContents, "DesignerItemContents", false},
            {kItemSearchHelp, "DesignerItemSearchHelp", false},
            {kItemUseHelp, "DesignerItemUseHelp", false}});
  // The help items carry the toolkit's own help actions.
  for (ui::ControlDef& control : def.controls) {
    if (control.kind == ui::ControlKind::kMenuItem && ShownKey(control.number) != 0)
      control.With(ui::Prop::kShortcut, ShownKey(control.number));
    // Toggles: their check box shows, empty, before they are first chosen.
    if (control.number == kItemShowGrid || control.number == kItemSnapGrid) control.With(ui::Prop::kChecked, 0);
    if (control.number == kItemContents) control.With(ui::Prop::kStd, ui::kStdHelpContents);
    if (control.number == kItemSearchHelp) control.With(ui::Prop::kStd, ui::kStdHelpSearch);
    if (control.number == kItemUseHelp) control.With(ui::Prop::kStd, ui::kStdHelpOnHelp);
  }

  add.Add(ui::ControlKind::kToolbar, kToolbar, 0, "");
  for (const ButtonEntry& button : kButtons) {
    add.Add(ui::ControlKind::kButton, button.number, kToolbar, "", button.disabled);
    add.Last().With(ui::Prop::kIcon, std::string(button.icon));
    add.Last().With(ui::Prop::kTip, support::Texts().Text(button.tipKey));
    // Groups of the toolbar: file commands, views, bands, controls, alignment.
    if (button.number == kButtonRedo) {
      add.Add(ui::ControlKind::kSeparator, kUndoSeparator, kToolbar, "");
    } else if (button.number == kButtonExit || button.number == kButtonFormView ||
        button.number == kButtonBandProp || button.number == kButtonControlProp) {
      add.Add(ui::ControlKind::kSeparator, add.NextSeparator(), kToolbar, "");
    }
  }
  add.Add(ui::ControlKind::kSeparator, add.NextSeparator(), kToolbar, "");
  add.Add(ui::ControlKind::kPrompt, kStepLabel, kToolbar,
          support::Texts().Text("ToolbartextsStep"));
  add.Add(ui::ControlKind::kSpin, kStepBox, kToolbar, "", true);
  add.Last().With(ui::Prop::kRangeLow, 1).With(ui::Prop::kRangeHigh, 9999);
  add.Last().width = 28;
  add.Add(ui::ControlKind::kButton, kButtonHelp, kToolbar, "");
  add.Last().With(ui::Prop::kStd, ui::kStdHelpWindow);
  add.Last().With(ui::Prop::kIcon, std::string("HELP.ICO"));
  add.Last().With(ui::Prop::kTip, support::Texts().Text("TipButtonHelp"));
  add.Add(ui::ControlKind::kRegion, kToolbarTail, kToolbar, "");
  return def;
}

}  // namespace velmor::shell
