// SPDX-License-Identifier: Apache-2.0
#include "dialogs/control_properties.h"

#include <ostream>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "platform/ui/procedures.h"
#include "store/contents.h"
#include "store/tables.h"
#include "support/checked_open.h"
#include "tests/props/fixture.h"
#include "tests/props/ok_round_trip.h"

namespace velmor::dialogs {

// GoogleTest finds PrintTo through the namespace of the argument's type, so it stands outside the
// unnamed namespace. The int() casts make the uint8_t members print as numbers; streamed as they
// are, they would come out as characters.
void PrintTo(const ControlPropertyRecord& r, std::ostream* os) {
  *os << "{x " << r.x << " y " << r.y << " w " << r.width << " h " << r.height << " type " << int(r.type)
      << " field \"" << r.fieldDisplayName << "\"/\"" << r.fieldName << "\" just " << r.justification << " resize "
      << int(r.resizeToFit) << " text \"" << r.text << "\" transparent " << int(r.transparent) << " colours "
      << r.lineColor << "/" << r.fillColor << " round " << int(r.roundCorners) << " font \"" << r.fontName << "\" "
      << r.fontSize << " " << r.fontStyle << " " << r.fontColor << "}";
}

namespace {

using F = store::AllFields;

// The stored fields are chosen so that each of them is offered, or left out, for a different
// reason: control type, band, report type, or a missing AllFields record.
class ControlPropertiesTest : public DialogTest {
 protected:
  // The base class goes first, because the tables used here belong to the context it prepares.
  void SetUp() override {
    DialogTest::SetUp();
    store::StoreTables& tables = store::Store();
    support::Acquire(tables.allFields);
    support::Acquire(tables.fonTypes);
    // Clear() comes before the setters so that nothing from the field added before stays in the
    // buffer. A failed Add ends only this lambda; SetUp itself goes on.
    auto field = [&](int32_t number, const char* user, const char* name, uint8_t types, uint8_t bands,
                     const char* justification, uint8_t resizable, const char* picture) {
      tables.allFields.Clear();
      auto row = tables.allFields.RECORD();
      row.SetFIELDNUMBER(number);
      row.SetUSERFIELDNAME(user);
      row.SetFIELDNAME(name);
      row.SetFIELDTYPE(types);
      row.SetBAND(bands);
      row.SetJUSTIFICATION(justification);
      row.SetRESIZABLE(resizable);
      row.SetPICTURE(picture);
      ASSERT_EQ(tables.allFields.Add(), 0) << tables.allFields.ErrorText();
    };
    // The one field with both the field and the text field bit, and the one resizable field. It
    // has the lowest number too, so it heads the lists of types 6 and 8 and is what an unmatched
    // name falls back to.
    field(10, "Customer", "CUSTNAME", F::kFieldBit | F::kTextFieldBit, F::kDetailBit | F::kPageHeaderBit, "R", 1,
          "@s30");
    field(20, "Amount", "AMOUNT", F::kFieldBit, F::kDetailBit, "C", 0, "@n10.2");
    field(30, "Logo", "LOGO", F::kImageBit, 15, "", 0, "");
    field(40, "Paid", "PAID", F::kCheckboxBit, F::kDetailBit, "L", 0, "");
    // Carries the page footer bit only, so a control in the detail band is not offered it.
    field(50, "Footer total", "FTOTAL", F::kFieldBit, F::kPageFooterBit, "R", 0, "@n12.2");
    // Type bit and band would both suit a detail field control; its report type alone keeps it out
    // of the list.
    field(70, "Other type", "OTHER", F::kFieldBit, F::kDetailBit, "L", 0, "@s10");
    // Out of key order; 60 has no AllFields record; 70 belongs to report type 2.
    for (auto [type, number] : {std::pair{1, 40}, {1, 10}, {2, 70}, {1, 60}, {1, 30}, {1, 20}, {1, 50}}) {
      tables.fonTypes.Clear();
      tables.fonTypes.RECORD().SetTYPENUMBER(type);
      tables.fonTypes.RECORD().SetFIELDNUMBER(number);
      ASSERT_EQ(tables.fonTypes.Add(), 0) << tables.fonTypes.ErrorText();
    }
    // Giving the tables back here lets TablesAreReleasedAfterTheDialog see a use count of 1 inside
    // the dialog and 0 after it.
    support::Release(tables.fonTypes);
    support::Release(tables.allFields);
    // The designer keeps LTypes open with the open design's report type loaded.
    support::Acquire(tables.lTypes);
    // Only the record buffer is filled, no record is added. That is enough, since the dialog takes
    // the report type from the buffer; a test switches type by setting the number there again.
    tables.lTypes.Clear();
    tables.lTypes.RECORD().SetTYPENUMBER(1);
  }

