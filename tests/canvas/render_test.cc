// SPDX-License-Identifier: Apache-2.0
// Drawing the design on the window: band sizes and positions, the views,
// control properties and modes, and writing only what differs.
#include "canvas_fixture.h"

namespace velmor::canvas::testing {
namespace {

// Loads stored designs and reads back from the window what was drawn: rectangles, colours, hidden
// flags, text and fonts. The report type has four details, which become bands 4 to 7, and
// PageBands supplies the settings, page form and page header that a test extends with its own
// records. Several tests note the window's write count, lay out again and expect the same count,
// which shows that a lay-out compares before it writes. The model keeps the stored values, while
// sizes and positions as drawn are kept apart in the window fields of each element.
class RenderTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AddReportType({{"First"}, {"Middle"}, {"Last"}, {"Fixed", 1, 0, 9000}});
  }
  // The settings come first, and tests that need other settings replace index 0. The page footer
  // and the details are absent unless a test adds them. A unit starting with M gives the
  // millimetre set, anything else thousandths.
  std::vector<store::ContentRecord> PageBands(const char* unit = "1") {
    bool mm = unit[0] == 'M';
    return {mm ? Settings("M", 216, 297, 20, 40, 175, 216)
               : Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
            Band(kPageForm, 1, "PageForm", mm ? 20 : 800, mm ? 20 : 800, -1, -1, 1),
            Band(kPageHeader, 2, "PageHeader", mm ? 20 : 800, mm ? 20 : 800, -1, -1, 1)};
  }
};

// A height of -1 is drawn as 800 thousandths or 20 mm, and a width of -1 takes the width of the
// detail area, 6900 or 175.
TEST_F(RenderTest, PageHeaderOfDefaultHeightIsDrawnAtTheUnitsDefault) {
  for (const char* unit : {"1", "M"}) {
    StoreDesign(PageBands(unit));
    BuildAndLoad();
    bool mm = unit[0] == 'M';
    EXPECT_EQ(WindowRect(BandAt(2).element.controlNumber),
              (Rect{mm ? 20 : 800, mm ? 20 : 800, mm ? 175 : 6900, mm ? 20 : 800}))
        << unit;
    EXPECT_EQ(BandAt(1).element.windowHeight, mm ? 252 : 10100);
  }
}

// The height is the bottom of the lowest control plus 200 thousandths or 5 mm, but at least the
// default of 800 or 20. A control at 600 with height 300 gives 600 + 300 + 200 = 1100, and one at
// 10 with height 15 gives 10 + 15 + 5 = 30. A control ending at 600 just reaches the default of
// 800.
TEST_F(RenderTest, DetailHeightFollowsItsLowestControl) {
  struct Case {
    const char* unit;
    int32_t controlTop, controlHeight;  // 0 height: no control
    int32_t expected;
  };
  const Case cases[] = {
      {"1", 0, 0, 800}, {"1", 100, 500, 800}, {"1", 600, 300, 1100},
      {"M", 0, 0, 20},  {"M", 5, 10, 20},     {"M", 10, 15, 30},
  };
  for (const Case& c : cases) {
    auto records = PageBands(c.unit);
    records.push_back(Band(kDetail, 4, "First", 0, 0, -1, -1));
    if (c.controlHeight) records.push_back(Control(kBox, 4, 0, c.controlTop, 50, c.controlHeight));
    StoreDesign(records);
    BuildAndLoad();
    EXPECT_EQ(BandAt(4).element.windowHeight, c.expected)
        << c.unit << " control " << c.controlTop << "+" << c.controlHeight;
  }
}

