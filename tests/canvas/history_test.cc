// SPDX-License-Identifier: Apache-2.0
// The edit history: every kind of change undone and redone, compared record
// by record with the design before and after, the selection and the changed
// flag with it; arrow runs as one step; the saved point; the step limit.
#include <functional>
#include <tuple>

#include "editing_fixture.h"

namespace velmor::canvas::testing {
namespace {

// The selection as band and place in the band, which survive a reload.
struct Places {
  uint8_t state = 0;
  int32_t band = 0;
  // A place of -1 means that no control is selected, as for a band, the detail area or the paper.
  int32_t place = -1;
  std::vector<std::pair<int32_t, int32_t>> secondaries;
  bool operator==(const Places&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Places& p) {
    // The state is a uint8_t, which a stream would print as a character; the conversion to int
    // makes it a readable number in a failure message.
    out << "{state " << int{p.state} << ", band " << p.band << ", place " << p.place << ", secondaries";
    for (const auto& [band, place] : p.secondaries) out << " " << band << "/" << place;
    return out << "}";
  }
};

// Helpers to run one edit as the program's commands do and to compare what it leaves behind.
// Control numbers cannot serve for that, as a load gives new ones, so the selection is compared by
// place.
class History : public EditingTest {
 protected:
  // A command with its dialog's answers queued first.
  void Command(const std::string& answers, const std::function<void()>& command) {
    // The answers have to be queued before the command, because its dialog opens and closes inside
    // the call. An empty string means a command without a dialog.
    if (!answers.empty()) {
      ASSERT_TRUE(toolkit_->Queue(answers + "\n"));
    }
    canvas_.BeginEdit();
    command();
    canvas_.EndEdit();
    ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
    // An answer left over means that a dialog did not open or closed early. It would otherwise be
    // taken by the next dialog and fail far from its cause.
    EXPECT_EQ(toolkit_->PendingSteps(), 0u) << toolkit_->TraceText();
  }

