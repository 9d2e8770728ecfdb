// SPDX-License-Identifier: Apache-2.0
// Cut, copy, paste and duplicate: where pasted controls land, what a band
// refuses, the unit of another design, and clipboards from elsewhere.
#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

#include "editing_fixture.h"
#include "support/catalogue.h"

namespace velmor::canvas::testing {
namespace {

class Clipboard : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    OfferAmountIn(store::AllFields::kDetailBit);  // not the page header
  }
  void Do(void (LayoutCanvas::*command)()) {
    canvas_.BeginEdit();
    (canvas_.*command)();
    canvas_.EndEdit();
  }
  std::vector<Rect> Designs(int band) const {
    std::vector<Rect> rects;
    for (const ControlEntry& c : BandAt(band).controls) {
      rects.push_back({c.element.x, c.element.y, c.element.width, c.element.height});
    }
    return rects;
  }
};

TEST_F(Clipboard, PasteIntoAnotherBandKeepsTheShapeAndIsOneStep) {
  EditSteps("click 1400 2050\nclick 2900 1850 ctrl");  // A, then B as the reference
  Do(&LayoutCanvas::Copy);
  EXPECT_EQ(toolkit_->ClipboardText(), "Box\nBox");
  EXPECT_FALSE(canvas_.IsChanged());
  EditSteps("click 5000 3500");  // the Totals band beside C
  ASSERT_EQ(canvas_.SelectionState(), kSelectBand);
  const auto before = canvas_.DesignRecords();
  Do(&LayoutCanvas::Paste);
  // C, then B and A as they were copied (the reference first), the group
  // starting where it started in its own band.
  EXPECT_EQ(Designs(5), (std::vector<Rect>{{300, 100, 800, 400}, {2000, 200, 500, 300}, {100, 200, 1000, 500}}));
  EXPECT_EQ(canvas_.SelectionState(), kSelectControl);
  // B's copy is the reference again, A's marked with it.
  const auto pasted = std::next(BandAt(5).controls.begin());
  EXPECT_EQ(canvas_.CurrentControlNumber(), pasted->element.controlNumber);
  ASSERT_EQ(canvas_.SecondaryCount(), 1);
  EXPECT_EQ(canvas_.Secondaries()[0].target->controlNumber, std::next(pasted)->element.controlNumber);
  for (const ControlEntry& c : BandAt(5).controls) EXPECT_EQ(Hidden(c.element.controlNumber), 0);
  EXPECT_TRUE(canvas_.IsChanged());
  EXPECT_EQ(canvas_.HistorySteps(), 1u);
  canvas_.Undo();
  EXPECT_EQ(canvas_.DesignRecords(), before);
}

TEST_F(Clipboard, PasteOnTheCopiedControlsMovesOnByTheStep) {
  EditSteps("click 1400 2050");
  Do(&LayoutCanvas::Copy);
  Do(&LayoutCanvas::Paste);  // into A's band, exactly over A
  Do(&LayoutCanvas::Paste);  // over A and the first copy
  EXPECT_EQ(Designs(4), (std::vector<Rect>{{100, 200, 1000, 500}, {2000, 200, 500, 300},
                                          {140, 240, 1000, 500}, {180, 280, 1000, 500}}));
  // Duplicate copies the selection (now the second copy), not the clipboard.
  Do(&LayoutCanvas::Duplicate);
  EXPECT_EQ(Designs(4).back(), (Rect{220, 320, 1000, 500}));
  EXPECT_EQ(canvas_.HistorySteps(), 3u);
}

TEST_F(Clipboard, ABandThatDoesNotOfferTheFieldRefusesThatControlOnly) {
  SelectNewAmount(4, 4000, 100);
  EditSteps("click 1400 2050 ctrl");  // A joins
  Do(&LayoutCanvas::Copy);
  // The page header: the field is refused and named, the box pasted.
  EditSteps("click 5000 1000");
  ASSERT_EQ(canvas_.CurrentBandIndex(), 2);
  Do(&LayoutCanvas::Paste);
  ASSERT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_EQ(toolkit_->Messages()[0].request.text,
            "The band does not offer the field of this control, which was not pasted: Field: Amount/AMOUNT");
  EXPECT_EQ(toolkit_->Messages()[0].request.caption, "Paste");
  ASSERT_EQ(BandAt(2).controls.size(), 1u);
  EXPECT_EQ(BandAt(2).controls.front().kind, kBox);
  // The other detail offers it: both pasted, no message.
  EditSteps("click 5000 3500");
  Do(&LayoutCanvas::Paste);
  EXPECT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_EQ(BandAt(5).controls.size(), 3u);
}

