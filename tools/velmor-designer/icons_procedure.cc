// SPDX-License-Identifier: Apache-2.0
// The procedure "icons": a main window whose tool bar shows every icon the
// Qt back end draws, with the name as tool tip and below it as text, for a
// person to look at.
#include <string>

#include "platform/ui/procedures.h"
#include "platform/ui/qt/icons.h"
#include "platform/ui/toolkit.h"

namespace {

using velmor::ui::ControlDef;
using velmor::ui::ControlKind;
using velmor::ui::Prop;

void RunIconsWindow() {
  velmor::ui::WindowDef def;
  def.name = "ICONS";
  def.title = "Icons";
  def.unit = velmor::ui::Unit::kDialogUnits;
  def.width = 420;
  def.height = 120;
  def.mainWindow = true;
  ControlDef toolbar;
  toolbar.kind = ControlKind::kToolbar;
  toolbar.number = 1;
  def.controls.push_back(toolbar);
  int number = 10;
  int column = 0;
  for (std::string_view name : velmor::ui::qt::DrawnIconNames()) {
    ControlDef button;
    button.kind = ControlKind::kButton;
    button.number = number;
    button.parent = 1;
    button.With(Prop::kIcon, std::string(name)).With(Prop::kTip, std::string(name));
    def.controls.push_back(button);
    ControlDef label;
    label.kind = ControlKind::kButton;
    label.number = number + 100;
    label.x = 4 + (column % 5) * 82;
    label.y = 4 + (column / 5) * 18;
    label.width = 78;
    label.height = 15;
    label.text = std::string(name);
    label.With(Prop::kIcon, std::string(name));
    def.controls.push_back(label);
    ++number;
    ++column;
  }
  auto window = velmor::ui::CurrentToolkit().OpenWindow(def);
  if (!window) return;
  while (auto event = window->Accept()) {
    if (event->kind == velmor::ui::EventKind::kCloseWindow) window->Close();
  }
}

VELMOR_UI_PROCEDURE("icons", [](const std::vector<std::string>&) { RunIconsWindow(); });

}  // namespace