  int32_t PlaceOf(int band, int32_t number) const {
    int32_t place = 0;
    for (const ControlEntry& control : BandAt(band).controls) {
      if (control.element.controlNumber == number) return place;
      ++place;
    }
    return -1;
  }
  // Hides the fixture's function of the same name, which returns control numbers. The order of the
  // secondaries is part of the result, so undo has to restore the order in which they were added
  // as well.
  Places Selection() {
    Places places{canvas_.SelectionState(), canvas_.CurrentBandIndex(), -1, {}};
    if (places.state == kSelectControl) places.place = PlaceOf(places.band, canvas_.CurrentControlNumber());
    for (const HandleBox& box : canvas_.Secondaries()) {
      int band = 0;
      canvas_.FindControl(box.target->controlNumber, &band);
      places.secondaries.emplace_back(band, PlaceOf(band, box.target->controlNumber));
    }
    return places;
  }
  // Every window control of the design shows what its entry says.
  void ExpectDrawnAsModel() {
    for (const BandEntry& band : canvas_.Bands()) {
      for (const ControlEntry& control : band.controls) {
        const Element& e = control.element;
        EXPECT_EQ(WindowRect(e.controlNumber), (Rect{e.windowX, e.windowY, e.windowWidth, e.windowHeight}));
        // A control may be seen only while its band is present and the view is 'B'; in each other
        // case its window control must be hidden.
        EXPECT_EQ(Hidden(e.controlNumber), band.present && canvas_.ViewCode() == 'B' ? 0 : 1);
      }
    }
  }
};

// Selecting and changing are separate steps so that the test can record the design and the
// selection between them. Whatever `select` does must not count as a change.
struct ChangeKind {
  const char* name;
  std::function<void()> select;  // the selection the change starts from
  std::function<void()> change;
};

TEST_F(History, EveryKindOfChangeIsUndoneAndRedoneRecordForRecordWithItsSelection) {
  const std::vector<ChangeKind> kinds = {
      {"drag move of the whole selection",
       [this] { EditSteps("click 1400 2050\nclick 2900 1850 ctrl"); },
       [this] { EditSteps("drag 3050 1950 3250 2350"); }},
      {"drag resize", [this] { EditSteps("click 1400 2050"); },
       [this] {
         const std::string from = PieceAt(HandleBox::kBottomRight);
         const int x = std::stoi(from), y = std::stoi(from.substr(from.find(' ') + 1));
         EditSteps("drag " + from + " " + std::to_string(x + 300) + " " + std::to_string(y + 200));
       }},
      {"arrow keys", [this] { EditSteps("click 1400 2050"); },
       [this] { EditSteps("key Right\nkey Right\nkey Down\nkey CtrlRight"); }},
      {"align left", [this] { EditSteps("click 1400 2050\nclick 1500 2900 ctrl"); },
       [this] { Command("", [&] { canvas_.AlignLeft(); }); }},
      {"same size", [this] { EditSteps("click 1400 2050\nclick 1500 2900 ctrl"); },
       [this] { Command("", [&] { canvas_.SameSize(); }); }},
      {"insert band", [] {},
       [this] {
         Command("window SELECTBAND\npress ?Ok", [&] { canvas_.InsertBand(); });
       }},
      {"delete band", [this] { EditSteps("click 5000 2100"); },
       [this] { EditSteps("key Delete\nanswer yes"); }},  // it holds A and B
      {"insert control", [] {},
       [this] {
         canvas_.BeginPlaceControl();
         EditSteps("click 5000 2100\nwindow CONTROLPROPORTIES\ntype ?Text \"Hello\"\npress ?Ok");
       }},
      {"delete controls", [this] { EditSteps("click 1400 2050\nclick 1500 2900 ctrl"); },
       [this] { EditSteps("key Delete"); }},
      {"control properties", [this] { EditSteps("click 1400 2050"); },
       [this] {
         EditSteps("key Enter\nwindow CONTROLPROPORTIES\nchoose ?Type \"String\"\ntype ?Text \"Total\"\npress ?Ok");
       }},
      {"band properties", [this] { EditSteps("click 5000 2100"); },
       [this] {
         Command("window BANDPROPORTIES\nset ?HeightValue 1400\npress ?Ok",
                   [&] { canvas_.BandProperties(); });
       }},
      {"report properties: paper", [] {},
       [this] {
         Command("window REPORTPROPORTIES\nset ?PaperWidth 9000\npress ?Ok",
                   [&] { canvas_.ReportProperties(); });
       }},
      {"report properties: font", [] {},
       [this] {
         Command("window REPORTPROPORTIES\npress ?Font\nfont \"DejaVu Serif\" 12 700 255\npress ?Ok",
                 [&] { canvas_.ReportProperties(); });
       }},
      {"report properties: unit", [] {},
       [this] {
         Command("window REPORTPROPORTIES\nchoose ?Unit \"Millimeter\"\npress ?Ok",
                   [&] { canvas_.ReportProperties(); });
       }},
      {"paste",
       [this] {
         EditSteps("click 1400 2050\nclick 2900 1850 ctrl");
         canvas_.Copy();
         EditSteps("click 5000 3500");
       },
       [this] { Command("", [&] { canvas_.Paste(); }); }},
      {"unit switch", [this] { EditSteps("click 1400 2050"); },
       [this] { Command("", [&] { canvas_.SetUnit('M'); }); }},
  };
  for (const ChangeKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    BuildAndLoad();
    ASSERT_FALSE(canvas_.CanUndo());
    kind.select();
    const auto before = canvas_.DesignRecords();
    const Places selectedBefore = Selection();
    const int32_t stepBefore = canvas_.GetStep();
    EXPECT_FALSE(canvas_.IsChanged());
    kind.change();
    const auto after = canvas_.DesignRecords();
    const Places selectedAfter = Selection();
    const int32_t stepAfter = canvas_.GetStep();
    ASSERT_NE(after, before) << "the change changed nothing";
    EXPECT_TRUE(canvas_.IsChanged());
    EXPECT_EQ(canvas_.HistorySteps(), 1u) << "one change, one step";

    for (int round = 0; round < 2; ++round) {
      canvas_.Undo();
      EXPECT_EQ(canvas_.DesignRecords(), before);
      EXPECT_EQ(Selection(), selectedBefore);
      EXPECT_EQ(canvas_.GetStep(), stepBefore);
      EXPECT_FALSE(canvas_.IsChanged()) << "back at the state loaded";
      EXPECT_FALSE(canvas_.CanUndo());
      ExpectDrawnAsModel();
      canvas_.Redo();
      EXPECT_EQ(canvas_.DesignRecords(), after);
      EXPECT_EQ(Selection(), selectedAfter);
      EXPECT_EQ(canvas_.GetStep(), stepAfter);
      EXPECT_TRUE(canvas_.IsChanged());
      EXPECT_FALSE(canvas_.CanRedo());
      ExpectDrawnAsModel();
    }
    // Saved, the step stays: undoing it now leaves the stored state.
    ASSERT_TRUE(canvas_.SaveDesign());
    EXPECT_FALSE(canvas_.IsChanged());
    canvas_.Undo();
    EXPECT_EQ(canvas_.DesignRecords(), before);
    EXPECT_TRUE(canvas_.IsChanged());
    StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
                 Band(kPageForm, 1, "PageForm", 800, 800, -1, -1),
                 Band(kPageHeader, 2, "PageHeader", 800, 800, -1, -1),
                 Band(kDetail, 4, "Lines", 0, 0, -1, 1000),
                 Band(kDetail, 5, "Totals", 0, 0, -1, 1000),
                 EditingTest::Control(kBox, 4, 100, 200, 1000, 500),
                 EditingTest::Control(kBox, 4, 2000, 200, 500, 300),
                 EditingTest::Control(kBox, 5, 300, 100, 800, 400)});
    canvas_.BuildDesign(*window_);
  }
}