TEST_F(RenderTest, NonFixedDetailsStackAndAnAbsentOneTakesNoRoom) {
  auto records = PageBands();
  records.push_back(Band(kDetail, 4, "First", 0, 0, -1, -1));
  // First runs from 1600 to 2800, so Last starts at 2800 plus its own offset of 100, which is
  // 2900. Middle has no record and adds nothing between them.
  records.push_back(Band(kDetail, 6, "Last", 0, 100, -1, 500));
  // The position of a fixed band counts from the page corner, so it is drawn at x 0 without the
  // detail area's 800, though its default width is still 6900.
  records.push_back(Band(kDetail, 7, "Fixed", 0, 9000, -1, -1, 1));
  records.push_back(Control(kBox, 4, 0, 700, 100, 300));
  StoreDesign(records);
  BuildAndLoad();

  // First: at the top of the detail area, 700 + 300 + 200 high.
  EXPECT_EQ(WindowRect(BandAt(4).element.controlNumber), (Rect{800, 1600, 6900, 1200}));
  EXPECT_EQ(BandAt(5).present, 0);
  EXPECT_EQ(Hidden(BandAt(5).element.controlNumber), 1);
  // Last: below First, plus its own y offset.
  EXPECT_EQ(WindowRect(BandAt(6).element.controlNumber), (Rect{800, 2900, 6900, 500}));
  // A fixed detail is placed on the page, not in the run.
  EXPECT_EQ(WindowRect(BandAt(7).element.controlNumber), (Rect{0, 9000, 6900, 800}));
  // A control sits at its band's window position plus its own.
  EXPECT_EQ(WindowRect(FirstControl(4).element.controlNumber), (Rect{800, 2300, 100, 300}));
}

// Band view greys the page form and its controls, while page-form view hides the other bands with
// their controls and greys the detail area. The greying must stay out of the model, because the
// stored colours 255, 65280 and 128 have to reappear after the change of view.
TEST_F(RenderTest, ViewsShowAndColourTheBandsAndControls) {
  auto records = PageBands();
  records.push_back(Band(kDetail, 4, "First", 0, 0, -1, -1));
  store::ControlRecord box;
  box.bandIndex = 1;
  box.width = box.height = 200;
  box.lineColour = 255;
  box.fillColour = 65280;
  records.push_back(store::ContentRecord::Of(kBox, box));
  store::ControlRecord text;
  text.bandIndex = 1;
  text.text = "Invoice";
  text.fontColour = 128;
  records.push_back(store::ContentRecord::Of(kString, text));
  records.push_back(Control(kLine, 4, 0, 0, 300, 0));
  StoreDesign(records);
  BuildAndLoad();
  const auto& form = BandAt(1).controls;
  // The Box is loaded before the String because controls are grouped by kind, so front and back
  // tell the two apart.
  int32_t boxNumber = form.front().element.controlNumber;
  int32_t textNumber = form.back().element.controlNumber;
  int32_t lineNumber = FirstControl(4).element.controlNumber;

  // Band view: the page form greyed, everything else in its own colours.
  EXPECT_EQ(Colour(BandAt(1).element.controlNumber), kLightGrey);
  EXPECT_EQ(Colour(boxNumber), kLightGrey);
  EXPECT_EQ(window_->GetInt(boxNumber, ui::Prop::kFillColor), kNoColour);
  EXPECT_EQ(window_->GetInt(textNumber, ui::Prop::kFontColor), kLightGrey);
  EXPECT_EQ(Colour(BandAt(2).element.controlNumber), kBlack);
  EXPECT_EQ(Hidden(lineNumber), 0);
  // Numbers 101 and 100 are the detail area and the paper, numbered first by BuildDesign.
  EXPECT_EQ(Colour(101), kBlack);

  canvas_.SetView('F');
  EXPECT_EQ(canvas_.ViewCode(), 'F');
  EXPECT_FALSE(canvas_.IsChanged()) << "the view is not part of the design";
  EXPECT_EQ(Colour(BandAt(1).element.controlNumber), kBlack);
  EXPECT_EQ(Hidden(BandAt(1).element.controlNumber), 0);
  EXPECT_EQ(Colour(boxNumber), 255);
  EXPECT_EQ(window_->GetInt(boxNumber, ui::Prop::kFillColor), 65280);
  EXPECT_EQ(window_->GetInt(textNumber, ui::Prop::kFontColor), 128);
  EXPECT_EQ(Hidden(BandAt(2).element.controlNumber), 1);
  EXPECT_EQ(Hidden(BandAt(4).element.controlNumber), 1);
  EXPECT_EQ(Hidden(lineNumber), 1);
  EXPECT_EQ(Colour(101), kLightGrey);
  EXPECT_EQ(Hidden(100), 0);
}

