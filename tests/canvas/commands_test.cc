// SPDX-License-Identifier: Apache-2.0
// The report properties command and the "canvas" procedure.
#include <sstream>

#include "canvas/canvas_procedure.h"
#include "canvas/dump.h"
#include "canvas_fixture.h"
#include "platform/ui/procedures.h"

namespace velmor::canvas::testing {
namespace {

// Drives the report properties dialog, the control descriptions, the selection handles and the
// registered canvas procedure against one small stored design. A test that opens a window queues
// its script first, because the dialog or procedure takes its input from that queue while it runs.
// Results are then read from the canvas, the window's properties and the toolkit's trace.
class CommandsTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AddReportType({{"Lines"}});
    // In thousandths of an inch. The band lies 400 below the top of the detail area, so its window
    // starts at 1600 + 400 = 2000 and the String's at (800 + 100, 2000 + 200) = (900, 2200).
    StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
                 Band(kDetail, 4, "Lines", 0, 400, -1, 1000),
                 Control(kString, 4, 100, 200, 1000, -1, "Total")});
    BuildAndLoad();
  }
  // The dump up to the selection marks: everything drawn for the design.
  std::string PageDump() const {
    std::string dump = DumpCanvas(canvas_, *window_);
    return dump.substr(0, dump.find("primary"));
  }
};

TEST_F(CommandsTest, CancelledReportPropertiesChangeOnlyTheSelection) {
  canvas_.SetSelection(kSelectBand, 4, 0);
  canvas_.Relayout();
  ASSERT_EQ(window_->StatusText(2), "Band: Lines");
  std::string before = PageDump();

  // The new width would show in the dump if Cancel let it through. The command leaves the paper
  // selected even so, which does not count as a change.
  toolkit_->Queue("window REPORTPROPORTIES\nset ?PaperWidth 9000\npress ?Cancel\n");
  canvas_.ReportProperties();
  EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_EQ(PageDump(), before);
  EXPECT_FALSE(canvas_.IsChanged());
  EXPECT_EQ(canvas_.SelectionState(), kSelectPaper);
  EXPECT_EQ(window_->StatusText(2), "Paper");
}

TEST_F(CommandsTest, AcceptedUnitChangeConvertsBandsAndControls) {
  // The dialog converts the page, the canvas its contents. The paper width tells the two factors
  // apart: with 25.4 mm to the inch 8500 would be 215.9, so 216 and not 213.
  toolkit_->Queue("window REPORTPROPORTIES\nchoose ?Unit \"Millimeter\"\npress ?Ok\n");
  canvas_.ReportProperties();
  ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  EXPECT_EQ(canvas_.UnitCode(), 'M');
  EXPECT_TRUE(canvas_.IsChanged());
  // The dialog converts paper and detail area with its factor 40.
  EXPECT_EQ(canvas_.Paper().width, 213);  // 8500 / 40 = 212.5
  EXPECT_EQ(canvas_.DetailArea().x, 20);
  EXPECT_EQ(canvas_.GetStep(), 1);
  EXPECT_EQ(canvas_.HandleSize(), 2);
  // Bands and controls with 25.4 mm to the inch; defaults stay.
  EXPECT_EQ(BandAt(4).element.y, 10);
  EXPECT_EQ(BandAt(4).element.height, 25);
  EXPECT_EQ(FirstControl(4).element.x, 3);
  EXPECT_EQ(FirstControl(4).element.width, 25);
  // Run through the factor, -1 would round to 0 and the default height would be lost.
  EXPECT_EQ(FirstControl(4).element.height, -1);
  EXPECT_EQ(window_->GetInt(ui::kWindow, ui::Prop::kUnit),
            static_cast<int>(ui::Unit::kMillimetres));
  EXPECT_EQ(window_->GetInt(ui::kWindow, ui::Prop::kWidth), 213 + 20);
}

