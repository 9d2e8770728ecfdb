// SPDX-License-Identifier: Apache-2.0
#include "canvas/samples.h"

#include "platform/report/picture.h"

namespace canvas {
namespace {

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string SampleText(std::string_view controlText, std::string_view userFieldName) {
  std::string sample = report::Sample(report::ParsePicture(controlText));
  if (TrimRight(sample).empty()) {
    userFieldName = TrimRight(userFieldName);
    sample.assign(userFieldName.substr(0, report::kMaxPictureText));
  }
  return sample;
}

}  // namespace canvas