// Each band the view shows carries its name, drawn right of the paper; the
// page form greyed under the band view and absent bands carry none.
TEST_F(RenderTest, ShownBandsAreNamedRightOfThePaper) {
  auto records = PageBands();
  records.push_back(Band(kDetail, 4, "First", 0, 0, -1, -1));
  records.push_back(Band(kDetail, 7, "Fixed", 0, 9000, -1, -1, 1));
  StoreDesign(records);
  BuildAndLoad();
  auto names = [&] {
    std::string all;
    for (const BandEntry& band : canvas_.Bands())
      all += window_->GetText(band.element.controlNumber, ui::Prop::kLabel) + "|";
    return all;
  };
  auto labelX = [&](int index) { return window_->GetInt(BandAt(index).element.controlNumber, ui::Prop::kLabelX); };
  EXPECT_EQ(names(), "|PageHeader||First|||Fixed|");
  EXPECT_EQ(labelX(2), 8500 + 70);
  EXPECT_EQ(labelX(7), 8500 + 70);

  canvas_.SetView('F');
  EXPECT_EQ(names(), "PageForm|||||||");
  EXPECT_EQ(labelX(1), 8500 + 70);
  canvas_.SetView('B');
  canvas_.SetUnit('M');
  EXPECT_EQ(names(), "|PageHeader||First|||Fixed|");
  EXPECT_EQ(labelX(4), 216 + 2);
  const long long writes = window_->WriteCount();
  canvas_.Relayout();
  EXPECT_EQ(window_->WriteCount(), writes) << "names are written only when they change";
}

// The selection state is read after Relayout in each step, since that is where a selection the
// view does not allow becomes the paper. Band view refuses the page form, and page-form view
// refuses the detail area.
TEST_F(RenderTest, SelectionFallsBackToThePaperWhereTheViewForbidsIt) {
  auto records = PageBands();
  records.push_back(Band(kDetail, 4, "First", 0, 0, -1, -1));
  StoreDesign(records);
  BuildAndLoad();

  canvas_.SetSelection(kSelectBand, 1, 0);
  canvas_.Relayout();
  EXPECT_EQ(canvas_.SelectionState(), kSelectPaper) << "band view: the page form is greyed";
  EXPECT_EQ(window_->StatusText(2), "Paper");

  canvas_.SetSelection(kSelectBand, 4, 0);
  canvas_.Relayout();
  EXPECT_EQ(canvas_.SelectionState(), kSelectBand);
  EXPECT_EQ(window_->StatusText(2), "Band: First");
  canvas_.SetSelection(kSelectDetailArea, 0, 0);
  canvas_.Relayout();
  EXPECT_EQ(window_->StatusText(2), "DetailArea");

  canvas_.SetView('F');
  canvas_.SetSelection(kSelectBand, 1, 0);
  canvas_.Relayout();
  EXPECT_EQ(canvas_.SelectionState(), kSelectBand);
  EXPECT_EQ(window_->StatusText(2), "Band: PageForm");
  canvas_.SetSelection(kSelectDetailArea, 0, 0);
  canvas_.Relayout();
  EXPECT_EQ(canvas_.SelectionState(), kSelectPaper) << "no detail area in page-form view";
}

