// SPDX-License-Identifier: Apache-2.0
// Control creation: kinds, attributes, numbering and the field request.
#include <gtest/gtest.h>

#include "tests/runtime/runtime_fixture.h"
#include "velmor/velmor.h"

namespace velmor::runtime::testing_support {
namespace {

// Prepare leaves the counter at 100 and each control takes the next number, so the first is 101.
// The four are saved as string, text field, image, box, but come out as image 101, box 102, string
// 103, text 104.
TEST_F(RuntimeTest, ControlsAreCreatedInKindOrder) {
  // Saved as string, text field, image, box: created by kind.
  WriteDesign(
      1, {Settings({}), Simple(store::kString, 2, "", 1), Simple(store::kTextField, 2, "Notes", 2),
          Simple(store::kImage, 2, "Logo", 3), Simple(store::kBox, 2, "", 4)});
  SelectDesign(1);
  Prepare();
  std::vector<Handed> handed = RunBand(kActionPageHeader, 0, kHeaderBand);
  // The image has no stored text and a text field never gets any, so both ask the host, by field
  // name in upper case. Box and string pass without a stop.
  EXPECT_EQ(handed, (std::vector<Handed>{{101, "LOGO"}, {104, "NOTES"}}));
  EXPECT_EQ(report_.FindControl(101)->kind(), report::ControlKind::kImage);
  EXPECT_EQ(report_.FindControl(102)->kind(), report::ControlKind::kBox);
  EXPECT_EQ(report_.FindControl(103)->kind(), report::ControlKind::kString);
  EXPECT_EQ(report_.FindControl(104)->kind(), report::ControlKind::kText);
  EXPECT_EQ(ControlAt(103).x, 1);
  Close();
}

// A field named exactly Pagenumber gets the pageNumber attribute in place of a request, so the
// first stop is 102. Controls of one kind keep their saved order.
TEST_F(RuntimeTest, PageNumberFieldIsNeverHandedToTheHost) {
  WriteDesign(1, {Settings({}), Simple(store::kField, 2, "Pagenumber"),
                  Simple(store::kField, 2, "InvoiceNo"), Simple(store::kField, 2, "pagenumber")});
  SelectDesign(1);
  Prepare();
  std::vector<Handed> handed = RunBand(kActionPageHeader, 0, kHeaderBand);
  // Only the exact name prints the page number.
  EXPECT_EQ(handed, (std::vector<Handed>{{102, "INVOICENO"}, {103, "PAGENUMBER"}}));
  EXPECT_EQ(ControlAt(101).pageNumber, true);
  EXPECT_FALSE(ControlAt(102).pageNumber.has_value());
  EXPECT_FALSE(ControlAt(103).pageNumber.has_value());
  Close();
}

// The first comma becomes a backquote and later ones stay, as the third picture shows. An empty
// picture is still set as text, not left without a value.
TEST_F(RuntimeTest, FieldPictureHasOnlyItsFirstCommaReplaced) {
  const std::vector<std::pair<std::string, std::string>> pictures = {
      {"@n12,2", "@n12`2"}, {"@d6", "@d6"}, {"@n-14,2,x", "@n-14`2,x"}, {"", ""}};
  std::vector<store::ContentRecord> records = {Settings({})};
  for (const auto& [stored, applied] : pictures) {
    store::ControlRecord field;
    // Band index 4 is served by the call for detail 1; 1, 2 and 3 are page form, header and
    // footer.
    field.bandIndex = 4;
    field.fieldName = "Total";
    field.text = stored;
    records.push_back(ControlRec(store::kField, field));
  }
  WriteDesign(1, records);
  SelectDesign(1);
  Prepare();
  EXPECT_EQ(RunBand(kActionDetail, 1, kDetail1Band).size(), pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(ControlAt(101 + static_cast<int32_t>(i)).text, pictures[i].second)
        << pictures[i].first;
  }
  Close();
}

// One fully styled record is stored once per kind, so differences between the controls come from
// the kind alone. An attribute that a kind does not take must have no value.
TEST_F(RuntimeTest, EachKindGetsItsAttributes) {
  store::ControlRecord look;
  look.bandIndex = 4;
  look.left = 11;
  look.top = 22;
  look.width = 333;
  look.height = 44;
  look.fieldName = "Paid";
  look.text = "Caption";
  look.justification = "R";
  look.transparent = 1;
  look.lineColour = 0x112233;
  look.fillColour = 0x445566;
  look.roundCorners = 1;
  look.resize = 1;
  look.fontName = "Times";
  look.fontStyle = 400;
  look.fontSize = 14;
  look.fontColour = 0xFF;
  std::vector<store::ContentRecord> records = {Settings({})};
  // Needs the kind codes to be consecutive and in creation order: kImage becomes 101 and
  // kTextField, seven steps on, 108. A kind added in between shifts the numbers checked below.
  for (uint8_t kind = store::kImage; kind <= store::kTextField; ++kind)
    records.push_back(ControlRec(kind, look));
  WriteDesign(1, records);
  SelectDesign(1);
  Prepare();
  std::vector<Handed> handed = RunBand(kActionDetail, 1, kDetail1Band);
  // All eight records name the field, but only the last three kinds ask for it; 104 and 105 show
  // their stored text.
  EXPECT_EQ(handed, (std::vector<Handed>{{106, "PAID"}, {107, "PAID"}, {108, "PAID"}}));

  const report::ControlAttributes& image = ControlAt(101);
  EXPECT_EQ(image.text, "Caption");  // the file name: no request
  EXPECT_FALSE(image.font.name.has_value());
  const report::ControlAttributes& box = ControlAt(102);
  EXPECT_EQ(box.lineColour, 0x112233);
  EXPECT_EQ(box.fillColour, 0x445566);
  EXPECT_EQ(box.roundCorners, true);
  EXPECT_FALSE(box.text.has_value());
  const report::ControlAttributes& line = ControlAt(103);
  EXPECT_EQ(line.lineColour, 0x112233);
  EXPECT_FALSE(line.fillColour.has_value());
  EXPECT_EQ(ControlAt(104).boxed, true);
  EXPECT_FALSE(ControlAt(105).boxed.has_value());
  const report::ControlAttributes& text = ControlAt(108);
  EXPECT_EQ(text.resize, true);
  EXPECT_FALSE(text.text.has_value());  // a text field gets no text
  for (int32_t number : {104, 105, 106, 107, 108}) {
    const report::ControlAttributes& c = ControlAt(number);
    EXPECT_EQ(c.font.name, "Times") << number;
    EXPECT_EQ(c.font.style, 400) << number;
    EXPECT_EQ(c.font.size, 14) << number;
    EXPECT_EQ(c.font.colour, 0xFF) << number;
    EXPECT_EQ(c.justify, report::Justify::kRight) << number;
    EXPECT_EQ(c.transparent, true) << number;
    if (number != 108) {
      EXPECT_EQ(c.text, "Caption") << number;
    }
  }
  for (int32_t number = 101; number <= 108; ++number) {
    const report::ControlAttributes& c = ControlAt(number);
    EXPECT_FALSE(c.hidden) << number;
    EXPECT_EQ(c.x, 11) << number;
    EXPECT_EQ(c.y, 22) << number;
    EXPECT_EQ(c.width, 333) << number;
    EXPECT_EQ(c.height, 44) << number;
  }
  Close();
}

// Markers for unset values, such as width -1 or justification "D", must leave the attribute
// without a value. Written through, they would give the control a width of -1.
TEST_F(RuntimeTest, UnsetLookLeavesTheReportDefaults) {
  store::ControlRecord plain;  // width and height -1, font unset, justification "D"
  plain.bandIndex = 1;
  plain.text = "x";
  store::ControlRecord box = plain;
  box.fillColour = -1;
  WriteDesign(1, {Settings({}), ControlRec(store::kString, plain), ControlRec(store::kBox, box)});
  SelectDesign(1);
  Prepare();
  EXPECT_TRUE(RunBand(kActionPageForm, 0, kFormBand).empty());
  // The box is created before the string although saved after it, so the string is 102.
  const report::ControlAttributes& string = ControlAt(102);
  EXPECT_FALSE(string.width.has_value());
  EXPECT_FALSE(string.height.has_value());
  EXPECT_FALSE(string.font.name.has_value());
  EXPECT_FALSE(string.font.size.has_value());
  EXPECT_FALSE(string.font.style.has_value());
  EXPECT_EQ(string.font.colour, 0);  // black, always set
  EXPECT_FALSE(string.justify.has_value());
  EXPECT_FALSE(string.transparent.has_value());
  EXPECT_FALSE(string.hidden);
  // Unlike a width of -1, a fill of -1 is applied: the attribute holds kNoColour.
  EXPECT_EQ(ControlAt(101).fillColour, report::kNoColour);
  EXPECT_FALSE(ControlAt(101).roundCorners.has_value());
  Close();
}

TEST_F(RuntimeTest, NumbersRunOnAcrossBandsAndSkipUnknownKinds) {
  WriteDesign(
      1, {Settings({}), Simple(store::kField, 2, "Title"), Simple(0, 2, "Odd"), Simple(10, 2, "Odd"),
          Simple(store::kCheckbox, 4, "Done"), Simple(store::kCheckbox, 4, "")});
  SelectDesign(1);
  Prepare();
  // Kind 0 comes before the field and kind 10 after it; both take a number
  // but create nothing.
  EXPECT_EQ(RunBand(kActionPageHeader, 0, kHeaderBand), (std::vector<Handed>{{102, "TITLE"}}));
  EXPECT_EQ(counter_, 103);
  EXPECT_EQ(report_.FindControl(101), nullptr);
  EXPECT_EQ(report_.FindControl(103), nullptr);
  // A check box without a field name needs no data.
  EXPECT_EQ(RunBand(kActionDetail, 1, kDetail1Band), (std::vector<Handed>{{104, "DONE"}}));
  EXPECT_EQ(counter_, 105);
  EXPECT_EQ(report_.FindBand(kDetail1Band)->controls(), (std::vector<int32_t>{104, 105}));
  Close();
}

TEST_F(RuntimeTest, BarcodeTakesItsSettingsAndItsFieldOrItsText) {
  store::ControlRecord fromField;
  fromField.bandIndex = 4;
  fromField.fieldName = "DeliveryNo";
  fromField.lineColour = 0x332211;
  store::BarcodeSettings settings;
  settings.symbology = 8;
  settings.errorCorrection = 'H';
  settings.showText = false;
  settings.quietZone = false;
  settings.checkDigit = false;
  settings.rotation = 270;
  store::SetBarcodeSettings(&fromField, settings);
  store::ControlRecord fixed = fromField;
  fixed.text = "Name=A|IBAN=[IBAN]";
  WriteDesign(1, {Settings({}), ControlRec(store::kBarcode, fromField),
                  ControlRec(store::kBarcode, fixed)});
  SelectDesign(1);
  Prepare();
  // Only the control without a text of its own asks for its field.
  EXPECT_EQ(RunBand(kActionDetail, 1, kDetail1Band), (std::vector<Handed>{{101, "DELIVERYNO"}}));
  for (int32_t number : {101, 102}) {
    ASSERT_EQ(report_.FindControl(number)->kind(), report::ControlKind::kBarcode);
    const report::ControlAttributes& c = ControlAt(number);
    ASSERT_TRUE(c.barcode.has_value());
    EXPECT_EQ(c.barcode->symbology, 8);
    EXPECT_EQ(c.barcode->errorCorrection, 'H');
    EXPECT_FALSE(c.barcode->showText);
    EXPECT_FALSE(c.barcode->quietZone);
    EXPECT_FALSE(c.barcode->checkDigit);
    EXPECT_EQ(c.barcode->rotation, 270);
    EXPECT_EQ(c.barcode->barColour, 0x332211);
  }
  EXPECT_FALSE(ControlAt(101).text.has_value());
  EXPECT_EQ(ControlAt(102).text, "Name=A|IBAN=[IBAN]");
  Close();
}

// A control finds its band by its band index, 3 here, and needs no stored band record. Without one
// the band's own attributes, such as y, are not set.
TEST_F(RuntimeTest, ControlsOfABandWithoutBandRecordAreCreated) {
  WriteDesign(1, {Settings({}), Simple(store::kLine, 3)});
  SelectDesign(1);
  Prepare();
  RunBand(kActionPageFooter, 0, kFooterBand);
  EXPECT_NE(report_.FindControl(101), nullptr);
  EXPECT_FALSE(BandAt(kFooterBand).y.has_value());
  Close();
}

// The export takes a raw buffer and its length, so CustomerName in upper case is cut to CUSTO at 5
// bytes.
TEST_F(RuntimeTest, RequestIsCutToTheHostsLengthAndNulCountsAsBlank) {
  WriteDesign(1, {Settings({}), Simple(store::kField, 2, "CustomerName"),
                  Simple(store::kField, 2, "x\xC3\xA9t\xC3\xA9")});  // "xété"
  SelectDesign(1);
  Prepare();
  // A host written in C: a zero-filled 5-byte buffer through the export.
  char request[5] = {};
  EXPECT_EQ(RDREADTOREPORT(&report_, kActionPageHeader, 0, kHeaderBand, &counter_, request, 5),
            kResultNeedsData);
  EXPECT_EQ(std::string(request, 5), "CUSTO");
  // The second name has 6 bytes, two for each accented letter. After X, the first accented letter
  // and T one byte is left, so the last letter is dropped whole and a blank fills the gap.
  EXPECT_EQ(RDREADTOREPORT(&report_, kActionPageHeader, 0, kHeaderBand, &counter_, request, 5),
            kResultNeedsData);
  // ASCII letters upper-cased only, cut before a character that does not fit
  EXPECT_EQ(std::string(request, 5), "X\xC3\xA9T ");
  EXPECT_EQ(RDREADTOREPORT(&report_, kActionPageHeader, 0, kHeaderBand, &counter_, request, 5),
            kResultDone);
  EXPECT_EQ(std::string(request, 5), "     ");
  // No request buffer: nothing can be handed out, the band still runs through.
  counter_ = 100;
  EXPECT_EQ(RDREADTOREPORT(&report_, kActionPageHeader, 0, kHeaderBand, &counter_, nullptr, 0),
            kResultDone);
  EXPECT_EQ(counter_, 102);  // both numbers taken already: nothing created
  Close();
}

TEST_F(RuntimeTest, NullArgumentsDoNotCrash) {
  WriteDesign(1, {Settings({}), Simple(store::kString, 2)});
  SelectDesign(1);
  char request[32];
  std::fill(std::begin(request), std::end(request), ' ');
  // Without a report, action 1 still opens the contents table and sets the counter to 100, so a
  // closing call is owed.
  EXPECT_EQ(RDREADTOREPORT(nullptr, kActionPrepare, 0, 0, &counter_, request, 32), kResultDone);
  EXPECT_EQ(counter_, 100);
  EXPECT_EQ(RDREADTOREPORT(nullptr, kActionPageHeader, 0, kHeaderBand, &counter_, request, 32),
            kResultDone);
  // The string takes its number even with no report to create it in.
  EXPECT_EQ(counter_, 101);
  EXPECT_EQ(RDREADTOREPORT(&report_, kActionPageHeader, 0, kHeaderBand, nullptr, request, 32),
            kResultDone);
  EXPECT_EQ(ContentsOpenCounter(), 1);
  Close();
  EXPECT_EQ(ContentsOpenCounter(), 0);
}

// A band with one field takes two calls, one handing out AMOUNT and one finishing, so with prepare
// and close the hook sees four.
TEST_F(RuntimeTest, TraceSeesEveryCall) {
  WriteDesign(1, {Settings({}), Simple(store::kField, 2, "Amount")});
  SelectDesign(1);
  std::vector<CallTrace> calls;
  SetTraceHook([&](const CallTrace& call) { calls.push_back(call); });
  Prepare();
  RunBand(kActionPageHeader, 0, kHeaderBand);
  Close();
  // The hook holds a reference to the local vector, so it has to go before the test returns.
  SetTraceHook({});
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].action, kActionPrepare);
  EXPECT_EQ(calls[0].counterAfter, 100);
  EXPECT_EQ(calls[1].band, kHeaderBand);
  EXPECT_EQ(calls[1].result, kResultNeedsData);
  EXPECT_EQ(calls[1].requestBefore, "");
  EXPECT_EQ(calls[1].requestAfter, "AMOUNT");
  EXPECT_EQ(calls[1].counterAfter, 101);
  EXPECT_EQ(calls[2].requestBefore, "AMOUNT");
  EXPECT_EQ(calls[2].result, kResultDone);
  EXPECT_EQ(calls[3].action, kActionClose);
  EXPECT_EQ(calls[3].counterBefore, 0);
}

}  // namespace
}  // namespace velmor::runtime::testing_support