  // Undoes SetUp in reverse order: LTypes is given back while the context of the base class still
  // stands.
  void TearDown() override {
    support::Release(store::Store().lTypes);
    DialogTest::TearDown();
  }

  // A detail band control that names no field. Width 1500 is a fixed size, while height -1 stands
  // for the default height, which leaves the height spin disabled and at 0.
  static ControlPropertyRecord Control(uint8_t type) {
    ControlPropertyRecord control;
    control.x = 100;
    control.y = 20;
    control.width = 1500;
    control.height = -1;
    control.type = type;
    control.bandClass = F::kDetailBit;
    control.justification = 'L';
    control.text = "Hello";
    control.lineColor = 255;
    control.fillColor = 16777215;
    control.fontName = "Arial";
    control.fontStyle = 700;
    control.fontSize = 9;
    control.fontColor = 0;
    return control;
  }

  // The record is copied, so a test can pass the same one again and compare the result with it.
  // Because the used-up check follows at once, each Run in a test accounts for its own steps.
  void Run(const ControlPropertyRecord& record) {
    Shared().control = record;
    ControlProporties();
    ExpectScriptUsed();
  }

  // False means hidden or disabled without telling which; tests that need a control to be hidden
  // ask IsVisible themselves.
  static bool Shown(ui::HeadlessWindow& window, const char* useName) {
    return window.IsVisible(window.ControlNumber(useName)) && window.IsEnabled(window.ControlNumber(useName));
  }
};

// Inspect looks the open window up by this name and fails the test when there is none. Scripts
// spell the same name out in their window step.
constexpr const char* kWindowName = "CONTROLPROPORTIES";

TEST_F(ControlPropertiesTest, FieldControlOpensOnItsFieldKeepingItsOwnJustification) {
  ControlPropertyRecord control = Control(6);
  control.fieldDisplayName = "amount";  // matched without case
  control.text = "@n9";
  Shared().request = kRequestInsert;
  Then("window CONTROLPROPORTIES");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_EQ(window.GetText(ui::kWindow, ui::Prop::kText), "Control Properties");
    EXPECT_EQ(window.FocusedControl(), window.ControlNumber("?Type"));
    EXPECT_EQ(TextOf(window, "?Type", ui::Prop::kItems), "Image|Box|Line|Group|String|Field|Checkbox|TextField|Barcode");
    EXPECT_EQ(TextOf(window, "?Type"), "Field");
    // In field number order, footer-only and other-type fields left out, the page number last.
    EXPECT_EQ(TextOf(window, "?Field", ui::Prop::kItems), "Customer|Amount|Pagenumber");
    EXPECT_EQ(Value(window, "?Field", ui::Prop::kSelected), 2);
    EXPECT_EQ(TextOf(window, "?Text"), "@n9");  // already a picture
    EXPECT_EQ(TextOf(window, "?TextPrompt"), "Picture");
    EXPECT_EQ(TextOf(window, "?Justification"), "Left");  // the control's, not the field's "C"
    EXPECT_EQ(Value(window, "?WidthValue"), 1500);
    EXPECT_EQ(Value(window, "?Height"), 1);
    EXPECT_FALSE(window.IsEnabled(window.ControlNumber("?HeightValue")));
  });
  Then("press ?Ok");
  Run(control);
  EXPECT_EQ(Shared().request, kRequestNone);
  EXPECT_EQ(Shared().response, kResponseCompleted);
  ControlPropertyRecord expected = control;
  expected.fieldDisplayName = "amount";  // the matched value is kept as it was written
  expected.fieldName = "AMOUNT";
  EXPECT_EQ(Shared().control, expected);
}

