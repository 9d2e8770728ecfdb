// SPDX-License-Identifier: Apache-2.0
// Windows, controls and attributes of the headless toolkit.
#include <gtest/gtest.h>

#include "platform/ui/headless_window.h"
#include "tests/ui/ui_fixture.h"

namespace velmor::ui {
namespace {

using WindowsTest = HeadlessTest;

TEST_F(WindowsTest, RunTimeControlsCreateDestroyAndRecreateUnderOneNumber) {
  auto window =
      tk_->OpenWindow(Dialog("W", {MakeControl(ControlKind::kGroup, 5, "?G", 0, 0, 500, 500)}));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->CreateControl(MakeControl(ControlKind::kBox, 100, "", 10, 20, 30, 40)));
  EXPECT_TRUE(
      window->CreateControl(MakeControl(ControlKind::kString, 101, "", 0, 0, -1, -1, "x", 5)));
  // A number in use, a missing parent and a number below 1 are refused.
  EXPECT_FALSE(window->CreateControl(MakeControl(ControlKind::kLine, 100, "", 0, 0, 1, 1)));
  EXPECT_FALSE(window->CreateControl(MakeControl(ControlKind::kLine, 102, "", 0, 0, 1, 1, "", 77)));
  EXPECT_FALSE(window->CreateControl(MakeControl(ControlKind::kLine, 0, "", 0, 0, 1, 1)));
  EXPECT_EQ(window->Kind(100), ControlKind::kBox);

  window->DestroyControl(100);
  EXPECT_FALSE(window->Kind(100).has_value());
  EXPECT_EQ(window->GetInt(100, Prop::kX), 0);
  window->SetInt(100, Prop::kX, 7);  // ignored: no such control
  ASSERT_TRUE(
      window->CreateControl(MakeControl(ControlKind::kString, 100, "", 1, 2, -1, -1, "again")));
  EXPECT_EQ(window->Kind(100), ControlKind::kString);
  EXPECT_EQ(window->GetText(100, Prop::kText), "again");
  EXPECT_EQ(window->GetInt(100, Prop::kX), 1);

