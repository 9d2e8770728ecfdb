// SPDX-License-Identifier: Apache-2.0
// The edit history: steps of the design's records with the selection on
// either side, undo and redo.
#include <iterator>
#include <utility>

#include "canvas/layout_canvas.h"

namespace velmor::canvas {

// Neighbouring steps share one snapshot, so historyBytes_ counts the state before the oldest step
// once, plus the after of each step. A null snapshot counts 0.
size_t LayoutCanvas::SnapshotBytes(const Snapshot& snapshot) {
  return snapshot ? sizeof(*snapshot) + snapshot->size() * sizeof(store::ContentRecord) : 0;
}

int32_t LayoutCanvas::PlaceOf(int bandIndex, int32_t controlNumber) const {
  const BandEntry* band = Band(bandIndex);
  if (!band) return -1;
  int32_t place = 0;
  for (const ControlEntry& control : band->controls) {
    if (control.element.controlNumber == controlNumber) return place;
    ++place;
  }
  return -1;
}

// Accepts what PlaceOf returns: its -1 for a missing control comes out as null here.
ControlEntry* LayoutCanvas::ControlAt(int bandIndex, int32_t place) {
  BandEntry* band = Band(bandIndex);
  if (!band || place < 0 || place >= static_cast<int32_t>(band->controls.size())) return nullptr;
  return &*std::next(band->controls.begin(), place);
}

LayoutCanvas::SelectionMark LayoutCanvas::MarkSelection() const {
  SelectionMark mark;
  mark.state = selectionState_;
  mark.bandIndex = currentBand_;
  // FillFromRecords gives the controls it creates new numbers, so a stored number would miss a
  // control that undo brings back; its place in the band still finds it.
  if (selectionState_ == kSelectControl) mark.controlPlace = PlaceOf(currentBand_, currentControl_);
  for (const HandleBox& box : secondaries_) {
    if (!box.target) continue;
    int band = 0;
    // FindControl is not const; the lookup changes nothing.
    if (const_cast<LayoutCanvas*>(this)->FindControl(box.target->controlNumber, &band)) {
      mark.secondaries.emplace_back(band, PlaceOf(band, box.target->controlNumber));
    }
  }
  return mark;
}

void LayoutCanvas::RestoreSelection(const SelectionMark& mark) {
  selectionState_ = mark.state;
  currentBand_ = mark.bandIndex;
  currentControl_ = 0;
  if (mark.state == kSelectControl) {
    if (const ControlEntry* control = ControlAt(mark.bandIndex, mark.controlPlace)) {
      currentControl_ = control->element.controlNumber;
    } else {
      selectionState_ = kSelectBand;
    }
  }
  if (selectionState_ != kSelectControl) return;
  for (const auto& [band, place] : mark.secondaries) {
    const ControlEntry* control = ControlAt(band, place);
    if (!control || control->element.controlNumber == currentControl_) continue;
    // Appends without emptying the list, so ApplySnapshot resets the interaction before it calls
    // this.
    HandleBox& box = secondaries_.emplace_back();
    CreateHandles(box, control->element, kBlue);
    SetHandleMode(box, false);
  }
}

void LayoutCanvas::ResetHistory() {
  steps_.clear();
  position_ = 0;
  savedPosition_ = 0;
  current_ = HasDesign() ? std::make_shared<const std::vector<store::ContentRecord>>(DesignRecords())
                         : nullptr;
  historyBytes_ = SnapshotBytes(current_);
  recordedCount_ = changeCount_;
  mergeArrows_ = false;
}

void LayoutCanvas::BeginEdit() {
  // While a change is still unrecorded the earlier start stays, so the step begins at the
  // selection the first change started from.
  if (!HasDesign() || changeCount_ != recordedCount_) return;
  editStart_ = MarkSelection();
  editStartStep_ = step_;
}

void LayoutCanvas::EndEdit() {
  if (!HasDesign() || changeCount_ == recordedCount_) return;
  // Set before the comparison, so that a change which put everything back as it was also counts as
  // recorded.
  recordedCount_ = changeCount_;
  const bool arrows = std::exchange(mergeArrows_, false);
  auto records = std::make_shared<const std::vector<store::ContentRecord>>(DesignRecords());
  if (current_ && *records == *current_) return;
  const SelectionMark after = MarkSelection();
  // Merging needs an arrow run as the last step, nothing undone after it, and the selection it
  // ended on. At the saved point a new step begins instead, because rewriting last.after would
  // leave savedPosition_ naming a state that was not stored.
  if (arrows && position_ == steps_.size() && position_ > 0 && steps_.back().arrows &&
      steps_.back().selectionAfter == editStart_ && savedPosition_ != position_) {
    Step& last = steps_.back();
    historyBytes_ = historyBytes_ - SnapshotBytes(last.after) + SnapshotBytes(records);
    last.after = records;
    last.selectionAfter = after;
    last.stepAfter = step_;
    current_ = std::move(records);
    editStart_ = after;
    editStartStep_ = step_;
    return;
  }
  // A change after an undo ends the steps that were undone.
  while (steps_.size() > position_) {
    historyBytes_ -= SnapshotBytes(steps_.back().after);
    steps_.pop_back();
  }
  // With five steps and position_ 3, the last two are gone by now: a saved point of 4 or 5 cannot
  // be reached any more, one of 3 still can.
  if (savedPosition_ && *savedPosition_ > position_) savedPosition_.reset();
  historyBytes_ += SnapshotBytes(records);
  steps_.push_back({current_, records, editStart_, after, editStartStep_, step_, arrows});
  ++position_;
  current_ = std::move(records);
  editStart_ = after;
  editStartStep_ = step_;
  // The newest step stays even when it alone exceeds the byte limit. Dropping the front gives back
  // only its before, since its after is also the next step's before. Positions move down by one: a
  // saved point of 3 becomes 2, while 0, the state before the dropped step, is lost.
  while (steps_.size() > kHistorySteps || (historyBytes_ > kHistoryBytes && steps_.size() > 1)) {
    historyBytes_ -= SnapshotBytes(steps_.front().before);
    steps_.pop_front();
    --position_;
    if (savedPosition_) {
      if (*savedPosition_ == 0) {
        savedPosition_.reset();
      } else {
        --*savedPosition_;
      }
    }
  }
}

void LayoutCanvas::ApplySnapshot(const Snapshot& records, const SelectionMark& mark, int32_t stepHere,
                                 int32_t stepThere) {
  if (!records) return;
  ResetInteraction(kFullReset);
  // The boxes point at elements the fill may remove.
  primary_.target = &paper_;
  const bool millimetresBefore = IsMillimetres(unitCode_);
  FillFromRecords(*records, false);
  // The step is the user's, not the design's: only a change of unit takes
  // it along, back to exactly what it was unless the user has set another.
  if (IsMillimetres(unitCode_) != millimetresBefore) {
    if (step_ == stepHere) {
      step_ = stepThere;
    } else {
      step_ = millimetresBefore ? StepToThousandths(step_) : StepToMillimetres(step_);
    }
  }
  RestoreSelection(mark);
  Relayout();
  // A selection the view does not show has fallen back to the paper; the
  // blue boxes must not stay on controls out of sight.
  if (selectionState_ != kSelectControl && !secondaries_.empty()) ResetInteraction(kResetSecondaries);
  current_ = records;
  recordedCount_ = changeCount_;
  mergeArrows_ = false;
  changed_ = savedPosition_ == position_ ? 0 : 1;
}

void LayoutCanvas::Undo() {
  EndEdit();
  if (!HasDesign() || !CanUndo()) return;
  Step& step = steps_[--position_];
  step.arrows = false;
  ApplySnapshot(step.before, step.selectionBefore, step.stepAfter, step.stepBefore);
}

void LayoutCanvas::Redo() {
  EndEdit();
  if (!HasDesign() || !CanRedo()) return;
  const Step& step = steps_[position_++];
  ApplySnapshot(step.after, step.selectionAfter, step.stepBefore, step.stepAfter);
}

}  // namespace velmor::canvas