// Converting back cannot recover what rounding lost, so undo has to restore the recorded
// positions. A starts at x 100 and one step of 40 makes 140, the value expected at the end.
TEST_F(History, AUnitRoundTripIsUndoneToTheExactPositions) {
  EditSteps("click 1400 2050\nkey Right");  // 940: not a whole number of millimetres
  const auto before = canvas_.DesignRecords();
  Command("", [&] { canvas_.SetUnit('M'); });
  Command("", [&] { canvas_.SetUnit('1'); });
  ASSERT_NE(canvas_.DesignRecords(), before) << "the round trip rounds";
  canvas_.Undo();
  canvas_.Undo();
  EXPECT_EQ(canvas_.DesignRecords(), before);
  EXPECT_EQ(canvas_.UnitCode(), '1');
  EXPECT_EQ(DesignRect(a_).x, 140);
}

TEST_F(History, TheStepSetByTheUserStaysAndOnlyAUnitChangeConvertsIt) {
  EditSteps("click 1400 2050\nkey Right");
  canvas_.SetStep(120);
  canvas_.Undo();
  EXPECT_EQ(canvas_.GetStep(), 120) << "a move undone leaves the step alone";
  canvas_.Redo();
  EXPECT_EQ(canvas_.GetStep(), 120);

  Command("", [&] { canvas_.SetUnit('M'); });
  EXPECT_EQ(canvas_.GetStep(), 3);
  canvas_.Undo();
  EXPECT_EQ(canvas_.GetStep(), 120) << "the switch undone gives the step back exactly";
  canvas_.Redo();
  EXPECT_EQ(canvas_.GetStep(), 3);
  canvas_.SetStep(5);
  canvas_.Undo();
  EXPECT_EQ(canvas_.UnitCode(), '1');
  EXPECT_EQ(canvas_.GetStep(), 200) << "a step set in millimetres is converted";
}

TEST_F(History, AnUndoInTheOtherViewLeavesNoBlueBoxesBesideThePaper) {
  EditSteps("click 1400 2050\nclick 2900 1850 ctrl\nkey Right");
  ASSERT_EQ(canvas_.SecondaryCount(), 1);
  canvas_.SetView('F');
  canvas_.Undo();
  EXPECT_EQ(canvas_.SelectionState(), kSelectPaper) << "the bands' controls are not shown";
  EXPECT_EQ(canvas_.SecondaryCount(), 0);
  canvas_.SetView('B');
  canvas_.Redo();
  EXPECT_EQ(canvas_.SelectionState(), kSelectControl);
  EXPECT_EQ(canvas_.SecondaryCount(), 1);
}

