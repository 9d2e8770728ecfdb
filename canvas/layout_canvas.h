// SPDX-License-Identifier: Apache-2.0
// LayoutCanvas: the one design open in the designer window, as a model and
// as the window controls that draw it on that window.
//
// Lifetime: created when the main window opens, holds no design until
// BuildDesign, and at most one design until ClearDesign. The window passed to
// BuildDesign must outlive the design; the canvas owns every window control
// it creates on it (numbers from 100 upwards) and destroys them in
// ClearDesign. Every band, control, paper and detail area element keeps a
// stable address for the life of the design (handle boxes point at them).
//
// Drawing: every lay-out reads each window attribute before writing it and
// writes only what differs, so a lay-out of an unchanged design writes
// nothing. Positions and sizes in thousandths of an inch are written only
// when they differ by more than a tolerance of 6.
//
// Editing: HandleEvent sees every event of the window while a design is
// loaded and says whether it consumed it; BuildDesign registers on the
// window the keys it needs (the left press pre-alerted, clicks, Enter, Esc,
// Tab, Delete, arrows) and ClearDesign unregisters them. A pre-press is
// answered to the window by HandleEvent itself.
//
// Errors: nothing here fails on bad data. Band and control records whose
// band index is not in the band list are reported in a message box each and
// skipped; SaveDesign returns the store's failure as a value.
//
// Saving and other writers: the canvas remembers the digest of the records
// it loaded or last wrote, and under which design number, so that a checked
// save can tell that another process saved the design meanwhile.
//
// Thread safety: none; the user-interface thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "canvas/canvas_window.h"
#include "canvas/model.h"
#include "platform/table/errors.h"
#include "store/contents.h"

namespace velmor::canvas {

// Parts of the interaction state a reset ends (ResetInteraction).
enum ResetPart : unsigned {
  kResetCursor = 1,
  kResetPlacement = 2,
  kResetSecondaries = 4,
  kResetDrag = 8,
  kResetFonts = 16,
  kFullReset = kResetCursor | kResetPlacement | kResetSecondaries | kResetDrag,
};

// A selection as the hit test names it.
struct Hit {
  uint8_t state = kSelectPaper;
  int32_t bandIndex = 0;
  int32_t controlNumber = 0;
  bool operator==(const Hit&) const = default;
};

// A rectangle in window units.
struct WindowRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

// Drag bits beyond the handle bits.
inline constexpr int16_t kBitCommit = 32;
inline constexpr int16_t kBitMoving = 64;

// How the controls of a band are shown.
enum class ControlMode { kHidden = 0, kNormal = 1, kGreyed = 2 };

// Result of comparing a control's window control with its entry.
enum class ControlDiff { kUpToDate = 0, kKindDiffers = 1, kAttributeDiffers = 2 };

class LayoutCanvas {
 public:
  LayoutCanvas() = default;
  LayoutCanvas(const LayoutCanvas&) = delete;
  LayoutCanvas& operator=(const LayoutCanvas&) = delete;
  ~LayoutCanvas();

  // --- Building and clearing ------------------------------------------------
  // Builds the model for the report type in the LTypes record buffer: paper,
  // detail area, the three page bands and one detail per BonTypes row of the
  // type; no band present, paper selected, unchanged. Clears a design held.
  void BuildDesign(ui::Window& window);
  // Destroys every window control of the design and empties the model.
  void ClearDesign();
  bool HasDesign() const { return window_.has_value(); }

  // --- Load and save ----------------------------------------------------------
  void NewDesign();
  // Fills the built model from the design in the Layouts record buffer.
  void LoadDesign();
  // The model as the design's records, in writing order and numbered 1..N:
  // what a save stores.
  std::vector<store::ContentRecord> DesignRecords() const;