TEST_F(RenderTest, DefaultSizedControlKeepsTheToolkitsSize) {
  auto records = PageBands();
  records.push_back(Band(kDetail, 4, "First", 0, 0, -1, -1));
  records.push_back(Control(kString, 4, 100, 100, -1, -1, "Customer number"));
  StoreDesign(records);
  canvas_.BuildDesign(*window_);
  canvas_.LoadDesign();
  int32_t number = FirstControl(4).element.controlNumber;
  // What the toolkit gives a fresh string of that text.
  ui::ControlDef probe;
  probe.kind = ui::ControlKind::kString;
  // The number 9999 lies far above those the canvas has given out, so the probe cannot replace one
  // of its controls.
  probe.number = 9999;
  probe.text = "Customer number";
  ASSERT_TRUE(window_->CreateControl(probe));
  // Guards the comparisons below, which would also pass if both sizes were zero.
  EXPECT_GT(window_->GetInt(9999, ui::Prop::kWidth), 0);
  EXPECT_EQ(window_->GetInt(number, ui::Prop::kWidth), window_->GetInt(9999, ui::Prop::kWidth));
  EXPECT_EQ(window_->GetInt(number, ui::Prop::kHeight), window_->GetInt(9999, ui::Prop::kHeight));
  // The model keeps -1 as the width, and the measured size goes into the window field. A save
  // therefore stores the default again and not the measured width.
  EXPECT_EQ(FirstControl(4).element.width, -1);
  EXPECT_EQ(FirstControl(4).element.windowWidth, window_->GetInt(9999, ui::Prop::kWidth));
}

// Goes through the kinds from kImage to kTextField, with odd kinds in band 4, even ones in band 6
// and a second control of each kind on the page form. One set has a default width and the other a
// default height, so both cases are covered in both units and views.
TEST_F(RenderTest, UnchangedLayoutWritesNothing) {
  for (const char* unit : {"1", "M"}) {
    auto records = PageBands(unit);
    records.push_back(Band(kDetail, 4, "First", 0, 0, -1, -1));
    records.push_back(Band(kDetail, 6, "Last", 0, 0, -1, -1));
    for (uint8_t kind = kImage; kind <= kTextField; ++kind) {
      records.push_back(Control(kind, kind % 2 ? 4 : 6, 10 * kind, 20 * kind, -1, kind * 7));
      records.push_back(Control(kind, 1, 10 * kind, 20 * kind, 30, -1, "text"));
    }
    StoreDesign(records);
    BuildAndLoad();
    for (char view : {'B', 'F'}) {
      canvas_.SetView(view);
      // The count is taken after SetView, whose own writes are expected. The Relayout that follows
      // has nothing left to change.
      long long writes = window_->WriteCount();
      canvas_.Relayout();
      EXPECT_EQ(window_->WriteCount(), writes) << unit << " view " << view;
    }
  }
}

TEST_F(RenderTest, FontChangeRecreatesTextControlsOnlyWhenTheWindowFontChanges) {
  auto records = PageBands();
  store::ReportSettings settings;
  settings.paperWidth = 8500;
  settings.paperHeight = 11700;
  settings.detailLeft = 800;
  settings.detailTop = 1600;
  settings.detailWidth = 6900;
  settings.detailHeight = 8500;
  settings.fontName = "Arial";
  settings.fontSize = 10;
  // Replaces the settings record that PageBands puts first, so that the design has a font of its
  // own.
  records[0] = store::ContentRecord::Of(settings);
  records.push_back(Band(kDetail, 4, "First", 0, 0, -1, -1));
  records.push_back(Control(kString, 4, 0, 0, -1, -1, "Total"));
  records.push_back(Control(kBox, 4, 0, 0, 100, 100));
  StoreDesign(records);
  BuildAndLoad();
  EXPECT_EQ(window_->GetText(ui::kWindow, ui::Prop::kFontName), "Arial");
  EXPECT_EQ(window_->GetInt(ui::kWindow, ui::Prop::kFontSize), 10);
  // Loaded grouped by kind: the Box (2) before the String (5).
  int32_t box = FirstControl(4).element.controlNumber;
  int32_t text = BandAt(4).controls.back().element.controlNumber;
  // A re-created control loses attributes set only after its creation: mark
  // both and see which mark survives a lay-out.
  window_->SetText(text, ui::Prop::kTip, "mark");
  // The tip is set directly on the window and the model does not know of it, so a re-created
  // control comes back without it.
  window_->SetText(box, ui::Prop::kTip, "mark");
  canvas_.Relayout();
  EXPECT_EQ(window_->GetText(text, ui::Prop::kTip), "mark") << "same font: no re-creation";

  // Change the design font the way the report properties command would.
  toolkit_->Queue("window REPORTPROPORTIES\npress ?Font\nfont \"Courier\" 12 0 0\npress ?Ok\n");
  canvas_.ReportProperties();
  ASSERT_EQ(window_->GetText(ui::kWindow, ui::Prop::kFontName), "Courier") << toolkit_->TraceText();
  // The same number still finds the control, so it was re-created under its old number, and its
  // text was filled in again from the model.
  EXPECT_EQ(window_->GetText(text, ui::Prop::kTip), "") << "text control re-created";
  EXPECT_EQ(window_->GetText(box, ui::Prop::kTip), "mark") << "boxes are not text controls";
  EXPECT_EQ(window_->GetText(text, ui::Prop::kText), "Total");
}

