// SPDX-License-Identifier: Apache-2.0
// Comparing a page as another program rendered it with the PNG page the
// engine painted: both scaled down to a common size in grey, so that the
// small differences of two text rasterisers even out and what lies in the
// wrong place, is missing or is extra does not.
#pragma once

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <string>

namespace velmor::test_support {

// The mean difference of grey levels (0 to 255) of two pages scaled to
// `width` pixels wide and the second's proportions, or -1 when either cannot
// be read.
inline double PageDifference(const std::string& first, const std::string& second, int width = 210) {
  QImage a(QString::fromStdString(first));
  QImage b(QString::fromStdString(second));
  if (a.isNull() || b.isNull()) return -1;
  const int height = static_cast<int>(std::lround(double(width) * b.height() / b.width()));
  auto prepared = [width, height](const QImage& page) {
    QImage flat(page.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);  // transparent parts of a rendering are the paper
    {
      QPainter painter(&flat);
      painter.drawImage(0, 0, page);
    }
    return flat.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
  };
  QImage smallA = prepared(a), smallB = prepared(b);
  double total = 0;
  for (int y = 0; y < smallA.height(); ++y) {
    const uchar* rowA = smallA.constScanLine(y);
    const uchar* rowB = smallB.constScanLine(y);
    for (int x = 0; x < smallA.width(); ++x) total += std::abs(int(rowA[x]) - int(rowB[x]));
  }
  return total / (double(smallA.width()) * smallA.height());
}

}  // namespace velmor::test_support
