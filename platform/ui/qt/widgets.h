// SPDX-License-Identifier: Apache-2.0
// The widgets of the Qt back end that Qt does not offer as they are: shapes
// (box, line, region) painted from colour values, an image that shows its
// file name when the file cannot be read, a spin box that lets out-of-range
// input through so that it can be rejected visibly, and a list whose scroll
// bar reports scroll requests instead of scrolling (the procedure fetches
// the next page itself).
//
// Colour values are the platform's: red in the low byte, blue in the high
// byte, -1 = no colour.
#pragma once

#include <string>

#include "platform/barcode/barcode.h"

#include <QColor>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/ui/toolkit.h"

class QPainter;

namespace velmor::ui::qt {

QColor ToQColor(int value);  // invalid QColor for -1
int FromQColor(const QColor& colour);
// The font of a spec over a base font: blank name, size 0 and style 0 keep
// the base's.
QFont QtFont(const FontSpec& spec, const QFont& base);
// The Qt cursor shape of a toolkit cursor value.
int QtCursorShape(int cursor);

// Box, region or line, painted from kColor / kFillColor / kRound. A line
// runs from the top-left to the bottom-right corner of its rectangle, which
// is one pixel larger than the line's extent so that a width or height of 0
// still shows.
class ShapeWidget : public QWidget {
 public:
  enum class Shape { kBox, kRegion, kLine };
  ShapeWidget(Shape shape, QWidget* parent);

  void SetColor(int value);
  void SetFill(int value);
  void SetRound(bool round);
  // Grid lines every step pixels from the client area's origin; 0 = none.
  void SetGrid(double stepX, double stepY);
  Shape shape() const { return shape_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Shape shape_;
  int color_;
  int fill_ = -1;
  bool round_ = false;
  double gridX_ = 0, gridY_ = 0;
  void PaintGrid(QPainter& painter) const;
};

class ImageWidget : public QWidget {
 public:
  explicit ImageWidget(QWidget* parent) : QWidget(parent) {}
  void SetFile(const QString& fileName);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString fileName_;
  QPixmap pixmap_;
  bool barcode_ = false;  // the text names a code to draw, not a file
  barcode::Options barcodeOptions_;
  std::string barcodeValue_;
};

// Integer spin box whose typed text may leave the range; Check() on Enter
// and on leaving the field hands an out-of-range value to the reject
// callback, which restores the last good value. The range is the declared
// one for typed input only: a value the program sets is held as it is,
// outside the range too (the box widens to show it). Without a declared
// range any value is taken. With blank-when-zero, 0 shows as nothing.
class RangeSpin : public QSpinBox {
 public:
  explicit RangeSpin(QWidget* parent);
  std::function<void()> onReject;  // the typed value was outside the range
  std::function<void()> onAccept;  // the value was accepted (Enter or leaving)
  std::function<void()> onStep;    // an arrow, an arrow key or the wheel moved the value
  QLineEdit* editor() const { return lineEdit(); }
  QString TextOf(int value) const { return textFromValue(value); }
  void stepBy(int steps) override;

  void SetLow(int low);
  void SetHigh(int high);
  int low() const { return low_; }
  int high() const { return high_; }
  // Shows a value the program sets, whatever the declared range.
  void Hold(int value);
  void SetBlankWhenZero(bool blank);

 protected:
  QValidator::State validate(QString& text, int& pos) const override;
  QString textFromValue(int value) const override;
  int valueFromText(const QString& text) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // True when the text is a number inside the range, the value the
  // program set, or empty.
  bool Check();
  void Widen(int value);

  int low_;
  int high_;
  int held_ = 0;
  bool blankZero_ = false;
};

// A list showing one page of rows. With the paged scroll bar on, its own
// scroll bar is replaced by one whose moves are reported through onScroll
// and whose thumb stays where the procedure puts it (SetThumb, 0..100).
// Keys past the first or last row and the wheel are reported the same way.
class PagedList : public QListWidget {
 public:
  explicit PagedList(QWidget* parent);
  std::function<void(EventKind)> onScroll;
  // A press of the mouse on a row, whether or not it moved the highlight
  // (button: Qt::LeftButton or Qt::RightButton).
  std::function<void(int button)> onRowPressed;
  bool pressing() const { return pressing_; }

  void SetPagedScrollBar(bool on);
  bool pagedScrollBar() const { return paged_; }
  void SetThumb(int percent);
  int thumb() const { return thumb_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceScrollBar();
  void Action(int action);

  QScrollBar* bar_;
  bool paged_ = false;
  bool pressing_ = false;
  int thumb_ = 0;
};

}  // namespace velmor::ui::qt