  enum class SaveMode {
    kOverwrite,               // write whatever the store holds now
    kUnlessChangedElsewhere,  // write only while the store holds what this canvas loaded or saved
  };
  enum class SaveOutcome { kSaved, kChangedElsewhere, kFailed };
  struct SaveResult {
    SaveOutcome outcome = SaveOutcome::kSaved;
    table::Error error;  // the store's error for kFailed
    explicit operator bool() const { return outcome == SaveOutcome::kSaved; }
  };
  // Writes the model as the design in the Layouts record buffer and clears
  // the changed flag. kUnlessChangedElsewhere checks only a design this
  // canvas loaded or saved under that number (any other is written as with
  // kOverwrite); when another writer changed it, nothing is written. On
  // kFailed and kChangedElsewhere the changed flag stays set.
  SaveResult SaveDesign(SaveMode mode = SaveMode::kOverwrite);
  // Records that `records` (DesignRecords()) were stored by the caller under
  // the number in the Layouts buffer, as a Save as that adds the design row
  // with its contents does: clears the changed flag.
  void DesignSaved(const std::vector<store::ContentRecord>& records);

  // --- Recovery ----------------------------------------------------------------
  // Fills the built model from records kept for recovery, as LoadDesign does
  // from the store, but changed: no point of the history is the saved one.
  // A later checked save compares the store with storedDigest, the design as
  // it was loaded before the changes (storedDesign 0: never saved).
  void LoadRecovered(const std::vector<store::ContentRecord>& records, int32_t storedDesign,
                     uint64_t storedDigest);
  // The records as of the last step of the edit history: a new object after
  // every change, undo and redo, the same one otherwise.
  std::shared_ptr<const std::vector<store::ContentRecord>> LatestRecords() const { return current_; }
  int32_t StoredDesign() const { return storedDesign_; }
  uint64_t StoredDigest() const { return storedDigest_; }

  // --- Edit history (history.cc) --------------------------------------------
  // A step is the design's records (DesignRecords) and the selection before
  // and after one change. The owner brackets every input that may change the
  // design: BeginEdit notes the selection the change starts from, EndEdit
  // makes a step of whatever changed since (nothing when the records are as
  // they were). Arrow-key moves and sizes of one selection, one after the
  // other, make one step. Loading, a new design and clearing it end the
  // history; saving keeps it and marks the saved point, so that undoing or
  // redoing back to it clears the changed flag and away from it sets it.
  // At most kHistorySteps steps and kHistoryBytes of records are kept; the
  // oldest go first.
  static constexpr size_t kHistorySteps = 1000;
  static constexpr size_t kHistoryBytes = size_t{256} << 20;
  void BeginEdit();
  void EndEdit();
  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < steps_.size(); }
  size_t HistorySteps() const { return steps_.size(); }
  size_t HistoryBytes() const { return historyBytes_; }
  // Restore the design and the selection as they were before (after) the
  // step and lay out; nothing without one.
  void Undo();
  void Redo();

  // --- Clipboard (clipboard.cc) ----------------------------------------------
  // The selected controls (primary and secondaries) as control records in
  // JSON under kClipboardMime, with their descriptions as plain text.
  static constexpr const char* kClipboardMime = "application/x-velmor-controls+json";
  void Copy();
  // Copy, then delete the selected controls.
  void Cut();
  // Pastes the clipboard's controls into the selected band, or the band of
  // the selected control: their positions relative to each other kept,
  // moved on by the step while they would lie exactly on controls of the
  // same kind and place. A control whose field the band does not offer is
  // left out, named in a message. The pasted controls become the selection.
  // Values no dialog could give (a position beyond what the property dialog
  // takes, a negative font size) are brought within what they take; a paste
  // refused whole says why in a message.
  void Paste();
  // Paste of a copy of the selection into its own band, clipboard untouched.
  void Duplicate();
  // The JSON Copy puts on the clipboard, and Paste of such a text; false
  // when it is not one (nothing changes then).
  std::string SelectionJson() const;
  bool PasteJson(const std::string& json);

  // --- Commands -------------------------------------------------------------
  void SetUnit(char unitCode);
  void SetView(char viewCode);
  void ReportProperties();

  // Alignment and sizing of the secondary selections to the selected
  // control (align.cc). Without a secondary selection they do nothing.
  void AlignTop();
  void AlignBottom();
  void AlignLeft();
  void AlignRight();
  void SameSize();
  void SameHeight();
  void SameWidth();

  // Bands and controls (edit.cc, dialog_commands.cc), through the band
  // selection, band properties and control properties dialogs. A command
  // whose selection is missing does nothing. BeginPlaceControl arms the
  // next left click (HandleEvent) to insert a control where it lands.
  void InsertBand();
  void DeleteBand();
  void BandProperties();
  void BeginPlaceControl();
  void DeleteControls();
  void ControlProperties();

