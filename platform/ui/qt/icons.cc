// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/qt/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>

namespace velmor::ui::qt {
namespace {

// Every icon is drawn on a 16 x 16 grid and rendered at several pixel sizes.
using Painter = std::function<void(QPainter&)>;

// Changing a colour here recolours each icon that draws with it: kRed, for one, is the cross, the
// alignment guide and the exit arrow.
const QColor kInk(40, 40, 48);
const QColor kPaper(255, 255, 255);
const QColor kBand(120, 160, 220);
const QColor kBandDark(60, 100, 170);
const QColor kGreen(40, 150, 60);
const QColor kRed(200, 40, 40);
const QColor kYellow(236, 190, 60);
const QColor kControl(250, 240, 200);

// The width is in grid units and grows with the painter's scale: 1.0 is one pixel at size 16 and
// three at size 48.
QPen Ink(double width = 1.0) { return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A page with its top right corner cut off and folded. For the rectangle (2.5, 1.5, 10, 13) the
// right edge is 12.5, so the cut runs from (9, 1.5) to (12.5, 5), and the polyline through (9, 5)
// draws the flap.
void Sheet(QPainter& p, QRectF r) {
  const double fold = 3.5;
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(Ink());
  p.setBrush(kPaper);
  p.drawPath(path);
  p.drawPolyline(QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                            QPointF(r.right(), r.top() + fold)}));
}

// A disc with a plus, or a minus when `plus` is false. At the default centre its edge reaches 12 +
// 3.6 + 0.4 for half the pen, exactly 16, so a larger radius or a centre further out would be
// clipped.
void Badge(QPainter& p, QColor colour, bool plus, QPointF centre = QPointF(12, 12)) {
  p.setPen(QPen(colour.darker(130), 0.8));
  p.setBrush(colour);
  p.drawEllipse(centre, 3.6, 3.6);
  p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(centre + QPointF(-2, 0), centre + QPointF(2, 0));
  if (plus) p.drawLine(centre + QPointF(0, -2), centre + QPointF(0, 2));
}

void Cross(QPainter& p, QPointF centre = QPointF(12, 12)) {
  p.setPen(QPen(kRed, 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre + QPointF(-2.5, -2.5), centre + QPointF(2.5, 2.5));
  p.drawLine(centre + QPointF(-2.5, 2.5), centre + QPointF(2.5, -2.5));
}

// Only the case takes `body`; shutter and label keep fixed colours. They are painted after the
// case because its fill would hide them.
void Floppy(QPainter& p, QColor body) {
  QPainterPath path;
  path.moveTo(1.5, 1.5);
  path.lineTo(12.5, 1.5);
  path.lineTo(14.5, 3.5);
  path.lineTo(14.5, 14.5);
  path.lineTo(1.5, 14.5);
  path.closeSubpath();
  p.setPen(Ink());
  p.setBrush(body);
  p.drawPath(path);
  p.setBrush(QColor(225, 225, 230));
  p.drawRect(QRectF(4, 1.5, 7, 4.5));
  p.setBrush(kPaper);
  p.drawRect(QRectF(3.5, 8.5, 9, 6));
  p.setPen(QPen(QColor(150, 150, 160), 0.8));
  p.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
  p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
}

// A half-turn arrow: back to the left for undo, on to the right for redo.
void TurnArrow(QPainter& p, bool forward) {
  p.save();
  if (forward) {
    // Together the two calls map x to 16 - x, so the arrow tip at 1.5 lands on 14.5. Scaling first
    // would send the picture off the left of the grid. The save and restore around the drawing
    // keep the mirroring from reaching whatever is drawn next.
    p.translate(16, 0);
    p.scale(-1, 1);
  }
  QPainterPath path;
  path.moveTo(4, 6);
  path.cubicTo(QPointF(9, 2.5), QPointF(15, 5), QPointF(13.5, 10.5));
  path.cubicTo(QPointF(12.5, 13.5), QPointF(9, 14), QPointF(7, 13.5));
  // drawPath fills open curves as well, so without this a brush left from earlier drawing would
  // fill the bend.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kBandDark, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(kBandDark, 0.8));
  p.setBrush(kBandDark);
  p.drawPolygon(QPolygonF({QPointF(1.5, 7.5), QPointF(7, 2), QPointF(7.5, 8.5)}));
  p.restore();
}

void Arrow(QPainter& p, QPointF from, QPointF to, QColor colour) {
  p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(from, to);
  QPointF direction = to - from;
  // The lower bound avoids dividing by zero when both points are the same; the direction is then
  // zero and the head shrinks to a point.
  const double length = std::max(0.01, std::hypot(direction.x(), direction.y()));
  direction /= length;
  const QPointF normal(-direction.y(), direction.x());
  p.setBrush(colour);
  // The tip goes 1.2 beyond `to` and the base lies 2.5 behind it, 5 wide. From (8.5, 8) to (14.5,
  // 8) the direction is (1, 0), which puts the tip at (15.7, 8) and the base corners at (12, 10.5)
  // and (12, 5.5).
  p.drawPolygon(QPolygonF({to + direction * 1.2, to - direction * 2.5 + normal * 2.5,
                           to - direction * 2.5 - normal * 2.5}));
}

void Stripes(QPainter& p, QRectF area, int count, QColor fill) {
  // Each stripe fills its pitch less a gap of 1.5. A height of 8 with two stripes gives a pitch of
  // 4 and stripes 2.5 high. `count` must be positive and the pitch above 1.5, or no height is left
  // to draw.
  const double pitch = area.height() / count;
  p.setPen(QPen(kBandDark, 0.8));
  p.setBrush(fill);
  for (int i = 0; i < count; ++i) p.drawRect(QRectF(area.left(), area.top() + i * pitch + 0.5, area.width(), pitch - 1.5));
}

// The inner line stops 2 units short of either side, so the box has to be wider than 4.
void ControlBox(QPainter& p, QRectF r) {
  p.setPen(Ink(0.9));
  p.setBrush(kControl);
  p.drawRect(r);
  p.setPen(QPen(kInk, 1.0));
  p.drawLine(QPointF(r.left() + 2, r.center().y()), QPointF(r.right() - 2, r.center().y()));
}

// Three bars of different lengths against a guide line; `edge` 0 left,
// 1 right, 2 top, 3 bottom.
void Align(QPainter& p, int edge) {
  // For top and bottom the guide lies flat and the bars stand upright; for left and right it is
  // the other way round.
  const bool vertical = edge >= 2;
  p.setPen(QPen(kRed, 1.2));
  const double guide = (edge == 0 || edge == 2) ? 2 : 14;
  if (vertical) p.drawLine(QPointF(1, guide), QPointF(15, guide));
  else p.drawLine(QPointF(guide, 1), QPointF(guide, 15));
  const double lengths[] = {10, 6, 8};
  p.setPen(QPen(kBandDark, 0.8));
  p.setBrush(kBand);
  for (int i = 0; i < 3; ++i) {
    const double across = 2.5 + i * 4;
    // Bars start one unit after a guide at 2, or end one unit before a guide at 14. For the right
    // edge the lengths 10, 6 and 8 start at 3, 7 and 5, and all end at 13.
    const double start = (edge == 0 || edge == 2) ? guide + 1 : guide - 1 - lengths[i];
    if (vertical) p.drawRect(QRectF(across, start, 3, lengths[i]));
    else p.drawRect(QRectF(start, across, lengths[i], 3));
  }
}

// Two rectangles brought to the same width, height or both.
void SameSize(QPainter& p, bool width, bool height) {
  p.setPen(QPen(kBandDark, 0.8));
  p.setBrush(kBand);
  p.drawRect(QRectF(1.5, 1.5, 6, 6));
  p.setBrush(kControl);
  // A dimension being matched gets the first rectangle's 6 units, the other stays smaller. Height
  // alone gives 4 by 6, and the red line below marks the matched side.
  p.drawRect(QRectF(9, 9, width ? 6 : 4, height ? 6 : 3.5));
  p.setPen(QPen(kRed, 1.0));
  if (width) p.drawLine(QPointF(9, 7), QPointF(15, 7));
  if (height) p.drawLine(QPointF(7.5, 9), QPointF(7.5, 15));
}

void CheckBox(QPainter& p, bool on) {
  p.setPen(Ink());
  p.setBrush(kPaper);
  p.drawRect(QRectF(2.5, 2.5, 11, 11));
  if (!on) return;
  p.setPen(QPen(kGreen, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 5)}));
}

