// SPDX-License-Identifier: Apache-2.0
// Ending the application with an exit code and a text.
//
// The library runs inside the host's process, so a halt ends the host too.
// The default handler writes the text to standard error and calls
// std::exit(code). Tests install a handler that throws (see HaltCatcher in
// tests) so that a halt is observable without ending the test process.
// A handler must not return; if it does, Halt ends the process anyway.
#pragma once

#include <functional>
#include <string>

namespace velmor::platform {

using HaltHandler = std::function<void(int code, const std::string& text)>;

// Installs a handler and returns the one it replaces; an empty handler
// restores the default.
HaltHandler SetHaltHandler(HaltHandler handler);

[[noreturn]] void Halt(int code, const std::string& text);

// Thrown by the handler that tests install.
struct HaltRequested {
  int code;
  std::string text;
};

}  // namespace velmor::platform