  // --- Zoom, grid and snap (view.cc) ---------------------------------------
  // Percent of actual size the window draws the page at (kZoomMin..kZoomMax);
  // positions stay in design units. 100 without a design.
  int32_t Zoom() const;
  // Clamps to the range; the handles keep their size on the screen.
  void SetZoom(int32_t percent);
  void ZoomIn();   // the next larger of the usual steps
  void ZoomOut();  // the next smaller
  void FitPage();  // the largest zoom that shows the whole page
  void FitWidth(); // the largest zoom that shows the page's width
  // The grid is drawn on the paper every step from the page's top-left
  // corner. Snap makes a drag (a move or resize of the selection) land the
  // primary selection's dragged edges on the grid; the rest of the
  // selection moves with it by the same amount, and nothing else moves.
  void SetGrid(bool shown);
  void SetSnap(bool snap);
  bool GridShown() const { return showGrid_; }
  bool Snapping() const { return snapGrid_; }

  // --- Events (events.cc) ---------------------------------------------------
  // Gives the canvas the window's current event; true = consumed, the
  // window must not handle it further.
  bool HandleEvent(const ui::Event& event);
  // The selection a left click at window position (mx, my) makes.
  Hit HitTest(int32_t mx, int32_t my) const;
  bool InPlacementMode() const { return placementMode_ != 0; }
  int16_t DragFlags() const { return dragFlags_; }

  // --- Rendering ------------------------------------------------------------
  void Relayout();
  void ShowSelection();
  void ResetInteraction(unsigned parts);

  // --- Queries and setters --------------------------------------------------
  int32_t GetStep() const { return step_; }
  void SetStep(int32_t step);  // also the grid's
  char UnitCode() const { return unitCode_; }
  char ViewCode() const { return viewCode_; }
  bool IsChanged() const { return changed_ != 0; }
  bool IsControlSelected() const { return selectionState_ == kSelectControl; }
  bool IsBandSelected() const { return selectionState_ == kSelectBand; }
  int SecondaryCount() const { return static_cast<int>(secondaries_.size()); }
  bool CanInsertBand() const;

  // Sets the selection without showing it (callers show or lay out after).
  void SetSelection(uint8_t state, int32_t bandIndex, int32_t controlNumber);

  // Appends a control to the present band at bandIndex (1-based) under the
  // next control number, with a window control of its kind created and
  // styled; the next lay-out places it. Returns null when there is no such
  // band. Does not lay out or set the changed flag.
  ControlEntry* AppendControl(int bandIndex, const ControlEntry& entry);

  // --- Read access to the model (dumps, tests, the editing commands) -------
  const Element& Paper() const { return paper_; }
  const Element& DetailArea() const { return detailArea_; }
  const std::vector<BandEntry>& Bands() const { return bands_; }
  // The band at a 1-based band index, or null.
  BandEntry* Band(int bandIndex);
  const BandEntry* Band(int bandIndex) const;
  // The control with a control number and the 1-based index of its band.
  ControlEntry* FindControl(int32_t controlNumber, int* bandIndex = nullptr);
  uint8_t SelectionState() const { return selectionState_; }
  int32_t CurrentBandIndex() const { return currentBand_; }
  int32_t CurrentControlNumber() const { return currentControl_; }
  int32_t NextControlNumber() const { return nextControlNumber_; }
  int32_t HandleSize() const { return handleSize_; }
  char OrientationCode() const { return orientationCode_; }
  const std::string& FontName() const { return fontName_; }
  int16_t FontStyle() const { return fontStyle_; }
  int16_t FontSize() const { return fontSize_; }
  int32_t FontColour() const { return fontColour_; }
  const HandleBox& Primary() const { return primary_; }
  const std::vector<HandleBox>& Secondaries() const { return secondaries_; }
  // The status text for the current selection, as ShowSelection writes it.
  std::string StatusText() const;
  // The status description of one control (at most 64 characters).
  static std::string ControlDescription(const ControlEntry& control);