  // Destroying a container takes its children with it.
  window->DestroyControl(5);
  EXPECT_FALSE(window->Kind(101).has_value());
  EXPECT_EQ(window->Controls(), std::vector<int>{100});
  // A control created again under its number is the newest one.
  ASSERT_TRUE(window->CreateControl(MakeControl(ControlKind::kBox, 101, "", 0, 0, 1, 1)));
  window->DestroyControl(100);
  ASSERT_TRUE(window->CreateControl(MakeControl(ControlKind::kBox, 100, "", 0, 0, 1, 1)));
  EXPECT_EQ(window->Controls(), (std::vector<int>{101, 100}));
}

TEST_F(WindowsTest, AttributesReadBackWhatTheControlHas) {
  auto def = Dialog("W", {
                             MakeControl(ControlKind::kString, 1, "?S", 100, 200, -1, -1, "abcd"),
                             MakeControl(ControlKind::kDropList, 2, "?D", 0, 0, -1, -1),
                             MakeControl(ControlKind::kList, 3, "?L", 0, 0, 1000, -1),
                             MakeControl(ControlKind::kOption, 4, "?O", 0, 0, -1, -1),
                             MakeControl(ControlKind::kRadio, 5, "?R1", 0, 0, -1, -1, "one", 4),
                             MakeControl(ControlKind::kRadio, 6, "?R2", 0, 0, -1, -1, "two", 4),
                         });
  def.controls[1].With(Prop::kItems, std::string("Left|Right|Center"));
  def.controls[2].With(Prop::kItems, std::string("a|b|c"));
  def.controls[4].With(Prop::kValue, 1);
  def.controls[5].With(Prop::kValue, 2);
  auto window = tk_->OpenWindow(def);
  ASSERT_NE(window, nullptr);

  // Default size from the text: 4 characters of half of 8 points, one line of
  // 1.25 x 8 points, in thousandths of an inch.
  EXPECT_EQ(window->GetInt(1, Prop::kWidth), 222);
  EXPECT_EQ(window->GetInt(1, Prop::kHeight), 139);
  window->SetInt(1, Prop::kWidth, 900);
  EXPECT_EQ(window->GetInt(1, Prop::kWidth), 900);
  window->SetInt(1, Prop::kWidth, -1);  // back to the default size
  EXPECT_EQ(window->GetInt(1, Prop::kWidth), 222);
  // Blank font name reads back blank, not the window's font.
  EXPECT_EQ(window->GetText(1, Prop::kFontName), "");
  EXPECT_EQ(window->GetInt(1, Prop::kColor), -1);

  // Drop list: the text follows the row and the row follows the text.
  window->SetInt(2, Prop::kSelected, 2);
  EXPECT_EQ(window->GetText(2, Prop::kText), "Right");
  window->SetText(2, Prop::kText, "Center");
  EXPECT_EQ(window->GetInt(2, Prop::kSelected), 3);
  window->SetText(2, Prop::kText, "Nothing");
  EXPECT_EQ(window->GetInt(2, Prop::kSelected), 0);

  // List: the highlighted row stays within the rows; fewer items pull it in.
  window->SetInt(3, Prop::kSelected, 9);
  EXPECT_EQ(window->GetInt(3, Prop::kSelected), 3);
  window->SetText(3, Prop::kItems, "a");
  EXPECT_EQ(window->GetInt(3, Prop::kSelected), 1);
  window->SetInt(3, Prop::kLines, 7);
  EXPECT_EQ(window->GetInt(3, Prop::kLines), 7);

  // Radios read checked from their option.
  window->SetInt(4, Prop::kValue, 2);
  EXPECT_EQ(window->GetInt(5, Prop::kChecked), 0);
  EXPECT_EQ(window->GetInt(6, Prop::kChecked), 1);
  window->SetInt(5, Prop::kChecked, 1);
  EXPECT_EQ(window->GetInt(4, Prop::kValue), 1);

  // Window attributes and status zones.
  window->SetText(kWindow, Prop::kText, "New title");
  window->SetStatusText(2, "Paper");
  window->SetStatusText(3, "no such zone");
  EXPECT_EQ(window->GetText(kWindow, Prop::kText), "New title");
  EXPECT_EQ(window->StatusText(2), "Paper");
  EXPECT_EQ(window->StatusText(3), "");
}

TEST_F(WindowsTest, UnitChangeKeepsControlsWhereTheyAre) {
  auto window =
      tk_->OpenWindow(Dialog("W", {MakeControl(ControlKind::kBox, 1, "", 1000, 2000, 500, 250)}));
  ASSERT_NE(window, nullptr);
  window->SetInt(kWindow, Prop::kUnit, static_cast<int>(Unit::kMillimetres));
  EXPECT_EQ(window->GetInt(1, Prop::kX), 25);  // 25.4 mm
  EXPECT_EQ(window->GetInt(1, Prop::kY), 51);  // 50.8 mm
  window->SetInt(1, Prop::kWidth, 20);
  window->SetInt(kWindow, Prop::kUnit, static_cast<int>(Unit::kThousandths));
  EXPECT_EQ(window->GetInt(1, Prop::kWidth), 787);  // 20 mm
  EXPECT_EQ(window->GetInt(1, Prop::kX), 1000);
}

TEST_F(WindowsTest, WriteCounterCountsEveryWriteAndNothingElse) {
  auto window =
      tk_->OpenWindow(Dialog("W", {MakeControl(ControlKind::kEntry, 1, "?E", 0, 0, -1, -1)}));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->WriteCount(), 0);  // building the window is not counted
  window->GetInt(1, Prop::kX);
  window->GetText(1, Prop::kText);
  window->StatusText(1);
  EXPECT_EQ(window->WriteCount(), 0);
  window->SetInt(1, Prop::kX, 0);  // same value: still a write
  window->SetText(kWindow, Prop::kText, "t");
  window->SetStatusText(1, "s");
  window->CreateControl(MakeControl(ControlKind::kBox, 2, "", 0, 0, 1, 1));
  window->DestroyControl(2);
  EXPECT_EQ(window->WriteCount(), 5);
  // The user's typing changes the control without counting as a write.
  tk_->Queue("type ?E hello\nclose\n");
  while (auto event = window->Accept())
    if (event->kind == EventKind::kCloseWindow) window->Close();
  EXPECT_EQ(window->WriteCount(), 5);
}

