// SPDX-License-Identifier: Apache-2.0
// Laying out one band of a report for one printing: resolving each visible
// control's font, size, text, image and check state from the report's
// attributes and the field values current now. Internal to the engine.
//
// Lengths are millimetres; item rectangles are relative to the band's origin.
// A Layouter is made for one print run: it caches control styles and images
// by control number and path, so the report's controls must not change while
// it lives. Problems (an unreadable image, text that does not fit) are added
// to the warnings once per control, never thrown.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/barcode/barcode.h"
#include "platform/report/picture.h"
#include "platform/report/report.h"

namespace velmor::report::internal {

struct ControlStyle {
  QFont font;  // shared with every other style of an equal font
  QColor textColour;
  QPen textPen;  // of textColour, as QPainter makes one from a colour
  double lineHeightMm = 0;
  Justify justify = Justify::kLeft;
  bool transparent = false;
  ::report::Picture picture;  // the control's text read as a picture
};

struct Item {
  const Control* control = nullptr;
  QRectF rect;  // mm, relative to the band origin
  QString text;
  bool checked = false;
  bool pageNumber = false;  // text is the page number, filled when painted
  std::shared_ptr<const QImage> image;
  std::shared_ptr<const barcode::Symbol> barcode;  // null: the value cannot be encoded
  const ControlStyle* style = nullptr;
  Value value;  // a field's value as the data held it, when the layouter keeps values
};

struct LaidBand {
  const Band* band = nullptr;
  double xMm = 0, yMm = 0;  // band position attributes, mm
  double widthMm = 0, heightMm = 0;
  std::vector<Item> items;
};

class Layouter {
 public:
  Layouter(const Report& report, std::vector<std::string>* warnings);

  // pageNumber sizes page-number fields of default width. The band's items
  // go into `spare`'s storage when one is given (a band printed before),
  // which saves allocating them anew for every record.
  LaidBand Layout(const Band& band, int pageNumber, std::vector<Item>* spare = nullptr);

  // Image files are read only from inside this directory (empty: anywhere).
  void SetImagesWithin(std::string directory) { imagesWithin_ = std::move(directory); }
  // Items of fields, texts and check boxes carry their values (for outputs
  // of cells).
  void SetKeepValues(bool on) { keepValues_ = on; }

  double ToMm(double reportLength) const;
  // The text a page-number field prints on a page.
  QString PageNumberText(const Control& control, int pageNumber) const;

 private:
  const ControlStyle& StyleOf(const Control& control);
  std::shared_ptr<const QImage> ImageOf(const Control& control);
  QString FieldText(const ControlStyle& style, const Value& value);
  const Value* ValueOf(const Control& control) const;
  void Warn(const Control& control, const std::string& text);
  double DefaultBandHeightMm(const Band& band, const std::vector<Item>& items) const;

  const Report& report_;
  std::vector<std::string>* warnings_;
  std::map<int32_t, ControlStyle> styles_;
  std::vector<QFont> fonts_;  // one of each font the styles use
  std::map<std::string, std::shared_ptr<const QImage>> files_;
  std::set<int32_t> warned_;
  std::string imagesWithin_;
  bool keepValues_ = false;
};

// Millimetres of a QImage at its own resolution (96 dpi when it has none).
QSizeF NaturalSizeMm(const QImage& image);

}  // namespace velmor::report::internal