 private:
  // Rendering (render.cc).
  void PlaceElement(Element& element, int32_t originX, int32_t originY, int32_t x, int32_t y,
                    int32_t width, int32_t height, int32_t defaultWidth, int32_t defaultHeight);
  // The size part of PlaceElement: writes width and height, reads them back.
  void SizeElement(Element& element, int32_t width, int32_t height, int32_t defaultWidth,
                   int32_t defaultHeight);
  int32_t Tolerance() const { return handleSize_ > 10 ? 6 : 0; }
  // The handle size drawn: handleSize_ at zoom 100, its screen size kept at any zoom.
  int32_t HandleDrawSize() const;
  bool ApplyWindowFont();
  void RecreateTextControls();
  void ApplyBandMode(BandEntry& band, ControlMode mode);
  // Re-creates or re-styles a control's window control where it differs.
  void SyncControlWindow(ControlEntry& control);
  // Brings a band's controls up to date and sized, before its height.
  void SizeBandControls(BandEntry& band);
  void BarcodeDefaultSize(const ControlEntry& control, int32_t* width, int32_t* height) const;
  void CreateControlWindow(ControlEntry& control);
  void ApplyControlProperties(ControlEntry& control);
  ControlDiff CompareControl(const ControlEntry& control);
  void ApplyControlMode(ControlEntry& control, ControlMode mode);
  int32_t ContentHeight(const BandEntry& band) const;
  void CorrectSelection();
  void ConvertBandsAndControls(bool toMillimetres);

  // Events and editing (events.cc, align.cc, edit.cc).
  enum class AlignEdge { kTop, kBottom, kLeft, kRight };
  void AlignTo(AlignEdge edge);
  void SizeTo(bool width, bool height);
  Hit CurrentHit() const { return {selectionState_, currentBand_, currentControl_}; }
  bool IsSecondaryTarget(int32_t controlNumber) const;
  bool IsSelectable(int bandIndex) const;
  const ControlEntry* SelectedControl() const;
  bool PressIsForSelection(const Hit& hit) const;
  bool LeftClick(int32_t mx, int32_t my);
  bool CtrlClick(int32_t mx, int32_t my);
  void Walk(bool forward);
  void SelectionProperties();
  bool DragStart(const ui::Event& event);
  bool DragMove(int32_t mx, int32_t my);
  bool DragEnd(int32_t mx, int32_t my);
  int16_t PieceBits(const HandleBox& box, int32_t number) const;
  // The mouse is on a handle of the box that a drag can start from.
  bool OnUsableHandle(const HandleBox& box, int32_t mx, int32_t my) const;
  WindowRect DragRect(const Element& target, int32_t mx, int32_t my) const;
  // The mouse position at which the drag's primary target lands on the grid.
  std::pair<int32_t, int32_t> SnapMouse(int32_t mx, int32_t my) const;
  void ShowGrid();  // the paper's grid as the state says
  void ShowBandNames();  // each shown band's name beside it, right of the paper
  void MoveOrResize(const Element& target, const WindowRect& rect, int16_t bits);
  bool StepSelection(int key);
  void RegisterKeys(bool on);
  void PlaceNewControl(int32_t mx, int32_t my);
  bool ControlExchange(ControlEntry& control, int16_t bandKind, bool inserting);
  void RemoveControl(int32_t controlNumber);

  // Handle boxes (selection.cc).
  void CreateHandles(HandleBox& box, const Element& target, int32_t fill);
  void DestroyHandles(HandleBox& box);
  void SetHandleMode(HandleBox& box, bool paperMode);
  void MoveHandles(HandleBox& box);
  void SetFrameColour(HandleBox& box, int32_t colour);
  void RaiseHandles(HandleBox& box, int32_t fill);
  const Element* SelectedElement();

  CanvasWindow& Win() { return *window_; }

  // Loading records into the model (load_save.cc). Controls already in a
  // band are reused in order and brought up to date by the next lay-out;
  // extra ones are removed, missing ones created. Bands without a band
  // record are not present. Returns whether the unit changed (the window,
  // the handle size and the bands left out follow it; the step does not).
  bool FillFromRecords(const std::vector<store::ContentRecord>& records, bool reportMissing);
  void ShowFirstLayout();

