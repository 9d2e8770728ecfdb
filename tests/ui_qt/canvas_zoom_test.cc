// SPDX-License-Identifier: Apache-2.0
// The canvas zoomed on the Qt back end: the page drawn larger or smaller,
// its text at the zoomed size, and the mouse hitting and dragging what is
// drawn under it at every zoom.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

#include "tests/ui_qt/canvas_fixture.h"

namespace velmor::ui::qt {
namespace {

using canvas::Hit;
using canvas::kSelectBand;
using canvas::kSelectControl;

class CanvasZoomTest : public QtCanvasTest {
 protected:
  void SetUp() override {
    QtCanvasTest::SetUp();
    AddReportType({{"Lines"}});
    StoreDesign({Settings("1", 8500, 11700, 800, 3300, 6700, 7500),
                 Band(canvas::kPageHeader, 2, "PageHeader", 800, 500, 6700, 2700),
                 Band(canvas::kDetail, 3, "Lines", 0, 0, -1, 1000),
                 Control(canvas::kString, 2, 0, 1300, 1600, 400, "Logo"),  // below the detail band
                 Control(canvas::kLine, 2, 0, 950, 6700, 0),  // window y 1450
                 TextField(3000, 100, 3000, 500, 8)});
    Load();
    for (const canvas::ControlEntry& control : BandAt(2).controls) {
      const int32_t number = control.element.controlNumber;
      if (control.kind == canvas::kString) string_ = number;
      if (control.kind == canvas::kLine) line_ = number;
      if (control.kind == canvas::kTextField) textField_ = number;
    }
  }

  static store::ContentRecord TextField(int32_t x, int32_t y, int32_t width, int32_t height, int16_t points) {
    store::ContentRecord record = Control(canvas::kTextField, 2, x, y, width, height);
    store::ControlRecord control = store::DecodeControl(record.data);
    control.fontSize = points;
    return store::ContentRecord::Of(canvas::kTextField, control);
  }
  void ZoomTo(int percent) {
    canvas_.SetZoom(percent);
    Qt().ShowWholePage();
    Pump();
  }
  const canvas::Element& ElementOf(int32_t number) { return canvas_.FindControl(number)->element; }
  QPoint HandlePixel(int piece) {
    const canvas::Element& handle = canvas_.Primary().handles[piece];
    return Pixel(handle.windowX + handle.windowWidth / 2, handle.windowY + handle.windowHeight / 2);
  }