TEST_F(WindowsTest, VisibilityFollowsContainersAndTabs) {
  auto window = tk_->OpenWindow(
      Dialog("W", {
                      MakeControl(ControlKind::kSheet, 1, "", 0, 0, 1000, 1000),
                      MakeControl(ControlKind::kTab, 2, "", 0, 0, 1000, 1000, "One", 1),
                      MakeControl(ControlKind::kTab, 3, "", 0, 0, 1000, 1000, "Two", 1),
                      MakeControl(ControlKind::kButton, 4, "", 10, 10, 100, 100, "on one", 2),
                      MakeControl(ControlKind::kButton, 5, "", 10, 10, 100, 100, "on two", 3),
                  }));
  ASSERT_NE(window, nullptr);
  auto& headless = static_cast<HeadlessWindow&>(*window);
  EXPECT_TRUE(headless.IsVisible(4));
  EXPECT_FALSE(headless.IsVisible(5));
  EXPECT_EQ(headless.ControlAt(50, 50), 4);
  window->SetInt(1, Prop::kSelected, 2);
  EXPECT_EQ(headless.ControlAt(50, 50), 5);
  window->SetInt(3, Prop::kHidden, 1);
  EXPECT_FALSE(headless.IsVisible(5));
  EXPECT_EQ(headless.ControlAt(50, 50), 1);  // the sheet itself
  window->SetInt(1, Prop::kDisabled, 1);
  EXPECT_FALSE(headless.IsEnabled(4));
}

TEST_F(WindowsTest, HitTestIncludesEdgesAndPrefersNewestControl) {
  auto window =
      tk_->OpenWindow(Dialog("W", {
                                      MakeControl(ControlKind::kBox, 1, "", 100, 100, 200, 200),
                                      MakeControl(ControlKind::kRegion, 2, "", 150, 150, 10, 10),
                                  }));
  ASSERT_NE(window, nullptr);
  auto& headless = static_cast<HeadlessWindow&>(*window);
  EXPECT_EQ(headless.ControlAt(300, 300), 1);  // bottom-right corner itself
  EXPECT_EQ(headless.ControlAt(301, 300), 0);
  EXPECT_EQ(headless.ControlAt(160, 155), 2);
}

TEST_F(WindowsTest, UnusableDefinitionOpensNoWindow) {
  auto def = Dialog("BAD", {MakeControl(ControlKind::kBox, 1, "", 0, 0, 1, 1),
                            MakeControl(ControlKind::kBox, 1, "", 0, 0, 1, 1)});
  EXPECT_EQ(tk_->OpenWindow(def), nullptr);
  EXPECT_EQ(tk_->ActiveWindow(), nullptr);
}

// A fixture that reset the context before dropping its window used to make
// the window report its closing to a destroyed toolkit.
TEST_F(WindowsTest, WindowOutlivingItsToolkitEndsQuietly) {
  auto window = tk_->OpenWindow(Dialog("W", {}));
  ASSERT_NE(window, nullptr);
  Context::Reset();
  EXPECT_FALSE(window->Accept().has_value());
  window.reset();
  tk_ = &UseHeadless();
  EXPECT_EQ(tk_->ActiveWindow(), nullptr);
}

}  // namespace
}  // namespace velmor::ui
