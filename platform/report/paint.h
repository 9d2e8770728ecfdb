// SPDX-License-Identifier: Apache-2.0
// Painting laid-out bands with a QPainter at a device resolution. Internal to
// the engine. A PagePainter lives for one page: it remembers what it painted
// so that a control with a white background is filled only where it would
// cover something (the page itself is white), which keeps PDFs small.
#pragma once

#include <QPainter>
#include <QRectF>
#include <optional>
#include <vector>

#include "platform/report/layout.h"
#include "platform/report/output.h"
#include "platform/report/printer.h"

namespace velmor::report::internal {

// The part of a single-line text that shows: a picture pads its text to its
// full length, and the blanks on the side the text is aligned away from show
// nothing unless they are underlined or struck out.
QStringView VisibleText(const QString& text, Justify justify, const QFont& font);

class PagePainter {
 public:
  // painter may be null: nothing is painted, items are still recorded.
  // `sink`, when not null, is given every band and item as well; without
  // `paintText` the painter leaves text to it.
  PagePainter(QPainter* painter, double dpi, const Layouter& layouter, int pageNumber,
              PageLayout* record, ItemSink* sink = nullptr, bool paintText = true);

  // Paints a band whose origin lies at (leftMm, topMm) on the page.
  void PaintBand(const LaidBand& band, double leftMm, double topMm);

 private:
  QRectF ToPx(const QRectF& mm) const;
  double Px(double mm) const;
  void Background(const Item& item, const QRectF& px);
  void PaintText(const Item& item, const QRectF& px, const QString& text);
  void PaintItem(const Item& item, const QRectF& mm);
  // QPainter::setFont resolves the font anew on every call; a page sets each
  // style's font only when it changes.
  void UseFont(const QFont& font);
  struct Span;
  static std::optional<Span> SpanOf(const QRectF& px);
  bool Covers(const QRectF& px) const;
  void Cover(const QRectF& px);

  QPainter* painter_;
  double dpi_;
  const Layouter& layouter_;
  int pageNumber_;
  PageLayout* record_;
  ItemSink* sink_;
  bool paintText_;
  const QFont* font_ = nullptr;  // the painter's font, when one of ours
  // Rectangles painted so far on this page (px), by strips of the page's
  // height, so that a look-up reads only the strips it crosses; with their
  // sides in order, and none of no area (that covers nothing).
  struct Span {
    double left, right, top, bottom;
  };
  std::vector<std::vector<Span>> covered_;
};

}  // namespace velmor::report::internal
