// SPDX-License-Identifier: Apache-2.0
// The comparison of a headless trace with a Qt trace of the same script.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velmor::parity {

// The differences allowed.txt lets through; each names the window and the
// control it concerns, so that nothing else slips by.
struct Allowed {
  std::set<std::pair<std::string, int>> sizes;     // size WINDOW CONTROL
  std::set<std::pair<std::string, int>> toolbars;  // toolbar WINDOW TOOLBAR
  std::set<std::string> positions;                 // position WINDOW

  static Allowed Parse(const std::string& text);
};

// The lines that differ beyond what is allowed, as "line N: ... | ...";
// empty when the traces agree.
std::vector<std::string> Compare(const std::string& headless, const std::string& qt, const Allowed& allowed);

}  // namespace velmor::parity