TEST_F(RenderTest, StoredValuesNearTheLimitDoNotWrapAround) {
  // This lies 647 below INT32_MAX, so adding two such values in 32 bits would overflow. The checks
  // for zero or more catch a sum that wrapped to a negative one.
  const int32_t huge = 2147483000;
  StoreDesign({Settings("1", huge, huge, huge, huge, huge, huge),
               Band(kDetail, 4, "First", huge, huge, huge, -1),
               Band(kDetail, 5, "Middle", 0, huge, -1, -1),
               Control(kBox, 4, huge, huge, huge, huge)});
  BuildAndLoad();
  // Selecting the control makes the lay-out work out the selection at these extreme positions as
  // well.
  canvas_.SetSelection(kSelectControl, 4, FirstControl(4).element.controlNumber);
  canvas_.Relayout();
  EXPECT_EQ(canvas_.Paper().width, huge);
  EXPECT_GE(window_->GetInt(ui::kWindow, ui::Prop::kWidth), 0) << "no wrap to a negative size";
  EXPECT_GE(BandAt(5).element.windowY, 0);
  EXPECT_GE(FirstControl(4).element.windowX, 0);
}

TEST_F(RenderTest, ControlPropertiesReachTheWindowControl) {
  auto records = PageBands();
  records.push_back(Band(kDetail, 4, "First", 0, 0, -1, -1));
  store::ControlRecord field;
  field.bandIndex = 4;
  field.userFieldName = "Amount";
  field.fieldName = "AMOUNT";
  field.text = "@N-12.2";
  field.justification = "R";
  field.fontName = "Courier";
  field.fontStyle = 700;
  records.push_back(store::ContentRecord::Of(kField, field));
  store::ControlRecord check;
  check.bandIndex = 4;
  check.text = "Paid";
  // X is not a justification the canvas knows, so the control is expected to have none.
  check.justification = "X";
  records.push_back(store::ContentRecord::Of(kCheckbox, check));
  store::ControlRecord group;
  group.bandIndex = 4;
  group.text = "Address";
  group.justification = "C";
  records.push_back(store::ContentRecord::Of(kGroup, group));
  StoreDesign(records);
  BuildAndLoad();
  // Loaded controls come grouped by kind: Group (4), Field (6), Checkbox (7).
  auto control = BandAt(4).controls.begin();
  int32_t groupNumber = (control++)->element.controlNumber;
  int32_t fieldNumber = (control++)->element.controlNumber;
  int32_t checkNumber = control->element.controlNumber;

  EXPECT_EQ(window_->Kind(fieldNumber), ui::ControlKind::kString);
  // The leading colons are needed because a plain canvas would mean velmor::canvas inside this
  // namespace. A Field is drawn as a String showing sample text made from its picture and name.
  EXPECT_EQ(window_->GetText(fieldNumber, ui::Prop::kText),
            ::canvas::SampleText("@N-12.2", "Amount"));
  EXPECT_EQ(window_->GetInt(fieldNumber, ui::Prop::kJustify), ui::kJustifyRight);
  EXPECT_EQ(window_->GetText(fieldNumber, ui::Prop::kFontName), "Courier");
  EXPECT_EQ(window_->GetInt(fieldNumber, ui::Prop::kFontStyle), 700);
  EXPECT_EQ(window_->Kind(checkNumber), ui::ControlKind::kCheck);
  // The checkbox is drawn disabled, since it belongs to a design and is not there to be ticked.
  EXPECT_EQ(window_->GetInt(checkNumber, ui::Prop::kDisabled), 1);
  EXPECT_EQ(window_->GetInt(checkNumber, ui::Prop::kJustify), ui::kJustifyNone);
  EXPECT_EQ(window_->Kind(groupNumber), ui::ControlKind::kGroup);
  EXPECT_EQ(window_->GetInt(groupNumber, ui::Prop::kBoxed), 1);
  EXPECT_EQ(Colour(groupNumber), kWhite);
  EXPECT_EQ(window_->GetInt(groupNumber, ui::Prop::kJustify), ui::kJustifyCentre);
}

