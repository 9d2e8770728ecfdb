// SPDX-License-Identifier: Apache-2.0
#include "canvas/dump.h"

#include <sstream>

namespace velmor::canvas {
namespace {

const char* WindowKindName(const ui::Window& window, int32_t number) {
  std::optional<ui::ControlKind> kind = window.Kind(number);
  return kind ? ui::ControlKindName(*kind) : "none";
}

// Puts a backslash before quotes and backslashes, so the end of a text stays recognisable: a"b
// comes out as "a\"b". Other characters pass unchanged.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The attributes the canvas sets, where the window control has them set.
std::string SetAttributes(const ui::Window& window, int32_t number) {
  static constexpr ui::Prop kIntProps[] = {
      ui::Prop::kHidden,    ui::Prop::kColor,       ui::Prop::kFillColor, ui::Prop::kRound,
      ui::Prop::kDisabled,  ui::Prop::kTransparent, ui::Prop::kBoxed,     ui::Prop::kJustify,
      ui::Prop::kFontStyle, ui::Prop::kFontSize,    ui::Prop::kFontColor, ui::Prop::kCursor,
      ui::Prop::kMouseMove};
  static constexpr ui::Prop kTextProps[] = {ui::Prop::kText, ui::Prop::kFontName,
                                            ui::Prop::kDragId};
  std::ostringstream out;
  for (ui::Prop prop : kIntProps) {
    int value = window.GetInt(number, prop);
    // A font colour of -1 is none set: the window's.
    if (value != 0 && !(prop == ui::Prop::kFontColor && value == -1)) out << ' ' << ui::PropName(prop) << '=' << value;
  }
  for (ui::Prop prop : kTextProps) {
    std::string value = window.GetText(number, prop);
    if (!value.empty()) out << ' ' << ui::PropName(prop) << '=' << Quoted(value);
  }
  return out.str();
}

// The caller puts the indentation into `what`. Both rectangles are written as x,y widthxheight, as
// in "design 0,10 200x50 window 40,110 200x50", and the attributes follow on the same line.
void DumpElement(std::ostringstream& out, const ui::Window& window, const char* what,
                 const Element& element) {
  out << what << ' ' << element.controlNumber << ' '
      << WindowKindName(window, element.controlNumber) << " design " << element.x << ','
      << element.y << ' ' << element.width << 'x' << element.height << " window " << element.windowX
      << ',' << element.windowY << ' ' << element.windowWidth << 'x' << element.windowHeight
      << SetAttributes(window, element.controlNumber) << '\n';
}

void DumpHandles(std::ostringstream& out, const ui::Window& window, const char* what,
                 const HandleBox& box) {
  // A box without window controls leaves no line at all, whereas a created box without a target is
  // written with target 0.
  if (!box.created) return;
  out << what << " target " << (box.target ? box.target->controlNumber : 0) << '\n';
  for (const Element& handle : box.handles) DumpElement(out, window, "  handle", handle);
  DumpElement(out, window, "  frame", box.frame);
}

}  // namespace

std::string DumpCanvas(const LayoutCanvas& canvas, const ui::Window& window) {
  std::ostringstream out;
  if (!canvas.HasDesign()) return "canvas: no design\n";
  out << "canvas unit " << canvas.UnitCode() << " view " << canvas.ViewCode() << " orientation "
      << canvas.OrientationCode() << " step " << canvas.GetStep() << " handle "
      << canvas.HandleSize() << " changed " << canvas.IsChanged() << " font "
      << Quoted(canvas.FontName()) << ' ' << canvas.FontStyle() << ' ' << canvas.FontSize() << ' '
      << canvas.FontColour() << '\n';
  out << "window " << window.GetInt(ui::kWindow, ui::Prop::kWidth) << 'x'
      << window.GetInt(ui::kWindow, ui::Prop::kHeight) << " unit "
      << window.GetInt(ui::kWindow, ui::Prop::kUnit) << " font "
      << Quoted(window.GetText(ui::kWindow, ui::Prop::kFontName)) << ' '
      << window.GetInt(ui::kWindow, ui::Prop::kFontSize) << '\n';
  DumpElement(out, window, "paper", canvas.Paper());
  DumpElement(out, window, "detail-area", canvas.DetailArea());
  // Counted up before it is written, so bands are numbered from 1 like the current band index in
  // the selection line.
  int index = 0;
  for (const BandEntry& band : canvas.Bands()) {
    // int{} makes the stream write a number even for a one-byte field, which would otherwise come
    // out as a character. Bands that are not present are listed too.
    out << "band " << ++index << ' ' << Quoted(band.name) << " kind " << band.kind << " present "
        << int{band.present} << " fixed " << int{band.fixedOnPage} << " before "
        << int{band.pageBefore} << " after " << int{band.pageAfter} << " keep "
        << int{band.firstKeepTogether} << ',' << int{band.secondKeepTogether} << '\n';
    DumpElement(out, window, "  box", band.element);
    for (const ControlEntry& control : band.controls) {
      out << "  control kind " << int{control.kind} << ' '
          << Quoted(LayoutCanvas::ControlDescription(control)) << '\n';
      DumpElement(out, window, "    element", control.element);
    }
  }
  DumpHandles(out, window, "primary", canvas.Primary());
  for (const HandleBox& box : canvas.Secondaries()) DumpHandles(out, window, "secondary", box);
  out << "selection state " << int{canvas.SelectionState()} << " band " << canvas.CurrentBandIndex()
      << " control " << canvas.CurrentControlNumber() << '\n';
  out << "status " << Quoted(window.StatusText(2)) << '\n';
  return out.str();
}

}  // namespace velmor::canvas
