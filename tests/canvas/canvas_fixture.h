// SPDX-License-Identifier: Apache-2.0
// A fresh library with a store in a temporary directory, one report type
// with a few detail bands, a headless designer window and a canvas on it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/layout_canvas.h"
#include "canvas/samples.h"
#include "dialogs/transfer.h"
#include "platform/context.h"
#include "platform/ui/headless.h"
#include "store/contents.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::canvas::testing {

// One detail band of a report type, with fields that AddReportType copies into a BonTypes row. The
// defaults let a test give just the name.
struct DetailSpec {
  std::string name;
  uint8_t absolute = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint8_t withPrior = 0, withNext = 0;
};

// Usual order in a test: AddReportType stores the type and design rows, StoreDesign writes the
// records made by Settings, Band and Control, and BuildAndLoad puts them on the canvas. After that
// the window and the canvas can be inspected.
class CanvasTest : public ::testing::Test {
 protected:
  static constexpr int32_t kType = 7;
  static constexpr int32_t kDesign = 3;

  void SetUp() override {
    // Process id and test name keep tests that run side by side in separate directories; whatever
    // an earlier run left under the same name is removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("velmor-canvas-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    // The directory is changed before the context is reset and the tables are opened, so that
    // their files are created in the temporary place.
    std::filesystem::current_path(dir_);
    Context::Reset();
    // The pointer form of the cast gives null for another back end instead of throwing, so
    // fixtures that override InstallToolkit must not use toolkit_.
    toolkit_ = dynamic_cast<ui::HeadlessToolkit*>(&InstallToolkit());
    auto& tables = store::Store();
    // The tables stay acquired for the whole test, which is why the helpers below add rows without
    // opening anything.
    support::Acquire(tables.bonTypes);
    support::Acquire(tables.contents);
    support::Acquire(tables.layouts);
    support::Acquire(tables.lTypes);
    window_ = ui::CurrentToolkit().OpenWindow(DesignerWindow());
    ASSERT_NE(window_, nullptr);
  }

  // A main window with the designer's status zones, to build designs on.
  static ui::WindowDef DesignerWindow() {
    ui::WindowDef def;
    def.name = "THEREPORTDESIGNER";
    def.title = "Report Designer";
    def.unit = ui::Unit::kThousandths;
    def.width = 4000;
    def.height = 3000;
    def.mainWindow = true;
    def.statusZones = {1000, -1};
    return def;
  }

  // The back end the window is opened on; the headless one unless a
  // fixture overrides it (toolkit_ is then null).
  virtual ui::Toolkit& InstallToolkit() { return ui::UseHeadless(); }

