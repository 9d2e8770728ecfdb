// SPDX-License-Identifier: Apache-2.0
// Script answers to message boxes, pop-up menus and the colour, font and
// file dialogs: taken from the queue when the box or dialog runs, checked
// against what it offers, and the lines they leave in the trace.
#include <algorithm>

#include "platform/ui/headless_text.h"
#include "platform/ui/script.h"
#include "platform/ui/script_steps.h"

namespace velmor::ui {
namespace {

using headless::Lower;
using headless::ParseInt;
using scripting::ButtonName;
using scripting::PlainItem;

const char* IconName(Icon icon) {
  switch (icon) {
    case Icon::kStop:
      return "Stop";
    case Icon::kExclamation:
      return "Exclamation";
    case Icon::kQuestion:
      return "Question";
    case Icon::kNone:
      break;
  }
  return "None";
}

const char* ButtonsName(Buttons buttons) {
  switch (buttons) {
    case Buttons::kYesNo:
      return "YesNo";
    case Buttons::kYesNoCancel:
      return "YesNoCancel";
    case Buttons::kOk:
      break;
  }
  return "Ok";
}

std::vector<int> AllowedButtons(Buttons buttons) {
  switch (buttons) {
    case Buttons::kYesNo:
      return {kButtonYes, kButtonNo};
    case Buttons::kYesNoCancel:
      return {kButtonYes, kButtonNo, kButtonCancel};
    case Buttons::kOk:
      break;
  }
  return {kButtonOk};
}

std::string DescribeFont(const FontSpec& spec) {
  return ScriptQuote(spec.name) + " " + std::to_string(spec.size) + " " + std::to_string(spec.style) + " " +
         std::to_string(spec.color);
}

}  // namespace

bool ScriptInterpreter::RunAnswerOutOfTurn(const ScriptStep& step) {
  const std::string& verb = step.verb;
  auto fail = [&](const std::string& why) {
    StepFail(step, why);
    return true;
  };
  static const char* const kAnswers[] = {"answer", "popup", "color", "font", "file"};
  for (const char* answer : kAnswers)
    if (verb == answer)
      return fail(verb + " queued, but no " +
                  (verb == "answer"  ? "message box"
                   : verb == "popup" ? "pop-up menu"
                                     : "dialog") +
                  " was shown");
  return false;
}

std::optional<ScriptStep> ScriptInterpreter::TakeAnswer(std::string_view verb) {
  // Statements that only print may stand between the event and its answer;
  // they run and do not count as the answer. A call waits for the window.
  auto global = [](const std::string& name) { return name == "echo" || name == "messages" || name == "procedures"; };
  while (!steps_.empty() && global(steps_.front().verb)) {
    ScriptStep step = TakeStep();
    RunGlobalStep(step);
  }
  if (steps_.empty() || steps_.front().verb != verb) return std::nullopt;
  return TakeStep();
}

std::pair<int, bool> ScriptInterpreter::DecideMessage(const MessageRequest& request) {
  const std::vector<int> allowed = AllowedButtons(request.buttons);
  int answer = request.defaultButton;
  if (std::find(allowed.begin(), allowed.end(), answer) == allowed.end()) answer = allowed.front();
  auto step = TakeAnswer("answer");
  if (!step) return {answer, false};
  std::string word = step->args.empty() ? "" : Lower(step->args[0].text);
  int chosen = word == "ok" ? kButtonOk : word == "yes" ? kButtonYes : word == "no" ? kButtonNo
                                      : word == "cancel" ? kButtonCancel
                                                         : 0;
  for (size_t i = 0; i < request.buttonTexts.size() && i < allowed.size(); ++i) {
    if (!request.buttonTexts[i].empty() && PlainItem(request.buttonTexts[i]) == word) chosen = allowed[i];
  }
  if (std::find(allowed.begin(), allowed.end(), chosen) == allowed.end()) {
    Fail("line " + std::to_string(step->line) + ": answer " + word + " does not fit buttons " +
         ButtonsName(request.buttons));
    return {answer, false};
  }
  return {chosen, true};
}

void ScriptInterpreter::RecordMessage(const MessageRequest& request, int answer, bool scripted) {
  AddTrace("message " + ScriptQuote(request.text) + " caption " + ScriptQuote(request.caption) + " icon " +
           IconName(request.icon) + " buttons " + ButtonsName(request.buttons) + " default " +
           ButtonName(request.defaultButton) + " -> " + ButtonName(answer) + (scripted ? "" : " (no answer queued)"));
  messages_.push_back(MessageRecord{request, answer, scripted});
}

std::pair<int, bool> ScriptInterpreter::DecidePopup(std::string_view items) {
  std::vector<std::string> choices;  // separators left out
  for (auto& item : SplitItems(items))
    if (item != "-") choices.push_back(item);
  auto step = TakeAnswer("popup");
  if (!step) return {0, false};
  int index = -1;
  if (step->args.empty()) {
    index = 0;
  } else if (step->args[0].quoted || !ParseInt(step->args[0].text, index)) {
    index = -1;
    for (size_t i = 0; i < choices.size(); ++i)
      if (PlainItem(choices[i]) == PlainItem(step->args[0].text)) index = static_cast<int>(i) + 1;
  }
  std::string where = "line " + std::to_string(step->line) + ": popup ";
  if (index < 0 || index > static_cast<int>(choices.size())) {
    Fail(where + "has no item " + (step->args.empty() ? "" : step->args[0].text));
    return {0, true};
  }
  if (index > 0 && choices[index - 1].rfind('~', 0) == 0) {
    Fail(where + "item " + std::to_string(index) + " is disabled");
    return {0, true};
  }
  return {index, true};
}

void ScriptInterpreter::RecordPopup(std::string_view items, int x, int y, int answer, bool scripted) {
  AddTrace("popup " + ScriptQuote(items) + " at " + std::to_string(x) + "," + std::to_string(y) + " -> " +
           std::to_string(answer) + (scripted ? "" : " (no answer queued)"));
  popups_.push_back(PopupRecord{std::string(items), x, y, answer});
}

std::optional<int> ScriptInterpreter::DecideColor() {
  auto step = TakeAnswer("color");
  if (!step) return std::nullopt;
  int value = 0;
  if (!step->args.empty() && ParseInt(step->args[0].text, value)) return value;
  if (step->args.empty() || Lower(step->args[0].text) != "cancel")
    Fail("line " + std::to_string(step->line) + ": color needs a number or cancel");
  return std::nullopt;
}

void ScriptInterpreter::RecordColor(std::string_view title, int initial, std::optional<int> chosen) {
  DialogRecord record{"color", std::string(title), {}, std::to_string(initial), chosen.has_value(),
                      std::to_string(chosen.value_or(initial))};
  AddTrace("color-dialog " + ScriptQuote(title) + " " + record.initial + " -> " +
           (record.accepted ? record.result : "cancel"));
  dialogs_.push_back(record);
}

std::optional<FontSpec> ScriptInterpreter::DecideFont() {
  auto step = TakeAnswer("font");
  if (!step) return std::nullopt;
  if (!step->args.empty() && !step->args[0].quoted && Lower(step->args[0].text) == "cancel") return std::nullopt;
  FontSpec chosen;
  if (step->args.size() == 4 && ParseInt(step->args[1].text, chosen.size) &&
      ParseInt(step->args[2].text, chosen.style) && ParseInt(step->args[3].text, chosen.color)) {
    chosen.name = step->args[0].text;
    return chosen;
  }
  Fail("line " + std::to_string(step->line) + ": font needs \"name\" size style color, or cancel");
  return std::nullopt;
}

void ScriptInterpreter::RecordFont(std::string_view title, const FontSpec& initial, std::optional<FontSpec> chosen) {
  DialogRecord record{"font", std::string(title), {}, DescribeFont(initial), chosen.has_value(),
                      DescribeFont(chosen.value_or(initial))};
  AddTrace("font-dialog " + ScriptQuote(title) + " " + record.initial + " -> " +
           (record.accepted ? record.result : "cancel"));
  dialogs_.push_back(record);
}

std::optional<std::string> ScriptInterpreter::DecideFile() {
  auto step = TakeAnswer("file");
  if (!step) return std::nullopt;
  if (step->args.empty() || (!step->args[0].quoted && Lower(step->args[0].text) == "cancel")) return std::nullopt;
  return step->args[0].text;
}

void ScriptInterpreter::RecordFile(const char* kind, std::string_view title, std::string_view filters,
                                   const std::string& initial, std::optional<std::string> chosen,
                                   bool asksToReplace) {
  DialogRecord record{kind, std::string(title), std::string(filters), initial, chosen.has_value(),
                      chosen.value_or(initial), asksToReplace};
  AddTrace(std::string(kind) + "-dialog " + ScriptQuote(title) + " filters " + ScriptQuote(filters) + " " +
           ScriptQuote(record.initial) + " -> " + (record.accepted ? ScriptQuote(record.result) : "cancel"));
  dialogs_.push_back(record);
}

}  // namespace velmor::ui
