// SPDX-License-Identifier: Apache-2.0
// Real barcode readers for tests: what zbarimg and dmtxread read in an image.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace velmor::test_support {

// Standard output of a shell command, trailing line breaks removed.
inline std::string ShellOutput(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

inline bool HaveProgram(const char* program) {
  return ShellOutput(std::string("command -v ") + program + " >/dev/null 2>&1 && echo yes") == "yes";
}

// The bytes of the one 1D or QR code zbarimg finds (codes found together
// run into each other); "" for none.
inline std::string ZbarRead(const std::string& image) {
  return ShellOutput("zbarimg --quiet --raw -Sbinary '" + image + "' 2>/dev/null");
}

// Every code zbarimg finds, as text, each followed by a line break.
inline std::string ZbarReadAll(const std::string& image) {
  return ShellOutput("zbarimg --quiet --raw '" + image + "' 2>/dev/null") + "\n";
}

// The Data Matrix codes dmtxread finds.
inline std::string DmtxRead(const std::string& image) {
  return ShellOutput("dmtxread -n '" + image + "' 2>/dev/null");
}

}  // namespace velmor::test_support