// Field 50 exists and belongs to the report type, but its band does not fit. The dialog then
// selects Customer and brings in all that comes with it: the name CUSTNAME, the picture @s30 and
// the justification R.
TEST_F(ControlPropertiesTest, UnlistedFieldTakesTheFirstFieldAndItsPicture) {
  ControlPropertyRecord control = Control(6);
  control.fieldDisplayName = "Footer total";  // not offered in a detail band
  control.text = "Total";
  Then("press ?Ok");
  Run(control);
  EXPECT_EQ(Shared().control.fieldDisplayName, "Customer");
  EXPECT_EQ(Shared().control.fieldName, "CUSTNAME");
  EXPECT_EQ(Shared().control.text, "@s30");
  EXPECT_EQ(Shared().control.justification, 'R');
}

TEST_F(ControlPropertiesTest, FieldNameMatchesWithoutCaseOrTrailingBlanks) {
  // A name from a fixed-length record may arrive padded with blanks.
  for (const char* name : {"AMOUNT", "Amount   ", "amount\t"}) {
    ControlPropertyRecord control = Control(6);
    control.fieldDisplayName = name;
    control.text = "@n9";
    Then("press ?Ok");
    Run(control);
    // Only blanks are trimmed. The name ending in a tab matches nothing, so that round ends on the
    // first field, CUSTNAME.
    const bool matches = std::string(name).find('\t') == std::string::npos;
    EXPECT_EQ(Shared().control.fieldName, matches ? "AMOUNT" : "CUSTNAME") << name;
    // Its own field keeps the control's justification; the first field brings its own.
    EXPECT_EQ(Shared().control.justification, matches ? 'L' : 'R') << name;
  }
}

// Each control differs on purpose from what its field would supply. Amount, for example, is stored
// with C and the control has R; if opening the dialog applied the field's settings as choosing a
// field does, the R would be lost.
TEST_F(ControlPropertiesTest, OkWithoutAnEditLeavesAControlOnItsOwnFieldAsItWas) {
  struct Case {
    const char* what;
    uint8_t type;
    const char* field;  // display name
    const char* fieldName;
    char justification;
    uint8_t resize;
    const char* text;
  };
  // In the two image rows the text names a file, so no field is selected and even the unlisted
  // name GONE has to survive.
  const Case cases[] = {
      {"a field right-justified against its field's centre", 6, "Amount", "AMOUNT", 'R', 0, "@n12.2"},
      {"a text field that does not grow although its field may", 8, "Customer", "CUSTNAME", 'D', 0, ""},
      {"a check box centred against its field's left", 7, "Paid", "PAID", 'C', 0, "Paid"},
      {"an image showing a file, bound to no field", 1, "", "", 'D', 0, "samples/images/logo.png"},
      {"an image showing a file, bound to an unlisted field", 1, "Gone", "GONE", 'D', 0, "logo.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlPropertyRecord control = Control(c.type);
    control.fieldDisplayName = c.field;
    control.fieldName = c.fieldName;
    control.justification = c.justification;
    control.resizeToFit = c.resize;
    control.text = c.text;
    Then("press ?Ok");
    Run(control);
    EXPECT_EQ(Shared().control, control);
  }
}

TEST_F(ControlPropertiesTest, ImageWhoseFileIsClearedOffersTheFirstField) {
  ControlPropertyRecord control = Control(1);
  control.text = "logo.png";
  // With a file name the image needs no field. Emptying the text brings the field list back, and
  // as the control names no field, the first image field is selected.
  Then("type ?Text \"\"");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_TRUE(Shown(window, "?Field"));
    EXPECT_EQ(TextOf(window, "?Field"), "Logo");
  });
  Then("press ?Ok");
  Run(control);
  EXPECT_EQ(Shared().control.fieldDisplayName, "Logo");
  EXPECT_EQ(Shared().control.fieldName, "LOGO");
  EXPECT_EQ(Shared().control.text, "");
}