TEST_F(CommandsTest, ControlDescriptionsUseTheCatalogueTexts) {
  struct Case {
    uint8_t kind;
    const char* text;
    const char* userField;
    const char* field;
    const char* expected;
  };
  // An Image prefers its text to its field, a Field and a Checkbox show the field and not the
  // text, and a Box shows neither. Blanks after the user field name are dropped.
  const Case cases[] = {
      {kImage, "logo.png", "Logo", "LOGO", "Image: logo.png"},
      {kImage, "", "Logo", "LOGO", "Image: Logo/LOGO"},
      {kBox, "ignored", "", "", "Box"},
      {kLine, "", "", "", "Line"},
      {kGroup, "Address", "", "", "Group: Address"},
      {kString, "Invoice", "", "", "String: Invoice"},
      {kField, "@N12.2", "Amount   ", "AMOUNT", "Field: Amount/AMOUNT"},
      {kCheckbox, "Paid", "Paid", "PAID", "Checkbox: Paid/PAID"},
      {kTextField, "", "Notes", "NOTES", "TextField: Notes/NOTES"},
  };
  for (const Case& c : cases) {
    ControlEntry control;
    control.kind = c.kind;
    control.text = c.text;
    control.userFieldName = c.userField;
    control.fieldName = c.field;
    EXPECT_EQ(LayoutCanvas::ControlDescription(control), c.expected);
  }
  // At most 64 characters, cut at a whole one whatever their bytes.
  // Regression: the cut was at 64 bytes ("… · Bristol" showed "… · Brist").
  const struct {
    // The prefix counts too: "String: " takes 8 of the 64 and leaves 56. The text ending in
    // Bristol makes 59 characters in 66 bytes and stays whole. In the last case 8 + 55 leaves room
    // for one ß, giving 64 characters in 65 bytes.
    std::string text, expected;
  } lengths[] = {
      {std::string(100, 'x'), "String: " + std::string(56, 'x')},
      {"Müller & Söhne · Großhandel · Königsweg 1 · Bristol",
       "String: Müller & Söhne · Großhandel · Königsweg 1 · Bristol"},
      {"Müller & Söhne · Großhandel · Königsweg 1 · Bristol · Straße",
       "String: Müller & Söhne · Großhandel · Königsweg 1 · Bristol · St"},
      {std::string(55, 'x') + "ßß", "String: " + std::string(55, 'x') + "ß"},
  };
  for (const auto& c : lengths) {
    ControlEntry control;
    control.text = c.text;
    EXPECT_EQ(LayoutCanvas::ControlDescription(control), c.expected);
  }
}

TEST_F(CommandsTest, HandlesSitInsideTheTargetInThePieceOrder) {
  canvas_.SetSelection(kSelectBand, 4, 0);
  canvas_.Relayout();
  const HandleBox& box = canvas_.Primary();
  const Element& band = BandAt(4).element;
  const int s = 70;
  const int X = band.windowX, Y = band.windowY, W = band.windowWidth, H = band.windowHeight;
  // Indexed by piece number: the corners first, then the middles of top, bottom, right and left.
  // With the band at (800, 2000, 6900, 1000) the top middle handle starts at x = 800 + (6900 - 70)
  // / 2 = 4215.
  const Rect expected[8] = {
      {X, Y, s, s},
      {X + W - s, Y, s, s},
      {X, Y + H - s, s, s},
      {X + W - s, Y + H - s, s, s},
      {X + (W - s) / 2, Y, s, s},
      {X + (W - s) / 2, Y + H - s, s, s},
      {X + W - s, Y + (H - s) / 2, s, s},
      {X, Y + (H - s) / 2, s, s},
  };
  for (int piece = 0; piece < 8; ++piece) {
    int32_t number = box.handles[piece].controlNumber;
    EXPECT_EQ(WindowRect(number), expected[piece]) << piece;
    EXPECT_EQ(window_->GetInt(number, ui::Prop::kFillColor), kRed);
    EXPECT_EQ(window_->GetInt(number, ui::Prop::kMouseMove), 1) << "full mode: every handle";
  }
  EXPECT_EQ(WindowRect(box.frame.controlNumber), (Rect{X, Y, W, H}));
  EXPECT_EQ(Colour(box.frame.controlNumber), kNoColour);
  EXPECT_EQ(window_->GetText(box.frame.controlNumber, ui::Prop::kDragId).empty(), false);
  EXPECT_EQ(window_->GetInt(box.handles[HandleBox::kTopLeft].controlNumber, ui::Prop::kCursor),
            ui::kCursorSizeNwSe);

  // Paper mode: only the right, bottom and bottom-right handles are usable.
  canvas_.SetSelection(kSelectPaper, 0, 0);
  canvas_.ShowSelection();
  for (int piece = 0; piece < 8; ++piece) {
    int32_t number = box.handles[piece].controlNumber;
    bool usable = piece == HandleBox::kBottomRight || piece == HandleBox::kBottomMiddle ||
                  piece == HandleBox::kRightMiddle;
    EXPECT_EQ(window_->GetInt(number, ui::Prop::kMouseMove), usable) << piece;
    EXPECT_EQ(window_->GetText(number, ui::Prop::kDragId).empty(), !usable) << piece;
  }
  EXPECT_EQ(window_->GetText(box.frame.controlNumber, ui::Prop::kDragId), "")
      << "the paper cannot be moved";
}

