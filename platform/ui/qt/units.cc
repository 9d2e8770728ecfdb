// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/qt/units.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace velmor::ui::qt {
namespace {

int Round(double value) { return static_cast<int>(std::lround(value)); }

// The average width of the Latin letters, as dialog units define it.
double AverageCharWidth(const QFont& font) {
  static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return QFontMetricsF(font).horizontalAdvance(kLetters) / kLetters.size();
}

}  // namespace

UnitScale::UnitScale(Measure measure, double dpiX, double dpiY, double zoom, const QFont& font)
    : measure_(measure) {
  if (!(zoom > 0)) zoom = 1.0;
  if (!(dpiX > 0)) dpiX = 96;
  if (!(dpiY > 0)) dpiY = 96;
  switch (measure) {
    case Measure::kThousandths:
      perUnitX_ = dpiX * zoom / 1000.0;
      perUnitY_ = dpiY * zoom / 1000.0;
      break;
    case Measure::kMillimetres:
      perUnitX_ = dpiX * zoom / 25.4;
      perUnitY_ = dpiY * zoom / 25.4;
      break;
    case Measure::kDialogUnits:
      perUnitX_ = std::max(0.25, AverageCharWidth(font) / 4.0) * zoom;
      perUnitY_ = std::max(0.125, QFontMetricsF(font).height() / 8.0) * zoom;
      break;
  }
}

int UnitScale::ToPixelsX(int units) const { return Round(units * perUnitX_); }
int UnitScale::ToPixelsY(int units) const { return Round(units * perUnitY_); }
int UnitScale::FromPixelsX(int pixels) const { return Round(pixels / perUnitX_); }
int UnitScale::FromPixelsY(int pixels) const { return Round(pixels / perUnitY_); }

namespace {
int UnitsPerPixel(double pixelsPerUnit) {
  // The small allowance keeps an exact quotient from rounding up past itself.
  return std::max(1, static_cast<int>(std::ceil(1.0 / pixelsPerUnit - 1e-9)));
}
}  // namespace

int UnitScale::PixelUnitsX() const { return UnitsPerPixel(perUnitX_); }
int UnitScale::PixelUnitsY() const { return UnitsPerPixel(perUnitY_); }

QRect UnitScale::ToPixels(const QRect& units) const {
  // Edges are converted, not sizes, so that neighbouring controls that share
  // an edge in units share it in pixels too.
  const int left = ToPixelsX(units.x());
  const int top = ToPixelsY(units.y());
  const int right = ToPixelsX(units.x() + units.width());
  const int bottom = ToPixelsY(units.y() + units.height());
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

}  // namespace velmor::ui::qt
