// SPDX-License-Identifier: Apache-2.0
// Ending the application with an exit code and a text.
//
// The library runs inside the host's process, so a halt ends the host too,
// with exit status kHaltStatus: a store the library cannot use is a failure.
// Without a handler the text goes to standard error and std::exit follows.
// A handler (the host's, through the public SetHaltHandler, or a test's that
// throws HaltRequested) may end the process its own way or unwind; if it
// returns, Halt ends the process anyway.
#pragma once

#include <functional>
#include <string>

namespace velmor::platform {

// The exit status of every halt of the library.
inline constexpr int kHaltStatus = 3;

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
