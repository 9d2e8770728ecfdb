// SPDX-License-Identifier: Apache-2.0
// New designs, loading a stored design and saving it back.
#include "canvas_fixture.h"
#include "platform/table/fault.h"

#include <cstdlib>

namespace velmor::canvas::testing {
namespace {

// Writes content records to the store, loads them into the canvas and compares the resulting
// bands, controls, messages and saved records with what went in. A test calls StoreDesign before
// BuildAndLoad, looks at the model through BandAt and FirstControl, then saves and reads the
// records back with Stored. The report type added in SetUp has two details, which follow the three
// page bands, so Lines is band 4 and Totals band 5. The last test works on a sample store loaded
// by a command-line tool and picks its report type and design by number.
class LoadSaveTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AddReportType({{"Lines"}, {"Totals"}});
  }
  // The read is checked with EXPECT because a gtest ASSERT cannot be used in a function that
  // returns a value. After a failed read the test goes on with whatever records were collected.
  std::vector<store::ContentRecord> Stored() {
    std::vector<store::ContentRecord> records;
    table::Error error = store::ReadDesign(store::Store().contents, kDesign, records);
    EXPECT_EQ(error.code, 0) << error.text;
    return records;
  }
};

TEST_F(LoadSaveTest, NewDesignHasEveryBandPresentAndThePaperSelected) {
  canvas_.BuildDesign(*window_);
  canvas_.NewDesign();
  for (const BandEntry& band : canvas_.Bands()) {
    EXPECT_EQ(band.present, 1) << band.name;
    EXPECT_EQ(Hidden(band.element.controlNumber), 0) << band.name;
  }
  // A new design opens in band view, where the page form is present and visible but greyed.
  EXPECT_EQ(Colour(BandAt(1).element.controlNumber), kLightGrey);
  EXPECT_EQ(canvas_.SelectionState(), kSelectPaper);
  EXPECT_FALSE(canvas_.IsChanged());
  EXPECT_EQ(window_->StatusText(2), "Paper");
  // The primary selection took the nine numbers after the band boxes.
  const HandleBox& primary = canvas_.Primary();
  // The paper has number 100, the detail area 101 and the five bands 102 to 106. The eight handles
  // therefore take 107 to 114 and the frame 115.
  EXPECT_EQ(primary.handles[0].controlNumber, 107);
  EXPECT_EQ(primary.frame.controlNumber, 115);
  EXPECT_EQ(canvas_.NextControlNumber(), 116);
}

// The records are stored as String, Image, String. Loading puts the Image first and leaves the two
// Strings in their stored order, and the numbers follow that new order, starting at 107 after the
// five bands.
TEST_F(LoadSaveTest, LoadNumbersControlsInReadingOrderGroupedByKind) {
  StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
               Band(kDetail, 4, "Lines", 0, 0, -1, -1),
               Control(kString, 4, 0, 0, 500, 200, "first saved"),
               Control(kImage, 4, 0, 0, 500, 200, "logo.png"),
               Control(kString, 4, 0, 300, 500, 200, "second string")});
  BuildAndLoad();
  std::vector<std::string> texts;
  std::vector<int32_t> numbers;
  for (const ControlEntry& control : BandAt(4).controls) {
    texts.push_back(control.text);
    numbers.push_back(control.element.controlNumber);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"logo.png", "first saved", "second string"}));
  EXPECT_EQ(numbers, (std::vector<int32_t>{107, 108, 109}));
  // The selection handles are numbered after the loaded controls, so three controls move the first
  // handle from 107 to 110.
  EXPECT_EQ(canvas_.Primary().handles[0].controlNumber, 110);
  EXPECT_EQ(BandAt(5).present, 0) << "only the stored bands are present";
  EXPECT_EQ(BandAt(1).present, 0);

  canvas_.SaveDesign();
  std::vector<store::ContentRecord> saved = Stored();
  // One settings record, one band and three controls. The controls start at index 2, which the
  // checks below rely on.
  ASSERT_EQ(saved.size(), 5u);
  // The Image now comes before the Strings in writing order too.
  EXPECT_EQ(store::DecodeControl(saved[2].data).text, "logo.png");
  EXPECT_EQ(saved[2].bcType, kImage);
}

