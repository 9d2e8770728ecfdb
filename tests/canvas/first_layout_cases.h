// SPDX-License-Identifier: Apache-2.0
// The first lay-out after a load and after a unit switch against the second
// one of the unchanged design, on whichever back end the fixture opens.
//
// Regression: a detail's height came from control heights read when their
// window controls were created (before their font and the design's unit
// applied), so the first lay-out drew the bands wrong and the next one
// corrected them.
#pragma once

#include <map>
#include <sstream>

#include "canvas_fixture.h"

namespace velmor::canvas::testing {

class FirstLayoutTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    AddReportType({{"Line"}, {"Middle"}, {"Last"}});
  }

  // Window rectangles of every band and control, by control number.
  std::map<int32_t, Rect> Snapshot() const {
    std::map<int32_t, Rect> rects;
    for (const BandEntry& band : canvas_.Bands()) {
      rects[band.element.controlNumber] = WindowRect(band.element.controlNumber);
      for (const ControlEntry& control : band.controls) {
        rects[control.element.controlNumber] = WindowRect(control.element.controlNumber);
      }
    }
    return rects;
  }

  static std::string Describe(const std::map<int32_t, Rect>& rects) {
    std::ostringstream out;
    for (const auto& [number, r] : rects)
      out << number << ":" << r.x << "," << r.y << "," << r.width << "," << r.height << " ";
    return out.str();
  }

  // The current lay-out must be what a second one gives.
  void ExpectStable(const std::string& what) {
    std::map<int32_t, Rect> first = Snapshot();
    canvas_.Relayout();
    EXPECT_EQ(Describe(first), Describe(Snapshot())) << what;
  }

  // A design in `unit` whose detail "Line" holds one String (height -1 or
  // `explicitHeight`, font size `fontSize`, 0 = the window's) and whose
  // other two details follow it.
  void StoreLineDesign(const char* unit, int32_t height, int16_t fontSize) {
    bool mm = unit[0] == 'M';
    std::vector<store::ContentRecord> records = {
        mm ? Settings("M", 216, 297, 20, 20, 175, 216)
           : Settings("1", 8500, 11700, 800, 800, 6900, 8500),
        Band(kDetail, 4, "Line", 0, 0, -1, -1), Band(kDetail, 5, "Middle", 0, 0, -1, -1),
        Band(kDetail, 6, "Last", 0, 0, -1, -1)};
    store::ControlRecord text;
    text.bandIndex = 4;
    text.top = mm ? 0 : 700;
    text.width = -1;
    text.height = height;
    text.text = "Line";
    text.fontSize = fontSize;
    records.push_back(store::ContentRecord::Of(kString, text));
    records.push_back(Control(kBox, 5, 0, mm ? 2 : 100, mm ? 10 : 400, mm ? 3 : 120));
    StoreDesign(records);
  }

  // The window writes of building and loading a design of `texts` Strings
  // whose report font is `fontName` (blank = none) at 10 points.
  long long LoadWrites(const char* fontName, int texts) {
    store::ReportSettings settings;
    settings.paperWidth = 8500;
    settings.paperHeight = 11700;
    settings.detailLeft = 800;
    settings.detailTop = 800;
    settings.detailWidth = 6900;
    settings.detailHeight = 8500;
    settings.fontName = fontName;
    settings.fontSize = *fontName ? 10 : 0;
    std::vector<store::ContentRecord> records = {store::ContentRecord::Of(settings),
                                                 Band(kDetail, 4, "Line", 0, 0, -1, -1)};
    for (int n = 0; n < texts; ++n) {
      records.push_back(Control(kString, 4, 100 * n, 0, 90, 200, "Text"));
    }
    StoreDesign(records);
    long long before = window_->WriteCount();
    BuildAndLoad();
    long long writes = window_->WriteCount() - before;
    canvas_.ClearDesign();
    return writes;
  }

  // Regression: the first lay-out of a design with a font of its own
  // destroyed and created every text control again, which made opening a
  // big design quadratic in time.
  void ExpectLoadCreatesEachControlOnce() {
    long long plain = LoadWrites("", 30);
    long long ownFont = LoadWrites("Courier", 30);
    // The report font: name and size, once.
    EXPECT_LE(ownFont - plain, 2) << "plain " << plain << ", with a font " << ownFont;
  }

  // Regression: a design whose bands and controls sit at -2147483648 wrote
  // attributes at every lay-out, though nothing had changed.
  void ExpectMostNegativePositionsLayOutWriteFree() {
    for (const char* unit : {"1", "M"}) {
      std::vector<store::ContentRecord> records = {
          Settings(unit, 8500, 11000, INT32_MIN, INT32_MIN, 5000, 5000),
          Band(kPageForm, 1, "PageForm", INT32_MIN, INT32_MIN, -1, -1, 1),
          Band(kPageHeader, 2, "PageHeader", INT32_MIN, INT32_MIN, 100, 100, 1),
          Band(kDetail, 4, "Line", INT32_MIN, INT32_MIN, -1, -1),
          Band(kDetail, 6, "Last", INT32_MIN, 0, 100, 100)};
      for (uint8_t kind = kImage; kind <= kTextField; ++kind) {
        records.push_back(Control(kind, 4, INT32_MIN, INT32_MIN, 30, 20));
        records.push_back(Control(kind, 6, 0, INT32_MIN, -1, -1, "text"));
        records.push_back(Control(kind, 1, INT32_MIN, 0, 30, -1, "text"));
      }
      StoreDesign(records);
      BuildAndLoad();
      for (char view : {'B', 'F'}) {
        canvas_.SetView(view);
        const long long writes = window_->WriteCount();
        canvas_.Relayout();
        EXPECT_EQ(window_->WriteCount(), writes) << unit << " view " << view;
      }
      canvas_.ClearDesign();
    }
  }

  // Every combination of unit, height and font: load, switch the unit
  // there and back, each first lay-out equal to the next.
  void RunAllCases() {
    struct Case {
      const char* unit;
      int32_t height;  // -1 or an explicit height near the default one
      int16_t fontSize;
    };
    const Case cases[] = {
        {"1", -1, 0}, {"1", -1, 12}, {"1", 142, 12}, {"1", 142, 0},
        {"M", -1, 0}, {"M", -1, 12}, {"M", 4, 12},   {"M", 4, 0},
    };
    for (const Case& c : cases) {
      std::string name = std::string(c.unit) + " height " + std::to_string(c.height) + " font " +
                         std::to_string(c.fontSize);
      StoreLineDesign(c.unit, c.height, c.fontSize);
      BuildAndLoad();
      ExpectStable(name + ": after load");
      bool mm = c.unit[0] == 'M';
      canvas_.SetUnit(mm ? '1' : 'M');
      ExpectStable(name + ": after the switch");
      canvas_.SetUnit(mm ? 'M' : '1');
      ExpectStable(name + ": after the switch back");
      canvas_.ClearDesign();
    }
  }
};

}  // namespace velmor::canvas::testing
