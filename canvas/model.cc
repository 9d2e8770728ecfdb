// SPDX-License-Identifier: Apache-2.0
#include "canvas/model.h"

#include <algorithm>

namespace velmor::canvas {
namespace {

// numerator / denominator (denominator > 0), halves away from zero.
int64_t RoundedQuotient(int64_t numerator, int64_t denominator) {
  if (numerator >= 0) return (2 * numerator + denominator) / (2 * denominator);
  return -((-2 * numerator + denominator) / (2 * denominator));
}

}  // namespace

// 25.4 mm to the inch: thousandths × 254 / 10000 and mm × 10000 / 254.
// Millimetres far beyond any paper give more thousandths than 32 bits hold;
// they are clamped rather than wrapped to a value of the other sign.
int32_t ThousandthsToMillimetres(int32_t value) {
  return Clamped(RoundedQuotient(int64_t{value} * 254, 10000));
}

int32_t MillimetresToThousandths(int32_t value) {
  return Clamped(RoundedQuotient(int64_t{value} * 10000, 254));
}

int32_t StepToMillimetres(int32_t step) { return ThousandthsToMillimetres(step); }

int32_t StepToThousandths(int32_t step) {
  // Clamped in tens, so that a clamped step is still a multiple of 10.
  int64_t tens = RoundedQuotient(int64_t{step} * 1000, 254);
  tens = std::clamp<int64_t>(tens, INT32_MIN / 10, INT32_MAX / 10);
  return static_cast<int32_t>(tens * 10);
}

void ConvertElement(Element& element, bool toMillimetres) {
  auto convert = [&](int32_t value) {
    if (value <= 0) return value;
    return toMillimetres ? ThousandthsToMillimetres(value) : MillimetresToThousandths(value);
  };
  element.x = convert(element.x);
  element.y = convert(element.y);
  element.width = convert(element.width);
  element.height = convert(element.height);
}

void ConvertBandBox(BandEntry& band, bool toMillimetres) {
  Element& element = band.element;
  const std::array<int32_t, 4> now = {element.x, element.y, element.width, element.height};
  std::array<int32_t, 4> next = band.beforeUnitChange;
  if (!band.unitChanged || now != band.afterUnitChange) {
    ConvertElement(element, toMillimetres);
    next = {element.x, element.y, element.width, element.height};
  }
  element.x = next[0];
  element.y = next[1];
  element.width = next[2];
  element.height = next[3];
  band.beforeUnitChange = now;
  band.afterUnitChange = next;
  band.unitChanged = true;
}

std::string Trimmed(const std::string& text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace velmor::canvas