  // The order matters: the canvas gives up its design while the window it was built on still
  // exists, the window goes before the context, and the working directory is left before it is
  // deleted. Tests that never built a design skip the first step.
  void TearDown() override {
    if (canvas_.HasDesign()) canvas_.ClearDesign();
    window_.reset();
    Context::Reset();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  // The report type kType with these detail bands, current in LTypes.
  void AddReportType(const std::vector<DetailSpec>& details) {
    auto& bonTypes = store::Store().bonTypes;
    // Details are numbered from 1 in list order.
    uint8_t number = 1;
    for (const DetailSpec& spec : details) {
      bonTypes.Clear();
      auto row = bonTypes.RECORD();
      row.SetTYPENUMBER(kType);
      row.SetDETAILNUMBER(number++);
      row.SetDETAILNAME(spec.name);
      row.SetABSOLUTE(spec.absolute);
      row.SetWITHPRIOR(spec.withPrior);
      row.SetWITHNEXT(spec.withNext);
      row.SetXPOS(spec.x);
      row.SetYPOS(spec.y);
      row.SetWIDTH(spec.width);
      row.SetHEIGHT(spec.height);
      // On failure the assertion leaves only this helper. The test is marked as failed, but its
      // body goes on after the call.
      ASSERT_EQ(bonTypes.Add(), 0) << bonTypes.ErrorText();
    }
    // The rows stay in the buffers after Add, which makes kType the current type and kDesign the
    // current design.
    store::R_Types().Clear();
    store::R_Types().RECORD().SetTYPENUMBER(kType);
    store::R_Types().RECORD().SetTYPENAME("Invoice");
    ASSERT_EQ(store::R_Types().Add(), 0) << store::R_Types().ErrorText();
    store::R_Design().Clear();
    store::R_Design().RECORD().SetDESIGNNUMBER(kDesign);
    store::R_Design().RECORD().SetTYPENUMBER(kType);
    store::R_Design().RECORD().SetDESIGNNAME("Standard");
    ASSERT_EQ(store::R_Design().Add(), 0) << store::R_Design().ErrorText();
  }

  // Stores records as design kDesign, numbered in the given order.
  void StoreDesign(const std::vector<store::ContentRecord>& records) {
    // WriteDesign reports failure through its result, with code 0 for success.
    table::Error error = store::WriteDesign(store::Store().contents, kDesign, records);
    ASSERT_EQ(error.code, 0) << error.text;
  }

  // Builds the record with the paper and detail area measurements; fields not named here keep the
  // defaults of ReportSettings.
  static store::ContentRecord Settings(const char* unit, int32_t paperWidth, int32_t paperHeight,
                                       int32_t left, int32_t top, int32_t width, int32_t height) {
    store::ReportSettings settings;
    settings.unitCode = unit;
    settings.paperWidth = paperWidth;
    settings.paperHeight = paperHeight;
    settings.detailLeft = left;
    settings.detailTop = top;
    settings.detailWidth = width;
    settings.detailHeight = height;
    return store::ContentRecord::Of(settings);
  }

  // The index goes into bandIndex, the field that Control fills as well, so a control names its
  // band by repeating that number. The kind is stored beside the record and not in it.
  static store::ContentRecord Band(uint8_t kind, uint8_t index, const char* name, int32_t x,
                                   int32_t y, int32_t width, int32_t height,
                                   uint8_t fixedOnPage = 0) {
    store::BandRecord band;
    band.bandIndex = index;
    band.bandName = name;
    band.left = x;
    band.top = y;
    band.width = width;
    band.height = height;
    band.fixedOnPage = fixedOnPage;
    return store::ContentRecord::Of(kind, band);
  }

  static store::ContentRecord Control(uint8_t kind, uint8_t index, int32_t x, int32_t y,
                                      int32_t width, int32_t height, const char* text = "") {
    store::ControlRecord control;
    control.bandIndex = index;
    control.left = x;
    control.top = y;
    control.width = width;
    control.height = height;
    control.text = text;
    return store::ContentRecord::Of(kind, control);
  }

  // The rows and records must be stored beforehand. BuildDesign comes first because it ties the
  // canvas to the window that LoadDesign then works with.
  void BuildAndLoad() {
    canvas_.BuildDesign(*window_);
    canvas_.LoadDesign();
  }

  // Window rectangle of a control as the toolkit has it.
  struct Rect {
    // Equality and stream output let the test framework compare rectangles whole and print their
    // four numbers when they differ.
    int x, y, width, height;
    bool operator==(const Rect&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Rect& r) {
      return out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
    }
  };
  Rect WindowRect(int32_t number) const {
    return {window_->GetInt(number, ui::Prop::kX), window_->GetInt(number, ui::Prop::kY),
            window_->GetInt(number, ui::Prop::kWidth), window_->GetInt(number, ui::Prop::kHeight)};
  }
  int Hidden(int32_t number) const { return window_->GetInt(number, ui::Prop::kHidden); }
  int Colour(int32_t number) const { return window_->GetInt(number, ui::Prop::kColor); }

  // Bands are counted from 1 here, so band 4 is element 3; an index outside the range throws
  // instead of reading past the end.
  const BandEntry& BandAt(int index) const { return canvas_.Bands().at(index - 1); }
  // The band must have at least one control, since front() on an empty list is undefined.
  const ControlEntry& FirstControl(int index) const { return BandAt(index).controls.front(); }

  std::filesystem::path dir_;
  std::filesystem::path previous_;
  ui::HeadlessToolkit* toolkit_ = nullptr;
  std::unique_ptr<ui::Window> window_;
  LayoutCanvas canvas_;
};

}  // namespace velmor::canvas::testing
