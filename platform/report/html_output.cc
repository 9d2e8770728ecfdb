// SPDX-License-Identifier: Apache-2.0
// One self-contained HTML file: every page a block of the paper's size. The
// painter draws everything but text into an SVG of the page, inlined as the
// page's bottom layer (boxes, lines, check boxes, images as data URIs, and
// whatever else the engine draws); each text is an absolutely placed block
// of real, selectable text in the report's fonts above it. Nothing is
// fetched from the network.
#include <QBuffer>
#include <QFontInfo>
#include <QSvgGenerator>
#include <cmath>
#include <cstdio>

#include "platform/report/output.h"
#include "platform/report/output_files.h"
#include "platform/report/paint.h"

namespace velmor::report::internal {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int kVectorDpi = 300;

bool LooksLikeHtml(std::string_view head, const std::string&) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head = head.substr(3);
  size_t start = head.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  std::string opening(head.substr(start, 14));
  for (char& c : opening) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return opening.rfind("<!doctype html", 0) == 0 || opening.rfind("<html", 0) == 0;
}

void AppendEscaped(std::string* out, const QString& text) {
  for (char c : text.toStdString()) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      case '\r': break;
      default:
        // Control characters other than tab and new line are not HTML.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') break;
        *out += c;
    }
  }
}

std::string Mm(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3fmm", value);
  return text;
}

// A CSS font family list: the report's font, the family Qt resolved it to,
// and the generic family of its kind.
std::string FontFamilies(const QFont& font) {
  std::string families;
  auto add = [&families](const QString& name) {
    std::string quoted;
    AppendEscaped(&quoted, QString(name).remove('\''));
    if (quoted.empty()) return;
    if (!families.empty()) families += ",";
    families += "'" + quoted + "'";
  };
  add(font.family());
  const QFontInfo resolved(font);
  if (resolved.family() != font.family()) add(resolved.family());
  const QString real = resolved.family();
  const char* generic = resolved.fixedPitch()                                         ? "monospace"
                        : real.contains("Serif") && !real.contains("Sans")            ? "serif"
                        : font.styleHint() == QFont::Serif || font.styleHint() == QFont::Times ? "serif"
                                                                                               : "sans-serif";
  return families + "," + generic;
}

class HtmlOutput : public PageOutput, public ItemSink {
 public:
  HtmlOutput(std::string target, std::string title)
      : file_(std::move(target), FileKind{"HTML", LooksLikeHtml}), title_(std::move(title)) {}
  ~HtmlOutput() override { Discard(); }

  bool Open(std::string* error) {
    if (!file_.Open(error)) return false;
    std::string head =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"generator\" content=\"Velmor\">\n<title>";
    AppendEscaped(&head, QString::fromStdString(title_));
    head +=
        "</title>\n<style>\n"
        "body{margin:0;background:#d8d8d8}\n"
        ".page{position:relative;overflow:hidden;background:#fff;margin:0 0 4mm 0}\n"
        ".page>svg{position:absolute;left:0;top:0;width:100%;height:100%}\n"
        ".t{position:absolute;margin:0;padding:0;white-space:pre;overflow:visible}\n"
        ".w{white-space:pre-wrap;overflow:hidden;overflow-wrap:break-word}\n"
        "@media print{body{background:none}.page{margin:0;break-after:page}}\n"
        "</style>\n</head>\n<body>\n";
    return Write(head, error);
  }

  QPainter* StartPage(double widthMm, double heightMm, std::string* error) override {
    if (!pageSizeWritten_) {
      pageSizeWritten_ = true;
      if (!Write("<style>@page{size:" + Mm(widthMm) + " " + Mm(heightMm) + ";margin:0}</style>\n",
                 error)) {
        return nullptr;
      }
    }
    page_ = "<div class=\"page\" style=\"width:" + Mm(widthMm) + ";height:" + Mm(heightMm) + "\">\n";
    texts_.clear();
    vectors_.buffer().clear();
    vectors_.open(QIODevice::WriteOnly);
    generator_ = std::make_unique<QSvgGenerator>();
    generator_->setOutputDevice(&vectors_);
    const QSize size(std::max(1, static_cast<int>(std::lround(widthMm * kVectorDpi / kMmPerInch))),
                     std::max(1, static_cast<int>(std::lround(heightMm * kVectorDpi / kMmPerInch))));
    generator_->setSize(size);
    generator_->setViewBox(QRect(QPoint(0, 0), size));
    generator_->setResolution(kVectorDpi);
    if (!painter_.begin(generator_.get())) {
      *error = "cannot draw a page of " + file_.target();
      return nullptr;
    }
    return &painter_;
  }

