// SPDX-License-Identifier: Apache-2.0
// Undo gives back the whole canvas, not only the records: after k undos of
// a run of edits every element's design and window values, the handle
// boxes, the selection and the window are what they were before the k-th
// last edit, and redo brings back each state after it, on whichever back
// end the fixture opens.
#pragma once

#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "canvas/dump.h"
#include "canvas_fixture.h"

namespace velmor::canvas::testing {

class UndoCanvasTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AddReportType({{"Lines"}, {"Totals"}});
    // A4 paper; the page form and page footer are absent and keep the boxes
    // they were built with. The Field has a default height.
    StoreDesign({Settings("1", 8268, 11693, 800, 1600, 6900, 8500),
                 Band(kPageHeader, 2, "PageHeader", 800, 800, -1, -1),
                 Band(kDetail, 4, "Lines", 0, 0, -1, 1000), Band(kDetail, 5, "Totals", 0, 0, -1, 1000),
                 Control(kBox, 4, 2000, 200, 1192, 145), Control(kField, 4, 100, 200, 765, -1, "@N10.2"),
                 Control(kString, 5, 300, 100, 1500, 250, "Total"), Control(kLine, 5, 300, 500, 2000, 0)});
    BuildAndLoad();
  }

  void Key(int key, int32_t x = 0, int32_t y = 0) {
    canvas_.HandleEvent(ui::Event{ui::EventKind::kAlertKey, 0, key, x, y, 0});
  }
  // A click (or Ctrl+click) on the middle of a control's window rectangle.
  void ClickOn(int32_t number, bool ctrl = false) {
    const Element& e = canvas_.FindControl(number)->element;
    Key(ctrl ? ui::kKeyCtrlMouseLeft : ui::kKeyMouseLeft, e.windowX + e.windowWidth / 2,
        e.windowY + e.windowHeight / 2);
  }
  std::vector<int32_t> ControlNumbers() const {
    std::vector<int32_t> numbers;
    for (const BandEntry& band : canvas_.Bands())
      for (const ControlEntry& control : band.controls) numbers.push_back(control.element.controlNumber);
    return numbers;
  }
  int32_t Nth(size_t n) const { return ControlNumbers().at(n); }

  // The whole canvas; a handle box shown again may take other control
  // numbers, so those of handles and frames are left out.
  std::string Dump() const {
    static const std::regex kHandleNumbers(R"(((?:handle|frame) )\d+(.*DragId=\\?")\d+)");
    return std::regex_replace(DumpCanvas(canvas_, *window_), kHandleNumbers, "$1#$2#");
  }

  struct Edit {
    std::string name;
    std::function<void()> select;  // what is selected first; makes no step
    std::function<void()> change;
  };

  // Runs the edits, each one step, then undoes them all and redoes them
  // all, comparing the whole canvas with what it was at each point.
  void ExpectUndoRedoGiveBackTheCanvas(const std::vector<Edit>& edits) {
    std::vector<std::string> before, after;
    std::vector<std::string> names;
    for (const Edit& edit : edits) {
      if (edit.select) edit.select();
      const size_t steps = canvas_.HistorySteps();
      before.push_back(Dump());
      canvas_.BeginEdit();
      edit.change();
      canvas_.EndEdit();
      if (canvas_.HistorySteps() == steps) {
        // Nothing changed, or an arrow key went into the step of the one before.
        const bool merged = Dump() != before.back();
        before.pop_back();
        if (merged) {
          ASSERT_FALSE(after.empty()) << edit.name;
          after.back() = Dump();
        }
        continue;
      }
      after.push_back(Dump());
      names.push_back(edit.name);
    }
    ASSERT_FALSE(names.empty());
    for (size_t k = names.size(); k-- > 0;) {
      ASSERT_TRUE(canvas_.CanUndo());
      canvas_.Undo();
      EXPECT_EQ(Dump(), before[k]) << "undo of step " << k + 1 << ", " << names[k];
    }
    for (size_t k = 0; k < names.size(); ++k) {
      ASSERT_TRUE(canvas_.CanRedo());
      canvas_.Redo();
      EXPECT_EQ(Dump(), after[k]) << "redo of step " << k + 1 << ", " << names[k];
    }
  }

  // The edits the checks are made of, the selection each works on first.
  std::vector<Edit> KnownFaults() {
    const int32_t box = Nth(0), field = Nth(1), text = Nth(2);
    return {
        {"same size of a Field of default height", [=, this] { ClickOn(box); ClickOn(field, true); },
         [this] { canvas_.SameSize(); }},
        {"unit to millimetres", nullptr, [this] { canvas_.SetUnit('M'); }},
        {"arrow move in millimetres", [=, this] { ClickOn(text); }, [this] { Key(ui::kKeyRight); }},
        {"unit to thousandths", nullptr, [this] { canvas_.SetUnit('1'); }},
        {"same width", [=, this] { ClickOn(text); ClickOn(field, true); }, [this] { canvas_.SameWidth(); }},
    };
  }

  // A seeded run of edits picked from the commands that move, size and
  // convert, each on a selection picked the same way.
  std::vector<Edit> SeededRun(unsigned seed, int count) {
    std::mt19937 random(seed);
    const std::vector<std::function<void()>> commands = {
        [this] { canvas_.SetUnit(IsMillimetres(canvas_.UnitCode()) ? '1' : 'M'); },
        [this] { canvas_.SameSize(); },     [this] { canvas_.SameHeight(); },
        [this] { canvas_.SameWidth(); },    [this] { canvas_.AlignLeft(); },
        [this] { canvas_.AlignBottom(); },  [this] { Key(ui::kKeyRight); },
        [this] { Key(ui::kKeyDown); },      [this] { Key(ui::kKeyCtrlRight); },
        [this] { Key(ui::kKeyCtrlDown); },
    };
    std::vector<Edit> edits;
    for (int i = 0; i < count; ++i) {
      const size_t primary = random() % 4, secondary = random() % 4;
      const size_t command = random() % commands.size();
      edits.push_back({"seeded edit " + std::to_string(i) + " (command " + std::to_string(command) + ")",
                       [=, this] {
                         ClickOn(Nth(primary));
                         if (secondary != primary) ClickOn(Nth(secondary), true);
                       },
                       commands[command]});
    }
    return edits;
  }
};

}  // namespace velmor::canvas::testing