// Regression: a stored detail area of negative width was written to the
// window again by every lay-out, so none was ever write-free.
TEST_F(RenderTest, NegativeDetailAreaSizeIsADefaultSizeAndWritesNothingAgain) {
  struct Case {
    const char* unit;
    int32_t width, height;
  };
  // The rows make the width, the height or both negative, in both units. Whatever the negative
  // value, the model holds -1, so -500 and -7 end up the same.
  const Case cases[] = {{"1", -500, 8500}, {"1", 6900, -3}, {"M", -20, 216}, {"M", 175, -1},
                        {"M", -7, -7}};
  for (const Case& c : cases) {
    bool mm = c.unit[0] == 'M';
    auto records = PageBands(c.unit);
    records[0] = Settings(c.unit, mm ? 216 : 8500, mm ? 297 : 11700, mm ? 20 : 800,
                          mm ? 40 : 1600, c.width, c.height);
    records.push_back(Band(kDetail, 4, "First", 0, 0, -1, -1));
    records.push_back(Control(kBox, 4, 0, 0, 50, 10));
    StoreDesign(records);
    BuildAndLoad();
    std::string name = std::string(c.unit) + " " + std::to_string(c.width) + " x " +
                       std::to_string(c.height);
    EXPECT_EQ(canvas_.DetailArea().width, c.width < 0 ? -1 : c.width) << name;
    EXPECT_EQ(canvas_.DetailArea().height, c.height < 0 ? -1 : c.height) << name;
    for (char view : {'B', 'F'}) {
      canvas_.SetView(view);
      long long writes = window_->WriteCount();
      canvas_.Relayout();
      EXPECT_EQ(window_->WriteCount(), writes) << name << " view " << view;
    }
    // The mark for a default size must not be converted like a length: -1 thousandth would round
    // to 0 mm and the default would be lost.
    canvas_.SetUnit(mm ? '1' : 'M');
    EXPECT_EQ(canvas_.DetailArea().width < 0, c.width < 0) << name << ": default after a switch";
    EXPECT_EQ(canvas_.DetailArea().height < 0, c.height < 0) << name << ": default after a switch";
    // Counted again after the switch, because the conversion gives the lay-out new values to
    // compare with the window.
    long long writes = window_->WriteCount();
    canvas_.Relayout();
    EXPECT_EQ(window_->WriteCount(), writes) << name << " after a switch";
    // Removes this case's window controls before the next case builds on the same window.
    canvas_.ClearDesign();
  }
}

}  // namespace
}  // namespace velmor::canvas::testing
