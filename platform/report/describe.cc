// SPDX-License-Identifier: Apache-2.0
#include "platform/report/describe.h"

#include "platform/barcode/barcode.h"

#include <cstdio>
#include <sstream>

namespace velmor::report {

namespace {

// Collects "name value" pairs of the attributes that are set.
class Attributes {
 public:
  template <class T>
  void Number(const char* name, const std::optional<T>& value) {
    if (value) Add(std::string(name) + " " + std::to_string(*value));
  }
  // The low byte is red, then green, then blue, so 255 prints as "255 (#FF0000)" and 16711680 ends
  // in "(#0000FF)". A negative value means no colour. The longest name passed here needs 32
  // characters with a ten-digit value, which fits in text.
  void Colour(const char* name, const std::optional<int32_t>& value) {
    if (!value) return;
    if (*value < 0) {
      Add(std::string(name) + " none");
      return;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%s %d (#%02X%02X%02X)", name, *value, *value & 0xFF,
                  (*value >> 8) & 0xFF, (*value >> 16) & 0xFF);
    Add(text);
  }
  void Text(const char* name, const std::optional<std::string>& value) {
    if (value) Add(std::string(name) + " \"" + *value + "\"");
  }
  void Flag(const char* name, const std::optional<bool>& value) {
    // An attribute set to false is shown as "not hidden", say, to tell it apart from one never
    // set.
    if (value) Add(*value ? std::string(name) : std::string("not ") + name);
  }
  // Takes any attribute struct with these four optional members; the report, band and control
  // structs all pass through here.
  template <class A>
  void Geometry(const A& attributes) {
    Number("x", attributes.x);
    Number("y", attributes.y);
    Number("width", attributes.width);
    Number("height", attributes.height);
  }
  void Font(const FontAttributes& font) {
    Text("font", font.name);
    Number("size", font.size);
    Number("style", font.style);
    Colour("colour", font.colour);
  }
  void Add(const std::string& item) { items_ += (items_.empty() ? "" : ", ") + item; }
  const std::string& str() const { return items_; }

 private:
  std::string items_;
};

const char* JustifyName(Justify justify) {
  switch (justify) {
    case Justify::kLeft:
      return "left";
    case Justify::kRight:
      return "right";
    case Justify::kCentre:
      return "centre";
  }
  // Reached by a value that the cases above do not name.
  return "default";
}

}  // namespace

std::string DescribeReport(const Report& report) {
  std::ostringstream out;
  const ReportAttributes& r = report.attributes();
  out << "report\n";
  out << "  unit: "
      << (!r.unit                         ? "not set (thousandths of an inch)"
          : *r.unit == Unit::kMillimetres ? "millimetres"
                                          : "thousandths of an inch")
      << "\n";
  out << "  orientation: "
      << (r.landscape ? (*r.landscape ? "landscape" : "portrait") : "not set (portrait)") << "\n";
  Attributes area;
  area.Geometry(r);
  out << "  print area: " << (area.str().empty() ? "not set" : area.str()) << "\n";
  Attributes font;
  font.Font(r.font);
  out << "  default font: " << (font.str().empty() ? "not set" : font.str()) << "\n";
  char paper[64];
  std::snprintf(paper, sizeof paper, "%.1f x %.1f mm", report.paperWidthMm(),
                report.paperHeightMm());
  out << "  paper: " << paper << "\n";

  for (const auto& band : report.bands()) {
    out << "band " << band->number() << " " << BandKindName(band->kind());
    if (band->kind() == BandKind::kDetail) out << " " << band->detailNumber();
    const BandAttributes& b = band->attributes();
    Attributes attributes;
    attributes.Geometry(b);
    attributes.Flag("hidden", b.hidden);
    attributes.Flag("fixed on page", b.absolute);
    attributes.Flag("page before", b.pageBefore);
    attributes.Flag("page after", b.pageAfter);
    attributes.Number("keep with prior", b.keepWithPrior);
    attributes.Number("keep with next", b.keepWithNext);
    out << (attributes.str().empty() ? "" : ": ") << attributes.str() << "\n";
    for (int32_t number : band->controls()) {
      const Control* control = report.FindControl(number);
      if (control == nullptr) continue;
      const ControlAttributes& c = control->attributes();
      Attributes set;
      set.Geometry(c);
      set.Text("text", c.text);
      set.Font(c.font);
      if (c.justify) set.Add(std::string("justify ") + JustifyName(*c.justify));
      set.Flag("transparent", c.transparent);
      set.Colour("line colour", c.lineColour);
      set.Colour("fill colour", c.fillColour);
      set.Flag("round corners", c.roundCorners);
      set.Flag("boxed", c.boxed);
      set.Flag("page number", c.pageNumber);
      set.Flag("resize", c.resize);
      if (c.barcode) {
        const BarcodeAttributes& code = *c.barcode;
        set.Add(std::string("symbology ") +
                (barcode::IsSymbology(code.symbology)
                     ? barcode::SymbologyName(static_cast<barcode::Symbology>(code.symbology))
                     : "unknown") +
                ", error correction " + std::string(1, code.errorCorrection) + ", rotation " +
                std::to_string(code.rotation) + (code.showText ? "" : ", no text") +
                (code.quietZone ? "" : ", no quiet zone") + (code.checkDigit ? "" : ", no check digit"));
        set.Colour("bar colour", code.barColour);
      }
      set.Add(c.hidden ? "hidden" : "visible");
      if (!control->fieldName().empty()) set.Add("field " + control->fieldName());
      out << "  control " << number << " " << ControlKindName(control->kind()) << ": " << set.str()
          << "\n";
    }
  }
  return out.str();
}

}  // namespace velmor::report
