// SPDX-License-Identifier: Apache-2.0
#include "platform/report/layout.h"

#include "platform/report/barcodes.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "platform/files.h"
#include "platform/report/image_cache.h"
#include "platform/report/picture.h"

namespace velmor::report::internal {

namespace {

constexpr double kMmPerInch = 25.4;
// Text is measured at the PDF resolution, so what the layout reserves is what
// the PDF prints; PNG pages scale the same millimetres.
constexpr double kMeasureDpi = 1200.0;

// Font metrics convert points to pixels by the device's resolution, so this one-pixel image exists
// only to carry it: 1200 / 25.4 * 1000 rounds to 47244 dots per metre.
const QImage& MeasureDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    int dotsPerMetre = static_cast<int>(std::lround(kMeasureDpi / kMmPerInch * 1000.0));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
  }();
  return device;
}

double PxToMm(double px) { return px / kMeasureDpi * kMmPerInch; }
double MmToPx(double mm) { return mm * kMeasureDpi / kMmPerInch; }

QColor ColourOf(int32_t value) {
  if (value < 0) return QColor(Qt::black);
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

bool IsTextKind(ControlKind kind) {
  return kind == ControlKind::kString || kind == ControlKind::kField ||
         kind == ControlKind::kGroup || kind == ControlKind::kCheckBox ||
         kind == ControlKind::kText;
}

::report::Value PictureValue(const Value& value) {
  // The formatter has its own value types. A bool becomes the number 1 or 0, an image file its
  // path, and image bytes, having no text form, the empty value.
  struct Visitor {
    ::report::Value operator()(std::monostate) const { return std::monostate{}; }
    ::report::Value operator()(const std::string& text) const { return text; }
    ::report::Value operator()(double number) const { return number; }
    ::report::Value operator()(const Date& date) const {
      return ::report::Date{date.year, date.month, date.day};
    }
    ::report::Value operator()(const Time& time) const {
      return ::report::Time{time.hour, time.minute, time.second};
    }
    ::report::Value operator()(bool on) const { return ::report::Decimal{on ? 1 : 0, 0}; }
    ::report::Value operator()(const ImageFile& file) const { return file.path; }
    ::report::Value operator()(const ImageBytes&) const { return std::monostate{}; }
  };
  return std::visit(Visitor{}, value);
}

// Dates, times, images and missing values count as false. Text is compared exactly, so "0" and
// "false" are false but "False" is true.
bool IsTrue(const Value* value) {
  if (value == nullptr) return false;
  if (const bool* on = std::get_if<bool>(value)) return *on;
  if (const double* number = std::get_if<double>(value)) return *number != 0;
  if (const std::string* text = std::get_if<std::string>(value)) {
    return !text->empty() && *text != "0" && *text != "false";
  }
  return false;
}

}  // namespace

// A resolution of zero or less is replaced by 96 dpi, at which 96 pixels measure 25.4 mm.
QSizeF NaturalSizeMm(const QImage& image) {
  double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96.0 / kMmPerInch * 1000.0;
  double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96.0 / kMmPerInch * 1000.0;
  return QSizeF(image.width() / dpmX * 1000.0, image.height() / dpmY * 1000.0);
}

Layouter::Layouter(const Report& report, std::vector<std::string>* warnings)
    : report_(report), warnings_(warnings) {}

double Layouter::ToMm(double reportLength) const {
  return report_.ToThousandths(reportLength) * kMmPerInch / 1000.0;
}

void Layouter::Warn(const Control& control, const std::string& text) {
  // One warning per control for the Layouter's whole life: bands laid out again on later pages
  // stay quiet, and so does a second problem of the same control.
  if (!warned_.insert(control.number()).second) return;
  warnings_->push_back("control " + std::to_string(control.number()) + ": " + text);
}

