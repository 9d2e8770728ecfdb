// SPDX-License-Identifier: Apache-2.0
#include "platform/barcode/barcode.h"

#include <zint.h>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "platform/barcode/payment.h"

namespace velmor::barcode {

namespace {

struct SymbologyInfo {
  Symbology symbology;
  const char* name;
  int zint;
  bool linear;
  const char* sample;
};

constexpr SymbologyInfo kSymbologies[] = {
    {Symbology::kCode128, "Code 128", BARCODE_CODE128, true, "DN-2024-0042"},
    {Symbology::kEan13, "EAN-13", BARCODE_EANX, true, "400638133393"},
    {Symbology::kEan8, "EAN-8", BARCODE_EANX, true, "9638507"},
    {Symbology::kUpcA, "UPC-A", BARCODE_UPCA, true, "03600029145"},
    {Symbology::kCode39, "Code 39", BARCODE_CODE39, true, "VELMOR-39"},
    {Symbology::kItf14, "ITF-14", BARCODE_ITF14, true, "1540014128876"},
    {Symbology::kGs1_128, "GS1-128", BARCODE_GS1_128, true, "[01]09501101530003[10]AB12"},
    {Symbology::kQrCode, "QR Code", BARCODE_QRCODE, false, "https://example.com/invoice/42"},
    {Symbology::kDataMatrix, "Data Matrix", BARCODE_DATAMATRIX, false, "VELMOR-DM-0042"},
    {Symbology::kPdf417, "PDF417", BARCODE_PDF417, false, "Velmor PDF417 sample"},
    {Symbology::kAztec, "Aztec", BARCODE_AZTEC, false, "Velmor Aztec sample"},
    {Symbology::kEpcQr, "EPC QR code (SEPA)", BARCODE_QRCODE, false,
     "Name=Velmor Sample GmbH\nIBAN=DE89370400440532013000\nAmount=EUR12.50\n"
     "Text=Invoice 42"},
    {Symbology::kSwissQr, "Swiss QR-bill", BARCODE_QRCODE, false,
     "IBAN=CH4431999123000889012\nName=Velmor Sample AG\nStreet=Musterstrasse\n"
     "BuildingNumber=1\nPostalCode=8000\nTown=Zürich\nCountry=CH\nAmount=12.50\n"
     "Currency=CHF\nReferenceType=QRR\nReference=210000000003139471430009017"},
};

constexpr int kSwissMinVersion = 15;

const SymbologyInfo* Find(Symbology symbology) {
  for (const SymbologyInfo& info : kSymbologies) {
    if (info.symbology == symbology) return &info;
  }
  return nullptr;
}

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Qt replaces every broken sequence, so only valid UTF-8 comes back the same.
bool IsUtf8(std::string_view text) {
  QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
  return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// Lengths libzint would otherwise bend (7 digits make EAN-8 out of an EAN-13).
std::string CheckLength(Symbology symbology, std::string_view value) {
  auto digits = [&](size_t a, size_t b, const char* what) -> std::string {
    if (!IsDigits(value)) return std::string(what) + " takes digits only";
    if (value.size() != a && value.size() != b)
      return std::string(what) + " takes " + std::to_string(a) + " digits (or " +
             std::to_string(b) + " with its check digit)";
    return "";
  };
  switch (symbology) {
    case Symbology::kEan13: return digits(12, 13, "EAN-13");
    case Symbology::kEan8: return digits(7, 8, "EAN-8");
    case Symbology::kUpcA: return digits(11, 12, "UPC-A");
    case Symbology::kItf14: return digits(13, 14, "ITF-14");
    default: return "";
  }
}

// libzint's texts read "Error 881: Invalid character in data"; the number
// means nothing to a user.
std::string Reason(const char* errtxt) {
  std::string text = errtxt;
  if (text.rfind("Error ", 0) == 0 || text.rfind("Warning ", 0) == 0) {
    size_t colon = text.find(": ");
    if (colon != std::string::npos) text = text.substr(colon + 2);
  }
  return text.empty() ? "the value cannot be encoded" : text;
}

struct ZintDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

QColor BarColour(int32_t colour) {
  if (colour < 0) return Qt::black;
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

}  // namespace

const char* SymbologyName(Symbology symbology) {
  const SymbologyInfo* info = Find(symbology);
  return info != nullptr ? info->name : "unknown";
}

ErrorCorrection ErrorCorrectionOf(char level) {
  switch (level) {
    case 'L': return ErrorCorrection::kL;
    case 'Q': return ErrorCorrection::kQ;
    case 'H': return ErrorCorrection::kH;
    default: return ErrorCorrection::kM;
  }
}

QSizeF DefaultSizeMm(Symbology symbology, int rotation) {
  QSizeF size = IsLinear(symbology) ? QSizeF(50, 20) : QSizeF(30, 30);
  if (symbology == Symbology::kSwissQr) size = QSizeF(46, 46);
  if (rotation == 90 || rotation == 270) size.transpose();
  return size;
}

bool IsSymbology(int code) { return code >= kFirstSymbology && code <= kLastSymbology; }

bool IsLinear(Symbology symbology) {
  const SymbologyInfo* info = Find(symbology);
  return info != nullptr && info->linear;
}

std::string SampleValue(Symbology symbology) {
  const SymbologyInfo* info = Find(symbology);
  return info != nullptr ? info->sample : "";
}

Encoded Encode(const Options& options, std::string_view value) {
  Encoded result;
  const SymbologyInfo* info = Find(options.symbology);
  if (info == nullptr) {
    result.error = "unknown symbology";
    return result;
  }
  if (value.empty()) {
    result.error = "the value is empty";
    return result;
  }
  if (value.size() > kMaxValueBytes) {
    result.error = "the value is too long (" + std::to_string(value.size()) + " bytes)";
    return result;
  }
  if (!IsUtf8(value)) {
    result.error = "the value is not valid UTF-8";
    return result;
  }
  std::string data(value);
  if (options.symbology == Symbology::kEpcQr || options.symbology == Symbology::kSwissQr) {
    PaymentResult payload = options.symbology == Symbology::kEpcQr ? EpcPayload(value)
                                                                    : SwissQrPayload(value);
    if (!payload.error.empty()) {
      result.error = payload.error;
      return result;
    }
    data = payload.payload;
  } else if (std::string error = CheckLength(options.symbology, value); !error.empty()) {
    result.error = error;
    return result;
  }

  std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
  if (!symbol) {
    result.error = "out of memory";
    return result;
  }
  symbol->symbology = info->zint;
  symbol->show_hrt = info->linear && options.showText ? 1 : 0;
  symbol->output_options = options.quietZone ? BARCODE_QUIET_ZONES : BARCODE_NO_QUIET_ZONES;
  // Payment codes are UTF-8 bytes without an ECI, as their rules ask; other
  // 2D codes mark UTF-8 so that readers decode it as such.
  bool payment = options.symbology == Symbology::kEpcQr || options.symbology == Symbology::kSwissQr;
  symbol->input_mode = payment || info->linear ? DATA_MODE : UNICODE_MODE;
  if (options.symbology == Symbology::kGs1_128) symbol->input_mode = GS1_MODE;
  // Without an ECI, readers take a 2D code's bytes as Latin-1.
  bool ascii = std::all_of(data.begin(), data.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!payment && !info->linear && !ascii) symbol->eci = 26;
  switch (options.symbology) {
    case Symbology::kQrCode:
      symbol->option_1 = static_cast<int>(options.errorCorrection);
      break;
    case Symbology::kEpcQr:
      symbol->option_1 = static_cast<int>(ErrorCorrection::kM);
      break;
    case Symbology::kSwissQr:
      symbol->option_1 = static_cast<int>(ErrorCorrection::kM);
      // Below version 15 the cross hides the one middle alignment pattern,
      // and some readers then give up.
      symbol->option_2 = kSwissMinVersion;
      break;
    case Symbology::kCode39:
      symbol->option_2 = options.checkDigit ? 1 : 0;
      break;
    case Symbology::kDataMatrix:
      symbol->option_3 = DM_SQUARE;
      break;
    default:
      break;
  }
  int code = ZBarcode_Encode_and_Buffer_Vector(
      symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
      static_cast<int>(data.size()), 0);
  if (code == ZINT_ERROR_TOO_LONG && options.symbology == Symbology::kSwissQr) {
    symbol->option_2 = 0;  // a larger version, chosen by the length
    code = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
        static_cast<int>(data.size()), 0);
  }
  if (code >= ZINT_ERROR || symbol->vector == nullptr) {
    result.error = Reason(symbol->errtxt);
    return result;
  }

  // One module is two vector units at scale 1.
  constexpr double kUnitsPerModule = 2.0;
  Symbol out;
  out.width = symbol->vector->width / kUnitsPerModule;
  out.height = symbol->vector->height / kUnitsPerModule;
  for (zint_vector_rect* rect = symbol->vector->rectangles; rect != nullptr; rect = rect->next) {
    if (rect->colour == 8) continue;  // white
    out.bars.emplace_back(rect->x / kUnitsPerModule, rect->y / kUnitsPerModule,
                          rect->width / kUnitsPerModule, rect->height / kUnitsPerModule);
  }
  for (zint_vector_string* text = symbol->vector->strings; text != nullptr; text = text->next) {
    Symbol::Text t;
    t.x = text->x / kUnitsPerModule;
    t.y = text->y / kUnitsPerModule;
    t.size = text->fsize / kUnitsPerModule;
    t.align = text->halign;
    t.text = std::string(reinterpret_cast<const char*>(text->text),
                         static_cast<size_t>(std::max(0, text->length)));
    out.texts.push_back(std::move(t));
  }
  out.codeWidth = symbol->width;
  out.linear = info->linear;
  out.swissCross = options.symbology == Symbology::kSwissQr;
  result.symbol = std::move(out);
  return result;
}

void DrawSymbol(QPainter& painter, const QRectF& rect, const Options& options,
                const Symbol* symbol, bool pixelAligned) {
  painter.save();
  QColor colour = BarColour(options.barColour);
  if (symbol == nullptr || symbol->width <= 0 || symbol->height <= 0) {
    // A clearly marked empty frame: never a code that reads as something else.
    QPen pen(colour);
    pen.setWidthF(std::max(1.0, std::min(rect.width(), rect.height()) / 60.0));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    painter.drawLine(rect.topLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomLeft());
    painter.restore();
    return;
  }
  int rotation = ((options.rotation % 360) + 360) % 360 / 90 * 90;
  bool turned = rotation == 90 || rotation == 270;
  double boxWidth = turned ? rect.height() : rect.width();
  double boxHeight = turned ? rect.width() : rect.height();
  double symbolHeight = 0, barsHeight = 0;
  double scale = std::min(boxWidth / symbol->width, boxHeight / symbol->height);
  if (pixelAligned && scale >= 1.0) scale = std::floor(scale);
  // A linear code takes the whole width, and its bars grow to the box's
  // height: only the bars' widths carry data.
  double xScale = scale, barScale = scale;
  if (symbol->linear) {
    double barsBottom = 0;
    for (const QRectF& bar : symbol->bars) barsBottom = std::max(barsBottom, bar.bottom());
    xScale = boxWidth / symbol->width;
    if (pixelAligned && xScale >= 1.0) xScale = std::floor(xScale);
    scale = std::min(xScale, boxHeight / symbol->height);
    double below = (symbol->height - barsBottom) * scale;
    if (barsBottom > 0) barScale = std::max(scale, (boxHeight - below) / barsBottom);
    symbolHeight = barsBottom * barScale + below;
    barsHeight = barsBottom;
  }
  double width = symbol->width * xScale;
  double height = symbol->linear ? symbolHeight : symbol->height * scale;
  auto y = [&](double modules) {  // bars stretch; the text below keeps its size
    if (!symbol->linear || modules <= barsHeight) return modules * barScale;
    return barsHeight * barScale + (modules - barsHeight) * scale;
  };

  painter.translate(rect.center());
  painter.rotate(rotation);
  QPointF origin(-width / 2, -height / 2);
  if (pixelAligned) {
    origin = QPointF(std::round(origin.x()), std::round(origin.y()));
    painter.setRenderHint(QPainter::Antialiasing, false);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(origin, QSizeF(width, height)));
  // One path for all modules: one fill on the page, not one per module.
  QPainterPath bars;
  bars.setFillRule(Qt::WindingFill);
  for (const QRectF& bar : symbol->bars) {
    double top = y(bar.top());
    bars.addRect(QRectF(origin.x() + bar.x() * xScale, origin.y() + top, bar.width() * xScale,
                        y(bar.bottom()) - top));
  }
  painter.fillPath(bars, colour);
  if (!symbol->texts.empty()) {
    painter.setPen(colour);
    for (const Symbol::Text& text : symbol->texts) {
      QFont font("Liberation Sans");
      font.setStyleHint(QFont::SansSerif);
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(text.size * scale))));
      painter.setFont(font);
      QString string = QString::fromUtf8(text.text.data(), static_cast<int>(text.text.size()));
      double textWidth = painter.fontMetrics().horizontalAdvance(string);
      double x = origin.x() + text.x * xScale;
      if (text.align == 0) x -= textWidth / 2;
      if (text.align == 2) x -= textWidth;
      painter.drawText(QPointF(x, origin.y() + y(text.y)), string);
    }
  }
  if (symbol->swissCross) {
    // The cross is 7 mm of a 46 mm code (its quiet zone not counted): a black
    // square with a white border and a white cross over the middle modules,
    // which level M absorbs.
    double side = symbol->codeWidth * scale * 7.0 / 46.0;
    QRectF square(-side / 2, -side / 2, side, side);
    square.translate(origin.x() + width / 2, origin.y() + height / 2);
    double border = side * 0.0714;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(square);
    painter.setBrush(Qt::black);
    painter.drawRect(square.adjusted(border, border, -border, -border));
    painter.setBrush(Qt::white);
    double arm = side * 0.55, thick = side * 0.17;
    QPointF c = square.center();
    painter.drawRect(QRectF(c.x() - thick / 2, c.y() - arm / 2, thick, arm));
    painter.drawRect(QRectF(c.x() - arm / 2, c.y() - thick / 2, arm, thick));
  }
  painter.restore();
}