TEST_F(ControlPropertiesTest, ChoosingAFieldSetsItsPictureAndJustification) {
  ControlPropertyRecord control = Control(6);
  control.fieldDisplayName = "Customer";
  control.text = "@s20";
  Then("choose ?Field Pagenumber");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    // Pagenumber is not among the fields SetUp adds; the dialog supplies the item itself, with
    // this picture and left justification.
    EXPECT_EQ(TextOf(window, "?Text"), "@pPage <<#p");
    EXPECT_EQ(TextOf(window, "?Justification"), "Left");
  });
  Then("press ?Ok");
  Run(control);
  EXPECT_EQ(Shared().control.fieldDisplayName, "Pagenumber");
  EXPECT_EQ(Shared().control.fieldName, "Pagenumber");
  EXPECT_EQ(Shared().control.justification, 'L');
  EXPECT_EQ(Shared().control.resizeToFit, 0);

  // Choosing a field replaces even a picture the user typed.
  Then("type ?Text @n5\nchoose ?Field Amount\npress ?Ok");
  // This run starts from Customer and @s20 again, not from the result of the first, because Run
  // leaves control unchanged.
  Run(control);
  EXPECT_EQ(Shared().control.text, "@n10.2");
  EXPECT_EQ(Shared().control.fieldName, "AMOUNT");
}

// Changing the type selects the first field as if it had been chosen: the string's text Hello
// gives way to Customer's picture @s30, and both field names are filled in.
TEST_F(ControlPropertiesTest, StringChangedToFieldGetsTheFirstFieldsPicture) {
  Then("choose ?Type Field");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_TRUE(Shown(window, "?Field"));
    EXPECT_EQ(TextOf(window, "?Field"), "Customer");
  });
  Then("press ?Ok");
  Run(Control(5));
  EXPECT_EQ(Shared().control.type, 6);
  EXPECT_EQ(Shared().control.fieldDisplayName, "Customer");
  EXPECT_EQ(Shared().control.fieldName, "CUSTNAME");
  EXPECT_EQ(Shared().control.text, "@s30");
}

TEST_F(ControlPropertiesTest, TypeDecidesControlsAndOfferedFields) {
  struct Case {
    uint8_t type;
    const char* fields;  // items of the field list, nullptr = hidden
    const char* textPrompt;  // nullptr = no text entry
    bool browse, fieldProperties, resize, font, extra;
  };
  // A row lists what the window must show as soon as it opens on that type. Types 6 and 8 share
  // Customer, but the page number is offered to type 6 alone.
  const Case cases[] = {
      {1, "Logo", "Filename", true, false, false, false, false},
      {2, nullptr, nullptr, false, false, false, false, true},
      {3, nullptr, nullptr, false, false, false, false, true},
      {4, nullptr, "Text", false, true, false, true, false},
      {5, nullptr, "Text", false, true, false, true, false},
      {6, "Customer|Amount|Pagenumber", "Picture", false, true, false, true, false},
      {7, "Paid", "Text", false, true, false, true, false},
      {8, "Customer", nullptr, false, true, true, true, false},
      {0, nullptr, "Text", false, true, false, true, false},  // unknown: as a String
  };
  for (const Case& c : cases) {
    ControlPropertyRecord control = Control(c.type);
    // Control() sets the text to Hello, which for an image would count as a file name and hide the
    // field list that row 1 expects.
    control.text = "";
    // Capturing c by reference works because Run, later in the same round of the loop, carries out
    // the inspection before c moves on.
    Inspect(kWindowName, [&c](ui::HeadlessWindow& window) {
      SCOPED_TRACE(static_cast<int>(c.type));
      EXPECT_EQ(Shown(window, "?Field"), c.fields != nullptr);
      if (c.fields) {
        EXPECT_EQ(TextOf(window, "?Field", ui::Prop::kItems), c.fields);
      }
      EXPECT_EQ(Shown(window, "?Text"), c.textPrompt != nullptr);
      if (c.textPrompt) {
        EXPECT_EQ(TextOf(window, "?TextPrompt"), c.textPrompt);
      }
      EXPECT_EQ(Shown(window, "?Browse"), c.browse);
      EXPECT_EQ(Shown(window, "?FieldPropGroup"), c.fieldProperties);
      EXPECT_EQ(Shown(window, "?Justification"), c.fieldProperties);
      EXPECT_EQ(Shown(window, "?ResizeToFit"), c.resize);
      EXPECT_EQ(Shown(window, "?Font"), c.font);
      EXPECT_EQ(window.GetInt(window.ControlNumber("?TabExtra"), ui::Prop::kHidden), c.extra ? 0 : 1);
    });
    Then("press ?Cancel");
    Run(control);
  }
}