const ControlStyle& Layouter::StyleOf(const Control& control) {
  auto found = styles_.find(control.number());
  if (found != styles_.end()) return found->second;

  const FontAttributes& own = control.attributes().font;
  const FontAttributes& base = report_.attributes().font;
  std::string name = own.name && !own.name->empty()     ? *own.name
                     : base.name && !base.name->empty() ? *base.name
                                                        : std::string("Arial");
  int size = own.size && *own.size > 0 ? *own.size : base.size && *base.size > 0 ? *base.size : 10;
  int style = own.style && *own.style != 0     ? *own.style
              : base.style && *base.style != 0 ? *base.style
                                               : 400;
  int32_t colour = own.colour ? *own.colour : base.colour.value_or(0);

  ControlStyle result;
  result.font = QFont(QString::fromStdString(name));
  result.font.setPointSizeF(std::clamp(size, 1, 1000));
  result.font.setWeight(static_cast<QFont::Weight>(std::clamp(style & 0xFFF, 100, 900)));
  result.font.setItalic((style & kFontItalic) != 0);
  result.font.setUnderline((style & kFontUnderline) != 0);
  result.font.setStrikeOut((style & kFontStrikeOut) != 0);
  // Styles of equal fonts share one, so that the painter tells them equal at
  // a glance.
  auto same = std::find(fonts_.begin(), fonts_.end(), result.font);
  if (same == fonts_.end()) {
    fonts_.push_back(result.font);
  } else {
    result.font = *same;
  }
  result.textColour = ColourOf(colour);
  result.textPen = QPen(result.textColour);
  result.picture = ::report::ParsePicture(control.attributes().text.value_or(""));
  result.lineHeightMm = PxToMm(QFontMetricsF(result.font, &MeasureDevice()).height());
  result.justify = control.attributes().justify.value_or(Justify::kLeft);
  result.transparent = control.attributes().transparent.value_or(false);
  return styles_.emplace(control.number(), result).first->second;
}

const Value* Layouter::ValueOf(const Control& control) const {
  return control.fieldName().empty() ? nullptr : report_.FindValue(control.fieldName());
}

std::shared_ptr<const QImage> Layouter::ImageOf(const Control& control) {
  const Value* value = ValueOf(control);
  if (value != nullptr) {
    if (const auto* bytes = std::get_if<ImageBytes>(value)) {
      QByteArray data(reinterpret_cast<const char*>(bytes->bytes.data()),
                      static_cast<qsizetype>(bytes->bytes.size()));
      auto image = std::make_shared<QImage>(QImage::fromData(data));
      if (image->isNull()) {
        Warn(control, "image bytes are not a readable PNG, JPEG or BMP");
        return nullptr;
      }
      return image;
    }
  }
  std::string path;
  if (value != nullptr) {
    if (const auto* file = std::get_if<ImageFile>(value)) path = file->path;
    if (const auto* text = std::get_if<std::string>(value)) path = *text;
  } else if (control.attributes().text) {
    path = *control.attributes().text;
  }
  while (!path.empty() && path.back() == ' ') path.pop_back();
  if (path.empty()) return nullptr;
  auto cached = files_.find(path);
  if (cached != files_.end()) return cached->second;
  std::shared_ptr<const QImage> result;
  std::string bytes;
  platform::FileIdentity identity;
  std::optional<QImage> decoded;
  // The file is opened and checked every time; a state of it decoded before
  // is not read again.
  platform::FileStatus read = platform::ReadRegularFile(
      path, platform::kMaxImageFileBytes, &bytes, imagesWithin_, &identity,
      [&](const platform::FileIdentity& file) {
        decoded = ImageCache::Shared().Find(file);
        return decoded.has_value();
      });
  if (!read.ok()) {
    Warn(control, "cannot read image \"" + path + "\": " + (read.osErrno ? read.osText : read.text));
  } else if (decoded) {
    result = std::make_shared<QImage>(*decoded);
  } else {
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    auto image = std::make_shared<QImage>(reader.read());
    if (image->isNull()) {
      Warn(control, "cannot read image \"" + path + "\": " + reader.errorString().toStdString());
    } else {
      ImageCache::Shared().Keep(identity, *image);
      result = image;
    }
  }
  files_.emplace(path, result);
  return result;
}

