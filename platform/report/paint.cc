// SPDX-License-Identifier: Apache-2.0
#include "platform/report/paint.h"

#include "platform/report/barcodes.h"

#include <QPaintDevice>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <optional>

namespace velmor::report::internal {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kLineWidthMm = 0.2;

// Red is in the lowest byte: 0x112233 has red 0x33, green 0x22 and blue 0x11. Negative values mean
// no colour and have to be handled by the caller.
QColor ColourOf(int32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

Qt::Alignment HorizontalAlignment(Justify justify) {
  switch (justify) {
    case Justify::kRight:
      return Qt::AlignRight;
    case Justify::kCentre:
      return Qt::AlignHCenter;
    case Justify::kLeft:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace

PagePainter::PagePainter(QPainter* painter, double dpi, const Layouter& layouter, int pageNumber,
                         PageLayout* record, ItemSink* sink, bool paintText)
    : painter_(painter),
      dpi_(dpi),
      layouter_(layouter),
      pageNumber_(pageNumber),
      record_(record),
      sink_(sink),
      paintText_(paintText) {}

// At 1200 dpi, 25.4 mm become 1200 px.
double PagePainter::Px(double mm) const { return mm * dpi_ / kMmPerInch; }

QRectF PagePainter::ToPx(const QRectF& mm) const {
  return QRectF(Px(mm.x()), Px(mm.y()), Px(mm.width()), Px(mm.height()));
}

void PagePainter::PaintBand(const LaidBand& band, double leftMm, double topMm) {
  if (record_ != nullptr) {
    PlacedItem placed;
    placed.bandNumber = band.band->number();
    placed.x = leftMm;
    placed.y = topMm;
    placed.width = band.widthMm;
    placed.height = band.heightMm;
    record_->items.push_back(placed);
  }
  if (sink_ != nullptr) sink_->PlaceBand(band, leftMm, topMm);
  for (const Item& item : band.items) {
    PaintItem(item, item.rect.translated(leftMm, topMm));
  }
}

namespace {

// Height of one strip of the list of painted rectangles. Covers and Cover must use the same value,
// or look-ups would read the wrong strips.
constexpr double kStripMm = 8;

// First and last strip that a rectangle touches, both included: from 10 mm to 20 mm with strips of
// 8 mm gives 1 and 2. Places above the page count as strip 0, since a negative number must not be
// converted to size_t.
std::pair<size_t, size_t> Strips(const QRectF& px, double stripPx) {
  auto strip = [&](double y) { return static_cast<size_t>(std::max(0.0, y / stripPx)); };
  return {strip(px.top()), strip(px.bottom())};
}

}  // namespace

// What QRectF::intersects compares: the sides in order; a rectangle of no
// width or height meets nothing.
std::optional<PagePainter::Span> PagePainter::SpanOf(const QRectF& px) {
  Span span{px.x(), px.x(), px.y(), px.y()};
  (px.width() < 0 ? span.left : span.right) += px.width();
  (px.height() < 0 ? span.top : span.bottom) += px.height();
  if (span.left == span.right || span.top == span.bottom) return std::nullopt;
  return span;
}

bool PagePainter::Covers(const QRectF& px) const {
  const std::optional<Span> span = SpanOf(px);
  if (!span) return false;
  auto [first, last] = Strips(px, Px(kStripMm));
  for (size_t strip = first; strip <= last && strip < covered_.size(); ++strip) {
    for (const Span& other : covered_[strip]) {
      if (span->left < other.right && other.left < span->right && span->top < other.bottom &&
          other.top < span->bottom) {
        return true;
      }
    }
  }
  return false;
}

void PagePainter::Cover(const QRectF& px) {
  const std::optional<Span> span = SpanOf(px);
  if (!span) return;
  auto [first, last] = Strips(px, Px(kStripMm));
  // A rectangle far below the page (a bad design) is kept in the last strip.
  last = std::min(last, first + 1000);
  if (covered_.size() <= last) covered_.resize(last + 1);
  for (size_t strip = first; strip <= last; ++strip) covered_[strip].push_back(*span);
}

void PagePainter::UseFont(const QFont& font) {
  // Controls have styles of their own, often with equal fonts.
  if (font_ != nullptr && (font_ == &font || *font_ == font)) return;
  painter_->setFont(font);
  // Keeps the address and not a copy, so the font must live as long as this page's painting. It
  // normally belongs to a style held by the Layouter.
  font_ = &font;
}

void PagePainter::Background(const Item& item, const QRectF& px) {
  if (item.style == nullptr || item.style->transparent) return;
  // Must run before the item's own rectangle is passed to Cover, or each item would find itself
  // and be filled every time.
  if (Covers(px)) painter_->fillRect(px, Qt::white);
}

// Blanks cost as much to lay out as letters.
QStringView VisibleText(const QString& text, Justify justify, const QFont& font) {
  QStringView view(text);
  if (font.underline() || font.strikeOut()) return view;
  if (justify == Justify::kLeft) {
    while (!view.isEmpty() && view.back() == u' ') view.chop(1);
  } else if (justify == Justify::kRight) {
    while (!view.isEmpty() && view.front() == u' ') view = view.sliced(1);
  }
  return view;
}

void PagePainter::PaintText(const Item& item, const QRectF& px, const QString& text) {
  if (!paintText_) return;
  const QStringView visible = VisibleText(text, item.style->justify, item.style->font);
  if (visible.isEmpty()) return;
  UseFont(item.style->font);
  painter_->setPen(item.style->textPen);
  painter_->drawText(px,
                     static_cast<int>(HorizontalAlignment(item.style->justify) | Qt::AlignTop |
                                      Qt::TextSingleLine | Qt::TextDontClip),
                     visible.size() == text.size() ? text : visible.toString());
}

void PagePainter::PaintItem(const Item& item, const QRectF& mm) {
  const Control& control = *item.control;
  const ControlAttributes& a = control.attributes();
  const QString text = item.pageNumber ? layouter_.PageNumberText(control, pageNumber_) : item.text;
  if (record_ != nullptr) {
    PlacedItem placed;
    placed.bandNumber = control.bandNumber();
    placed.controlNumber = control.number();
    placed.kind = control.kind();
    placed.x = mm.x();
    placed.y = mm.y();
    placed.width = mm.width();
    placed.height = mm.height();
    placed.text = text.toStdString();
    record_->items.push_back(std::move(placed));
  }
  if (sink_ != nullptr) sink_->PlaceItem(item, mm, text);
  if (painter_ == nullptr) return;

  const QRectF px = ToPx(mm);
  auto line = [&] {
    QPen pen(ColourOf(a.lineColour.value_or(0)));
    pen.setWidthF(Px(kLineWidthMm));
    return pen;
  };
  switch (control.kind()) {
    case ControlKind::kString:
    case ControlKind::kField:
      Background(item, px);
      PaintText(item, px, text);
      break;
    case ControlKind::kText:
      Background(item, px);
      if (!text.isEmpty() && paintText_) {
        painter_->save();
        painter_->setClipRect(px);
        UseFont(item.style->font);
        painter_->setPen(item.style->textPen);
        painter_->drawText(px,
                           static_cast<int>(HorizontalAlignment(item.style->justify) |
                                            Qt::AlignTop | Qt::TextWordWrap),
                           text);
        painter_->restore();
        font_ = nullptr;  // restore() put the font before save() back
      }
      break;
    case ControlKind::kBarcode:
      barcode::DrawSymbol(*painter_, px, BarcodeOptions(a), item.barcode.get(),
                          painter_->device() != nullptr &&
                              painter_->device()->devType() == QInternal::Image);
      font_ = nullptr;  // drawing the text changed the painter's font
      break;
    case ControlKind::kCheckBox: {
      Background(item, px);
      double lineHeight = Px(item.style->lineHeightMm);
      double side = lineHeight * 0.7;
      QRectF box(px.x() + lineHeight * 0.1, px.y() + (lineHeight - side) / 2, side, side);
      QPen pen(item.style->textColour);
      pen.setWidthF(Px(kLineWidthMm));
      painter_->setPen(pen);
      painter_->setBrush(Qt::NoBrush);
      painter_->drawRect(box);
      if (item.checked) {
        QPainterPath tick;
        tick.moveTo(box.x() + side * 0.2, box.y() + side * 0.55);
        tick.lineTo(box.x() + side * 0.42, box.y() + side * 0.8);
        tick.lineTo(box.x() + side * 0.82, box.y() + side * 0.22);
        pen.setWidthF(Px(kLineWidthMm * 2));
        painter_->setPen(pen);
        painter_->drawPath(tick);
      }
      PaintText(item, px.adjusted(lineHeight, 0, 0, 0), text);
      break;
    }
    case ControlKind::kGroup: {
      double lineHeight = Px(item.style->lineHeightMm);
      if (a.boxed.value_or(true)) {
        painter_->setPen(line());
        painter_->setBrush(Qt::NoBrush);
        painter_->drawRect(px.adjusted(0, lineHeight / 2, 0, 0));
      }
      if (!text.isEmpty()) {
        QFontMetricsF metrics(item.style->font, painter_->device());
        QRectF caption(px.x() + lineHeight / 2, px.y(), metrics.horizontalAdvance(text),
                       lineHeight);
        if (!item.style->transparent) painter_->fillRect(caption, Qt::white);
        if (!paintText_) break;
        UseFont(item.style->font);
        painter_->setPen(item.style->textPen);
        painter_->drawText(
            caption,
            static_cast<int>(Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip),
            text);
      }
      break;
    }
    case ControlKind::kBox: {
      int32_t lineColour = a.lineColour.value_or(0);
      int32_t fillColour = a.fillColour.value_or(kNoColour);
      if (lineColour < 0) {
        painter_->setPen(Qt::NoPen);
      } else {
        painter_->setPen(line());
      }
      painter_->setBrush(fillColour < 0 ? QBrush(Qt::NoBrush) : QBrush(ColourOf(fillColour)));
      if (lineColour < 0 && fillColour < 0) break;
      if (a.roundCorners.value_or(false)) {
        double radius = std::min({px.width() / 4, px.height() / 4, Px(2.0)});
        painter_->drawRoundedRect(px, radius, radius);
      } else {
        painter_->drawRect(px);
      }
      break;
    }
    case ControlKind::kLine:
      if (a.lineColour.value_or(0) < 0) break;
      painter_->setPen(line());
      painter_->drawLine(px.topLeft(), px.bottomRight());
      break;
    case ControlKind::kImage:
      if (item.image && !px.isEmpty()) painter_->drawImage(px, *item.image);
      break;
  }
  Cover(px);
}

}  // namespace velmor::report::internal