// Neighbouring fields get different values, such as 2 and 3 for the two keep settings, so that a
// save which swaps them fails the comparison. The sizes of -1 must come back as -1 and not as the
// size that was drawn.
TEST_F(LoadSaveTest, SaveAndReloadKeepEveryField) {
  store::ReportSettings settings;
  settings.unitCode = "M";
  settings.orientationCode = "L";
  settings.paperWidth = 297;
  settings.paperHeight = 210;
  settings.detailLeft = 15;
  settings.detailTop = 25;
  settings.detailWidth = 260;
  settings.detailHeight = 150;
  settings.fontName = "Times";
  settings.fontStyle = 700;
  settings.fontSize = 11;
  settings.fontColour = 255;
  store::BandRecord band;
  band.bandIndex = 5;
  band.left = 3;
  band.top = 4;
  band.width = -1;
  band.height = 30;
  band.bandName = "Totals";
  band.pageBefore = 1;
  band.keepWithPrior = 2;
  band.keepWithNext = 3;
  store::ControlRecord control;
  control.bandIndex = 5;
  control.left = 7;
  control.top = 8;
  control.width = -1;
  control.height = -1;
  control.userFieldName = "Amount";
  control.fieldName = "AMOUNT";
  control.justification = "R";
  control.resize = 1;
  control.text = "@N12`2";
  control.transparent = 1;
  control.lineColour = 4;
  control.fillColour = -1;
  control.roundCorners = 1;
  control.fontName = "Courier";
  control.fontStyle = 400;
  control.fontSize = 9;
  control.fontColour = 65280;
  std::vector<store::ContentRecord> original = {store::ContentRecord::Of(settings),
                                                store::ContentRecord::Of(kDetail, band),
                                                store::ContentRecord::Of(kField, control)};
  StoreDesign(original);
  BuildAndLoad();
  EXPECT_EQ(canvas_.GetStep(), 1) << "a millimetre design steps by 1";
  EXPECT_EQ(canvas_.HandleSize(), 2);
  EXPECT_EQ(canvas_.OrientationCode(), 'L');
  EXPECT_FALSE(canvas_.IsChanged());
  // This is a copy because the second BuildAndLoad builds the bands and their controls anew.
  const ControlEntry before = FirstControl(5);

  ASSERT_TRUE(canvas_.SaveDesign());
  std::vector<store::ContentRecord> saved = Stored();
  ASSERT_EQ(saved.size(), 3u);
  for (size_t i = 0; i < saved.size(); ++i) {
    // Saved records are numbered from 1 without gaps, in the order settings, band, control.
    EXPECT_EQ(saved[i].sequenceNumber, static_cast<int32_t>(i + 1));
    EXPECT_EQ(saved[i].recordType, original[i].recordType);
    EXPECT_EQ(saved[i].bcType, original[i].bcType);
  }
  EXPECT_EQ(store::DecodeReportSettings(saved[0].data), settings);
  EXPECT_EQ(store::DecodeBand(saved[1].data), band);
  EXPECT_EQ(store::DecodeControl(saved[2].data), control);

  BuildAndLoad();
  ControlEntry after = FirstControl(5);
  EXPECT_EQ(after, before) << "the same control numbers, fields and window state";
}

// The report type has bands 1 to 5, so band 9 and band 0 do not exist. The two controls of band 9
// give the same message twice, because a message belongs to a record and not to a missing band.
TEST_F(LoadSaveTest, OrphanRecordsAreReportedOnceEachAndSkipped) {
  StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
               Band(kDetail, 4, "Lines", 0, 0, -1, -1), Band(kDetail, 9, "Gone", 0, 0, -1, -1),
               Control(kBox, 9, 0, 0, 10, 10), Control(kLine, 9, 0, 0, 10, 10),
               Control(kBox, 4, 0, 0, 10, 10), Control(kString, 0, 0, 0, 10, 10)});
  BuildAndLoad();
  std::vector<std::string> texts;
  for (const ui::MessageRecord& message : toolkit_->Messages())
    texts.push_back(message.request.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "bandnumber not found: 9", "controls bandnumber not found: 9",
                       "controls bandnumber not found: 9", "controls bandnumber not found: 0"}));
  EXPECT_EQ(BandAt(4).controls.size(), 1u);
  EXPECT_FALSE(canvas_.IsChanged());
  canvas_.SaveDesign();
  // What remains is the settings record, band 4 and its one Box.
  EXPECT_EQ(Stored().size(), 3u) << "a later save drops the orphans";
}

