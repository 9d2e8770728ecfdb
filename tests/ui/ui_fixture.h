// SPDX-License-Identifier: Apache-2.0
// Shared by the toolkit tests: a fresh headless toolkit per test and a
// small window definition helper.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/context.h"
#include "platform/ui/headless.h"

namespace velmor::ui {

inline WindowDef Dialog(std::string name, std::vector<ControlDef> controls,
                        Unit unit = Unit::kThousandths) {
  WindowDef def;
  def.name = std::move(name);
  def.title = def.name;
  def.unit = unit;
  def.width = 5000;
  def.height = 5000;
  def.statusZones = {100, -1};
  def.controls = std::move(controls);
  return def;
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Context::Reset();
    tk_ = &UseHeadless();
  }
  void TearDown() override { Context::Reset(); }
  // Starts over with a fresh toolkit, for tables of cases.
  void Fresh() { SetUp(); }
  HeadlessToolkit* tk_ = nullptr;
};

}  // namespace velmor::ui
