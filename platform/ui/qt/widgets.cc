// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/qt/widgets.h"

#include "platform/barcode/barcode.h"

#include <QMouseEvent>

#include "platform/files.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace velmor::ui::qt {

// Red sits in the low byte, so 0x0000ff is pure red and 0xff0000 pure blue. A negative value gives
// an invalid colour, which paintEvent takes as no pen or no fill.
QColor ToQColor(int value) {
  if (value < 0) return QColor();
  return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

int FromQColor(const QColor& colour) {
  if (!colour.isValid()) return -1;
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// A style of 0 leaves the base font's weight and flags alone. With any other style the three flags
// are set or cleared outright, while the weight in the low 12 bits counts only if non-zero and is
// held to 100..900: 950 becomes 900.
QFont QtFont(const FontSpec& spec, const QFont& base) {
  QFont font = base;
  if (!spec.name.empty()) font.setFamily(QString::fromStdString(spec.name));
  if (spec.size > 0) font.setPointSize(spec.size);
  if (spec.style != 0) {
    const int weight = spec.style & 0xfff;
    if (weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setItalic(spec.style & kFontItalic);
    font.setUnderline(spec.style & kFontUnderline);
    font.setStrikeOut(spec.style & kFontStrikeout);
  }
  return font;
}

ShapeWidget::ShapeWidget(Shape shape, QWidget* parent)
    : QWidget(parent), shape_(shape), color_(-1) {}

void ShapeWidget::SetColor(int value) {
  color_ = value;
  update();
}

void ShapeWidget::SetFill(int value) {
  fill_ = value;
  update();
}

void ShapeWidget::SetRound(bool round) {
  round_ = round;
  update();
}

void ShapeWidget::SetGrid(double stepX, double stepY) {
  gridX_ = stepX;
  gridY_ = stepY;
  update();
}

void ShapeWidget::PaintGrid(QPainter& painter) const {
  if (!(gridX_ > 0) || !(gridY_ > 0)) return;
  // Lines closer than a few pixels would grey the page: then every n-th.
  constexpr double kDensest = 6;
  // With a grid step of 2.5 pixels, ceil(6 / 2.5) is 3, so every third line is drawn, 7.5 pixels
  // apart.
  const double stepX = gridX_ * std::ceil(kDensest / gridX_);
  const double stepY = gridY_ * std::ceil(kDensest / gridY_);
  const QPoint origin = pos();  // on the client area, whose origin the grid starts at
  painter.save();
  painter.setPen(QPen(QColor(200, 210, 230), 1));
  // Starts at the first grid line at or after the widget's left edge, in widget coordinates. With
  // the widget at 10 and a step of 7.5, that line is at 15, so x starts at 5. x stays unrounded so
  // that rounding errors do not add up across the page.
  for (double x = std::ceil(origin.x() / stepX) * stepX - origin.x(); x < width(); x += stepX) {
    const int at = static_cast<int>(std::lround(x));
    painter.drawLine(at, 0, at, height() - 1);
  }
  for (double y = std::ceil(origin.y() / stepY) * stepY - origin.y(); y < height(); y += stepY) {
    const int at = static_cast<int>(std::lround(y));
    painter.drawLine(0, at, width() - 1, at);
  }
  painter.restore();
}

void ShapeWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor pen = ToQColor(color_);
  if (shape_ == Shape::kLine) {
    if (!pen.isValid()) return;
    painter.setPen(QPen(pen, 1));
    painter.drawLine(0, 0, std::max(0, width() - 1), std::max(0, height() - 1));
    return;
  }
  const QColor fill = ToQColor(fill_);
  if (!pen.isValid() && !fill.isValid()) return;
  painter.setPen(pen.isValid() ? QPen(pen, 1) : QPen(Qt::NoPen));
  painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the outline
  // would lose its right and bottom edges without this. A bare fill needs no such room.
  const QRect inner = rect().adjusted(0, 0, pen.isValid() ? -1 : 0, pen.isValid() ? -1 : 0);
  if (round_ && shape_ == Shape::kBox) {
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = std::min(8.0, std::min(width(), height()) / 5.0);
    painter.drawRoundedRect(QRectF(inner).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  } else {
    painter.drawRect(inner);
  }
  if (gridX_ > 0 && shape_ != Shape::kLine) {
    PaintGrid(painter);
    // The grid has run over the outline, so it is drawn again, without a brush so that the fill
    // does not cover the grid.
    if (pen.isValid()) {
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(inner);
    }
  }
}

void ImageWidget::SetFile(const QString& fileName) {
  fileName_ = fileName;
  pixmap_ = QPixmap();
  barcode_ = barcode::FromImageText(fileName.toStdString(), &barcodeOptions_, &barcodeValue_);
  if (barcode_) {
    update();
    return;
  }
  // Read as the printer does: a FIFO or device named here must not hang the
  // designer, and a huge file is not loaded.
  std::string bytes;
  if (!fileName.trimmed().isEmpty() &&
      platform::ReadRegularFile(fileName.trimmed().toStdString(), platform::kMaxImageFileBytes, &bytes).ok()) {
    pixmap_.loadFromData(QByteArray::fromStdString(bytes));
  }
  update();
}

QSize ImageWidget::sizeHint() const { return pixmap_.isNull() ? QSize(32, 32) : pixmap_.size(); }

void ImageWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (barcode_) {
    // Drawn at the widget's size, so it follows the zoom.
    barcode::Draw(painter, QRectF(rect()), barcodeOptions_, barcodeValue_, true);
    return;
  }
  if (!pixmap_.isNull()) {
    painter.drawPixmap(rect(), pixmap_);
    return;
  }
  // A missing picture still shows where it goes and which file it wants.
  painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DashLine));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!fileName_.trimmed().isEmpty()) {
    painter.setPen(QColor(96, 96, 96));
    painter.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWrapAnywhere,
                     QFileInfo(fileName_.trimmed()).fileName());
  }
}