TEST_F(LoadSaveTest, FailedSaveKeepsTheDesignChangedAndTheStoredOneWhole) {
  StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
               Band(kDetail, 4, "Lines", 0, 0, -1, -1), Control(kBox, 4, 0, 0, 10, 10)});
  std::vector<store::ContentRecord> before = Stored();
  BuildAndLoad();
  // The unit is part of the settings record, so the stored unit code shows at the end whether the
  // second save got through.
  canvas_.SetUnit('M');
  ASSERT_TRUE(canvas_.IsChanged());
  table::fault::FailNthWrite(1, true);
  EXPECT_FALSE(canvas_.SaveDesign());
  table::fault::Clear();
  EXPECT_TRUE(canvas_.IsChanged()) << "the user must not be told it was saved";
  // Comparing the whole record list shows that the failed save left nothing half written.
  EXPECT_EQ(Stored(), before);
  EXPECT_TRUE(canvas_.SaveDesign());
  EXPECT_FALSE(canvas_.IsChanged());
  EXPECT_EQ(store::DecodeReportSettings(Stored()[0].data).unitCode, "M");
}

// Unlike an orphan, this control names a band that the report type has. It is kept in the model
// without a message, but its window control is hidden because the band is not present.
TEST_F(LoadSaveTest, ControlOfABandWithoutItsBandRecordIsNotDrawn) {
  StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
               Band(kDetail, 4, "Lines", 0, 0, -1, -1), Control(kString, 5, 0, 0, 10, 10, "lost")});
  BuildAndLoad();
  EXPECT_TRUE(toolkit_->Messages().empty()) << "band 5 is in the band list";
  ASSERT_EQ(BandAt(5).controls.size(), 1u);
  EXPECT_EQ(BandAt(5).present, 0);
  EXPECT_EQ(Hidden(FirstControl(5).element.controlNumber), 1);
}

// With no settings record to replace them, the values set by BuildDesign stay: thousandths, a step
// of 40, paper 8500 wide and a detail area starting at 1600.
TEST_F(LoadSaveTest, DesignWithoutSettingsKeepsTheBuiltSettings) {
  StoreDesign({Band(kPageHeader, 2, "PageHeader", 800, 800, -1, -1)});
  BuildAndLoad();
  EXPECT_EQ(canvas_.UnitCode(), '1');
  EXPECT_EQ(canvas_.GetStep(), 40);
  EXPECT_EQ(canvas_.Paper().width, 8500);
  EXPECT_EQ(canvas_.DetailArea().y, 1600);
  EXPECT_EQ(BandAt(2).present, 1);
}

TEST_F(LoadSaveTest, ControlOfAnUnknownKindHasNoWindowControl) {
  StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
               Band(kDetail, 4, "Lines", 0, 0, -1, -1), Control(42, 4, 0, 0, 10, 10)});
  BuildAndLoad();
  ASSERT_EQ(BandAt(4).controls.size(), 1u);
  // The entry stays in the band with a control number, but the window has nothing under that
  // number. Relayout must skip it, which the unchanged write count shows.
  EXPECT_FALSE(window_->Kind(FirstControl(4).element.controlNumber).has_value());
  long long writes = window_->WriteCount();
  canvas_.Relayout();
  EXPECT_EQ(window_->WriteCount(), writes);
}


