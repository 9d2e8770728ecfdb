// SPDX-License-Identifier: Apache-2.0
// The floor of a batch of one-page invoices: what a program that knows the
// page beforehand pays to write it, N times, to N PDFs.
//
//   bench_batch_floor JOBS.jsonl N DIRECTORY     (in the store's directory)
//
// Before the clock starts, the engine prints the first job's invoice once to
// nowhere, recording where each control went and what it printed; the floor
// then draws those texts, lines, boxes and the logo (decoded once) with
// QPainter alone, no report object, into DIRECTORY/floor-1.pdf … N.
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/report/printer.h"
#include "tools/velmor-print/data.h"
#include "tools/velmor-print/host.h"
#include "tools/velmor-print/records.h"

namespace report = velmor::report;
namespace print = velmor::print;

namespace {

constexpr int kDpi = 1200;
double Px(double mm) { return mm * kDpi / 25.4; }

QColor Colour(int32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// One thing to draw, in device pixels.
struct Op {
  report::ControlKind kind;
  QRectF rect;
  QString text;
  QFont font;
  QColor colour;
  int flags = 0;
  int32_t line = 0, fill = report::kNoColour;
  bool round = false;
  double lineHeight = 0;  // check boxes: the box's side and the text's indent
  const QImage* image = nullptr;
};

QFont FontOf(const report::Report& report, const report::Control& control, QColor* colour) {
  const report::FontAttributes& own = control.attributes().font;
  const report::FontAttributes& base = report.attributes().font;
  std::string name = own.name && !own.name->empty()     ? *own.name
                     : base.name && !base.name->empty() ? *base.name
                                                        : "Arial";
  int size = own.size.value_or(base.size.value_or(10));
  int style = own.style && *own.style != 0 ? *own.style : base.style.value_or(400);
  QFont font(QString::fromStdString(name));
  font.setPointSizeF(size > 0 ? size : 10);
  font.setWeight(static_cast<QFont::Weight>(std::clamp(style & 0xFFF, 100, 900)));
  font.setItalic((style & report::kFontItalic) != 0);
  font.setUnderline((style & report::kFontUnderline) != 0);
  *colour = own.colour || base.colour ? Colour(own.colour.value_or(*base.colour)) : Qt::black;
  return font;
}

int Align(const report::Control& control) {
  switch (control.attributes().justify.value_or(report::Justify::kLeft)) {
    case report::Justify::kRight:
      return Qt::AlignRight;
    case report::Justify::kCentre:
      return Qt::AlignHCenter;
    case report::Justify::kLeft:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_batch_floor JOBS.jsonl N DIRECTORY\n");
    return 1;
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication application(argc, argv);

  std::ifstream jobs(argv[1]);
  std::string first;
  std::getline(jobs, first);
  nlohmann::ordered_json job = nlohmann::ordered_json::parse(first, nullptr, false);
  if (job.is_discarded() || !job.contains("data")) {
    std::fprintf(stderr, "bench_batch_floor: the first job has no inline data\n");
    return 1;
  }
  print::Host host;
  print::ReportType type;
  print::Design design;
  report::Report prepared;
  std::string problem = host.Open();
  if (problem.empty()) problem = host.FindType(job.value("type", ""), &type);
  if (problem.empty()) problem = host.FindDesign(type, job.value("design", ""), &design);
  if (problem.empty()) problem = host.Apply(type, design, std::nullopt, &prepared, nullptr);
  report::PageLayout page;
  if (problem.empty()) {
    report::Printer printer(prepared);
    report::PrintOptions options;
    options.format = report::OutputFormat::kNone;
    options.onPage = [&](const report::PageLayout& done) {
      if (done.pageNumber == 1) page = done;
    };
    print::DataReader reader(type, ".");
    std::istringstream data(job["data"].dump());
    report::Status status = printer.Begin(options);
    print::FeedResult fed = print::FeedRecords(reader, &data, prepared, printer);
    if (status) status = printer.End();
    problem = !status ? status.message : fed.dataProblem + fed.printProblem;
  }
  if (!problem.empty() || page.items.empty()) {
    std::fprintf(stderr, "bench_batch_floor: %s\n", problem.c_str());
    return 2;
  }

  std::vector<QImage> images;
  images.reserve(page.items.size());
  std::vector<Op> ops;
  for (const report::PlacedItem& placed : page.items) {
    const report::Control* control = prepared.FindControl(placed.controlNumber);
    if (placed.controlNumber == 0 || control == nullptr) continue;
    Op op;
    op.kind = control->kind();
    op.rect = QRectF(Px(placed.x), Px(placed.y), Px(placed.width), Px(placed.height));
    op.text = QString::fromStdString(placed.text).trimmed();
    op.font = FontOf(prepared, *control, &op.colour);
    op.flags = Align(*control) | Qt::AlignTop |
               (op.kind == report::ControlKind::kText ? Qt::TextWordWrap
                                                       : Qt::TextSingleLine | Qt::TextDontClip);
    op.line = control->attributes().lineColour.value_or(0);
    op.fill = control->attributes().fillColour.value_or(report::kNoColour);
    op.round = control->attributes().roundCorners.value_or(false);
    if (op.kind == report::ControlKind::kCheckBox) {
      QImage device(1, 1, QImage::Format_RGB32);
      device.setDotsPerMeterX(static_cast<int>(std::lround(kDpi / 25.4 * 1000)));
      device.setDotsPerMeterY(device.dotsPerMeterX());
      op.lineHeight = QFontMetricsF(op.font, &device).height();
    }
    if (op.kind == report::ControlKind::kImage) {
      images.emplace_back(QString::fromStdString(control->attributes().text.value_or("")));
      op.image = &images.back();
    }
    ops.push_back(std::move(op));
  }

  const long count = std::atol(argv[2]);
  auto start = std::chrono::steady_clock::now();
  for (long n = 1; n <= count; ++n) {
    QPdfWriter writer(QString::fromLocal8Bit(argv[3]) + QStringLiteral("/floor-%1.pdf").arg(n));
    writer.setResolution(kDpi);
    writer.setCreator("Velmor");
    writer.setTitle(QStringLiteral("Invoice"));
    writer.setPageSize(QPageSize(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter(&writer);
    QPen rule(Qt::black);
    rule.setWidthF(Px(0.2));
    for (const Op& op : ops) {
      switch (op.kind) {
        case report::ControlKind::kImage:
          if (!op.image->isNull()) painter.drawImage(op.rect, *op.image);
          break;
        case report::ControlKind::kLine:
        case report::ControlKind::kBox:
        case report::ControlKind::kGroup:
          if (op.line < 0) break;
          rule.setColor(Colour(op.line));
          painter.setPen(rule);
          painter.setBrush(op.fill < 0 ? QBrush(Qt::NoBrush) : QBrush(Colour(op.fill)));
          if (op.kind == report::ControlKind::kLine) {
            painter.drawLine(op.rect.topLeft(), op.rect.bottomRight());
          } else if (op.round) {
            double radius = std::min({op.rect.width() / 4, op.rect.height() / 4, Px(2.0)});
            painter.drawRoundedRect(op.rect, radius, radius);
          } else {
            painter.drawRect(op.rect);
          }
          break;
        case report::ControlKind::kCheckBox: {
          rule.setColor(op.colour);
          painter.setPen(rule);
          painter.setBrush(Qt::NoBrush);
          const double side = op.lineHeight * 0.7;
          painter.drawRect(QRectF(op.rect.x() + op.lineHeight * 0.1,
                                  op.rect.y() + (op.lineHeight - side) / 2, side, side));
          painter.setFont(op.font);
          painter.setPen(op.colour);
          painter.drawText(op.rect.adjusted(op.lineHeight, 0, 0, 0), op.flags, op.text);
          break;
        }
        default:
          if (op.text.isEmpty()) break;
          painter.setFont(op.font);
          painter.setPen(op.colour);
          painter.drawText(op.rect, op.flags, op.text);
          break;
      }
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("floor: %ld invoices in as many files, %.3f s, %.0f files/s (%zu items a page)\n",
              count, seconds, count / seconds, ops.size());
  return 0;
}
