// SPDX-License-Identifier: Apache-2.0
#include "support/catalogue.h"

#include <array>
#include <optional>

#include "platform/context.h"
#include "platform/ini.h"
#include "platform/ui/toolkit.h"

namespace velmor::support {
namespace {

// clang-format off
constexpr std::array kEntries = std::to_array<CatalogueEntry>({
    // Main window: menus
    {"DesignerMenuFiles", "&File", 40},
    {"DesignerItemNewLayout", "&New layout", 40},
    {"DesignerItemOpenLayout", "&Open layout", 40},
    {"DesignerItemSaveLayoutAs", "&Save layout As", 40},
    {"DesignerItemSaveLayout", "&Save layout", 40},
    {"DesignerItemDeleteLayout", "&Delete layout", 40},
    {"DesignerItemImportLayout", "&Import layout", 40},
    {"DesignerItemExportLayout", "&Export layout", 40},
    {"DesignerItemExitDesigner", "E&xit Designer", 40},
    {"DesignerMenuReport", "&Report", 40},
    {"DesignerItemReportProp", "Report &properties", 40},
    {"DesignerItemScaleInch", "Scale 1/1000 &inch", 40},
    {"DesignerItemScaleMM", "Scale &milimeter", 40},
    {"DesignerItemBandView", "&Band view", 40},
    {"DesignerItemFormView", "&Form view", 40},
    {"DesignerMenuBands", "&Bands", 40},
    {"DesignerItemBandProp", "Band &properties", 40},
    {"DesignerItemInsBand", "&Insert band", 40},
    {"DesignerItemDelBand", "&Delete band", 40},
    {"DesignerMenuControls", "&Controls", 40},
    {"DesignerItemControlProp", "Control &properties", 40},
    {"DesignerItemInsControl", "&Insert control", 40},
    {"DesignerItemDelControl", "&Delete control", 40},
    {"DesignerItemAlignTop", "Align Top", 40},
    {"DesignerItemAlignBottom", "Align Bottom", 40},
    {"DesignerItemAlignLeft", "Align Left", 40},
    {"DesignerItemAlignRight", "Align Right", 40},
    {"DesignerItemSameSize", "Same size", 40},
    {"DesignerItemSameHeight", "Same height", 40},
    {"DesignerItemSameWidth", "Same width", 40},
    {"DesignerMenuHelp", "&Help", 40},
    {"DesignerItemContents", "&Contents", 40},
    {"DesignerItemSearchHelp", "&Search for help about", 40},
    {"DesignerItemUseHelp", "&How to use help", 40},
    // Main window: toolbar
    {"TipNewLayout", "New layout", 40},
    {"TipOpenLayout", "Open layout", 40},
    {"TipSave", "Save layout", 40},
    {"TipButtonSaveAs", "Save As", 40},
    {"TipExitDesigner", "Exit designer", 40},
    {"TipReportProp", "Report properties", 40},
    {"TipBandView", "Band view", 40},
    {"TipFormView", "Form view", 40},
    {"TipBandNew", "New band", 40},
    {"TipBandDelete", "Delete band", 40},
    {"TipBandProp", "Band properties", 40},
    {"TipControlNew", "New control", 40},
    {"TipControlDelete", "Delete control", 40},
    {"TipControlProp", "Control properties", 40},
    {"TipAlignLeft", "Align left", 40},
    {"TipAlignRight", "Align right", 40},
    {"TipAlignTop", "Align top", 40},
    {"TipAlignBottom", "Align bottom", 40},
    {"TipSameSize", "Same size", 40},
    {"TipSameHeight", "Same height", 40},
    {"TipSameWidth", "Same width", 40},
    {"ToolbartextsStep", "Step", 40},
    // Main window: title, help topic and messages
    {"WinCaptionRDesignerNew", "Not saved", 40},
    {"HelpReportDesigner", "Report Designer", 40},
    {"MsgLayoutNotSaved", "Layout not saved, save now??", 255},
    {"MsgLayoutNotSavedCaption", "Not saved", 40},
    {"MsgLayoutDelete", "Are you sure you want to delete this layout?", 255},
    {"MsgLayoutDeleteCaption", "Delete layout", 255},
    {"MsgImportFailure", "Error occured importing new reports", 255},
    {"MsgCapImportError", "Error during import", 40},
    // Layout canvas
    {"TextsBand", "Band:", 40},
    {"TextsDetailArea", "DetailArea", 40},
    {"TextsPaper", "Paper", 40},
    {"TextsPlaceNewControl", "Place new control", 40},
    {"MessageBandNotFound", "bandnumber not found:", 40},
    {"MessageCBNotFound", "controls bandnumber not found:", 40},
    // Control kinds (canvas and control properties)
    {"ControlTypeImage", "Image", 40},
    {"ControlTypeBox", "Box", 40},
    {"ControlTypeLine", "Line", 40},
    {"ControlTypeGroup", "Group", 40},
    {"ControlTypeString", "String", 40},
    {"ControlTypeField", "Field", 40},
    {"ControlTypeCheckbox", "Checkbox", 40},
    {"ControlTypeTextField", "TextField", 40},
    // Buttons shared by the dialogs
    {"TextButtonOk", "OK", 40},
    {"TipButtonOk", "Accept", 40},
    {"TextButtonCancel", "Cancel", 40},
    {"TipButtonCancel", "Cancel", 40},
    {"TextButtonHelp", "Help", 40},
    {"TipButtonHelp", "Help", 40},
    {"TextButtonClose", "Close", 40},
    {"TipButtonClose", "Close", 40},
    {"TextButtonSelect", "Select", 40},
    {"TipButtonSelect", "Select record", 40},
    {"TextButtonDelete", "Delete", 40},
    {"TipButtonDelete", "Delete record", 40},
    {"ButtonReportFont", "&Font", 40},
    {"ButtonReportFontTip", "Font", 40},
    // Labels shared by the property dialogs
    {"TextsWidth", "Width", 40},
    {"TextsHeight", "Height", 40},
    {"TextsLeftMargin", "Left margin", 40},
    {"TextsTopMargin", "Top margin", 40},
    {"TextsDefault", "Default", 40},
    {"TextsPosition", "Position", 40},
    {"TextsFixed", "Fixed", 40},
    // Report properties
    {"CaptionReportProporties", "Report properties", 40},
    {"HelpReportProperties", "Report Properties", 40},
    {"TextsPaper", "Paper", 40, Place::kReportProperties},
    {"TextsPapertype", "Paper type", 40},
    {"TextsUnit", "Unit", 40},
    {"TextsOrientation", "Orientation", 40},
    {"CheckLandscape", "Landscape", 40},
    {"TextsDetailArea", "Detail area", 40, Place::kReportProperties},
    // Band properties
    {"CaptionBandProporties", "Band properties", 40},
    {"HelpBandProperties", "Band Properties", 40},
    {"TextsOptions", "Options", 40},
    {"TextsFixedOnPage", "Fixed on page", 40},
    {"TextsPageBefore", "Page before", 40},
    {"TextsPageAfter", "Page after", 40},
    {"TextsWidowOrphan", "Widow and orphan", 40},
    {"TextsWithPrior", "With prior", 40},
    {"TextsWithNext", "With next", 40},
    {"TextsFull", "Full", 40},
    // Control properties
    {"WinCaptionControlProp", "Control Properties", 40},
    {"HelpControlProperties", "Control Properties", 40},
    {"TextsControlPropTab1", "Position", 40},
    {"TextsControlPropTab2", "Properties", 40},
    {"TextsControlPropTab3", "Extra", 40},
    {"TextsControlProp", "Control properties", 40},
    {"TextsControlType", "Control type", 40},
    {"TextsField", "Field", 40},
    {"TextsPicture", "Picture", 40},
    {"TextsText", "Text", 40},
    {"TextsFilename", "Filename", 40},
    {"TextsFieldProp", "Field properties", 40},
    {"TextsTransparent", "Transparent", 40},
    {"TextsResizeToFit", "Resize to fit", 40},
    {"TextsJustification", "Justification", 40},
    {"JustDefault", "Default", 40},
    {"JustLeft", "Left", 40},
    {"JustCenter", "Center", 40},
    {"JustRight", "Right", 40},
    {"TextsBoxLineProperties", "Box / Line properties", 40},
    {"TextsLineFillColor", "Colours", 40},
    {"TextsLineColor", "Line colour", 40},
    {"TextsFillColor", "Fill colour", 40},
    {"TextsTranspInfo", "-1 for transparent colour ", 40},
    {"TextsRoundCorners", "Round corners", 40},
    {"TextsLeft", "Left", 40},
    {"TextsTop", "Top", 40},
    {"TextsFromMargin", "From margin", 40},
    // Band selection
    {"CaptionSelectNewBand", "Select band", 40},
    {"TextsSelectBand", "Select band", 40},
    {"HelpSelectBand", "Select band", 40},
    // Report type selection
    {"WinCaptionSelReportType", "Select report for new layout", 40},
    {"HelpNewReport", "New Report", 40},
    {"SODReportPrompts", "Reports:", 40},
    // Open and save-as dialog
    {"SODOpenCaption", "Open Design", 40},
    {"SODSaveCaption", "Save Design As", 40},
    {"SODDesignPrompt", "Design Name:", 40},
    {"SODDefaultPrompt", "Default Design:", 40},
    {"SODMsgNotExistText", "This design does not exist.  Please select an existing design", 255},
    {"SODMsgNotExistCapt", "Open Existing Design", 40},
    {"SODMsgErrorAddText", "Error in saving design.  Please contact the producer of this software, quoting the following error messages.", 255},
    {"SODMsgErrorAddCapt", "Design Not Saved", 40},
    {"TextError", "Error", 40},
    {"SODMsgExistText", "This design already exists.  Do you want to overwrite existing design?", 255},
    {"SODMsgExistCapt", "WARNING: Overwriting Existing Design", 40},
    {"SODMsgDelDesignText", "You are about to delete a design.  Are you sure you want to continue?", 255},
    {"SODMsgDelDesignCapt", "WARNING: Deleting design", 40},
    // Export
    {"CaptionExportLayout", "Export Layouts", 40},
    {"HelpExport", "Export layout", 40},
    {"TextButtonTagUntag", "Tag/Untag", 40},
    {"TipButtonTagUntag", "Tag/Untag", 40},
    {"TextButtonUntagAll", "Untag all", 40},
    {"TipButtonUntagAll", "Untag all", 40},
    {"TextButtonNewFile", "New file", 40},
    {"TipButtonNewFile", "New file", 40},
    {"TextButtonAppend", "Append", 40},
    {"TipButtonAppend", "Append", 40},
    {"TipButtonSelectFile", "Select file", 40},
    {"PromptFilename", "Filename:", 40},
    {"FileDialogFileTypes", "Data files|*.tps|All files|*.*", 40},
    {"FileDialogExport", "Select file to export to", 40},
    {"TextExportControl", "Exporting control:", 40},
    {"MsgNoDesignSelected", "No design selected - nothing to export", 255},
    {"MsgNoDesignSelectedCaption", "No design selected", 40},
    {"MsgCanNotExport", "Can not export the design, error: ", 255},
    {"MsgCanNotExportCaption", "Error in Export", 40},
    // Import
    {"CaptionImportLayout", "Import Layouts", 40},
    {"HelpImport", "Import layout", 40},
    {"TextButtonImport", "Import", 40},
    {"TipButtonImport", "Import", 40},
    {"FileDialogImport", "Select file to import from", 40},
    {"ImportNewDesignName", "New design name:", 40},
    {"TextImportControl", "Importing control:", 40},
    {"MsgImpDesignExists", "The design already exists.  Please type in a new name and try again", 255},
    {"MsgImpDesignExistsCaption", "Design already exists", 40},
    // New-reports update
    {"CaptionUpdatingDatabase", "Updating new reports - please wait...", 60},
    {"TypesFileName", "Updating Types", 40},
    {"FonTFileName", "Updating Fields on Types", 40},
    {"BonTypesFileName", "Updating Bands on Types", 40},
    {"FieldsFileName", "Updating Fields", 40},
    {"MsgLastImportFailed", "Last import did not complete sucessfully.  Do you want to restore the original file?", 255},
    {"MsgThisImportFailed", "The import did not complete sucessfully.  Do you want to restore the original file?", 255},
    {"MsgRestoreFailed", "Could not restore backup.  Error reported: ", 255},
    // Texts of later commands follow; the 200 above keep their order.
    // Help window
    {"HelpWindowCaption", "Velmor help", 60},
    {"HelpWindowFind", "Find", 40},
    // Edit menu: history and clipboard
    {"DesignerMenuEdit", "&Edit", 40},
    {"DesignerItemUndo", "&Undo", 40},
    {"DesignerItemRedo", "&Redo", 40},
    {"DesignerItemCut", "Cu&t", 40},
    {"DesignerItemCopy", "&Copy", 40},
    {"DesignerItemPaste", "&Paste", 40},
    {"DesignerItemDuplicate", "&Duplicate", 40},
    {"TipUndo", "Undo", 40},
    {"TipRedo", "Redo", 40},
    {"MsgPasteNotOffered", "The band does not offer the field of this control, which was not pasted:", 255},
    {"MsgPasteCaption", "Paste", 40},
    {"MsgPasteNothing", "The clipboard holds no controls to paste.", 255},
    {"MsgPasteNoBand", "Select the band, or a control in it, to paste into.", 255},
    {"MsgPasteUnreadable", "The clipboard's controls were not pasted: they are not in the form the designer writes, or a value does not fit its field.", 255},
    {"MsgPasteTooMany", "The clipboard's controls were not pasted: it holds more than 20,000 controls.", 255},
    // New-reports update, later texts
    {"MsgBackupNotWhole", "The backup is not a whole store and was not restored; the store was left as it is.  The backup was kept as: ", 255},
    // Saving
    {"MsgLayoutSaveError", "The design could not be saved. It stays open with your changes.", 255},
    {"MsgLayoutSaveErrorCaption", "Design not saved", 40},
    {"MsgLayoutDeleteError", "The design could not be deleted. It stays open and stored.", 255},
    {"MsgLayoutDeleteErrorCaption", "Design not deleted", 40},
    {"MsgLayoutChangedElsewhere",
     "Someone else has saved this design since you opened it.|Yes: overwrite their changes with yours.|No: "
     "save yours as a new design.|Cancel: do not save now.",
     255},
    {"MsgLayoutChangedElsewhereCaption", "Design changed by someone else", 40},
    // Recovery of unsaved work
    {"MsgRecoveryFound", "The designer ended before these changes were saved:", 255},
    {"MsgRecoveryChanged", "Last changed", 40},
    {"MsgRecoverySavedSince",
     "Someone else has saved this design since. If you recover it, Save asks before it overwrites their change.",
     255},
    {"MsgRecoveryDeletedSince",
     "The design has been deleted from the store since. If you recover it, it opens as a new design.", 255},
    {"MsgRecoveryChoices",
     "Recover: open it with the changes; nothing is written to the store until you save.|Discard: throw the "
     "changes away.|Later: keep them and ask again at the next start.",
     255},
    {"MsgRecoveryCaption", "Unsaved changes found", 40},
    {"MsgRecoveryRecover", "&Recover", 40},
    {"MsgRecoveryDiscard", "&Discard", 40},
    {"MsgRecoveryLater", "&Later", 40},
    {"MsgRecoveryNoType", "The changes cannot be recovered now: the store has no report type", 255},
    {"MsgRecoverySetAside", "A recovery file could not be used and was set aside:", 255},
    {"MsgRecoverySetAsideCaption", "Recovery file set aside", 40},
    // Saved versions
    {"DesignerItemVersions", "&Versions...", 40},
    {"VersionsCaption", "Versions of", 40},
    {"HelpVersions", "Saved versions", 40},
    {"VersionsPreview", "&Preview", 40},
    {"VersionsPreviewTip", "Print preview of the version", 40},
    {"VersionsRestore", "&Restore", 40},
    {"VersionsRestoreTip", "Make the version the design, as a save", 40},
    {"VersionsSaveAsNew", "Save as &new", 40},
    {"VersionsSaveAsNewTip", "Save the version as a design of its own", 40},
    {"VersionsVersion", "Version", 40},
    {"VersionsControl", "control", 40},
    {"VersionsControls", "controls", 40},
    {"VersionsRestored", "restore", 40},
    {"MsgVersionsRestore",
     "Restore this version? It becomes the design, as a save; what it replaces is kept as a version of its own.", 255},
    {"MsgVersionsRestoreChanged", "The changes you have not saved are lost.", 255},
    {"MsgVersionsRestoreCaption", "Restore version", 40},
    {"MsgVersionsError", "The versions could not be read or restored.", 255},
    {"MsgVersionsErrorCaption", "Versions", 40},
    // View menu and print preview
    {"DesignerMenuView", "&View", 40},
    {"DesignerItemZoomIn", "Zoom &in", 40},
    {"DesignerItemZoomOut", "Zoom &out", 40},
    {"DesignerItemZoomActual", "&Actual size", 40},
    {"DesignerItemFitPage", "Fit &page", 40},
    {"DesignerItemFitWidth", "Fit &width", 40},
    {"DesignerItemShowGrid", "Show &grid", 40},
    {"DesignerItemSnapGrid", "&Snap to grid", 40},
    {"DesignerItemPrintPreview", "Print pre&view", 40},
    {"PreviewCaption", "Print preview", 40},
    {"PreviewPrevious", "Previous page", 40},
    {"PreviewNext", "Next page", 40},
    {"PreviewZoomIn", "Zoom in", 40},
    {"PreviewZoomOut", "Zoom out", 40},
    {"PreviewData", "Data file", 40},
    {"PreviewSavePdf", "Save as...", 40},
    {"PreviewPrint", "Print", 40},
    {"PreviewClose", "Close", 40},
    {"PreviewPage", "Page", 40},
    {"PreviewOf", "of", 40},
    {"PreviewNothingOff", "Every band and control lies on the paper", 80},
    {"PreviewDataTitle", "Data file for the preview", 60},
    {"PreviewDataFilter", "Data files|*.json|All files|*.*", 80},
    {"PreviewSavePdfTitle", "Save as", 60},
    {"PreviewPdfFilter",
     "PDF files|*.pdf|PNG pages|*.png|SVG pages|*.svg|HTML page|*.html|Excel workbook|*.xlsx|"
     "CSV data|*.csv|All files|*.*",
     160},
    {"PreviewPrintAsk", "Print the pages on the printer", 80},
    {"PreviewNoPrinter", "No printer is set up as the default printer; nothing was printed.", 255},
    {"PreviewNotPdf", "is not a PDF file; it is left as it is and nothing was written.", 255},
    {"HelpPrintPreview", "Print preview", 40},
    // Deleting a band that holds controls
    {"MsgBandDeleteControls", "Delete the band together with its controls?", 80},
    {"MsgBandDeleteOne", "control", 40},
    {"MsgBandDeleteMany", "controls", 40},
    {"MsgBandDeleteCaption", "Delete band", 40},
    // Barcodes (canvas and control properties)
    {"ControlTypeBarcode", "Barcode", 40},
    {"TextsBarcodeValue", "Value", 40},
    {"TextsBarcodeOptions", "Barcode options", 40},
    {"TextsSymbology", "Symbology", 40},
    {"TextsErrorCorrection", "Error correction", 40},
    {"TextsRotation", "Rotation", 40},
    {"TextsBarcodeText", "Text under the bars", 40},
    {"TextsQuietZone", "Quiet zone", 40},
    {"TextsCheckDigit", "Check digit", 40},
    {"TextsBarColor", "Bar colour", 40},
});
// clang-format on

// Length of the UTF-8 sequence that starts at text[at], or 1 when it is not
// well formed there.
size_t SequenceLength(std::string_view text, size_t at) {
  // The caller keeps at below text.size(). The cast matters where char is signed: the byte 0xC3
  // would otherwise be negative and pass the test below 0x80 as a single-byte character.
  auto byte = static_cast<unsigned char>(text[at]);
  // The high bits of the first byte give the length: 110 means two bytes, 1110 three and 11110
  // four. For the euro sign, E2 82 AC, E2 >> 4 is 0xE, so the length is 3. A continuation byte in
  // first position matches none of these and counts as 1.
  size_t length = byte < 0x80           ? 1
                  : (byte >> 5) == 0x6  ? 2
                  : (byte >> 4) == 0xE  ? 3
                  : (byte >> 3) == 0x1E ? 4
                                        : 1;
  // A sequence cut off by the end of the text counts byte by byte. This test also keeps the loop
  // below from reading past the end.
  if (length == 1 || at + length > text.size()) return 1;
  // Each following byte must begin with the bits 10. If one does not, only the first byte is
  // consumed, so the caller resumes at the byte right after it and a valid character there is not
  // swallowed.
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) >> 6) != 0x2) return 1;
  }
  return length;
}

}  // namespace

