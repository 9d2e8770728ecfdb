// SPDX-License-Identifier: Apache-2.0
// Conversion between a window's coordinate unit and screen pixels.
//
// A window measures in thousandths of an inch, millimetres or dialog units
// (a quarter of the average character width across, an eighth of the
// character height down, of the window's font). Pixels follow from the
// screen's resolution and the zoom. Conversions round to the nearest pixel
// or unit; callers that must read back exactly what they wrote keep the
// unit value themselves (QtWindow does, beside each widget) rather than
// converting the pixels back.
#pragma once

#include <QFont>
#include <QRect>

namespace velmor::ui::qt {

enum class Measure { kThousandths, kMillimetres, kDialogUnits };

class UnitScale {
 public:
  UnitScale() = default;
  // dpiX/dpiY: screen dots per inch; zoom: 1.0 = actual size.
  UnitScale(Measure measure, double dpiX, double dpiY, double zoom, const QFont& font);

  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  int FromPixelsX(int pixels) const;
  int FromPixelsY(int pixels) const;
  QRect ToPixels(const QRect& units) const;
  // Units one pixel spans, rounded up, at least 1.
  int PixelUnitsX() const;
  int PixelUnitsY() const;

  double pixelsPerUnitX() const { return perUnitX_; }
  double pixelsPerUnitY() const { return perUnitY_; }
  Measure measure() const { return measure_; }

 private:
  Measure measure_ = Measure::kThousandths;
  double perUnitX_ = 0.096;  // pixels per unit; 96 dpi thousandths by default
  double perUnitY_ = 0.096;
};

}  // namespace velmor::ui::qt