RangeSpin::RangeSpin(QWidget* parent)
    : QSpinBox(parent), low_(std::numeric_limits<int>::min()), high_(std::numeric_limits<int>::max()) {
  setRange(low_, high_);
}

// Stretches the spin box range just far enough to include the value, without touching the limits.
// With limits 1..10 and a value of 25 the range is 1..25, yet Check still refuses 15.
void RangeSpin::Widen(int value) { setRange(std::min(low_, value), std::max(high_, value)); }

void RangeSpin::SetLow(int low) {
  low_ = low;
  // The current value becomes the held one, because a plain setRange would clamp it: at value 5,
  // SetLow(10) leaves 5 in place.
  Widen(held_ = value());
}

void RangeSpin::SetHigh(int high) {
  high_ = high;
  Widen(held_ = value());
}

void RangeSpin::Hold(int value) {
  held_ = value;
  // Must come before setValue, which would otherwise clamp the value to the old range.
  Widen(value);
  setValue(value);
  lineEdit()->setText(textFromValue(value));
}

void RangeSpin::SetBlankWhenZero(bool blank) {
  blankZero_ = blank;
  lineEdit()->setText(textFromValue(value()));
}

QString RangeSpin::textFromValue(int value) const {
  if (blankZero_ && value == 0) return QString();
  return QSpinBox::textFromValue(value);
}

int RangeSpin::valueFromText(const QString& text) const {
  if (text.trimmed().isEmpty()) return 0;
  return QSpinBox::valueFromText(text.trimmed());
}

// Limits are not tested here: a number outside them is Acceptable while being typed, and Check
// decides later.
QValidator::State RangeSpin::validate(QString& text, int&) const {
  const QString bare = text.trimmed();
  if (bare.isEmpty()) return blankZero_ ? QValidator::Acceptable : QValidator::Intermediate;
  if (bare == "-") return QValidator::Intermediate;
  bool ok = false;
  bare.toLongLong(&ok);
  // Anything typed stays visible, so that a value that is not a number is
  // refused with a beep when it is accepted, not swallowed key by key.
  return ok ? QValidator::Acceptable : QValidator::Intermediate;
}

// Reads the text, not value(), which may not match what was typed. Parsing as long long lets
// 3000000000 be compared with the limits. Empty text passes, and so does the held value even
// outside the limits.
bool RangeSpin::Check() {
  const QString bare = lineEdit()->text().trimmed();
  if (bare.isEmpty()) return true;
  bool ok = false;
  const long long typed = bare.toLongLong(&ok);
  return ok && ((typed >= low_ && typed <= high_) || typed == held_);
}

void RangeSpin::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Refused text never reaches the base class, so it stays as typed for correction. Accepted
    // text is interpreted first, so onAccept can read the new value().
    if (!Check()) {
      if (onReject) onReject();
      return;
    }
    QSpinBox::keyPressEvent(event);
    if (onAccept) onAccept();
    return;
  }
  QSpinBox::keyPressEvent(event);
}

void RangeSpin::stepBy(int steps) {
  const int before = value();
  QSpinBox::stepBy(steps);
  if (value() != before && onStep) onStep();
}

void RangeSpin::focusOutEvent(QFocusEvent* event) {
  // Check has to run before the base class handles the loss of focus, since that may interpret and
  // rewrite the text.
  if (!Check()) {
    QSpinBox::focusOutEvent(event);
    if (onReject) onReject();
    return;
  }
  QSpinBox::focusOutEvent(event);
  if (onAccept) onAccept();
}