// Regression: a Latin-1 byte in stored text was read as "?" and saved so.
TEST_F(LoadSaveTest, TextThatIsNotUtf8IsReadAsWindows1252AndSavedAsUtf8) {
  // Byte FC is ü and byte 80 is € in Windows-1252, and neither is valid UTF-8 where it stands
  // here. The euro sign also tells Windows-1252 from Latin-1, where 80 is a control code.
  StoreDesign({Settings("1", 8500, 11700, 800, 1600, 6900, 8500),
               Band(kDetail, 4, "Lines", 0, 0, -1, -1),
               Control(kString, 4, 0, 0, -1, -1, "M\xFCller \x80 5")});
  BuildAndLoad();
  ASSERT_EQ(BandAt(4).controls.size(), 1u);
  EXPECT_EQ(FirstControl(4).text, "Müller € 5");
  EXPECT_EQ(window_->GetText(FirstControl(4).element.controlNumber, ui::Prop::kText),
            "Müller € 5");
  ASSERT_TRUE(canvas_.SaveDesign());
  auto records = Stored();
  ASSERT_EQ(records.size(), 3u);
  const store::DataArea& data = records[2].data;
  // The raw bytes are searched because the stored encoding is what matters here: C3 BC is ü and E2
  // 82 AC is €.
  std::string raw(reinterpret_cast<const char*>(data.data()), data.size());
  EXPECT_NE(raw.find("M\xC3\xBCller \xE2\x82\xAC 5"), std::string::npos) << "stored as UTF-8";
}

// The sample store, loaded by velmor-store into the test's store.
class SampleStoreTest : public CanvasTest {
 protected:
  // The tool runs as a separate process with its output discarded, so its exit status is the one
  // sign of failure. A fatal failure in SetUp makes gtest skip the test body.
  void SetUp() override {
    CanvasTest::SetUp();
    std::string command = std::string(VELMOR_BINARY_DIR) + "/tools/velmor-store/velmor-store load " +
                          VELMOR_SOURCE_DIR + "/samples/store.json >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // Design `design` of report type `type`, as the file commands would pick it.
  void Pick(int32_t type, int32_t design) {
    // Both numbers have to be set before BuildDesign, which builds the bands of the report type
    // picked here.
    store::R_Types().RECORD().SetTYPENUMBER(type);
    store::R_Design().RECORD().SetDESIGNNUMBER(design);
  }
};

// Regression: a millimetre design kept the thousandths its absent bands were
// built with, so an inserted page form lay at x 800 mm, 6900 mm wide.
TEST_F(SampleStoreTest, MillimetreDesignHoldsItsAbsentBandsInMillimetres) {
  Pick(2, 2);  // "Customers by region": millimetres, no page form
  // Where the bands lie in a design of the type built in millimetres.
  canvas_.BuildDesign(*window_);
  canvas_.NewDesign();
  canvas_.SetUnit('M');
  // The elements are copied out before ClearDesign drops the bands they belong to.
  std::vector<Element> built;
  for (const BandEntry& band : canvas_.Bands()) built.push_back(band.element);
  canvas_.ClearDesign();

  BuildAndLoad();
  ASSERT_EQ(canvas_.UnitCode(), 'M');
  ASSERT_EQ(BandAt(1).present, 0);
  // Counting the absent bands keeps the test from passing when the loop compared nothing.
  int absent = 0;
  for (size_t i = 0; i < built.size(); ++i) {
    const Element& element = canvas_.Bands()[i].element;
    if (canvas_.Bands()[i].present) continue;
    ++absent;
    EXPECT_EQ((Rect{element.x, element.y, element.width, element.height}),
              (Rect{built[i].x, built[i].y, built[i].width, built[i].height}))
        << canvas_.Bands()[i].name;
  }
  EXPECT_GE(absent, 1);

  canvas_.SetView('F');
  // The answers are queued before InsertBand opens its window. Page-form view is needed first,
  // because a missing page form cannot be inserted in band view.
  toolkit_->Queue("window SELECTBAND\nexpect ?BandList Items \"PageForm\"\npress ?Ok\n");
  canvas_.InsertBand();
  ASSERT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
  ASSERT_EQ(BandAt(1).present, 1);
  // These are 800, 800, 6900 and 10100 thousandths in millimetres: 6900 gives 175.26, so 175, and
  // 10100 gives 256.54, so 257.
  EXPECT_EQ(WindowRect(BandAt(1).element.controlNumber), (Rect{20, 20, 175, 257}));
  EXPECT_LE(BandAt(1).element.windowX + BandAt(1).element.windowWidth, canvas_.Paper().width);
}
}  // namespace
}  // namespace velmor::canvas::testing