  int32_t string_ = 0, line_ = 0, textField_ = 0;
};

TEST_F(CanvasZoomTest, HitTestHandlesAndTextWorkAtEveryZoom) {
  QWidget* text = Qt().WidgetOf(string_);
  ASSERT_NE(text, nullptr);
  const QRect actual = text->geometry();
  const double actualPoints = text->font().pointSizeF();
  for (int zoom : {25, 50, 75, 200, 400}) {
    SCOPED_TRACE(zoom);
    ZoomTo(zoom);
    ASSERT_EQ(window_->GetInt(kWindow, Prop::kZoom), zoom);
    // Drawn at the zoom, written and read in units as before.
    EXPECT_NEAR(text->width(), 1600 * 0.096 * zoom / 100.0, 1);
    EXPECT_NEAR(text->x(), 800 * 0.096 * zoom / 100.0, 1);
    EXPECT_NEAR(text->font().pointSizeF(), actualPoints * zoom / 100.0, 0.01);
    EXPECT_EQ(window_->GetInt(string_, Prop::kWidth), 1600);

    // The thin line is hit on the pixel it is drawn on.
    canvas_.SetSelection(kSelectBand, 3, 0);
    canvas_.ShowSelection();
    Click(Pixel(4000, 1450));
    ASSERT_EQ(Selection(), (Hit{kSelectControl, 2, line_}));

    // Handles keep their screen size, and dragging one resizes.
    const canvas::Element& handle = canvas_.Primary().handles[canvas::HandleBox::kRightMiddle];
    EXPECT_NEAR(Qt().ToClientPixels(handle.windowWidth, 0).x() - Qt().ToClientPixels(0, 0).x(), 7, 1.5);
    const int32_t width = ElementOf(line_).width;
    const QPoint end = HandlePixel(canvas::HandleBox::kRightMiddle);
    Drag(end, end - QPoint(40, 0));
    EXPECT_EQ(Selection(), (Hit{kSelectControl, 2, line_}));
    EXPECT_NEAR(ElementOf(line_).width, width - 40 * 1000.0 / 96 * 100 / zoom, 2 * 1000.0 / 96 * 100 / zoom);
    EXPECT_EQ(ElementOf(line_).height, 0);
  }
  ZoomTo(100);
  EXPECT_EQ(text->geometry().topLeft(), actual.topLeft());
  EXPECT_DOUBLE_EQ(text->font().pointSizeF(), actualPoints);
}

// A zoom repaints the page once for all its controls: what the window shows
// afterwards must be the page drawn anew (the text field's inner parts
// included), and a control changed after the zoom must still be repainted
// on its own.
TEST_F(CanvasZoomTest, TheWindowShowsThePageDrawnAnewAfterEachZoom) {
  QWidget* top = Qt().TopLevel();
  auto shownAsDrawn = [&] {
    const QImage shown = top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawn = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shown.size() == drawn.size() && shown == drawn;
  };
  ZoomTo(100);  // a frame that shows the whole page down to 50 %
  for (int zoom : {50, 75, 100}) {
    SCOPED_TRACE(zoom);
    // The frame keeps its size: only what the zoom repaints is new.
    canvas_.SetZoom(zoom);
    Pump();
    EXPECT_TRUE(shownAsDrawn());
    const QImage before = top->grab().toImage();
    window_->SetInt(string_, Prop::kFontColor, zoom * 1000);
    Pump();
    ASSERT_NE(before, top->grab().toImage()) << "the change is drawn";
    EXPECT_TRUE(shownAsDrawn());
  }
}

// Regression: at 25 % a text field a few lines high showed the arrows of a
// scroll bar, which keeps its screen size, in place of its empty text.
TEST_F(CanvasZoomTest, ATextFieldShowsNoScrollBarItsZoomedTextDoesNotNeed) {
  auto* text = qobject_cast<QPlainTextEdit*>(Qt().WidgetOf(textField_));
  ASSERT_NE(text, nullptr);
  for (int zoom : {25, 50, 100, 400}) {
    SCOPED_TRACE(zoom);
    ZoomTo(zoom);
    EXPECT_FALSE(text->verticalScrollBar()->isVisible());
  }
  // Text that does not fit still scrolls.
  ZoomTo(400);
  text->setPlainText(QString("line\n").repeated(40));
  QApplication::processEvents();
  EXPECT_TRUE(text->verticalScrollBar()->isVisible());
}

// At 200 % with the grid shown, snapped drags of the text land on the grid
// that is drawn: the grid's lines lie on the page's pixels of its steps.
TEST_F(CanvasZoomTest, SnappedDragsLandOnTheDrawnGrid) {
  ZoomTo(200);
  canvas_.SetGrid(true);
  canvas_.SetSnap(true);
  Pump();
  QWidget* paper = Qt().WidgetOf(canvas_.Paper().controlNumber);
  ASSERT_NE(paper, nullptr);
  const QImage page = paper->grab().toImage();
  const QColor grid(200, 210, 230);
  // 40 units at 200 % and 96 dpi: 7.68 pixels, so every line is drawn.
  const int between = (Qt().ToClientPixels(0, 7 * 40 + 20) - paper->pos()).y();
  for (int step : {1, 5, 17}) {
    const QPoint line = Qt().ToClientPixels(step * 40, 0) - paper->pos();
    EXPECT_EQ(page.pixelColor(line.x(), between), grid) << step;
    EXPECT_NE(page.pixelColor(line.x() + 3, between), grid) << step;
  }
  const canvas::Element& text = ElementOf(string_);
  const int originX = text.windowX - text.x, originY = text.windowY - text.y;  // the band's
  const QPoint middle = Pixel(text.windowX + 800, text.windowY + 200);
  Click(middle);
  ASSERT_EQ(Selection(), (Hit{kSelectControl, 2, string_}));
  Drag(middle, middle + QPoint(37, 23));
  EXPECT_EQ(text.windowX % 40, 0) << text.windowX;
  EXPECT_EQ(text.windowY % 40, 0) << text.windowY;
  EXPECT_EQ(text.windowX, originX + text.x);
  EXPECT_EQ(text.windowY, originY + text.y);
  EXPECT_NEAR(text.x, 37 * 1000.0 / 96 / 2, 20);
  EXPECT_EQ(text.width, 1600);
  // The drawn control sits on the grid line the snap chose.
  EXPECT_EQ(Qt().WidgetOf(string_)->pos(), Qt().ToClientPixels(text.windowX, text.windowY));
}

// Regression: Fit width filled the view without its scroll bars, so the
// vertical scroll bar that came with the fitted page hid its right edge.
TEST_F(CanvasZoomTest, FitWidthShowsThePagesWholeWidth) {
  Qt().TopLevel()->resize(500, 400);
  QApplication::processEvents();
  canvas_.FitWidth();
  QApplication::processEvents();
  QWidget* viewport = Qt().Client()->parentWidget();
  ASSERT_NE(viewport, nullptr);
  EXPECT_LT(canvas_.Zoom(), 100);
  EXPECT_LE(Qt().Client()->width(), viewport->width());
  EXPECT_GT(Qt().Client()->width(), viewport->width() * 9 / 10) << "the width is filled";
}

// Regression: zooming in from a page smaller than the view scrolled to its
// right edge, and below its end, where the view's middle lay beside the
// centred page: a zoom in from the whole page showed blank paper.
TEST_F(CanvasZoomTest, ZoomKeepsThePointUnderTheViewsMiddle) {
  Qt().TopLevel()->resize(700, 600);
  QApplication::processEvents();
  QWidget* viewport = Qt().Client()->parentWidget();
  ASSERT_NE(viewport, nullptr);
  auto middle = [&] {
    const QPoint at = Qt().Client()->mapFrom(viewport, viewport->rect().center());
    return QPointF(double(at.x()) / Qt().Client()->width(), double(at.y()) / Qt().Client()->height());
  };
  canvas_.SetZoom(25);
  QApplication::processEvents();
  ASSERT_LT(Qt().Client()->width(), viewport->width());
  ASSERT_LT(Qt().Client()->height(), viewport->height());
  canvas_.SetZoom(200);
  QApplication::processEvents();
  EXPECT_NEAR(middle().x(), 0.5, 0.02) << "the middle of the whole page";
  EXPECT_NEAR(middle().y(), 0.5, 0.02);
  // A page larger than the view keeps the point that was under the middle.
  auto* bars = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget());
  ASSERT_NE(bars, nullptr);
  bars->horizontalScrollBar()->setValue(bars->horizontalScrollBar()->maximum() / 4);
  bars->verticalScrollBar()->setValue(bars->verticalScrollBar()->maximum() / 3);
  const QPointF before = middle();
  canvas_.SetZoom(400);
  QApplication::processEvents();
  EXPECT_NEAR(middle().x(), before.x(), 0.01);
  EXPECT_NEAR(middle().y(), before.y(), 0.01);
}

TEST_F(CanvasZoomTest, CtrlWheelIsAKeyOnlyWhereRegistered) {
  QWindow* handle = Qt().TopLevel()->windowHandle();
  ASSERT_NE(handle, nullptr);
  auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at(50, 50);
    QWheelEvent event(at, Qt().TopLevel()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(handle, &event);
  };
  auto next = [&]() -> Event {
    auto event = window_->Accept();
    return event ? *event : Event{};
  };
  wheel(120, Qt::ControlModifier);
  EXPECT_EQ(next().kind, EventKind::kNone) << "not registered";
  window_->RegisterKey(kWindow, kKeyCtrlWheelUp);
  window_->RegisterKey(kWindow, kKeyCtrlWheelDown);
  wheel(120, Qt::NoModifier);
  EXPECT_EQ(next().kind, EventKind::kNone) << "the plain wheel scrolls";
  wheel(120, Qt::ControlModifier);
  Event up = next();
  EXPECT_EQ(up.kind, EventKind::kAlertKey);
  EXPECT_EQ(up.key, kKeyCtrlWheelUp);
  wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(next().key, kKeyCtrlWheelDown);
}

}  // namespace
}  // namespace velmor::ui::qt