TEST_F(Clipboard, AnImageIsCutAndPastedWithTheOthers) {
  ControlEntry image;
  image.kind = kImage;
  image.text = "logo.png";
  image.element = {0, WindowKind::kNone, 4000, 100, 500, 200};
  const int32_t number = canvas_.AppendControl(4, image)->element.controlNumber;
  canvas_.Relayout();
  canvas_.SetSelection(kSelectControl, 4, number);
  canvas_.ShowSelection();
  EditSteps("click 1400 2050 ctrl");  // A joins
  Do(&LayoutCanvas::Cut);
  ASSERT_EQ(BandAt(4).controls.size(), 1u);
  EditSteps("click 5000 3500");
  Do(&LayoutCanvas::Paste);
  ASSERT_EQ(BandAt(5).controls.size(), 3u);
  EXPECT_EQ(std::next(BandAt(5).controls.begin())->kind, kBox) << "A, the reference, first";
  EXPECT_EQ(BandAt(5).controls.back().kind, kImage);
  EXPECT_EQ(BandAt(5).controls.back().text, "logo.png");
  EXPECT_EQ(Designs(5).back(), (Rect{4000, 100, 500, 200}));
}

// A barcode keeps its symbology and options (stored where other kinds keep
// resize, justification and rounding) through cut, paste, undo and redo.
TEST_F(Clipboard, ABarcodeKeepsItsSettingsThroughPasteAndUndo) {
  ControlEntry code;
  code.kind = kBarcode;
  code.text = "Name=A|IBAN=DE89370400440532013000";
  code.resize = 12;          // EPC payment code
  code.justification = 'Q';
  code.roundCorners = 0x21;  // no text, 180 degrees
  code.lineColour = 0x123456;
  code.element = {0, WindowKind::kNone, 4000, 100, 500, 200};
  const int32_t number = canvas_.AppendControl(4, code)->element.controlNumber;
  canvas_.Relayout();
  canvas_.SetSelection(kSelectControl, 4, number);
  canvas_.ShowSelection();
  Do(&LayoutCanvas::Cut);
  const auto cut = canvas_.DesignRecords();
  EditSteps("click 5000 3500");
  Do(&LayoutCanvas::Paste);
  auto pasted = std::find_if(BandAt(5).controls.begin(), BandAt(5).controls.end(),
                             [](const ControlEntry& c) { return c.kind == kBarcode; });
  ASSERT_NE(pasted, BandAt(5).controls.end());
  EXPECT_EQ(pasted->text, code.text);
  EXPECT_EQ(pasted->resize, 12);
  EXPECT_EQ(pasted->justification, 'Q');
  EXPECT_EQ(pasted->roundCorners, 0x21);
  EXPECT_EQ(pasted->lineColour, 0x123456);
  const auto after = canvas_.DesignRecords();
  canvas_.Undo();
  EXPECT_EQ(canvas_.DesignRecords(), cut);
  canvas_.Redo();
  EXPECT_EQ(canvas_.DesignRecords(), after);
}

TEST_F(Clipboard, APasteTheBandRefusesWholeLeavesTheSelectionAsItWas) {
  SelectNewAmount(4, 4000, 100);
  Do(&LayoutCanvas::Copy);
  ControlEntry box;
  box.kind = kBox;
  box.element = {0, WindowKind::kNone, 100, 100, 1000, 300};
  canvas_.AppendControl(2, box);
  box.element.x = 2000;
  canvas_.AppendControl(2, box);
  canvas_.Relayout();
  EditSteps("click 1000 1000\nclick 3000 1000 ctrl");
  ASSERT_EQ(canvas_.SecondaryCount(), 1);
  const int32_t reference = canvas_.CurrentControlNumber();
  const auto before = canvas_.DesignRecords();
  Do(&LayoutCanvas::Paste);
  EXPECT_EQ(toolkit_->Messages().size(), 1u);
  EXPECT_EQ(canvas_.DesignRecords(), before);
  EXPECT_EQ(canvas_.CurrentControlNumber(), reference);
  EXPECT_EQ(canvas_.SecondaryCount(), 1) << "the blue-handled control stays selected";
}

TEST_F(Clipboard, ControlsCopiedInInchesArriveInMillimetres) {
  EditSteps("click 1400 2050");
  Do(&LayoutCanvas::Copy);
  Do(&LayoutCanvas::Cut);
  EXPECT_EQ(BandAt(4).controls.size(), 1u);
  canvas_.SetUnit('M');
  EditSteps("key Tab");
  canvas_.SetSelection(kSelectBand, 5, 0);
  canvas_.ShowSelection();
  Do(&LayoutCanvas::Paste);
  EXPECT_EQ(Designs(5).back(), (Rect{3, 5, 25, 13}));  // 100, 200, 1000, 500 thousandths
}

TEST_F(Clipboard, TextInASingleByteCodePageIsCopiedAsItsCharacters) {
  // A field name picked from a host's table may come in Windows-1252.
  ControlEntry text;
  text.kind = kString;
  text.text = "Gr\xFC\xDF";
  text.userFieldName = std::string(31, 'x') + "\xFC";  // full: ü takes two bytes
  text.element = {0, WindowKind::kNone, 100, 100, 600, 180};
  const int32_t number = canvas_.AppendControl(5, text)->element.controlNumber;
  canvas_.Relayout();
  canvas_.SetSelection(kSelectControl, 5, number);
  canvas_.ShowSelection();
  Do(&LayoutCanvas::Copy);
  Do(&LayoutCanvas::Paste);
  ASSERT_EQ(BandAt(5).controls.size(), 3u);
  EXPECT_EQ(BandAt(5).controls.back().text, "Gr\u00fc\u00df");
  EXPECT_EQ(BandAt(5).controls.back().userFieldName, std::string(31, 'x')) << "cut at a whole character";
}

