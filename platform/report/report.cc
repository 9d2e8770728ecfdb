// SPDX-License-Identifier: Apache-2.0
#include "platform/report/report.h"

#include <cmath>
#include <cstdio>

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

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 characters pass through
// intact; "é" and "É" stay different names.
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
      // Fifteen significant digits show 0.1 as 0.1, without the binary rounding noise that 17
      // digits would bring out.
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

void Control::Bind(std::string_view fieldName) {
  fieldName_ = UpperField(fieldName);
  boundName_ = std::string(fieldName);
}

void Report::SetPaperSize(double widthMm, double heightMm) {
  // The comparisons are negated so that NaN, for which every comparison is false, is refused too.
  // A refused size leaves the old one in place.
  if (!(widthMm > 0) || !(heightMm > 0) || !std::isfinite(widthMm) || !std::isfinite(heightMm)) {
    return;
  }
  // Stored with the short side first: 297 by 210 becomes 210 by 297. Width and Height depend on
  // this order.
  if (widthMm > heightMm) std::swap(widthMm, heightMm);
  paperWidthMm_ = widthMm;
  paperHeightMm_ = heightMm;
}

// Bands and controls are cloned, so changes to the copy don't reach the original. Control numbers
// stay the same, which keeps the bands' lists valid. A new member of Report has to be added here
// by hand.
std::unique_ptr<Report> Report::Copy() const {
  auto copy = std::make_unique<Report>();
  copy->paperWidthMm_ = paperWidthMm_;
  copy->paperHeightMm_ = paperHeightMm_;
  copy->attributes_ = attributes_;
  for (const auto& band : bands_) copy->bands_.push_back(std::make_unique<Band>(*band));
  for (const auto& [number, control] : controls_) {
    copy->controls_.emplace(number, std::make_unique<Control>(*control));
  }
  copy->values_ = values_;
  return copy;
}

// Returns null when the band number is taken, when a detail number is below 1 or already used, or
// when a second band of a non-detail kind is asked for.
Band* Report::AddBand(BandKind kind, int32_t number, int detailNumber) {
  if (FindBand(number) != nullptr) return nullptr;
  if (kind == BandKind::kDetail) {
    if (detailNumber < 1 || FindDetail(detailNumber) != nullptr) return nullptr;
  } else {
    for (const auto& band : bands_) {
      if (band->kind() == kind) return nullptr;
    }
    detailNumber = 0;
  }
  // The vector holds pointers, so a Band* handed out earlier survives its growth.
  bands_.push_back(std::make_unique<Band>(number, kind, detailNumber));
  return bands_.back().get();
}

// Every check comes before the first change, so a refused control leaves neither a map entry nor a
// number in the band.
Control* Report::CreateControl(ControlKind kind, int32_t number, int32_t bandNumber) {
  Band* band = FindBand(bandNumber);
  if (band == nullptr || !IsControlKind(static_cast<int>(kind)) || controls_.count(number) != 0) {
    return nullptr;
  }
  auto control = std::make_unique<Control>(number, kind, bandNumber);
  Control* created = control.get();
  controls_.emplace(number, std::move(control));
  band->controls_.push_back(number);
  return created;
}

// In a millimetre report 25.4 becomes 1000; in other units the length is returned unchanged.
// FromThousandths is the inverse.
double Report::ToThousandths(double length) const {
  return unit() == Unit::kMillimetres ? length * 1000.0 / kMillimetresPerInch : length;
}

double Report::FromThousandths(double thousandths) const {
  return unit() == Unit::kMillimetres ? thousandths * kMillimetresPerInch / 1000.0 : thousandths;
}

int32_t Report::X() const { return attributes_.x.value_or(0); }
int32_t Report::Y() const { return attributes_.y.value_or(0); }

// An explicit width wins. Otherwise 210 mm upright paper gives 210 in a millimetre report and 8268
// (8267.7 rounded) in thousandths; landscape takes the long side instead.
int32_t Report::Width() const {
  if (attributes_.width) return *attributes_.width;
  double pageMm = landscape() ? paperHeightMm_ : paperWidthMm_;
  return static_cast<int32_t>(std::lround(FromThousandths(pageMm * 1000.0 / kMillimetresPerInch)));
}

int32_t Report::Height() const {
  if (attributes_.height) return *attributes_.height;
  double pageMm = landscape() ? paperWidthMm_ : paperHeightMm_;
  return static_cast<int32_t>(std::lround(FromThousandths(pageMm * 1000.0 / kMillimetresPerInch)));
}

Band* Report::FindBand(int32_t number) {
  for (auto& band : bands_) {
    if (band->number() == number) return band.get();
  }
  return nullptr;
}

const Band* Report::FindBand(int32_t number) const {
  // Casting const away is sound here because the other overload only reads.
  return const_cast<Report*>(this)->FindBand(number);
}

const Band* Report::FindDetail(int detailNumber) const {
  for (const auto& band : bands_) {
    if (band->kind() == BandKind::kDetail && band->detailNumber() == detailNumber) {
      return band.get();
    }
  }
  return nullptr;
}

Control* Report::FindControl(int32_t number) {
  auto found = controls_.find(number);
  return found == controls_.end() ? nullptr : found->second.get();
}

const Control* Report::FindControl(int32_t number) const {
  return const_cast<Report*>(this)->FindControl(number);
}

// False means there is no such control; the field name is not checked against the stored values.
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
  auto found = values_.find(name.view());
  if (found != values_.end()) {
    found->second = std::move(value);
  } else {
    values_.emplace(std::string(name.view()), std::move(value));
  }
}

// Names stay known with no value, so that the next record sets them in place.
void Report::ClearValues() {
  for (auto& [name, value] : values_) value = std::monostate{};
}

const Value* Report::FindValue(std::string_view fieldName) const {
  auto found = values_.find(UpperName(fieldName).view());
  if (found == values_.end() || std::holds_alternative<std::monostate>(found->second)) {
    return nullptr;
  }
  return &found->second;
}

}  // namespace velmor::report
