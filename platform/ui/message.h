// SPDX-License-Identifier: Apache-2.0
// Message boxes, the one piece of the window toolkit that every layer may
// need (the standard warnings of the checked open among them).
//
// ShowMessage routes to the installed handler; the toolkit back ends install
// theirs when they start, tests install one that answers from a script.
// Without a handler the text goes to standard error and the default button
// is the answer, so a program without windows still behaves sensibly.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmor::ui {

enum class Icon { kNone, kStop, kExclamation, kQuestion };
enum class Buttons { kOk, kYesNo, kYesNoCancel };

// Results, as the runtime numbers them.
inline constexpr int kButtonOk = 1;
inline constexpr int kButtonYes = 2;
inline constexpr int kButtonNo = 4;
inline constexpr int kButtonCancel = 64;

struct MessageRequest {
  std::string text;     // "|" breaks the line
  std::string caption;
  Icon icon = Icon::kNone;
  Buttons buttons = Buttons::kOk;
  int defaultButton = kButtonOk;  // one of the kButton values
  // Texts of the buttons in place of the standard ones, in the order of
  // `buttons` (Yes, No, Cancel); empty or missing: the standard text. The
  // results stay the kButton values; a script may answer with the text.
  std::vector<std::string> buttonTexts = {};
};

using MessageHandler = std::function<int(const MessageRequest&)>;

// Installs a handler and returns the one it replaces.
MessageHandler SetMessageHandler(MessageHandler handler);

// Shows the box and returns the button pressed.
int ShowMessage(const MessageRequest& request);

}  // namespace velmor::ui
