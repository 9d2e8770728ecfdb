#include "platform/report/paint.h"

#include <QPainterPath>
#include <QPen>
#include <algorithm>

namespace velmor::report::internal {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kLineWidthMm = 0.2;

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
                         PageLayout* record)
    : painter_(painter), dpi_(dpi), layouter_(layouter), pageNumber_(pageNumber), record_(record) {}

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
  for (const Item& item : band.items) {
    PaintItem(item, item.rect.translated(leftMm, topMm));
  }
}

void PagePainter::Background(const Item& item, const QRectF& px) {
  if (item.style == nullptr || item.style->transparent) return;
  bool coversSomething = std::any_of(covered_.begin(), covered_.end(),
                                     [&](const QRectF& other) { return other.intersects(px); });
  if (coversSomething) painter_->fillRect(px, Qt::white);
}

void PagePainter::PaintText(const Item& item, const QRectF& px, const QString& text) {
  if (text.isEmpty()) return;
  painter_->setFont(item.style->font);
  painter_->setPen(item.style->textColour);
  painter_->drawText(px,
                     static_cast<int>(HorizontalAlignment(item.style->justify) | Qt::AlignTop |
                                      Qt::TextSingleLine | Qt::TextDontClip),
                     text);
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
  if (painter_ == nullptr) return;

  const QRectF px = ToPx(mm);
  QPen line(ColourOf(a.lineColour.value_or(0)));
  line.setWidthF(Px(kLineWidthMm));
  switch (control.kind()) {
    case ControlKind::kString:
    case ControlKind::kField:
      Background(item, px);
      PaintText(item, px, text);
      break;
    case ControlKind::kText:
      Background(item, px);
      if (!text.isEmpty()) {
        painter_->save();
        painter_->setClipRect(px);
        painter_->setFont(item.style->font);
        painter_->setPen(item.style->textColour);
        painter_->drawText(px,
                           static_cast<int>(HorizontalAlignment(item.style->justify) |
                                            Qt::AlignTop | Qt::TextWordWrap),
                           text);
        painter_->restore();
      }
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
        painter_->setPen(line);
        painter_->setBrush(Qt::NoBrush);
        painter_->drawRect(px.adjusted(0, lineHeight / 2, 0, 0));
      }
      if (!text.isEmpty()) {
        QFontMetricsF metrics(item.style->font, painter_->device());
        QRectF caption(px.x() + lineHeight / 2, px.y(), metrics.horizontalAdvance(text),
                       lineHeight);
        if (!item.style->transparent) painter_->fillRect(caption, Qt::white);
        painter_->setFont(item.style->font);
        painter_->setPen(item.style->textColour);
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
        painter_->setPen(line);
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
      painter_->setPen(line);
      painter_->drawLine(px.topLeft(), px.bottomRight());
      break;
    case ControlKind::kImage:
      if (item.image && !px.isEmpty()) painter_->drawImage(px, *item.image);
      break;
  }
  covered_.push_back(px);
}

}  // namespace velmor::report::internal
