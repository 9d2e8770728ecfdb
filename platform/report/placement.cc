// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/printer.h"

namespace velmor::report {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kSlackMm = 0.5;  // rounding of the design's units

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;  // mm
  double Right() const { return x + width; }
  double Bottom() const { return y + height; }
};

enum class Fit { kInside, kPartly, kWholly };

// The slack applies to the inside test alone. On paper 210 mm wide a right edge at 210.4 is inside
// and one at 210.6 is partly out; an item that starts at 210.6 is wholly out.
Fit FitOf(const Rect& item, const Rect& room) {
  bool inside = item.x >= room.x - kSlackMm && item.y >= room.y - kSlackMm &&
                item.Right() <= room.Right() + kSlackMm && item.Bottom() <= room.Bottom() + kSlackMm;
  if (inside) return Fit::kInside;
  // Touching counts as meeting, so that a line along an edge is partly in.
  bool apart = item.x > room.Right() || item.Right() < room.x || item.y > room.Bottom() ||
               item.Bottom() < room.y;
  return apart ? Fit::kWholly : Fit::kPartly;
}

std::string Millimetres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

class Checker {
 public:
  explicit Checker(const Report& report) : report_(report) {
    bool landscape = report.landscape();
    // The sizes are those of upright paper, so landscape swaps them: 210 x 297 becomes 297 x 210.
    // Printer::Impl::Begin makes the same swap, and the two must agree.
    paper_ = {0, 0, landscape ? report.paperHeightMm() : report.paperWidthMm(),
              landscape ? report.paperWidthMm() : report.paperHeightMm()};
    area_ = {Mm(report.X()), Mm(report.Y()), Mm(report.Width()), Mm(report.Height())};
  }

  std::vector<std::string> Run() {
    Check("the print area", area_, paper_, "paper");
    for (const auto& band : report_.bands()) {
      if (!band->attributes().hidden.value_or(false)) CheckBand(*band);
    }
    return warnings_;
  }

 private:
  // The factor takes the converted length as thousandths of an inch: 1000 of them make 25.4 mm.
  double Mm(double length) const { return report_.ToThousandths(length) * kMmPerInch / 1000.0; }

  // A page band's height when none is set: the engine's default.
  double DefaultHeightMm(const Band& band) const {
    bool mm = report_.unit() == Unit::kMillimetres;
    if (band.kind() == BandKind::kPageForm) return Mm(mm ? 252 : 10100);
    return Mm(mm ? 20 : 800);
  }

  void CheckBand(const Band& band) {
    const BandAttributes& a = band.attributes();
    const bool detail = band.kind() == BandKind::kDetail;
    const bool fixed = detail && a.absolute.value_or(false);
    Rect rect;
    // A negative width or height counts as not set. An unset width takes the print area's width,
    // for page bands as well as details.
    rect.width = Mm(a.width && *a.width >= 0 ? *a.width : report_.Width());
    std::optional<double> height;
    if (a.height && *a.height >= 0) height = Mm(*a.height);
    else if (!detail) height = DefaultHeightMm(band);
    // Only a detail can lack a height here; zero keeps it from being reported for a bottom edge
    // that is not known yet.
    rect.height = height.value_or(0);
    if (detail && !fixed) {
      // Flowing: across the print area from its left, down from wherever
      // the flow has got to; only the room it can ever have is known.
      rect.x = area_.x + Mm(a.x.value_or(0));
      // Only the vertical offset is held at zero or more, as PrintDetail does for queued details;
      // a negative x is kept and can put the band left of the area.
      rect.y = area_.y + std::max(0.0, Mm(a.y.value_or(0)));
    } else {
      rect.x = Mm(a.x.value_or(0));
      rect.y = Mm(a.y.value_or(0));
      // Without a set y a footer stands on the lower paper edge: 20 mm high on 297 mm paper, it
      // starts at 277. EmitPage places it by the same rule.
      if (band.kind() == BandKind::kPageFooter && !a.y) rect.y = paper_.height - rect.height;
    }
    const std::string name = std::string(BandKindName(band.kind())) + " " + std::to_string(band.number());
    const Rect& room = detail && !fixed ? area_ : paper_;
    const char* roomName = detail && !fixed ? "print area" : "paper";
    // A band prints nothing of its own: off the paper, only its controls
    // are lost.
    bool printsSomething = false;
    for (int32_t number : band.controls()) {
      const Control* control = report_.FindControl(number);
      printsSomething = printsSomething || (control != nullptr && !control->attributes().hidden);
    }
    if (!printsSomething) return;
    // A flowing detail taller than the print area is named by the printer
    // on the page where it happens.
    Rect own = rect;
    if (detail && !fixed) own.height = 0;
    Check(name, own, room, roomName);
    // A flowing detail can be outside the print area and still on the paper, so both are checked
    // and one item can give two warnings.
    if (detail && !fixed) Check(name, own, paper_, "paper");
    for (int32_t number : band.controls()) {
      const Control* control = report_.FindControl(number);
      if (control == nullptr || control->attributes().hidden) continue;
      const ControlAttributes& c = control->attributes();
      Rect item;
      item.x = rect.x + Mm(c.x.value_or(0));
      item.y = rect.y + Mm(c.y.value_or(0));
      // A size not known before printing counts as none.
      item.width = c.width && *c.width >= 0 ? Mm(*c.width) : 0;
      item.height = c.height && *c.height >= 0 ? Mm(*c.height) : 0;
      std::string controlName = "control " + std::to_string(number) + " (" +
                                ControlKindName(control->kind()) + ") of " + name;
      Check(controlName, item, room, roomName);
      if (detail && !fixed) Check(controlName, item, paper_, "paper");
    }
  }

  void Check(const std::string& name, const Rect& item, const Rect& room, const char* roomName) {
    Fit fit = FitOf(item, room);
    if (fit == Fit::kInside) return;
    // The wording depends on the exact text "paper", so callers must pass just that for paper_.
    std::string where = std::string(roomName) == "paper"
                            ? Millimetres(room.width) + " x " + Millimetres(room.height) + " mm paper"
                            : "print area (" + Millimetres(room.x) + ", " + Millimetres(room.y) + ", " +
                                  Millimetres(room.width) + " x " + Millimetres(room.height) + " mm)";
    warnings_.push_back(name + " lies " + (fit == Fit::kWholly ? "wholly" : "partly") + " outside the " +
                        where + " (at " + Millimetres(item.x) + ", " + Millimetres(item.y) + " mm, " +
                        Millimetres(item.width) + " x " + Millimetres(item.height) + " mm)");
  }

  const Report& report_;
  Rect paper_, area_;
  std::vector<std::string> warnings_;
};

}  // namespace

std::vector<std::string> PlacementWarnings(const Report& report) { return Checker(report).Run(); }

}  // namespace velmor::report
