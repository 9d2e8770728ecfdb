// SPDX-License-Identifier: Apache-2.0
// The floor of the Performance Anchor Report: the same pages drawn directly
// with QPdfWriter and QPainter, texts formatted beforehand, no report object.
//
//   bench_report_floor RECORDS OUTPUT.pdf       one PDF of every record
//   bench_report_floor --files N DIRECTORY      N PDFs of one page each
//                                               (the floor of a batch)
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/report/anchor_data.h"

namespace bench = velmor::bench;

namespace {

// Draws the report's pages straight onto PDF writers and prints the wall time and page rate. main
// either lets the pages follow one another in a single writer or opens a new writer for each
// one-page file. Both ways run Prepare before a painter starts, since the coordinates in DrawPage
// count on its resolution and zero margins. The record texts are made inside DrawPage, so their
// formatting is timed too.
constexpr int kDpi = 1200;
constexpr long kPerPage = 42;
// Millimetres to device pixels, left unrounded: 25.4 mm gives 1200, 10 mm about 472.44.
double Px(double mm) { return mm * kDpi / 25.4; }

void Prepare(QPdfWriter& writer) {
  writer.setResolution(kDpi);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // With no margins the painter's origin is the corner of the paper, so Px(10) means 10 mm from
  // its edge.
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setTitle(bench::kTitle);
}

// One page: the title, a rule, the records from `first` and the page number.
void DrawPage(QPainter& painter, long first, long records, int page) {
  // The fonts are built on the first call, when the application object already exists, and reused
  // for later pages.
  static const QFont title = [] {
    QFont font("Arial");
    font.setPointSize(14);
    font.setBold(true);
    return font;
  }();
  static const QFont body = [] {
    QFont font("Arial");
    font.setPointSize(9);
    return font;
  }();
  static const QFont small = [] {
    QFont font("Arial");
    font.setPointSize(8);
    return font;
  }();
  const int flags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
  painter.setFont(title);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(Px(10), Px(12), Px(190), Px(7)), Qt::AlignLeft | flags, bench::kTitle);
  QPen rule(Qt::black);
  rule.setWidthF(Px(0.2));
  painter.setPen(rule);
  painter.drawLine(QPointF(Px(10), Px(22)), QPointF(Px(200), Px(22)));
  painter.setPen(Qt::black);
  painter.setFont(body);
  for (long i = first; i < first + kPerPage && i <= records; ++i) {
    // Row tops lie 6 mm apart from 25 mm down; the 42nd starts at 24 + 41 * 6 + 1 = 271 mm, clear
    // of the page number at 280.
    double y = 24 + (i - first) * 6 + 1;
    bench::AnchorRecord record = bench::MakeRecord(i);
    painter.drawText(QRectF(Px(10), Px(y), Px(20), Px(4)), Qt::AlignRight | flags,
                     QString::fromStdString(bench::NumberText(i)));
    painter.drawText(QRectF(Px(35), Px(y), Px(70), Px(4)), Qt::AlignLeft | flags,
                     QString::fromStdString(bench::CustomerText(i)));
    painter.drawText(QRectF(Px(110), Px(y), Px(40), Px(4)), Qt::AlignRight | flags,
                     QString::fromStdString(bench::AmountText(record.amount)));
    painter.drawText(QRectF(Px(155), Px(y), Px(45), Px(4)), Qt::AlignLeft | flags,
                     QString::fromStdString(bench::DateText(record)));
  }
  painter.setFont(small);
  painter.drawText(QRectF(Px(10), Px(280), Px(190), Px(4)), Qt::AlignHCenter | flags,
                   QString::number(page));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: bench_report_floor RECORDS OUTPUT.pdf\n"
                 "       bench_report_floor --files N DIRECTORY\n");
    return 1;
  }
  const bool files = std::strcmp(argv[1], "--files") == 0;
  if (files && argc < 4) return 1;
  // Must come before the application object, which picks its platform plugin while being
  // constructed.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);
  auto start = std::chrono::steady_clock::now();

  int pages = 0;
  if (files) {
    const long count = std::atol(argv[2]);
    for (long n = 1; n <= count; ++n) {
      QPdfWriter writer(QString::fromLocal8Bit(argv[3]) + QStringLiteral("/floor-%1.pdf").arg(n));
      Prepare(writer);
      // Declared after the writer, so it is destroyed first and finishes the PDF before the writer
      // goes, within each pass.
      QPainter painter(&writer);
      DrawPage(painter, 1, kPerPage, 1);
      ++pages;
    }
  } else {
    const long records = std::atol(argv[1]);
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    Prepare(writer);
    QPainter painter(&writer);
    // 100 records start pages at 1, 43 and 85; with 0 records the second condition still gives one
    // page without rows.
    for (long first = 1; first <= records || pages == 0; first += kPerPage) {
      // The painter has already begun the first page, so only later ones need a new page.
      if (pages > 0) writer.newPage();
      ++pages;
      DrawPage(painter, first, records, pages);
    }
    painter.end();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("floor: %d pages%s, %.3f s, %.0f pages/s\n", pages, files ? " in as many files" : "",
              seconds, pages / seconds);
  return 0;
}