TEST_F(ControlPropertiesTest, ImageFileNameHidesTheFieldList) {
  ControlPropertyRecord control = Control(1);
  control.text = "LOGO.BMP";
  control.fieldDisplayName = "Logo";
  // Noted before the run and compared after it: browsing for a file must not leave the program in
  // another directory.
  const std::string directory = toolkit_->WorkingDirectory();
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_FALSE(window.IsVisible(window.ControlNumber("?Field")));
    EXPECT_FALSE(window.IsVisible(window.ControlNumber("?FieldPrompt")));
  });
  Then("type ?Text \"\"");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) { EXPECT_TRUE(Shown(window, "?Field")); });
  Then("press ?Browse\nfile \"PHOTO.BMP\"");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_EQ(TextOf(window, "?Text"), "PHOTO.BMP");
    EXPECT_FALSE(window.IsVisible(window.ControlNumber("?Field")));
  });
  Then("press ?Ok");
  Run(control);
  ASSERT_EQ(toolkit_->Dialogs().size(), 1u);
  EXPECT_EQ(toolkit_->Dialogs()[0].title, "Select image file");
  EXPECT_EQ(toolkit_->Dialogs()[0].filters, ".BMP files|*.BMP|All files|*.*");
  EXPECT_EQ(toolkit_->WorkingDirectory(), directory);
  EXPECT_EQ(Shared().control.text, "PHOTO.BMP");
  // Choosing a file hides the list but does not unbind the field. The record went in with the
  // display name only, and the field name is filled in as well.
  EXPECT_EQ(Shared().control.fieldDisplayName, "Logo");
  EXPECT_EQ(Shared().control.fieldName, "LOGO");
}