TEST_F(History, AnUndoDrawsEveryTextInItsOwnFont) {
  // A plain text before a bold, larger one: deleting the plain one and
  // undoing hands the plain one the window control the bold one had.
  auto text = [](const char* words, int16_t style, int16_t size) {
    store::ControlRecord record;
    record.bandIndex = 4;
    record.left = record.top = 100;
    record.width = 600;
    record.height = 180;
    record.text = words;
    record.fontStyle = style;
    record.fontSize = size;
    return store::ContentRecord::Of(kString, record);
  };
  StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
               Band(kPageHeader, 2, "PageHeader", 800, 800, -1, -1),
               Band(kDetail, 4, "Lines", 0, 0, -1, 1000), text("Plain", 0, 0), text("Bold", 700, 14),
               text("Plain too", 0, 0)});
  BuildAndLoad();
  canvas_.SetSelection(kSelectControl, 4, FirstControl(4).element.controlNumber);
  canvas_.ShowSelection();
  EditSteps("key Delete");
  ASSERT_EQ(BandAt(4).controls.size(), 2u);
  auto expectOwnFonts = [&] {
    ASSERT_EQ(BandAt(4).controls.size(), 3u);
    for (const ControlEntry& control : BandAt(4).controls) {
      SCOPED_TRACE(control.text);
      EXPECT_EQ(window_->GetInt(control.element.controlNumber, ui::Prop::kFontStyle), control.fontStyle);
      EXPECT_EQ(window_->GetInt(control.element.controlNumber, ui::Prop::kFontSize), control.fontSize);
    }
  };
  canvas_.Undo();
  expectOwnFonts();
  canvas_.Redo();
  canvas_.Undo();
  expectOwnFonts();
}

TEST_F(History, ArrowRunsOnOneSelectionMakeOneStep) {
  EditSteps("click 1400 2050\nkey Right\nkey Right\nkey Up");
  EXPECT_EQ(canvas_.HistorySteps(), 1u);
  // Another selection starts a new run.
  EditSteps("click 1500 2900\nkey Left\nkey Left");
  EXPECT_EQ(canvas_.HistorySteps(), 2u);
  // So does anything in between, even on the same selection.
  Command("", [&] { canvas_.SetUnit('M'); });
  // C is still selected, as in the run before the unit switch, yet this key must not join that
  // run. The steps are now the run on A, the run on C, the switch and this key.
  EditSteps("key Right");
  EXPECT_EQ(canvas_.HistorySteps(), 4u);
  canvas_.Undo();
  canvas_.Undo();
  canvas_.Undo();
  // Three undos take back the last key, the switch and the run on C, whose two keys go together. A
  // keeps its own run, 100 + 2 * 40 = 180, until the fourth undo.
  EXPECT_EQ(DesignRect(c_).x, 300);
  EXPECT_EQ(DesignRect(a_).x, 180);
  canvas_.Undo();
  EXPECT_EQ(DesignRect(a_).x, 100);
  EXPECT_FALSE(canvas_.IsChanged());
}