TEST_F(Clipboard, AClipboardThatIsNotOursOrDoesNotFitPastesNothingAndSaysWhy) {
  EditSteps("click 5000 3500");
  const auto before = canvas_.DesignRecords();
  auto control = [](int kind, const nlohmann::json& data) {
    return nlohmann::json{{"velmor", "controls"},
                          {"unit", "1"},
                          {"controls", {{{"kind", kind}, {"pageLeft", 0}, {"pageTop", 0}, {"data", data}}}}}
        .dump();
  };
  nlohmann::json tooMany = nlohmann::json::parse(control(5, {{"text", "x"}}));
  for (int i = 0; i < 20000; ++i) tooMany["controls"].push_back(tooMany["controls"][0]);
  const std::pair<std::string, const char*> cases[] = {
      {"", "MsgPasteNothing"},
      {"not json", "MsgPasteUnreadable"},
      {"[1,2]", "MsgPasteUnreadable"},
      {R"({"velmor":"controls","unit":"X","controls":[]})", "MsgPasteUnreadable"},
      {R"({"velmor":"controls","unit":"1","controls":[]})", "MsgPasteNothing"},
      {R"({"velmor":1,"unit":"1","controls":[]})", "MsgPasteUnreadable"},
      {control(99, {{"left", 1}}), "MsgPasteUnreadable"},
      {control(5, {{"text", std::string(300, 'x')}}), "MsgPasteUnreadable"},
      {control(5, {{"fontSize", 70000}}), "MsgPasteUnreadable"},
      {control(5, {{"left", "ten"}}), "MsgPasteUnreadable"},
      {control(5, {{"left", UINT64_MAX}}), "MsgPasteUnreadable"},  // not -1
      {tooMany.dump(), "MsgPasteTooMany"},
  };
  for (const auto& [text, key] : cases) {
    SCOPED_TRACE(text.substr(0, 200));
    const size_t messages = toolkit_->Messages().size();
    toolkit_->SetClipboard(LayoutCanvas::kClipboardMime, text, "");
    Do(&LayoutCanvas::Paste);
    EXPECT_EQ(canvas_.DesignRecords(), before);
    EXPECT_FALSE(canvas_.IsChanged());
    ASSERT_EQ(toolkit_->Messages().size(), messages + 1);
    EXPECT_EQ(toolkit_->Messages().back().request.text, support::Texts().Text(key));
  }
  // Text under another type is not looked at.
  toolkit_->SetClipboard("text/plain", control(5, {{"text", "x"}}), "");
  Do(&LayoutCanvas::Paste);
  EXPECT_EQ(canvas_.DesignRecords(), before);
  EXPECT_EQ(toolkit_->Messages().back().request.text, support::Texts().Text("MsgPasteNothing"));
  // With the paper selected there is no band to paste into.
  toolkit_->SetClipboard(LayoutCanvas::kClipboardMime, control(5, {{"text", "x"}}), "");
  EditSteps("click 300 300");
  ASSERT_EQ(canvas_.SelectionState(), kSelectPaper);
  Do(&LayoutCanvas::Paste);
  EXPECT_EQ(toolkit_->Messages().back().request.text, support::Texts().Text("MsgPasteNoBand"));
  EditSteps("click 5000 3500");
  Do(&LayoutCanvas::Paste);
  EXPECT_EQ(BandAt(5).controls.back().text, "x");
}

TEST_F(Clipboard, ValuesNoDialogCouldGiveArePastedWithinWhatTheDialogsTake) {
  EditSteps("click 5000 3500");
  const nlohmann::json data = {{"left", INT32_MAX}, {"top", INT32_MAX},        {"width", INT32_MAX},
                               {"height", INT32_MAX}, {"fontSize", INT16_MIN}, {"lineColour", INT32_MAX},
                               {"fontColour", INT32_MIN}, {"text", "x"}};
  toolkit_->SetClipboard(LayoutCanvas::kClipboardMime,
                         nlohmann::json{{"velmor", "controls"},
                                        {"unit", "1"},
                                        {"controls",
                                         {{{"kind", kString}, {"pageLeft", INT32_MAX}, {"pageTop", INT32_MAX},
                                           {"data", data}}}}}
                             .dump(),
                         "");
  Do(&LayoutCanvas::Paste);
  const ControlEntry& pasted = BandAt(5).controls.back();
  ASSERT_EQ(pasted.text, "x");
  EXPECT_EQ(DesignRect(pasted.element.controlNumber), (Rect{999999, 999999, 999999, 999999}));
  EXPECT_EQ(pasted.fontSize, 0);
  EXPECT_EQ(pasted.lineColour, 0xFFFFFF);
  EXPECT_EQ(pasted.fontColour, -1);
}

}  // namespace
}  // namespace velmor::canvas::testing
