// SPDX-License-Identifier: Apache-2.0
#include "parity.h"

#include <regex>
#include <sstream>

namespace velmor::parity {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A line as far as the comparison looks at it, in the dump of `window`.
std::string Normalised(const std::string& line, const std::string& window, const Allowed& allowed) {
  static const std::regex header(R"(^window \S+ .* unit \S+ at (-?\d+,-?\d+) size)");
  static const std::regex control(R"(^  (\d+) \S+( \?\S+)?( in (\d+))? at (-?\d+,-?\d+) size (-?\d+x-?\d+))");
  std::smatch match;
  if (std::regex_search(line, match, header)) {
    if (!allowed.positions.count(window)) return line;
    return line.substr(0, match.position(1)) + "*" + line.substr(match.position(1) + match.length(1));
  }
  if (!std::regex_search(line, match, control)) return line;
  const int number = std::stoi(match[1]);
  // With "toolbar W 20" allowed, "  21 Button in 20 at 2,0 size 292x281" in W becomes "  21 Button
  // in 20 at * size *"; "size W 21" alone would mask just the size.
  const bool inToolbar = match[4].matched && allowed.toolbars.count({window, std::stoi(match[4])});
  std::string result = line;
  // Replace from the right so that the earlier positions stay valid.
  if (inToolbar || allowed.sizes.count({window, number})) {
    result.replace(match.position(6), match.length(6), "*");
  }
  if (inToolbar) result.replace(match.position(5), match.length(5), "*");
  return result;
}

}  // namespace

Allowed Allowed::Parse(const std::string& text) {
  Allowed allowed;
  for (const std::string& raw : Lines(text)) {
    const std::string line = raw.substr(0, raw.find('#'));
    std::istringstream words(line);
    std::string kind, window;
    int number = 0;
    // Blank and comment-only lines give fewer than two words and are skipped.
    if (!(words >> kind >> window)) continue;
    if (kind == "position") allowed.positions.insert(window);
    if (kind == "size" && words >> number) allowed.sizes.insert({window, number});
    if (kind == "toolbar" && words >> number) allowed.toolbars.insert({window, number});
  }
  return allowed;
}

std::vector<std::string> Compare(const std::string& headless, const std::string& qt, const Allowed& allowed) {
  const std::vector<std::string> a = Lines(headless);
  const std::vector<std::string> b = Lines(qt);
  std::vector<std::string> differences;
  std::string window;  // the window whose dump the lines belong to
  static const std::regex header(R"(^window (\S+) )");
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string left = i < a.size() ? a[i] : "(missing)";
    const std::string right = i < b.size() ? b[i] : "(missing)";
    std::smatch match;
    // The name comes from the headless side and holds until its next header, so both lines are
    // masked under the same window's allowances.
    if (std::regex_search(left, match, header)) window = match[1];
    if (left == right) continue;
    // A line that exists on one side only is not masked.
    if (i < a.size() && i < b.size() && Normalised(left, window, allowed) == Normalised(right, window, allowed)) {
      continue;
    }
    differences.push_back("line " + std::to_string(i + 1) + ": headless: " + left + "\n         qt:       " + right);
    if (differences.size() >= 100) break;
  }
  return differences;
}

}  // namespace velmor::parity