// A string turned into a QR code of a field, then given its own value: the
// options go where the record keeps them, the field list hides for a value.
TEST_F(ControlPropertiesTest, BarcodeOptionsComeBackInTheRecordsFields) {
  ControlPropertyRecord control = Control(5);
  control.text = "";
  Then("choose ?Type \"Barcode\"");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_TRUE(Shown(window, "?Field"));
    EXPECT_EQ(TextOf(window, "?Field", ui::Prop::kItems), "Customer|Amount");
    EXPECT_EQ(TextOf(window, "?TextPrompt"), "Value");
    EXPECT_FALSE(window.IsVisible(window.ControlNumber("?Justification")));
    EXPECT_FALSE(window.IsVisible(window.ControlNumber("?Font")));
  });
  Then("choose ?Field \"Amount\"\npress ?TabExtra");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_TRUE(Shown(window, "?Symbology"));
    EXPECT_EQ(TextOf(window, "?Symbology"), "Code 128");
    EXPECT_EQ(TextOf(window, "?ErrorCorrection"), "M (15 %)");
    EXPECT_EQ(Value(window, "?BarcodeText", ui::Prop::kChecked), 1);
    EXPECT_FALSE(window.IsVisible(window.ControlNumber("?RoundCorners")));
    EXPECT_FALSE(window.IsVisible(window.ControlNumber("?ShapeOptions")));
    EXPECT_EQ(TextOf(window, "?LineColorPrompt"), "Bar colour");
  });
  Then("choose ?Symbology \"QR Code\"\nchoose ?ErrorCorrection 4\nchoose ?Rotation \"90\"\n"
       "press ?QuietZone\npress ?Ok");
  Run(control);
  const ControlPropertyRecord got = Shared().control;
  EXPECT_EQ(got.type, 9);
  EXPECT_EQ(got.fieldName, "AMOUNT");
  EXPECT_EQ(got.text, "");
  store::ControlRecord record;
  record.resize = got.resizeToFit;
  record.justification = std::string(1, got.justification);
  record.roundCorners = got.roundCorners;
  EXPECT_EQ(store::BarcodeSettingsOf(record), (store::BarcodeSettings{8, 'H', true, false, true, 90}));

  // Opened again on the code: its options are shown; a value of its own hides the fields.
  Then("type ?Text \"https://example.com/pay\"");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_FALSE(window.IsVisible(window.ControlNumber("?Field")));
  });
  Then("press ?TabExtra");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_EQ(TextOf(window, "?Symbology"), "QR Code");
    EXPECT_EQ(TextOf(window, "?ErrorCorrection"), "H (30 %)");
    EXPECT_EQ(TextOf(window, "?Rotation"), "90");
    EXPECT_EQ(Value(window, "?QuietZone", ui::Prop::kChecked), 0);
  });
  Then("press ?Ok");
  Run(got);
  EXPECT_EQ(Shared().control.text, "https://example.com/pay");
  EXPECT_EQ(Shared().control.resizeToFit, 8);
}

TEST_F(ControlPropertiesTest, BoxColoursAndRoundingReachTheSamples) {
  Then("press ?TabExtra");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_EQ(TextOf(window, "?ShapeOptions"), "Box options");
    EXPECT_EQ(Value(window, "?SampleBox", ui::Prop::kColor), 255);
    EXPECT_EQ(Value(window, "?SampleBox", ui::Prop::kFillColor), 16777215);
    EXPECT_EQ(Value(window, "?FillColorSwatch", ui::Prop::kFillColor), 16777215);
  });
  // The line colour is typed and the fill colour comes from the colour dialog, so both ways of
  // entering one have to reach swatch and sample. It also means that only one dialog is recorded.
  Then("type ?LineColor -1\npress ?FillColorBrowse\ncolor 65280\npress ?RoundCorners");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_EQ(Value(window, "?LineColorSwatch", ui::Prop::kFillColor), -1);
    EXPECT_EQ(Value(window, "?SampleBox", ui::Prop::kColor), -1);
    EXPECT_EQ(Value(window, "?SampleBox", ui::Prop::kFillColor), 65280);
    EXPECT_EQ(Value(window, "?SampleBox", ui::Prop::kRound), 1);
  });
  Then("spin ?FillColor up\npress ?Ok");
  Run(Control(2));
  ASSERT_EQ(toolkit_->Dialogs().size(), 1u);
  EXPECT_EQ(toolkit_->Dialogs()[0].title, "Select fill color");
  EXPECT_EQ(Shared().control.lineColor, -1);
  // One step up on the spin adds 16, so 65280 becomes 65296.
  EXPECT_EQ(Shared().control.fillColor, 65280 + 16);
  EXPECT_EQ(Shared().control.roundCorners, 1);
}

TEST_F(ControlPropertiesTest, LineShowsOnlyTheLineColour) {
  Then("press ?TabExtra");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_EQ(TextOf(window, "?ShapeOptions"), "Line options");
    EXPECT_TRUE(Shown(window, "?SampleLine"));
    // A line has neither a fill nor corners, so these controls must be gone, not merely disabled.
    for (const char* hidden : {"?RoundCorners", "?SampleBox", "?FillColor", "?FillColorBrowse"})
      EXPECT_FALSE(window.IsVisible(window.ControlNumber(hidden))) << hidden;
  });
  Then("press ?LineColorBrowse\ncolor 128");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_EQ(Value(window, "?SampleLine", ui::Prop::kColor), 128);
  });
  Then("press ?Ok");
  Run(Control(3));
  EXPECT_EQ(toolkit_->Dialogs()[0].title, "Select line color");
  EXPECT_EQ(Shared().control.lineColor, 128);
}

