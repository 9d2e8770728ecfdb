// SPDX-License-Identifier: Apache-2.0
// The colour a text control is drawn in on the Qt back end, under a design
// whose default font is coloured: what the printed report shows.
#include <QPalette>
#include <QWidget>

#include "platform/ui/qt/widgets.h"
#include "tests/ui_qt/canvas_fixture.h"

namespace velmor::ui::qt {
namespace {

constexpr int kNavy = 0x800000;  // blue in the high byte
constexpr int kRed = 0x0000ff;

class CanvasFontColourTest : public QtCanvasTest {
 protected:
  void SetUp() override {
    QtCanvasTest::SetUp();
    AddReportType({{"Lines"}});
    store::ContentRecord settings = Settings("1", 8500, 11700, 800, 3300, 6700, 7500);
    auto report = std::get<store::ReportSettings>(store::Decode(settings));
    report.fontColour = kNavy;
    StoreDesign({store::ContentRecord::Of(report),
                 Band(canvas::kPageForm, 1, "PageForm", 800, 500, 6700, 10000, 1),
                 Band(canvas::kPageHeader, 2, "PageHeader", 800, 500, 6700, 2700),
                 TextControl(canvas::kString, 1, 0, "Letterhead"),
                 TextControl(canvas::kString, 2, 0, "Black"),
                 TextControl(canvas::kString, 2, kRed, "Red"),
                 TextControl(canvas::kField, 2, 0, "@N9"),
                 TextControl(canvas::kCheckbox, 2, 0, "Paid"),
                 TextControl(canvas::kGroup, 2, 0, "Totals")});
    Load();
  }

  static store::ContentRecord TextControl(uint8_t kind, uint8_t band, int32_t colour, const char* text) {
    store::ContentRecord record = Control(kind, band, 0, 0, 1500, 300, text);
    auto control = std::get<store::ControlRecord>(store::Decode(record));
    control.fontColour = colour;
    return store::ContentRecord::Of(kind, control);
  }

  // The ink of the control showing `text`.
  int Ink(const std::string& text) {
    for (const canvas::BandEntry& band : canvas_.Bands()) {
      for (const canvas::ControlEntry& control : band.controls) {
        if (canvas::Trimmed(control.text) != text) continue;
        QWidget* widget = Qt().WidgetOf(control.element.controlNumber);
        if (!widget) return -2;
        return FromQColor(widget->palette().color(QPalette::WindowText));
      }
    }
    return -3;
  }
};

// Regression: a control of font colour 0 (black, as the report prints it)
// took the design's font colour on the page, until a view switch had
// greyed it and coloured it again; then it was black.
TEST_F(CanvasFontColourTest, ColourZeroIsBlackUnderAColouredDesignFont) {
  ASSERT_EQ(canvas_.FontColour(), kNavy);
  for (const char* text : {"Black", "@N9", "Paid", "Totals"}) EXPECT_EQ(Ink(text), 0) << text;
  EXPECT_EQ(Ink("Red"), kRed);

  canvas_.SetView('F');
  Pump();
  EXPECT_EQ(Ink("Letterhead"), 0);
  canvas_.SetView('B');
  Pump();
  EXPECT_EQ(Ink("Black"), 0);
}

}  // namespace
}  // namespace velmor::ui::qt