QString Layouter::FieldText(const ControlStyle& style, const Value& value) {
  const ::report::Picture& picture = style.picture;
  // Ready text without a picture prints as it is, but for the cut at the
  // picture's longest text.
  if (const auto* text = std::get_if<std::string>(&value);
      text != nullptr && picture.kind == ::report::PictureKind::kNone &&
      text->size() <= ::report::kMaxPictureText) {
    return QString::fromStdString(*text);
  }
  return QString::fromStdString(::report::FormatValue(picture, PictureValue(value)));
}

QString Layouter::PageNumberText(const Control& control, int pageNumber) const {
  const std::string picture = control.attributes().text.value_or("");
  return QString::fromStdString(::report::FormatValue(picture, ::report::Decimal{pageNumber, 0}));
}

// Heights are chosen in the report's own unit and converted at the end. A detail band gets its
// lowest item bottom plus a margin, with a minimum: in millimetres 12 gives 20 and 30 gives 35; in
// thousandths of an inch 900 gives 1100. Layout must call this after moving items, since it reads
// their bottoms.
double Layouter::DefaultBandHeightMm(const Band& band, const std::vector<Item>& items) const {
  bool mm = report_.unit() == Unit::kMillimetres;
  switch (band.kind()) {
    case BandKind::kPageForm:
      return ToMm(mm ? 252 : 10100);
    case BandKind::kPageHeader:
    case BandKind::kPageFooter:
      return ToMm(mm ? 20 : 800);
    case BandKind::kDetail:
      break;
  }
  double contentMm = 0;
  for (const Item& item : items) contentMm = std::max(contentMm, item.rect.bottom());
  double content = report_.FromThousandths(contentMm * 1000.0 / kMmPerInch);
  if (mm) {
    content = content < 20 ? 20 : content + 5;
  } else {
    content = content < 800 ? 800 : content + 200;
  }
  return ToMm(content);
}