// Built on the first call and constant afterwards. Keys must be upper case without an extension,
// since that is the form Key produces; an entry written otherwise would not be found.
const std::map<std::string, Painter, std::less<>>& Painters() {
  static const std::map<std::string, Painter, std::less<>> painters = {
      {"FILNEW", [](QPainter& p) {
         Sheet(p, QRectF(2.5, 1.5, 10, 13));
         p.setPen(QPen(kYellow.darker(120), 1.2));
         p.setBrush(kYellow);
         p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
       }},
      {"FILOPEN", [](QPainter& p) {
         p.setPen(Ink());
         p.setBrush(kYellow.darker(115));
         p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(13.5, 5),
                                  QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
         p.setBrush(kYellow);
         p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
       }},
      {"FILSAVE", [](QPainter& p) { Floppy(p, QColor(70, 110, 190)); }},
      {"TODISK", [](QPainter& p) {
         Floppy(p, QColor(110, 110, 130));
         Arrow(p, QPointF(12.5, 1), QPointF(12.5, 7), kGreen);
       }},
      {"FROMDISK", [](QPainter& p) {
         Floppy(p, QColor(110, 110, 130));
         Arrow(p, QPointF(12.5, 7), QPointF(12.5, 1), kGreen);
       }},
      {"S_EXIT", [](QPainter& p) {
         p.setPen(Ink());
         p.setBrush(QColor(170, 120, 70));
         p.drawRect(QRectF(2.5, 1.5, 7, 13));
         p.setBrush(kYellow);
         p.drawEllipse(QPointF(8, 8.5), 0.8, 0.8);
         Arrow(p, QPointF(8.5, 8), QPointF(14.5, 8), kRed);
       }},
      {"UNDO", [](QPainter& p) { TurnArrow(p, false); }},
      {"REDO", [](QPainter& p) { TurnArrow(p, true); }},
      {"LAYOUT", [](QPainter& p) {
         Sheet(p, QRectF(2.5, 1.5, 11, 13));
         p.setPen(QPen(kBandDark, 1.0));
         for (double y : {5.0, 8.0, 11.0}) p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
         p.setPen(QPen(kRed, 1.0));
         p.drawRect(QRectF(4, 3.5, 8, 9));
       }},
      {"BANDVIEW", [](QPainter& p) {
         Sheet(p, QRectF(1.5, 1.5, 13, 13));
         Stripes(p, QRectF(3.5, 5, 9, 8.5), 3, kBand);
       }},
      {"FORMVIEW", [](QPainter& p) {
         Sheet(p, QRectF(1.5, 1.5, 13, 13));
         p.setPen(QPen(kBandDark, 1.0));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(3.5, 5, 9, 8));
         p.drawLine(QPointF(3.5, 7.5), QPointF(12.5, 7.5));
       }},
      {"BANDNEW", [](QPainter& p) {
         Stripes(p, QRectF(1, 2, 11, 8), 2, kBand);
         Badge(p, kGreen, true);
       }},
      {"BANDDEL", [](QPainter& p) {
         Stripes(p, QRectF(1, 2, 11, 8), 2, kBand);
         Cross(p);
       }},
      {"LISTNUM", [](QPainter& p) {
         Stripes(p, QRectF(1.5, 1.5, 13, 13), 3, kBand);
         p.setPen(QPen(Qt::white, 1.2));
         // These heights must follow the stripes: 13 / 3 puts them at about 2.0 to 4.8, 6.3 to 9.2
         // and 10.7 to 13.5, and one white line falls inside each.
         for (double y : {3.8, 8.2, 12.5}) p.drawLine(QPointF(6, y), QPointF(12, y));
       }},
      {"NEWCONT", [](QPainter& p) {
         ControlBox(p, QRectF(1.5, 3.5, 10, 6));
         Badge(p, kGreen, true);
       }},
      {"DELCONT", [](QPainter& p) {
         ControlBox(p, QRectF(1.5, 3.5, 10, 6));
         Cross(p);
       }},
      {"PROPCONT", [](QPainter& p) {
         ControlBox(p, QRectF(1.5, 1.5, 10, 6));
         p.setPen(Ink());
         p.setBrush(kPaper);
         // Painted after the control box, so that the sheet covers its lower right corner.
         p.drawRect(QRectF(6.5, 7.5, 8, 7));
         p.setPen(QPen(kBandDark, 1.0));
         for (double y : {9.5, 11.5, 13.0}) p.drawLine(QPointF(8, y), QPointF(13, y));
       }},
      {"A_LEFT", [](QPainter& p) { Align(p, 0); }},
      {"A_RIGHT", [](QPainter& p) { Align(p, 1); }},
      {"A_TOP", [](QPainter& p) { Align(p, 2); }},
      {"A_BOTT", [](QPainter& p) { Align(p, 3); }},
      {"A_SSIZE", [](QPainter& p) { SameSize(p, true, true); }},
      {"A_SHEIGH", [](QPainter& p) { SameSize(p, false, true); }},
      {"A_SWIDT", [](QPainter& p) { SameSize(p, true, false); }},
      {"CHECKON", [](QPainter& p) { CheckBox(p, true); }},
      {"CHECKOFF", [](QPainter& p) { CheckBox(p, false); }},
      {"PILNED", [](QPainter& p) {
         p.setPen(Ink());
         p.setBrush(kYellow);
         p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(14.5, 5),
                                  QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
         Arrow(p, QPointF(8, 7), QPointF(8, 12.5), kBandDark);
       }},
      {"OK", [](QPainter& p) {
         // The same stroke is drawn twice, wide and dark, then narrow and bright, which leaves a
         // rim of (3.2 - 1.8) / 2 = 0.7 on both sides.
         p.setPen(QPen(kGreen.darker(125), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
         p.setPen(QPen(kGreen, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
       }},
      {"CANCEL", [](QPainter& p) {
         p.setPen(QPen(kRed.darker(130), 0.8));
         p.setBrush(kRed);
         p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
         p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
         p.drawLine(QPointF(5.3, 10.7), QPointF(10.7, 5.3));
       }},
      {"HELP", [](QPainter& p) {
         p.setPen(QPen(QColor(40, 90, 170), 1.0));
         p.setBrush(QColor(70, 130, 210));
         p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
         QFont font("Sans");
         // Pixel size counts in grid units here, so the scaled painter draws the mark 11 pixels
         // high at size 16 and 33 at size 48.
         font.setPixelSize(11);
         font.setBold(true);
         p.setFont(font);
         p.setPen(Qt::white);
         p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, "?");
       }},
  };
  return painters;
}

// Cuts the name at its last dot and upper-cases the rest: "filnew.bmp" becomes "FILNEW". A
// directory prefix is kept, so a name with a path matches no entry.
std::string Key(std::string_view name) {
  std::string key(name);
  if (const auto dot = key.rfind('.'); dot != std::string::npos) key.resize(dot);
  // The unsigned char parameter matters: toupper is undefined for the negative values a plain char
  // can hold.
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
  return key;
}

}  // namespace

// Gives a null icon for an unknown name, which a caller can test with isNull. Icons are not
// cached, so each call draws all four sizes again. QPixmap needs the Qt GUI application object to
// exist first.
QIcon DrawnIcon(std::string_view name) {
  const auto found = Painters().find(Key(name));
  if (found == Painters().end()) return QIcon();
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents, so it has to be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit grid onto the pixmap: factors 1, 1.5, 2 and 3 for the four sizes.
    painter.scale(size / 16.0, size / 16.0);
    found->second(painter);
    // Painting has to finish before the pixmap is handed to the icon, as a pixmap should not be
    // copied while a painter is active on it.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

// Lists the keys in the map's sorted order. The views point into the keys of the static table and
// stay valid only because that table is not changed after it is built.
const std::vector<std::string_view>& DrawnIconNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    for (const auto& entry : Painters()) all.push_back(entry.first);
    return all;
  }();
  return names;
}

}  // namespace velmor::ui::qt