std::string ImageText(const Options& options, std::string_view value) {
  int flags = (options.showText ? 0 : 1) | (options.quietZone ? 0 : 2) | (options.checkDigit ? 0 : 4);
  return std::string(kImageTextPrefix) + std::to_string(static_cast<int>(options.symbology)) + ":" +
         std::to_string(static_cast<int>(options.errorCorrection)) + ":" + std::to_string(flags) +
         ":" + std::to_string(options.rotation) + ":" + std::to_string(options.barColour) + ":" +
         std::string(value);
}

bool FromImageText(std::string_view text, Options* options, std::string* value) {
  if (text.substr(0, kImageTextPrefix.size()) != kImageTextPrefix) return false;
  text.remove_prefix(kImageTextPrefix.size());
  int numbers[5];
  for (int& number : numbers) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    try {
      number = std::stoi(std::string(text.substr(0, colon)));
    } catch (const std::exception&) {
      return false;
    }
    text.remove_prefix(colon + 1);
  }
  if (!IsSymbology(numbers[0]) || numbers[1] < 1 || numbers[1] > 4) return false;
  options->symbology = static_cast<Symbology>(numbers[0]);
  options->errorCorrection = static_cast<ErrorCorrection>(numbers[1]);
  options->showText = (numbers[2] & 1) == 0;
  options->quietZone = (numbers[2] & 2) == 0;
  options->checkDigit = (numbers[2] & 4) == 0;
  options->rotation = numbers[3];
  options->barColour = numbers[4];
  *value = std::string(text);
  return true;
}

std::string Draw(QPainter& painter, const QRectF& rect, const Options& options,
                 std::string_view value, bool pixelAligned) {
  Encoded encoded = Encode(options, value);
  DrawSymbol(painter, rect, options, encoded.symbol ? &*encoded.symbol : nullptr, pixelAligned);
  return encoded.error;
}

}  // namespace velmor::barcode