LaidBand Layouter::Layout(const Band& band, int pageNumber, std::vector<Item>* spare) {
  LaidBand laid;
  laid.band = &band;
  if (spare != nullptr) {
    laid.items.swap(*spare);
    laid.items.clear();
  }
  laid.items.reserve(band.controls().size());
  const BandAttributes& attributes = band.attributes();
  laid.xMm = ToMm(attributes.x.value_or(0));
  laid.yMm = ToMm(attributes.y.value_or(0));
  int32_t width = attributes.width.value_or(-1);
  laid.widthMm = ToMm(width >= 0 ? width : report_.Width());

  double growthMm = 0;  // how much resized texts need beyond their set size
  struct Growth {
    size_t item;
    double bottomMm;  // of the text at its set size
    double byMm;
  };
  std::vector<Growth> growths;
  for (int32_t number : band.controls()) {
    const Control* control = report_.FindControl(number);
    if (control == nullptr || control->attributes().hidden) continue;
    const ControlAttributes& a = control->attributes();
    Item& item = laid.items.emplace_back();
    item.control = control;
    double x = ToMm(a.x.value_or(0));
    double y = ToMm(a.y.value_or(0));
    std::optional<double> w, h;
    if (a.width && *a.width >= 0) w = ToMm(*a.width);
    if (a.height && *a.height >= 0) h = ToMm(*a.height);

    const ControlKind kind = control->kind();
    if (IsTextKind(kind)) item.style = &StyleOf(*control);
    switch (kind) {
      case ControlKind::kField:
        if (a.pageNumber.value_or(false)) {
          item.pageNumber = true;
          item.text = PageNumberText(*control, pageNumber);
        } else if (const Value* value = ValueOf(*control)) {
          item.text = FieldText(*item.style, *value);
        }
        break;
      case ControlKind::kString:
      case ControlKind::kGroup:
        item.text = QString::fromStdString(a.text.value_or(""));
        break;
      case ControlKind::kCheckBox:
        item.text = QString::fromStdString(a.text.value_or(""));
        item.checked = IsTrue(ValueOf(*control));
        break;
      case ControlKind::kText: {
        if (const Value* value = ValueOf(*control)) {
          item.text = FieldText(*item.style, *value);
        } else {
          item.text = QString::fromStdString(a.text.value_or(""));
        }
        break;
      }
      case ControlKind::kImage:
        item.image = ImageOf(*control);
        break;
      case ControlKind::kBox:
      case ControlKind::kLine:
        break;
      case ControlKind::kBarcode: {
        std::string value = BarcodeValue(report_, *control);
        item.text = QString::fromStdString(value);
        barcode::Encoded encoded = barcode::Encode(BarcodeOptions(a), value);
        if (encoded.symbol) {
          item.barcode = std::make_shared<const barcode::Symbol>(std::move(*encoded.symbol));
        } else {
          Warn(*control, "barcode not printed: " + encoded.error);
        }
        QSizeF size = DefaultBarcodeSizeMm(a);
        if (!w) w = size.width();
        if (!h) h = size.height();
        break;
      }
    }

    if (keepValues_ && kind != ControlKind::kImage && !control->fieldName().empty()) {
      if (const Value* value = report_.FindValue(control->fieldName())) item.value = *value;
    }
    if (item.style != nullptr) {
      double line = item.style->lineHeightMm;
      double box = kind == ControlKind::kCheckBox ? line : 0;
      if (!w) {
        w = kind == ControlKind::kText
                ? std::max(0.0, laid.widthMm - x)
                : box + PxToMm(QFontMetricsF(item.style->font, &MeasureDevice())
                                   .horizontalAdvance(item.text));
      }
      if (kind == ControlKind::kText) {
        QFontMetricsF metrics(item.style->font, &MeasureDevice());
        QRectF bounds = metrics.boundingRect(QRectF(0, 0, MmToPx(*w), 1e9),
                                             Qt::TextWordWrap | Qt::AlignLeft, item.text);
        double needMm = PxToMm(bounds.height());
        if (!h) {
          h = needMm;
        } else if (needMm > *h + 1e-6) {
          if (a.resize.value_or(false)) {
            growths.push_back({laid.items.size() - 1, y + *h, needMm - *h});
            h = needMm;
          } else {
            Warn(*control, "text is taller than the control and is cut at its bottom");
          }
        }
      }
      if (!h) h = line;
    } else if (kind == ControlKind::kImage && item.image) {
      QSizeF natural = NaturalSizeMm(*item.image);
      if (!w && !h) {
        w = natural.width();
        h = natural.height();
      } else if (!w) {
        w = natural.height() > 0 ? *h * natural.width() / natural.height() : 0;
      } else if (!h) {
        h = natural.width() > 0 ? *w * natural.height() / natural.width() : 0;
      }
    }
    item.rect = QRectF(x, y, w.value_or(0), h.value_or(0));
  }

  // What lies below a growing text moves down with it.
  for (size_t i = 0; i < laid.items.size(); ++i) {
    double shift = 0;
    for (const Growth& growth : growths) {
      if (growth.item != i && laid.items[i].rect.top() >= growth.bottomMm - 1e-6) {
        shift = std::max(shift, growth.byMm);
      }
    }
    laid.items[i].rect.translate(0, shift);
  }
  for (const Growth& growth : growths) growthMm = std::max(growthMm, growth.byMm);

  int32_t height = attributes.height.value_or(-1);
  // A default height already follows the grown contents.
  laid.heightMm = height >= 0 ? ToMm(height) + growthMm : DefaultBandHeightMm(band, laid.items);
  return laid;
}

}  // namespace velmor::report::internal
