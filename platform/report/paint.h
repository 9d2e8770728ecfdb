// Painting laid-out bands with a QPainter at a device resolution. Internal to
// the engine. A PagePainter lives for one page: it remembers what it painted
// so that a control with a white background is filled only where it would
// cover something (the page itself is white), which keeps PDFs small.
#pragma once

#include <QPainter>
#include <QRectF>
#include <vector>

#include "platform/report/layout.h"
#include "platform/report/printer.h"

namespace velmor::report::internal {

class PagePainter {
 public:
  // painter may be null: nothing is painted, items are still recorded.
  PagePainter(QPainter* painter, double dpi, const Layouter& layouter, int pageNumber,
              PageLayout* record);

  // Paints a band whose origin lies at (leftMm, topMm) on the page.
  void PaintBand(const LaidBand& band, double leftMm, double topMm);

 private:
  QRectF ToPx(const QRectF& mm) const;
  double Px(double mm) const;
  void Background(const Item& item, const QRectF& px);
  void PaintText(const Item& item, const QRectF& px, const QString& text);
  void PaintItem(const Item& item, const QRectF& mm);

  QPainter* painter_;
  double dpi_;
  const Layouter& layouter_;
  int pageNumber_;
  PageLayout* record_;
  std::vector<QRectF> covered_;  // px rectangles painted so far on this page
};

}  // namespace velmor::report::internal
