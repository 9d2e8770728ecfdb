// The floor of the Performance Anchor Report: the same pages drawn directly
// with QPdfWriter and QPainter, texts formatted beforehand, no report object.
//
//   bench_report_floor RECORDS OUTPUT.pdf
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/report/anchor_data.h"

namespace bench = velmor::bench;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_report_floor RECORDS OUTPUT.pdf\n");
    return 1;
  }
  const long records = std::atol(argv[1]);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  auto start = std::chrono::steady_clock::now();

  constexpr int kDpi = 1200;
  auto px = [](double mm) { return mm * kDpi / 25.4; };
  QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
  writer.setResolution(kDpi);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setTitle(bench::kTitle);
  QPainter painter(&writer);
  QFont title("Arial");
  title.setPointSize(14);
  title.setBold(true);
  QFont body("Arial");
  body.setPointSize(9);
  QFont small("Arial");
  small.setPointSize(8);
  const int flags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;

  int pages = 0;
  for (long first = 1; first <= records || pages == 0; first += 42) {
    if (pages > 0) writer.newPage();
    ++pages;
    painter.setFont(title);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(px(10), px(12), px(190), px(7)), Qt::AlignLeft | flags, bench::kTitle);
    QPen rule(Qt::black);
    rule.setWidthF(px(0.2));
    painter.setPen(rule);
    painter.drawLine(QPointF(px(10), px(22)), QPointF(px(200), px(22)));
    painter.setPen(Qt::black);
    painter.setFont(body);
    for (long i = first; i < first + 42 && i <= records; ++i) {
      double y = 24 + (i - first) * 6 + 1;
      bench::AnchorRecord record = bench::MakeRecord(i);
      painter.drawText(QRectF(px(10), px(y), px(20), px(4)), Qt::AlignRight | flags,
                       QString::fromStdString(bench::NumberText(i)));
      painter.drawText(QRectF(px(35), px(y), px(70), px(4)), Qt::AlignLeft | flags,
                       QString::fromStdString(bench::CustomerText(i)));
      painter.drawText(QRectF(px(110), px(y), px(40), px(4)), Qt::AlignRight | flags,
                       QString::fromStdString(bench::AmountText(record.amount)));
      painter.drawText(QRectF(px(155), px(y), px(45), px(4)), Qt::AlignLeft | flags,
                       QString::fromStdString(bench::DateText(record)));
    }
    painter.setFont(small);
    painter.drawText(QRectF(px(10), px(280), px(190), px(4)), Qt::AlignHCenter | flags,
                     QString::number(pages));
  }
  painter.end();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("floor: %ld records, %d pages, %.3f s, %.0f pages/s\n", records, pages, seconds,
              pages / seconds);
  return 0;
}