// Gives the fixed table with the default texts, not the texts read from the file. The array has
// static storage, so the span stays valid for the whole run.
std::span<const CatalogueEntry> CatalogueEntries() { return kEntries; }

// Limits the text by characters, not bytes, so a well-formed multi-byte character is kept whole or
// dropped whole. Cutting "aéb" to 2 moves at from 0 to 1 and then, past the two bytes of é, to 3,
// and returns "aé". A character here is one code point, so a letter followed by a combining accent
// counts as two. A length of 0 gives an empty string.
std::string CutToLength(std::string_view text, size_t length) {
  size_t at = 0;
  // Stops at the limit or at the end of the text, whichever comes first. Shorter text thus comes
  // back unchanged, and SequenceLength is not called at the end, where there is no byte to read.
  for (size_t characters = 0; characters < length && at < text.size(); ++characters) {
    at += SequenceLength(text, at);
  }
  return std::string(text.substr(0, at));
}

// Puts the default texts in place, uncut, so that Find has a string for each entry even before
// Fill has run.
Catalogue::Catalogue() {
  texts_.reserve(kEntries.size());
  for (const CatalogueEntry& entry : kEntries) texts_.emplace_back(entry.defaultText);
}

void Catalogue::Fill(const std::string& fileName, const std::function<void(bool busy)>& busy) {
  if (filled_) return;
  if (busy) busy(true);
  // One read of the file serves every entry; the lookup rules are those of
  // the platform's single-value read.
  std::optional<platform::IniFile> file = platform::IniFile::Load(fileName, kCatalogueSection);
  for (size_t i = 0; i < kEntries.size(); ++i) {
    const CatalogueEntry& entry = kEntries[i];
    std::optional<std::string> value;
    if (file) value = file->Find(kCatalogueSection, entry.key);
    texts_[i] = CutToLength(value ? *value : std::string(entry.defaultText), entry.length);
  }
  filled_ = true;
  if (busy) busy(false);
}

