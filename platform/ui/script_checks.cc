// SPDX-License-Identifier: Apache-2.0
// Script statements that check and dump: window, expect, writes and dump,
// and the text of a dump.
#include "platform/ui/headless_text.h"
#include "platform/ui/script.h"
#include "platform/ui/script_steps.h"

namespace velmor::ui {
namespace {

using headless::Lower;

const char* UnitName(int unit) {
  switch (static_cast<Unit>(unit)) {
    case Unit::kThousandths:
      return "Thousandths";
    case Unit::kMillimetres:
      return "Millimetres";
    case Unit::kDialogUnits:
      return "DialogUnits";
  }
  return "?";
}

}  // namespace

std::string ScriptInterpreter::Dump(const ScriptWindowDriver& driver) const {
  const Window& window = driver.Target();
  auto geometry = [&](int control) {
    return " at " + std::to_string(window.GetInt(control, Prop::kX)) + "," +
           std::to_string(window.GetInt(control, Prop::kY)) + " size " +
           std::to_string(window.GetInt(control, Prop::kWidth)) + "x" +
           std::to_string(window.GetInt(control, Prop::kHeight));
  };
  std::string text = "window " + window.Name() + " " + ScriptQuote(window.GetText(kWindow, Prop::kText)) +
                     " unit " + UnitName(window.GetInt(kWindow, Prop::kUnit)) + geometry(kWindow) + " font " +
                     ScriptQuote(window.GetText(kWindow, Prop::kFontName)) + " " +
                     std::to_string(window.GetInt(kWindow, Prop::kFontSize)) + " " +
                     std::to_string(window.GetInt(kWindow, Prop::kFontStyle)) + " " +
                     std::to_string(window.GetInt(kWindow, Prop::kFontColor)) + " focus " +
                     std::to_string(window.FocusedControl());
  if (!window.GetText(kWindow, Prop::kHelpTopic).empty())
    text += " help " + ScriptQuote(window.GetText(kWindow, Prop::kHelpTopic));
  if (const int zoom = window.GetInt(kWindow, Prop::kZoom); zoom != 100 && zoom != 0) text += " zoom " + std::to_string(zoom);
  for (int zone = 1; zone <= driver.StatusZones(); ++zone)
    text += "\n  status " + std::to_string(zone) + " " + ScriptQuote(window.StatusText(zone));
  for (int control : window.Controls()) {
    ControlKind kind = *window.Kind(control);
    text += "\n  " + std::to_string(control) + " " + ControlKindName(kind);
    if (!driver.UseName(control).empty()) text += " " + driver.UseName(control);
    if (driver.Parent(control)) text += " in " + std::to_string(driver.Parent(control));
    text += geometry(control);
    std::string caption = window.GetText(control, Prop::kText);
    if (!caption.empty()) text += " text " + ScriptQuote(caption);
    for (const auto& [prop, value] : driver.StoredAttributes(control)) {
      if (IsDisplayOnly(prop)) continue;
      text += std::string(" ") + PropName(prop) + "=" + (IsTextProp(prop) ? ScriptQuote(value) : value);
    }
  }
  return text;
}

bool ScriptInterpreter::RunCheckStep(const ScriptStep& step, ScriptWindowDriver& driver) {
  Window& window = driver.Target();
  const std::string& verb = step.verb;
  const std::string& name = window.Name();
  // fail: the statement was this family's all the same.
  auto fail = [&](const std::string& why) {
    StepFail(step, why);
    return true;
  };
  auto number = [&](size_t index, int& value) { return StepNumber(step, index, value); };

  if (verb == "window") {
    if (step.args.empty() || Lower(step.args[0].text) != Lower(name))
      fail("expected window " + (step.args.empty() ? std::string("?") : step.args[0].text) +
           ", the active window is " + name);
    return true;
  }
  if (verb == "dump") {
    if (!step.args.empty() && Lower(step.args[0].text) == "all") {
      for (ScriptWindowDriver* open : OpenDrivers()) AddTrace(Dump(*open));
    } else if (!step.args.empty()) {
      ScriptWindowDriver* found = nullptr;
      for (ScriptWindowDriver* open : OpenDrivers())
        if (Lower(open->Target().Name()) == Lower(step.args[0].text)) found = open;
      if (!found) return fail("no open window " + step.args[0].text);
      AddTrace(Dump(*found));
    } else {
      AddTrace(Dump(driver));
    }
    return true;
  }
  if (verb == "writes") {
    AddTrace("[" + name + "] writes " + std::to_string(window.WriteCount()));
    return true;
  }
  if (verb == "expect") {
    if (step.args.size() < 3) return fail("expect needs a control, an attribute and a value");
    std::string actual;
    std::string what;
    if (Lower(step.args[0].text) == "status" && !step.args[0].quoted) {
      int zone = 0;
      if (!number(1, zone)) return true;
      actual = window.StatusText(zone);
      what = "status " + step.args[1].text;
    } else {
      const bool ofWindow = Lower(step.args[0].text) == "window" && !step.args[0].quoted;
      int control = ofWindow ? kWindow : ResolveTarget(step, 0, driver);
      if (control == 0 && !ofWindow) return true;
      auto prop = PropFromName(step.args[1].text);
      if (!prop) return fail("unknown attribute " + step.args[1].text);
      actual = IsTextProp(*prop) ? window.GetText(control, *prop) : std::to_string(window.GetInt(control, *prop));
      what = step.args[0].text + " " + PropName(*prop);
    }
    if (actual != step.args[2].text)
      return fail("expected " + what + " \"" + step.args[2].text + "\", found \"" + actual + "\"");
    AddTrace("[" + name + "] ok " + what + " \"" + actual + "\"");
    return true;
  }
  return false;
}

}  // namespace velmor::ui