TEST_F(CommandsTest, CanvasProcedureLoadsRunsCommandsAndDumps) {
  canvas_.ClearDesign();
  RunCanvasProcedure({});  // usage only; also links the registration in
  const ui::Procedure* procedure = ui::FindProcedure("canvas");
  ASSERT_NE(procedure, nullptr);
  // The unit argument already counts as a change, so "changed 0" in the dump depends on the Save
  // pressed here.
  toolkit_->Queue("window LAYOUTCANVAS\npress ?FormView\npress ?Save\nclose\n");
  (*procedure)({dir_.string(), "3", "unit=M"});
  std::string trace = toolkit_->TraceText();
  EXPECT_FALSE(toolkit_->Failed()) << trace;
  EXPECT_NE(trace.find("canvas unit M view F"), std::string::npos) << trace;
  EXPECT_NE(trace.find("changed 0"), std::string::npos) << "saved after the unit change\n" << trace;
  EXPECT_NE(trace.find("String: Total"), std::string::npos) << trace;
  EXPECT_NE(trace.find("status \"Paper\""), std::string::npos) << trace;

  (*procedure)({dir_.string(), "no such design"});
  // The trace is fetched again because the string above was copied before this call.
  EXPECT_NE(toolkit_->TraceText().find("canvas: no design no such design"), std::string::npos);
}

TEST_F(CommandsTest, CanvasProcedurePassesEventsToTheCanvasFirst) {
  canvas_.ClearDesign();
  // The direct call in the test above links the registration into the whole program, so the lookup
  // also works when this test runs alone.
  const ui::Procedure* procedure = ui::FindProcedure("canvas");
  ASSERT_NE(procedure, nullptr);
  // The click is 5 inside the String at (900, 2200). With step=100 the Right key moves it from 900
  // to 1000, and Delete hands the selection to its band. Ok without a choice takes the entry
  // already selected, the page header.
  toolkit_->Queue(
      "window LAYOUTCANVAS\n"
      "click 905 2205\n"
      "expect status 2 \"String: Total\"\n"
      "key Right\n"
      "expect 106 X \"1000\"\n"
      "key Delete\n"
      "expect status 2 \"Band: Lines\"\n"
      "press ?InsertBand\n"
      "window SELECTBAND\n"
      "press ?Ok\n"
      "window LAYOUTCANVAS\n"
      "expect status 2 \"Band: PageHeader\"\n"
      "close\n");
  (*procedure)({dir_.string(), "3", "step=100"});
  std::string trace = toolkit_->TraceText();
  EXPECT_FALSE(toolkit_->Failed()) << trace;
  // The text may stand earlier in the trace, from the time when the String still existed, so the
  // search starts at the last dump.
  EXPECT_EQ(trace.find("String: Total", trace.rfind("canvas unit")), std::string::npos)
      << "the control was deleted\n" << trace;
  EXPECT_NE(trace.find("changed 1"), std::string::npos) << trace;
}

}  // namespace
}  // namespace velmor::canvas::testing