// Needs an exact, case-sensitive key match. An entry with the requested place wins; failing that,
// the first entry with the key is used, so a dialog can pass its own place even for shared texts.
// TextsDetailArea with kReportProperties passes over the canvas entry, by default "DetailArea",
// and gives the dialog's, by default "Detail area". Null means that no entry has the key. The
// pointer leads into texts_, so the string behind it changes when Fill runs.
const std::string* Catalogue::Find(std::string_view key, Place place) const {
  const std::string* fallback = nullptr;
  for (size_t i = 0; i < kEntries.size(); ++i) {
    if (key != kEntries[i].key) continue;
    if (kEntries[i].place == place) return &texts_[i];
    // Only the first match is remembered, so the table order of entries with the same key decides
    // the fallback. The search goes on because a later entry may have the requested place.
    if (!fallback) fallback = &texts_[i];
  }
  return fallback;
}

// Returns a copy without trailing spaces, so a caller that appends to a text must add its own
// space: the default of MsgCanNotExport ends in "error: " and comes back ending in "error:". An
// unknown key and a blank text both give an empty string; Has tells them apart.
std::string Catalogue::Text(std::string_view key, Place place) const {
  const std::string* text = Find(key, place);
  if (!text) return {};
  // For "OK" followed by two spaces, the last character that is not a space is at 1, so the first
  // 2 are kept. npos means the text is empty or all spaces.
  size_t end = text->find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text->substr(0, end + 1);
}