PagedList::PagedList(QWidget* parent) : QListWidget(parent), bar_(new QScrollBar(Qt::Vertical, this)) {
  bar_->setRange(0, 100);
  bar_->setPageStep(10);
  bar_->hide();
  connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) { Action(action); });
  connect(bar_, &QScrollBar::sliderReleased, this, [this] {
    thumb_ = bar_->value();
    if (onScroll) onScroll(EventKind::kScrollDrag);
  });
}

void PagedList::SetPagedScrollBar(bool on) {
  paged_ = on;
  setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  // Reserves a strip at the right so that rows do not run beneath the bar, which is a plain child
  // and not part of the list's own scrolling.
  setViewportMargins(0, 0, on ? bar_->sizeHint().width() : 0, 0);
  bar_->setVisible(on);
  PlaceScrollBar();
}

void PagedList::SetThumb(int percent) {
  thumb_ = std::clamp(percent, 0, 100);
  bar_->setValue(thumb_);
}

void PagedList::Action(int action) {
  EventKind kind = EventKind::kNone;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: kind = EventKind::kScrollDown; break;
    case QAbstractSlider::SliderSingleStepSub: kind = EventKind::kScrollUp; break;
    case QAbstractSlider::SliderPageStepAdd: kind = EventKind::kPageDown; break;
    case QAbstractSlider::SliderPageStepSub: kind = EventKind::kPageUp; break;
    case QAbstractSlider::SliderToMinimum: kind = EventKind::kScrollTop; break;
    case QAbstractSlider::SliderToMaximum: kind = EventKind::kScrollBottom; break;
    default: return;  // slider moves are reported once, on release
  }
  // The thumb belongs to the procedure: undo the bar's own step.
  bar_->setSliderPosition(thumb_);
  if (onScroll) onScroll(kind);
}

void PagedList::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  EventKind kind = EventKind::kNone;
  // Down and Up are reported only at the last and first row; elsewhere the base class moves the
  // selection. In an empty list currentRow() is -1, so both are reported.
  if (event->key() == Qt::Key_Down && currentRow() >= count() - 1) kind = EventKind::kScrollDown;
  if (event->key() == Qt::Key_Up && currentRow() <= 0) kind = EventKind::kScrollUp;
  if (event->key() == Qt::Key_PageDown) kind = EventKind::kPageDown;
  if (event->key() == Qt::Key_PageUp) kind = EventKind::kPageUp;
  if (ctrl && event->key() == Qt::Key_Home) kind = EventKind::kScrollTop;
  if (ctrl && event->key() == Qt::Key_End) kind = EventKind::kScrollBottom;
  if (kind != EventKind::kNone && onScroll) {
    onScroll(kind);
    return;
  }
  QListWidget::keyPressEvent(event);
}

void PagedList::mousePressEvent(QMouseEvent* event) {
  // Looked up before the base class handles the press, since handlers run by it could change the
  // rows.
  const bool onRow = itemAt(event->position().toPoint()) != nullptr;
  pressing_ = true;
  QListWidget::mousePressEvent(event);
  pressing_ = false;
  if (onRow && onRowPressed) onRowPressed(event->button());
}

void PagedList::wheelEvent(QWheelEvent* event) {
  if (!paged_) {
    QListWidget::wheelEvent(event);
    return;
  }
  const int steps = event->angleDelta().y();
  // One step per wheel event, however large the angle. Purely sideways movement reports nothing
  // but is still accepted, so it does not pass to the parent.
  if (steps != 0 && onScroll) onScroll(steps > 0 ? EventKind::kScrollUp : EventKind::kScrollDown);
  event->accept();
}

void PagedList::resizeEvent(QResizeEvent* event) {
  QListWidget::resizeEvent(event);
  PlaceScrollBar();
}

void PagedList::PlaceScrollBar() {
  const int barWidth = bar_->sizeHint().width();
  const int frame = frameWidth();
  // Keeps the bar inside the frame: with width 200, frame 1 and a bar of 16, it starts at 183 and
  // leaves the last pixel to the frame.
  bar_->setGeometry(width() - frame - barWidth, frame, barWidth, height() - 2 * frame);
}

int QtCursorShape(int cursor) {
  switch (cursor) {
    case kCursorWait: return Qt::WaitCursor;
    case kCursorCross: return Qt::CrossCursor;
    case kCursorSizeVertical: return Qt::SizeVerCursor;
    case kCursorSizeHorizontal: return Qt::SizeHorCursor;
    case kCursorSizeNwSe: return Qt::SizeFDiagCursor;
    case kCursorSizeNeSw: return Qt::SizeBDiagCursor;
    case kCursorMove: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace velmor::ui::qt