  bool FinishPage(std::string* error) override {
    painter_.end();
    generator_.reset();
    vectors_.close();
    // The SVG document without its XML declaration, title and description
    // is an SVG element of the page.
    QByteArray svg = vectors_.buffer();
    qsizetype start = svg.indexOf("<svg");
    if (start > 0) svg.remove(0, start);
    for (const char* element : {"title", "desc"}) {
      qsizetype open = svg.indexOf(QByteArray("<") + element + ">");
      qsizetype close = svg.indexOf(QByteArray("</") + element + ">");
      if (open >= 0 && close > open) svg.remove(open, close - open + qstrlen(element) + 3);
    }
    page_ += svg.toStdString();
    page_ += texts_;
    page_ += "</div>\n";
    return Write(page_, error);
  }

  bool Commit(std::string* error) override {
    if (!Write("</body>\n</html>\n", error)) {
      file_.Discard();
      return false;
    }
    if (!file_.Commit(error)) return false;
    files_.push_back(file_.target());
    return true;
  }

  void Discard() override {
    if (painter_.isActive()) painter_.end();
    generator_.reset();
    file_.Discard();
  }

  double dpi() const override { return kVectorDpi; }
  ItemSink* items() override { return this; }
  bool paintsText() const override { return false; }

  void PlaceBand(const LaidBand&, double, double) override {}

  void PlaceItem(const Item& item, const QRectF& mm, const QString& text) override {
    if (item.style == nullptr || text.isEmpty()) return;
    const ControlStyle& style = *item.style;
    QRectF box = mm;
    bool wraps = false;
    switch (item.control->kind()) {
      case ControlKind::kText:
        wraps = true;
        break;
      case ControlKind::kCheckBox:
        box.adjust(style.lineHeightMm, 0, 0, 0);
        break;
      case ControlKind::kGroup: {
        // The caption sits on the frame, as wide as it needs.
        box = QRectF(mm.x() + style.lineHeightMm / 2, mm.y(), 0, style.lineHeightMm);
        break;
      }
      case ControlKind::kString:
      case ControlKind::kField:
        break;
      case ControlKind::kImage:
      case ControlKind::kBox:
      case ControlKind::kLine:
      case ControlKind::kBarcode:  // its text belongs to the symbol's drawing
        return;
    }
    const QString shown = wraps ? text : VisibleText(text, style.justify, style.font).toString();
    if (shown.isEmpty()) return;
    const QFont& font = style.font;
    std::string css = "left:" + Mm(box.x()) + ";top:" + Mm(box.y()) + ";width:" +
                      Mm(std::max(0.0, box.width())) + ";";
    if (wraps) css += "height:" + Mm(box.height()) + ";";
    css += "font:";
    if (font.italic()) css += "italic ";
    css += std::to_string(font.weight()) + " ";
    char size[64];
    std::snprintf(size, sizeof size, "%.2fpt/%s ", font.pointSizeF(), Mm(style.lineHeightMm).c_str());
    css += size;
    css += FontFamilies(font) + ";";
    if (style.textColour != Qt::black) css += "color:" + style.textColour.name().toStdString() + ";";
    if (style.justify == Justify::kRight) css += "text-align:right;";
    if (style.justify == Justify::kCentre) css += "text-align:center;";
    if (font.underline() || font.strikeOut()) {
      css += "text-decoration:";
      if (font.underline()) css += " underline";
      if (font.strikeOut()) css += " line-through";
      css += ";";
    }
    // A single line that is wider than its box grows away from its
    // alignment, as on the printed page.
    if (!wraps && style.justify == Justify::kRight) css += "display:flex;justify-content:flex-end;";
    if (!wraps && style.justify == Justify::kCentre) css += "display:flex;justify-content:center;";
    texts_ += wraps ? "<p class=\"t w\" style=\"" : "<p class=\"t\" style=\"";
    texts_ += css + "\">";
    AppendEscaped(&texts_, shown);
    texts_ += "</p>\n";
  }

 private:
  bool Write(const std::string& text, std::string* error) {
    if (std::fwrite(text.data(), 1, text.size(), file_.file()) == text.size()) return true;
    *error = "cannot write " + file_.target();
    return false;
  }

  TempFile file_;
  std::string title_;
  bool pageSizeWritten_ = false;
  std::string page_;
  std::string texts_;  // the page's text blocks
  QBuffer vectors_;
  std::unique_ptr<QSvgGenerator> generator_;
  QPainter painter_;
};

}  // namespace

std::unique_ptr<PageOutput> MakeHtmlOutput(const PrintOptions& options, std::string* error) {
  auto html = std::make_unique<HtmlOutput>(options.path, options.title);
  if (!html->Open(error)) return nullptr;
  return html;
}

}  // namespace velmor::report::internal
