// SPDX-License-Identifier: Apache-2.0
#include "platform/report/report.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace velmor::report {

namespace {

constexpr double kMillimetresPerInch = 25.4;

}  // namespace

const char* BandKindName(BandKind kind) {
  switch (kind) {
    case BandKind::kPageForm:
      return "page form";
    case BandKind::kPageHeader:
      return "page header";
    case BandKind::kPageFooter:
      return "page footer";
    case BandKind::kDetail:
      return "detail";
  }
  return "band";
}

const char* ControlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kImage:
      return "image";
    case ControlKind::kBox:
      return "box";
    case ControlKind::kLine:
      return "line";
    case ControlKind::kGroup:
      return "group";
    case ControlKind::kString:
      return "string";
    case ControlKind::kField:
      return "field";
    case ControlKind::kCheckBox:
      return "check box";
    case ControlKind::kText:
      return "text";
    case ControlKind::kBarcode:
      return "barcode";
  }
  return "control";
}

bool IsControlKind(int code) { return code >= 1 && code <= 9; }

std::string UpperField(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string DescribeValue(const Value& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "(none)"; }
    std::string operator()(const std::string& text) const { return "text \"" + text + "\""; }
    std::string operator()(double number) const {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "number %.15g", number);
      return buffer;
    }
    std::string operator()(const Date& date) const {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "date %04d-%02d-%02d", date.year, date.month, date.day);
      return buffer;
    }
    std::string operator()(const Time& time) const {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "time %02d:%02d:%02d", time.hour, time.minute,
                    time.second);
      return buffer;
    }
    std::string operator()(bool on) const { return on ? "true" : "false"; }
    std::string operator()(const ImageFile& file) const {
      return "image file \"" + file.path + "\"";
    }
    std::string operator()(const ImageBytes& image) const {
      return "image of " + std::to_string(image.bytes.size()) + " bytes";
    }
  };
  return std::visit(Visitor{}, value);
}

struct Control::Data {
  int32_t number;
  ControlKind kind;
  int32_t bandNumber;
  ControlAttributes attributes;
  std::string fieldName;
  std::string boundName;  // as the host gave it
};

Control::Control(int32_t number, ControlKind kind, int32_t bandNumber)
    : data_(std::make_unique<Data>(Data{number, kind, bandNumber, {}, {}, {}})) {}
Control::Control(const Control& other) : data_(std::make_unique<Data>(*other.data_)) {}
Control& Control::operator=(const Control& other) {
  *data_ = *other.data_;
  return *this;
}
Control::~Control() = default;

int32_t Control::number() const { return data_->number; }
ControlKind Control::kind() const { return data_->kind; }
int32_t Control::bandNumber() const { return data_->bandNumber; }
const ControlAttributes& Control::attributes() const { return data_->attributes; }
void Control::SetX(int32_t x) { data_->attributes.x = x; }
void Control::SetY(int32_t y) { data_->attributes.y = y; }
void Control::SetWidth(int32_t width) { data_->attributes.width = width; }
void Control::SetHeight(int32_t height) { data_->attributes.height = height; }
void Control::SetText(std::string text) { data_->attributes.text = std::move(text); }
void Control::SetFontName(std::string name) { data_->attributes.font.name = std::move(name); }
void Control::SetFontSize(int points) { data_->attributes.font.size = points; }
void Control::SetFontStyle(int style) { data_->attributes.font.style = style; }
void Control::SetFontColour(int32_t colour) { data_->attributes.font.colour = colour; }
void Control::SetJustify(Justify justify) { data_->attributes.justify = justify; }
void Control::SetTransparent(bool on) { data_->attributes.transparent = on; }
void Control::SetLineColour(int32_t colour) { data_->attributes.lineColour = colour; }
void Control::SetFillColour(int32_t colour) { data_->attributes.fillColour = colour; }
void Control::SetRoundCorners(bool on) { data_->attributes.roundCorners = on; }
void Control::SetBoxed(bool on) { data_->attributes.boxed = on; }
void Control::SetPageNumber(bool on) { data_->attributes.pageNumber = on; }
void Control::SetResize(bool on) { data_->attributes.resize = on; }
void Control::SetBarcode(const BarcodeAttributes& barcode) { data_->attributes.barcode = barcode; }
void Control::SetHidden(bool hidden) { data_->attributes.hidden = hidden; }
const std::string& Control::fieldName() const { return data_->fieldName; }
const std::string& Control::boundName() const { return data_->boundName; }
void Control::Bind(std::string_view fieldName) {
  data_->fieldName = UpperField(fieldName);
  data_->boundName = std::string(fieldName);
}