  // After a move of the selection (drop.cc): a control whose top-left
  // corner now lies over another band goes into it when that band offers
  // its field; one left outside its own band is brought back inside it,
  // against its right and bottom edges.
  void DropMovedControls();
  // The smallest selectable band whose window holds the point; 0 for none.
  int BandAt(int64_t x, int64_t y) const;

  // Whether the band offers the field a control shows (AllFields of the
  // report type, by band and control kind); true for a control without one
  // (an image that shows a file has none).
  bool BandOffersField(const BandEntry& band, const ControlEntry& control) const;

  // Edit history (history.cc).
  void MarkChanged() { changed_ = 1; ++changeCount_; }
  // A selection that outlives the control numbers: controls as their band
  // and place in it.
  struct SelectionMark {
    uint8_t state = kSelectPaper;
    int32_t bandIndex = 0;
    int32_t controlPlace = -1;
    std::vector<std::pair<int32_t, int32_t>> secondaries;  // band, place
    bool operator==(const SelectionMark&) const = default;
  };
  using Snapshot = std::shared_ptr<const std::vector<store::ContentRecord>>;
  struct Step {
    Snapshot before, after;
    SelectionMark selectionBefore, selectionAfter;
    int32_t stepBefore = 0, stepAfter = 0;  // the arrow step of each side
    bool arrows = false;                    // a run of arrow keys, open to more
  };
  SelectionMark MarkSelection() const;
  // The place of a control in its band's list, and the control at a place.
  int32_t PlaceOf(int bandIndex, int32_t controlNumber) const;
  ControlEntry* ControlAt(int bandIndex, int32_t place);
  void RestoreSelection(const SelectionMark& mark);
  // `stepHere` and `stepThere` are the arrow steps of the side left and of
  // the side arrived at.
  void ApplySnapshot(const Snapshot& records, const SelectionMark& mark, int32_t stepHere, int32_t stepThere);
  void ResetHistory();
  static size_t SnapshotBytes(const Snapshot& snapshot);

  std::optional<CanvasWindow> window_;
  int32_t typeNumber_ = 0;      // R_T:TYPENUMBER the model was built for
  uint8_t changed_ = 0;
  int32_t storedDesign_ = 0;    // R_D:DESIGNNUMBER of the design last loaded or saved; 0 none
  uint64_t storedDigest_ = 0;   // store::DesignDigest of its records then
  char unitCode_ = '1';
  char viewCode_ = 'B';
  char orientationCode_ = 'P';
  Element paper_;
  Element detailArea_;
  std::string fontName_;
  int16_t fontStyle_ = 0;
  int16_t fontSize_ = 0;
  int32_t fontColour_ = 0;
  std::string windowFontName_;
  int16_t windowFontStyle_ = 0;
  int16_t windowFontSize_ = 0;
  int32_t windowFontColour_ = 0;  // restored with the rest by ClearDesign
  int32_t nextControlNumber_ = kFirstControlNumber;
  int32_t currentBand_ = 0;
  int32_t currentControl_ = 0;
  uint8_t selectionState_ = kSelectPaper;
  HandleBox primary_;
  std::vector<BandEntry> bands_;
  uint8_t placementMode_ = 0;
  std::vector<HandleBox> secondaries_;
  int16_t dragFlags_ = 0;
  int32_t dragStartX_ = 0;
  int32_t dragStartY_ = 0;
  int32_t lastMouseX_ = 0;
  int32_t lastMouseY_ = 0;
  int32_t step_ = kStepThousandths;
  bool showGrid_ = false;
  bool snapGrid_ = false;
  int32_t handleSize_ = kHandleSizeThousandths;
  // A control window was created after the handle boxes: it lies above
  // them until the next lay-out raises the boxes again.
  bool handlesBuried_ = false;
  // Edit history: steps_[0 .. position_) are done, the rest undone.
  std::deque<Step> steps_;
  size_t position_ = 0;
  std::optional<size_t> savedPosition_;  // where the stored design is; none when it was cut off
  Snapshot current_;                     // the records as of the last step
  size_t historyBytes_ = 0;
  uint64_t changeCount_ = 0;
  uint64_t recordedCount_ = 0;
  SelectionMark editStart_;  // the selection and step BeginEdit saw
  int32_t editStartStep_ = 0;
  bool mergeArrows_ = false;  // the change since the last step was an arrow key
};

}  // namespace velmor::canvas