TEST_F(ControlPropertiesTest, PositionAndSizeOptions) {
  Then("press ?TabPosition\ntype ?Left 250\ntype ?Top 0");
  Then("press ?WidthDefault");  // the spin showed 1500
  Then("press ?HeightFixed");   // and stays 0
  Then("type ?Left -3");        // no sign: refused
  Then("press ?Ok");
  Run(Control(5));
  EXPECT_EQ(toolkit_->BeepCount(), 1);
  // The 250 typed first was accepted. The later -3 is refused with the single beep counted above
  // and leaves 250 in place.
  EXPECT_EQ(Shared().control.x, 250);
  EXPECT_EQ(Shared().control.y, 0);
  EXPECT_EQ(Shared().control.width, -1);
  // The height came in as -1 with its spin at 0, so switching to a fixed height without typing one
  // gives 0, not -1.
  EXPECT_EQ(Shared().control.height, 0);
}

TEST_F(ControlPropertiesTest, StringEditsComeBack) {
  Then("type ?Text \"Invoice\"\npress ?Transparent\nchoose ?Justification Right\npress ?Font");
  Then("font \"Courier New\" 12 4796 65280\npress ?Ok");
  Run(Control(5));
  ControlPropertyRecord expected = Control(5);
  expected.text = "Invoice";
  expected.transparent = 1;
  expected.justification = 'R';
  expected.fontName = "Courier New";
  expected.fontSize = 12;
  expected.fontStyle = 4796;
  expected.fontColor = 65280;
  EXPECT_EQ(toolkit_->Dialogs()[0].title, "Select control font");
  // The font dialog opens on the control's present font, written as name, size, style and colour,
  // the same order the font step in the script uses.
  EXPECT_EQ(toolkit_->Dialogs()[0].initial, "\"Arial\" 9 700 0");
  EXPECT_EQ(Shared().control, expected);
}

// Regression: OK without an edit turned a colour of -1 into 0 (black) on
// Qt and cut texts beyond 64 characters; both toolkits must hand back what
// the dialog was given.
TEST_F(ControlPropertiesTest, OkWithoutEditsReturnsWhatCameIn) {
  for (const testing::OkRoundTrip& c : testing::OkRoundTrips()) {
    SCOPED_TRACE(c.what);
    Then("window CONTROLPROPORTIES\npress ?Ok");
    Run(c.control);
    EXPECT_EQ(Shared().response, kResponseCompleted);
    testing::ExpectHandedBack(Shared().control, c.control);
  }
}

TEST_F(ControlPropertiesTest, BrowsedImagePathIsKeptWhole) {
  // The path is 12 + 200 + 9 = 221 characters long.
  const std::string path = "/srv/shared/" + std::string(200, 'd') + "/logo.bmp";
  Then("window CONTROLPROPORTIES\npress ?Browse\nfile \"" + path + "\"\npress ?Ok");
  Run(Control(1));
  EXPECT_EQ(Shared().control.text, path);
}

// The spins the dialog defines blank when 0 show nothing for 0.
TEST_F(ControlPropertiesTest, BlankWhenZeroSpinsShowNothingForZero) {
  ControlPropertyRecord box = Control(2);
  // Fill colour and left position are both 0, yet only the spin with the blank flag may show
  // nothing.
  box.fillColor = 0;
  box.x = 0;
  Then("window CONTROLPROPORTIES");
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_EQ(TextOf(window, "?FillColor"), "") << "fill 0";
    EXPECT_EQ(TextOf(window, "?LineColor"), "255");
    EXPECT_EQ(TextOf(window, "?HeightValue"), "") << "default height: spin at 0";
    EXPECT_EQ(TextOf(window, "?WidthValue"), "1500");
    EXPECT_EQ(TextOf(window, "?Left"), "0") << "no blank flag";
  });
  Then("press ?Ok");
  Run(box);
  // The empty spin has to be read back as 0.
  EXPECT_EQ(Shared().control.fillColor, 0);
}

