// SPDX-License-Identifier: Apache-2.0
// Barcodes and 2D codes: encoding a value with libzint and drawing the symbol
// with a QPainter, so that canvas, preview and every output format draw it
// the same way (true vectors on a PDF or SVG, whole pixels per module on an
// image).
//
// Contract:
// - Encode never throws and never half-succeeds: it returns a symbol or the
//   reason the value cannot be encoded (wrong characters, wrong length, too
//   long, empty, not UTF-8).
// - Draw fits the symbol into the rectangle with its proportions kept and
//   centred, rotated by the options' rotation. A value that cannot be encoded
//   draws a crossed empty frame, and Draw returns the reason; it never draws
//   a code that says something other than the value.
// - Thread safety: every function is safe to call from several threads at
//   once (libzint keeps no global state).
#pragma once

#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace velmor::barcode {

// Stored numbers: never renumber.
enum class Symbology : int {
  kCode128 = 1,
  kEan13 = 2,
  kEan8 = 3,
  kUpcA = 4,
  kCode39 = 5,
  kItf14 = 6,
  kGs1_128 = 7,
  kQrCode = 8,
  kDataMatrix = 9,
  kPdf417 = 10,
  kAztec = 11,
  kEpcQr = 12,    // a QR code of a SEPA credit transfer (payload from its elements)
  kSwissQr = 13,  // the Swiss QR-bill's QR code, with its cross
};
inline constexpr int kFirstSymbology = 1;
inline constexpr int kLastSymbology = 13;

enum class ErrorCorrection : int { kL = 1, kM = 2, kQ = 3, kH = 4 };

struct Options {
  Symbology symbology = Symbology::kCode128;
  ErrorCorrection errorCorrection = ErrorCorrection::kM;  // QR codes only
  bool showText = true;    // human-readable text under linear codes
  bool quietZone = true;   // the symbology's light margins
  bool checkDigit = true;  // add one where it is optional (Code 39)
  int rotation = 0;        // 0, 90, 180 or 270 degrees, clockwise
  int32_t barColour = 0;   // platform colour (red in the low byte); -1 = black
};

const char* SymbologyName(Symbology symbology);  // "Code 128", "QR Code", …
// 'L', 'M', 'Q', 'H' as stored; anything else is M.
ErrorCorrection ErrorCorrectionOf(char level);
// What a control of default size takes: 50 x 20 mm for a linear code, 30 mm
// square for a 2D code, 46 mm for the Swiss QR-bill; turned with the code.
QSizeF DefaultSizeMm(Symbology symbology, int rotation);
bool IsSymbology(int code);
bool IsLinear(Symbology symbology);
// A value the symbology encodes, for the designer's canvas.
std::string SampleValue(Symbology symbology);

// An encoded symbol in module units: one module is 1 × 1.
struct Symbol {
  double width = 0, height = 0;  // with quiet zones and text
  double codeWidth = 0;          // without them
  std::vector<QRectF> bars;      // dark rectangles
  struct Text {
    double x = 0, y = 0;  // baseline; x is the centre, the left or the right end
    double size = 0;      // font size in modules
    int align = 0;        // 0 centre, 1 left, 2 right
    std::string text;     // UTF-8
  };
  std::vector<Text> texts;
  bool linear = false;      // bars may be stretched to any height
  bool swissCross = false;  // draw the Swiss cross over the middle
};

struct Encoded {
  std::optional<Symbol> symbol;
  std::string error;  // why not, when symbol is empty
};

// The longest value accepted before the symbology is even asked.
inline constexpr std::size_t kMaxValueBytes = 4000;

Encoded Encode(const Options& options, std::string_view value);

// Draws the value's symbol into rect (in the painter's coordinates). Returns
// "" when drawn, else the reason (and an empty crossed frame is drawn).
// pixelAligned: the device is an image; each module then covers whole pixels.
std::string Draw(QPainter& painter, const QRectF& rect, const Options& options,
                 std::string_view value, bool pixelAligned);

// Draws an already encoded symbol (or the empty frame for nullptr).
void DrawSymbol(QPainter& painter, const QRectF& rect, const Options& options,
                const Symbol* symbol, bool pixelAligned);

// A window's image control shows a code when its text is of this form:
// "barcode:SYMBOLOGY:LEVEL:FLAGS:ROTATION:COLOUR:VALUE" (FLAGS 1 no text,
// 2 no quiet zone, 4 no check digit).
inline constexpr std::string_view kImageTextPrefix = "barcode:";
std::string ImageText(const Options& options, std::string_view value);
// False when text is not of that form.
bool FromImageText(std::string_view text, Options* options, std::string* value);

}  // namespace velmor::barcode