struct Band::Data {
  int32_t number;
  BandKind kind;
  int detailNumber;
  BandAttributes attributes;
  std::vector<int32_t> controls;
};

Band::Band(int32_t number, BandKind kind, int detailNumber)
    : data_(std::make_unique<Data>(Data{number, kind, detailNumber, {}, {}})) {}
Band::Band(const Band& other) : data_(std::make_unique<Data>(*other.data_)) {}
Band& Band::operator=(const Band& other) {
  *data_ = *other.data_;
  return *this;
}
Band::~Band() = default;

int32_t Band::number() const { return data_->number; }
BandKind Band::kind() const { return data_->kind; }
int Band::detailNumber() const { return data_->detailNumber; }
const BandAttributes& Band::attributes() const { return data_->attributes; }
const std::vector<int32_t>& Band::controls() const { return data_->controls; }
void Band::SetX(int32_t x) { data_->attributes.x = x; }
void Band::SetY(int32_t y) { data_->attributes.y = y; }
void Band::SetWidth(int32_t width) { data_->attributes.width = width; }
void Band::SetHeight(int32_t height) { data_->attributes.height = height; }
void Band::SetHidden(bool hidden) { data_->attributes.hidden = hidden; }
void Band::SetAbsolute(bool on) { data_->attributes.absolute = on; }
void Band::SetPageBefore(bool on) { data_->attributes.pageBefore = on; }
void Band::SetPageAfter(bool on) { data_->attributes.pageAfter = on; }
void Band::SetKeepWithPrior(int count) { data_->attributes.keepWithPrior = count; }
void Band::SetKeepWithNext(int count) { data_->attributes.keepWithNext = count; }

struct Report::Data {
  double paperWidthMm = 210.0;
  double paperHeightMm = 297.0;
  ReportAttributes attributes;
  std::vector<std::unique_ptr<Band>> bands;
  std::map<int32_t, std::unique_ptr<Control>> controls;
  std::map<std::string, Value, std::less<>> values;
};

Report::Report() : data_(std::make_unique<Data>()) {}
Report::~Report() = default;

double Report::paperWidthMm() const { return data_->paperWidthMm; }
double Report::paperHeightMm() const { return data_->paperHeightMm; }
void Report::SetUnit(Unit unit) { data_->attributes.unit = unit; }
void Report::SetLandscape(bool on) { data_->attributes.landscape = on; }
void Report::SetX(int32_t x) { data_->attributes.x = x; }
void Report::SetY(int32_t y) { data_->attributes.y = y; }
void Report::SetWidth(int32_t width) { data_->attributes.width = width; }
void Report::SetHeight(int32_t height) { data_->attributes.height = height; }
void Report::SetFontName(std::string name) { data_->attributes.font.name = std::move(name); }
void Report::SetFontSize(int points) { data_->attributes.font.size = points; }
void Report::SetFontStyle(int style) { data_->attributes.font.style = style; }
void Report::SetFontColour(int32_t colour) { data_->attributes.font.colour = colour; }
const ReportAttributes& Report::attributes() const { return data_->attributes; }
Unit Report::unit() const { return data_->attributes.unit.value_or(Unit::kThousandths); }
bool Report::landscape() const { return data_->attributes.landscape.value_or(false); }
const std::vector<std::unique_ptr<Band>>& Report::bands() const { return data_->bands; }

void Report::SetPaperSize(double widthMm, double heightMm) {
  if (!(widthMm > 0) || !(heightMm > 0) || !std::isfinite(widthMm) || !std::isfinite(heightMm)) {
    return;
  }
  if (widthMm > heightMm) std::swap(widthMm, heightMm);
  data_->paperWidthMm = widthMm;
  data_->paperHeightMm = heightMm;
}

std::unique_ptr<Report> Report::Copy() const {
  auto copy = std::make_unique<Report>();
  copy->data_->paperWidthMm = data_->paperWidthMm;
  copy->data_->paperHeightMm = data_->paperHeightMm;
  copy->data_->attributes = data_->attributes;
  for (const auto& band : data_->bands) copy->data_->bands.push_back(std::make_unique<Band>(*band));
  for (const auto& [number, control] : data_->controls) {
    copy->data_->controls.emplace(number, std::make_unique<Control>(*control));
  }
  copy->data_->values = data_->values;
  return copy;
}