TEST_F(ControlPropertiesTest, CancelAndCloseLeaveTheRecordUntouched) {
  struct Case {
    uint8_t type;
    const char* edits;
  };
  const Case cases[] = {
      {5, "press ?Font\nfont \"Courier New\" 12 400 0\ntype ?Text Other\nchoose ?Type Field"},
      {2, "press ?TabExtra\npress ?LineColorBrowse\ncolor 7\npress ?TabPosition\npress ?WidthDefault"},
  };
  for (const Case& c : cases) {
    // Every way out is tried with both sets of edits, six runs in all, each on a new record. The
    // edits include accepted font and colour dialogs, whose results must not reach the shared
    // record before OK.
    for (const char* ending : {"press ?Cancel", "close", "closedown"}) {
      Then(c.edits);
      Then(ending);
      Run(Control(c.type));
      EXPECT_EQ(Shared().response, kResponseCancelled) << ending;
      EXPECT_EQ(Shared().control, Control(c.type)) << c.edits << " " << ending;
    }
  }
}

TEST_F(ControlPropertiesTest, NoEligibleFieldGivesAnEmptyListAndBlankName) {
  ControlPropertyRecord control = Control(7);
  // Paid is the only check box field, so with a band that does not fit it the list is empty and OK
  // clears the name that came in.
  control.bandClass = F::kPageFormBit;  // "Paid" is a detail field only
  control.fieldDisplayName = "Paid";
  Inspect(kWindowName, [](ui::HeadlessWindow& window) {
    EXPECT_EQ(TextOf(window, "?Field", ui::Prop::kItems), "");
  });
  Then("press ?Ok");
  Run(control);
  EXPECT_EQ(Shared().control.fieldDisplayName, "");
  EXPECT_EQ(Shared().control.fieldName, "");

  // FonTypes has no rows for type 3. A field control is still offered the page number, which
  // depends on no stored field.
  store::Store().lTypes.RECORD().SetTYPENUMBER(3);  // a report type without fields
  Then("press ?Ok");
  Run(Control(6));
  EXPECT_EQ(Shared().control.fieldDisplayName, "Pagenumber");
}

TEST_F(ControlPropertiesTest, TablesAreReleasedAfterTheDialog) {
  store::StoreTables& tables = store::Store();
  Inspect(kWindowName, [&tables](ui::HeadlessWindow&) {
    EXPECT_EQ(tables.allFields.Used, 1);
    EXPECT_EQ(tables.fonTypes.Used, 1);
    // One use is SetUp's and one the dialog's. After the run the first must remain, so LTypes
    // stays open while the other two tables close.
    EXPECT_EQ(tables.lTypes.Used, 2);
  });
  Then("press ?Ok");
  Run(Control(6));
  EXPECT_EQ(tables.allFields.Used, 0);
  EXPECT_FALSE(tables.allFields.IsOpen());
  EXPECT_FALSE(tables.fonTypes.IsOpen());
  EXPECT_EQ(tables.lTypes.Used, 1);
  EXPECT_TRUE(tables.lTypes.IsOpen());
}

TEST_F(ControlPropertiesTest, RunsAsARegisteredProcedure) {
  const ui::Procedure* procedure = ui::FindProcedure("controlproporties");
  ASSERT_NE(procedure, nullptr);
  // Run calls the dialog function directly, so this test fills the shared record and checks the
  // script itself around the call through the registered procedure.
  Shared().control = Control(5);
  Then("choose ?Type Checkbox\npress ?Ok");
  (*procedure)({});
  ExpectScriptUsed();
  EXPECT_EQ(Shared().response, kResponseCompleted);
  EXPECT_EQ(Shared().control.type, 7);
  EXPECT_EQ(Shared().control.fieldName, "PAID");
}

}  // namespace
}  // namespace velmor::dialogs