// The place passed here does not affect the answer, because Find falls back to another entry with
// the key. It also works before Fill, since the keys come from the fixed table.
bool Catalogue::Has(std::string_view key) const { return Find(key, Place::kCanvas) != nullptr; }

// Fills the catalogue ahead of use, with the wait cursor shown during the read. If Texts has
// already filled it, neither the file nor the cursor is touched.
void FillCatalogue() {
  Context::Current().Get<Catalogue>().Fill(kCatalogueFile, [](bool busy) {
    ui::CurrentToolkit().SetCursor(busy ? ui::kCursorWait : ui::kCursorNormal);
  });
}

// Serves code that cannot know whether FillCatalogue has run: the first call fills the catalogue
// from the same file. It leaves the cursor alone, so this path does not call the toolkit.
Catalogue& Texts() {
  Catalogue& catalogue = Context::Current().Get<Catalogue>();
  if (!catalogue.filled()) catalogue.Fill(kCatalogueFile);
  return catalogue;
}

std::string CatalogueTemplate() {
  std::string text =
      "; The designer's texts. Translate the values and keep the keys; a key that\n"
      "; is left out keeps its built-in text. A value longer than noted is cut.\n[";
  text += kCatalogueSection;
  text += "]\n";
  const std::span<const CatalogueEntry> entries = CatalogueEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const CatalogueEntry& entry = entries[i];
    const std::string key = entry.key;
    std::vector<const CatalogueEntry*> same;
    for (const CatalogueEntry& other : entries) {
      if (key == other.key) same.push_back(&other);
    }
    if (same.front() != &entry) continue;
    // Blanks at the ends of a value survive only in quotes.
    auto value = [](const std::string& v) {
      const bool quote = !v.empty() && (v.front() == ' ' || v.back() == ' ' || v.front() == '"');
      return quote ? "\"" + v + "\"" : v;
    };
    text += "; at most " + std::to_string(entry.length) + " characters\n";
    if (same.size() == 1) {
      text += key + "=" + value(entry.defaultText) + "\n";
      continue;
    }
    text += "; one value here replaces " + std::to_string(same.size()) + " built-in texts:";
    for (const CatalogueEntry* other : same) {
      text += std::string(other == same.front() ? " \"" : ", \"") + other->defaultText + "\" (" +
              (other->place == Place::kCanvas ? "canvas" : "report properties") + ")";
    }
    text += "\n;" + key + "=" + value(entry.defaultText) + "\n";
  }
  return text;
}

}  // namespace velmor::support