Band* Report::AddBand(BandKind kind, int32_t number, int detailNumber) {
  if (FindBand(number) != nullptr) return nullptr;
  if (kind == BandKind::kDetail) {
    if (detailNumber < 1 || FindDetail(detailNumber) != nullptr) return nullptr;
  } else {
    for (const auto& band : data_->bands) {
      if (band->kind() == kind) return nullptr;
    }
    detailNumber = 0;
  }
  data_->bands.push_back(std::make_unique<Band>(number, kind, detailNumber));
  return data_->bands.back().get();
}

Control* Report::CreateControl(ControlKind kind, int32_t number, int32_t bandNumber) {
  Band* band = FindBand(bandNumber);
  if (band == nullptr || !IsControlKind(static_cast<int>(kind)) || data_->controls.count(number) != 0) {
    return nullptr;
  }
  auto control = std::make_unique<Control>(number, kind, bandNumber);
  Control* created = control.get();
  data_->controls.emplace(number, std::move(control));
  band->data_->controls.push_back(number);
  return created;
}

double Report::ToThousandths(double length) const {
  return unit() == Unit::kMillimetres ? length * 1000.0 / kMillimetresPerInch : length;
}

double Report::FromThousandths(double thousandths) const {
  return unit() == Unit::kMillimetres ? thousandths * kMillimetresPerInch / 1000.0 : thousandths;
}

int32_t Report::X() const { return data_->attributes.x.value_or(0); }
int32_t Report::Y() const { return data_->attributes.y.value_or(0); }

int32_t Report::Width() const {
  if (data_->attributes.width) return *data_->attributes.width;
  double pageMm = landscape() ? data_->paperHeightMm : data_->paperWidthMm;
  return static_cast<int32_t>(std::lround(FromThousandths(pageMm * 1000.0 / kMillimetresPerInch)));
}

int32_t Report::Height() const {
  if (data_->attributes.height) return *data_->attributes.height;
  double pageMm = landscape() ? data_->paperWidthMm : data_->paperHeightMm;
  return static_cast<int32_t>(std::lround(FromThousandths(pageMm * 1000.0 / kMillimetresPerInch)));
}

Band* Report::FindBand(int32_t number) {
  for (auto& band : data_->bands) {
    if (band->number() == number) return band.get();
  }
  return nullptr;
}

const Band* Report::FindBand(int32_t number) const {
  return const_cast<Report*>(this)->FindBand(number);
}

const Band* Report::FindDetail(int detailNumber) const {
  for (const auto& band : data_->bands) {
    if (band->kind() == BandKind::kDetail && band->detailNumber() == detailNumber) {
      return band.get();
    }
  }
  return nullptr;
}

Control* Report::FindControl(int32_t number) {
  auto found = data_->controls.find(number);
  return found == data_->controls.end() ? nullptr : found->second.get();
}

const Control* Report::FindControl(int32_t number) const {
  return const_cast<Report*>(this)->FindControl(number);
}

bool Report::BindControl(int32_t controlNumber, std::string_view fieldName) {
  Control* control = FindControl(controlNumber);
  if (control == nullptr) return false;
  control->Bind(fieldName);
  return true;
}

namespace {

// The upper-cased field name, in `buffer` when it is short: hosts set and
// find the same few names for every record.
class UpperName {
 public:
  explicit UpperName(std::string_view name) {
    bool lower = false;
    for (char c : name) lower |= static_cast<unsigned char>(c - 'a') < 26;
    if (!lower) {
      view_ = name;
    } else if (name.size() <= sizeof buffer_) {
      for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        buffer_[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      }
      view_ = std::string_view(buffer_, name.size());
    } else {
      long_ = UpperField(name);
      view_ = long_;
    }
  }
  UpperName(const UpperName&) = delete;
  UpperName& operator=(const UpperName&) = delete;
  std::string_view view() const { return view_; }

 private:
  char buffer_[64];
  std::string long_;
  std::string_view view_;
};

}  // namespace

void Report::SetValue(std::string_view fieldName, Value value) {
  UpperName name(fieldName);
  auto found = data_->values.find(name.view());
  if (found != data_->values.end()) {
    found->second = std::move(value);
  } else {
    data_->values.emplace(std::string(name.view()), std::move(value));
  }
}

// Names stay known with no value, so that the next record sets them in place.
void Report::ClearValues() {
  for (auto& [name, value] : data_->values) value = std::monostate{};
}

const Value* Report::FindValue(std::string_view fieldName) const {
  auto found = data_->values.find(UpperName(fieldName).view());
  if (found == data_->values.end() || std::holds_alternative<std::monostate>(found->second)) {
    return nullptr;
  }
  return &found->second;
}

}  // namespace velmor::report