// The history has three steps: a move, the unit switch and another move, with the save after the
// second. The flag must be clear at that point only, whether it is reached by Undo or by Redo, and
// set on either side of it.
TEST_F(History, TheSavedPointDecidesTheChangedFlag) {
  EditSteps("click 1400 2050\nkey Right");
  Command("", [&] { canvas_.SetUnit('M'); });
  ASSERT_TRUE(canvas_.SaveDesign());
  EXPECT_FALSE(canvas_.IsChanged());
  EXPECT_TRUE(canvas_.CanUndo()) << "saving keeps the history";
  EditSteps("key Down");
  EXPECT_TRUE(canvas_.IsChanged());
  canvas_.Undo();
  EXPECT_FALSE(canvas_.IsChanged()) << "back at what is stored";
  canvas_.Undo();
  EXPECT_TRUE(canvas_.IsChanged());
  canvas_.Undo();
  EXPECT_TRUE(canvas_.IsChanged()) << "the state loaded is no longer the one stored";
  canvas_.Redo();
  canvas_.Redo();
  EXPECT_FALSE(canvas_.IsChanged());
  canvas_.Redo();
  EXPECT_TRUE(canvas_.IsChanged());

  // A change after undoing past the saved point ends the way back to it.
  canvas_.Undo();
  canvas_.Undo();
  // Two undos from the saved point's next step lead to the state after the first move. The new
  // change replaces the saved step with another one at the same depth, so a count of steps alone
  // would wrongly report the design as unchanged.
  EditSteps("key Left");
  EXPECT_FALSE(canvas_.CanRedo());
  canvas_.Undo();
  EXPECT_TRUE(canvas_.IsChanged());

  // Loading (New and Open do) ends the history.
  canvas_.BuildDesign(*window_);
  canvas_.LoadDesign();
  EXPECT_FALSE(canvas_.CanUndo());
  EXPECT_FALSE(canvas_.CanRedo());
}

TEST_F(History, KeepsTheLatestThousandSteps) {
  // The design starts in unit '1' and the calls alternate, so every one of them is a real change
  // and makes a step.
  for (int i = 0; i < 1005; ++i) Command("", [&] { canvas_.SetUnit(i % 2 == 0 ? 'M' : '1'); });
  EXPECT_EQ(canvas_.HistorySteps(), LayoutCanvas::kHistorySteps);
  int undone = 0;
  while (canvas_.CanUndo()) {
    canvas_.Undo();
    ++undone;
  }
  EXPECT_EQ(undone, 1000);
  // Of 1005 steps the oldest five are dropped, so the undos end at the state after step five. Odd
  // steps switch to 'M', hence the unit.
  EXPECT_EQ(canvas_.UnitCode(), 'M') << "the state after the fifth step";
  EXPECT_TRUE(canvas_.IsChanged()) << "the stored state was cut off";
}

}  // namespace
}  // namespace velmor::canvas::testing

namespace velmor::canvas::testing {
namespace {

TEST_F(History, KeepsAtMost256MegabytesOfRecords) {
  ControlEntry text;
  text.text = "Text";
  text.element = {0, WindowKind::kNone, 100, 100, 600, 180};
  // The controls are appended directly and not as an edit, so they make no step and must still be
  // there when everything is undone.
  for (int i = 0; i < 2000; ++i) canvas_.AppendControl(4, text);
  canvas_.Relayout();
  const size_t snapshot = canvas_.DesignRecords().size() * sizeof(store::ContentRecord);
  const size_t fit = LayoutCanvas::kHistoryBytes / snapshot;  // about 250 of this design
  // Makes sure that the limit on bytes is reached before the limit on steps; otherwise the test
  // would pass without testing the bytes.
  ASSERT_LT(fit + 20, LayoutCanvas::kHistorySteps);
  for (size_t i = 0; i < fit + 20; ++i) {
    canvas_.SetUnit(i % 2 == 0 ? 'M' : '1');
    canvas_.EndEdit();
    // Checked after each step, because the limit must hold all the time and not just once older
    // steps have been dropped at the end.
    ASSERT_LE(canvas_.HistoryBytes(), LayoutCanvas::kHistoryBytes);
  }
  // The count may fall up to two short of `fit`, which is computed from the records alone. The
  // upper bound shows that old steps were dropped.
  EXPECT_GE(canvas_.HistorySteps() + 2, fit) << "the history is full, not emptied";
  EXPECT_LT(canvas_.HistorySteps(), fit + 20);
  size_t undone = 0;
  while (canvas_.CanUndo()) {
    canvas_.Undo();
    ++undone;
  }
  // HistorySteps still counts the steps after they are undone, since Redo can bring them back.
  EXPECT_EQ(undone, canvas_.HistorySteps());
  // Entry 3 is band 4, with A, B and the 2000 appended controls.
  EXPECT_EQ(canvas_.Bands()[3].controls.size(), 2002u);
}

}  // namespace
}  // namespace velmor::canvas::testing
