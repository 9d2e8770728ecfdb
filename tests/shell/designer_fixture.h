// SPDX-License-Identifier: Apache-2.0
// A fresh library with a store of two report types and two designs in a
// temporary directory, the designer's dialogs replaced by scripted stand-ins
// that keep their calling convention, and helpers to run THEREPORTDESIGNER
// on the headless toolkit and look at its window on the way.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/transfer.h"
#include "platform/context.h"
#include "platform/halt.h"
#include "platform/ui/headless.h"
#include "tests/common/scratch_test.h"
#include "platform/ui/headless_window.h"
#include "shell/main_window.h"
#include "shell/services.h"
#include "store/contents.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/checked_open.h"
#include "velmor/velmor.h"

namespace velmor::shell::testing {

inline constexpr int32_t kInvoice = 7;
inline constexpr int32_t kLetter = 8;
inline constexpr int32_t kStandard = 3;  // Invoice's standard design
inline constexpr int32_t kCompact = 4;   // another Invoice design

// What the stand-in dialogs answer and what they were asked.
struct DialogScript {
  int32_t chooseType = 0;     // New: the type chosen; 0 = cancelled
  int32_t openDesign = 0;     // Open: the design chosen; 0 = cancelled
  std::string saveAsName;     // Save as: the name typed; empty = cancelled
  int32_t strayDesign = 0;    // a cancelled dialog leaves this row highlighted
  std::vector<std::string> calls;
};

class DesignerTest : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    FillStore();
    InstallDialogs();
  }

  static store::ContentRecord Settings(const char* unit) {
    store::ReportSettings settings;
    settings.unitCode = unit;
    return store::ContentRecord::Of(settings);
  }
  static store::ContentRecord HeaderBand() {
    store::BandRecord band;
    band.bandIndex = 2;
    band.bandName = "PageHeader";
    band.top = 500;
    band.height = 800;
    return store::ContentRecord::Of(5, band);
  }
  static store::ContentRecord Text(const char* text) {
    store::ControlRecord control;
    control.bandIndex = 2;
    control.left = 100;
    control.top = 100;
    control.text = text;
    return store::ContentRecord::Of(5, control);
  }

  void FillStore() {
    auto& tables = store::Store();
    support::Acquire(tables.bonTypes);
    support::Acquire(tables.contents);
    support::Acquire(tables.layouts);
    support::Acquire(tables.lTypes);
    auto addType = [&](int32_t number, const char* name, int32_t standard) {
      tables.lTypes.Clear();
      tables.lTypes.RECORD().SetTYPENUMBER(number);
      tables.lTypes.RECORD().SetTYPENAME(name);
      tables.lTypes.RECORD().SetSTANDARDDESIGN(standard);
      ASSERT_EQ(tables.lTypes.Add(), 0) << tables.lTypes.ErrorText();
      tables.bonTypes.Clear();
      tables.bonTypes.RECORD().SetTYPENUMBER(number);
      tables.bonTypes.RECORD().SetDETAILNUMBER(1);
      tables.bonTypes.RECORD().SetDETAILNAME("Lines");
      ASSERT_EQ(tables.bonTypes.Add(), 0) << tables.bonTypes.ErrorText();
    };
    addType(kInvoice, "Invoice", kStandard);
    addType(kLetter, "Letter", 0);
    AddDesign(kStandard, kInvoice, "Standard", "Standard text");
    AddDesign(kCompact, kInvoice, "Compact", "Compact text");
    support::Release(tables.lTypes);
    support::Release(tables.layouts);
    support::Release(tables.contents);
    support::Release(tables.bonTypes);
  }

  void AddDesign(int32_t number, int32_t type, const char* name, const char* text) {
    auto& layouts = store::Store().layouts;
    layouts.Clear();
    layouts.RECORD().SetDESIGNNUMBER(number);
    layouts.RECORD().SetTYPENUMBER(type);
    layouts.RECORD().SetDESIGNNAME(name);
    ASSERT_EQ(layouts.Add(), 0) << layouts.ErrorText();
    table::Error error = store::WriteDesign(store::Store().contents, number,
                                            {Settings("1"), HeaderBand(), Text(text)});
    ASSERT_EQ(error.code, 0) << error.text;
  }

  static bool ReadRow(store::StoreTable<store::Layouts>& layouts, int32_t number) {
    layouts.Clear();
    layouts.RECORD().SetDESIGNNUMBER(number);
    return layouts.Get(store::Layouts::DesignNumberKey) == 0;
  }
  static bool ReadRow(store::StoreTable<store::LTypes>& lTypes, int32_t number) {
    lTypes.Clear();
    lTypes.RECORD().SetTYPENUMBER(number);
    return lTypes.Get(store::LTypes::TypeNumberKey) == 0;
  }

  // Stand-ins for the selection dialogs: they read the request, move the
  // record buffers and leave the response as the real dialogs do.
  void InstallDialogs() {
    Services& services = DesignerServices();
    services.selectReportType = [this] {
      dialogs_.calls.push_back("type");
      EXPECT_EQ(dialogs::Shared().request, dialogs::kRequestSelect);
      const bool chosen = dialogs_.chooseType != 0;
      ReadRow(store::R_Types(), chosen ? dialogs_.chooseType : kLetter);
      dialogs::Shared().response = chosen ? dialogs::kResponseCompleted : dialogs::kResponseCancelled;
    };
    services.designSaveAs = [this](int mode) {
      dialogs_.calls.push_back(mode == kModeOpen ? "open" : "saveas");
      EXPECT_EQ(dialogs::Shared().request, dialogs::kRequestSelect);
      dialogs::Shared().response = dialogs::kResponseCancelled;
      auto& layouts = store::R_Design();
      if (mode == kModeOpen && dialogs_.openDesign != 0) {
        ReadRow(layouts, dialogs_.openDesign);
        ReadRow(store::R_Types(), layouts.RECORD().TYPENUMBER());
        dialogs::Shared().response = dialogs::kResponseCompleted;
      } else if (mode == kModeSaveAs && !dialogs_.saveAsName.empty()) {
        const int32_t type = store::R_Types().RECORD().TYPENUMBER();
        layouts.Clear();
        layouts.RECORD().SetTYPENUMBER(type);
        layouts.RECORD().SetDESIGNNAME(dialogs_.saveAsName);
        dialogs::Shared().saveAs.added = false;
        if (layouts.Get(store::Layouts::TypeKey) != 0) {
          layouts.Clear();
          layouts.RECORD().SetTYPENUMBER(type);
          layouts.RECORD().SetDESIGNNAME(dialogs_.saveAsName);
          const table::Error error =
              store::AddDesign(layouts, store::Store().contents, dialogs::Shared().saveAs.records);
          ASSERT_EQ(error.code, 0) << error.text;
          dialogs::Shared().saveAs.added = true;
        }
        dialogs::Shared().response = dialogs::kResponseCompleted;
      } else if (dialogs_.strayDesign != 0) {
        ReadRow(layouts, dialogs_.strayDesign);
        ReadRow(store::R_Types(), layouts.RECORD().TYPENUMBER());
      }
    };
  }

  void Then(const std::string& script) { ASSERT_TRUE(toolkit_->Queue(script + "\n")) << script; }
  void Inspect(std::function<void(ui::HeadlessWindow&)> check) {
    ++inspections_;
    toolkit_->QueueCall([this, check] {
      ++inspected_;
      ui::HeadlessWindow* window = toolkit_->FindWindow("THEREPORTDESIGNER");
      ASSERT_NE(window, nullptr);
      check(*window);
    });
  }
  // Runs the designer on the queued input; the input must fit and be used up.
  // With a design number: the designer opened on that design, as a host's
  // THEREPORTDESIGNEROPEN does.
  void Run(int32_t openDesign = 0) {
    if (openDesign != 0) THEREPORTDESIGNEROPEN(openDesign);
    else THEREPORTDESIGNER();
    EXPECT_FALSE(toolkit_->Failed()) << toolkit_->TraceText();
    EXPECT_EQ(toolkit_->PendingSteps(), 0u) << toolkit_->TraceText();
    EXPECT_EQ(inspected_, inspections_) << "an inspection did not run\n" << toolkit_->TraceText();
  }

  // The stored design's contents, decoded, with the tables acquired meanwhile.
  std::vector<store::ContentRecord> StoredContents(int32_t design) {
    auto& contents = store::Store().contents;
    support::Acquire(contents);
    std::vector<store::ContentRecord> records;
    store::ReadDesign(contents, design, records);
    support::Release(contents);
    return records;
  }
  bool DesignRowExists(int32_t design) {
    auto& layouts = store::Store().layouts;
    support::Acquire(layouts);
    const bool found = ReadRow(layouts, design);
    support::Release(layouts);
    return found;
  }
  int32_t StandardDesign(int32_t type) {
    auto& lTypes = store::Store().lTypes;
    support::Acquire(lTypes);
    ReadRow(lTypes, type);
    const int32_t standard = lTypes.RECORD().STANDARDDESIGN();
    support::Release(lTypes);
    return standard;
  }

  // The unit code of a design's report-settings record; '?' without one.
  static char StoredUnit(const std::vector<store::ContentRecord>& records) {
    if (records.empty() || records.front().recordType != 'A') return '?';
    const std::string unit = store::DecodeReportSettings(records.front().data).unitCode;
    return unit.empty() ? '?' : unit[0];
  }

  static std::string Title(ui::HeadlessWindow& window) {
    return window.GetText(ui::kWindow, ui::Prop::kText);
  }
  // Which of `controls` are enabled, as a string of 0 and 1.
  static std::string Enabled(ui::HeadlessWindow& window, std::initializer_list<int> controls) {
    std::string flags;
    for (int control : controls) flags += window.IsEnabled(control) ? '1' : '0';
    return flags;
  }

  DialogScript dialogs_;
  int inspections_ = 0;
  int inspected_ = 0;
};

}  // namespace velmor::shell::testing
