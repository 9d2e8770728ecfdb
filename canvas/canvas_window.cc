// SPDX-License-Identifier: Apache-2.0
#include "canvas/canvas_window.h"

#include <cstdlib>

namespace velmor::canvas {
namespace {

// Has no default case, so a compiler can warn when a WindowKind is added without a mapping. KindOf
// is the reverse mapping and has to be extended together with it.
std::optional<ui::ControlKind> ToolkitKind(WindowKind kind) {
  switch (kind) {
    case WindowKind::kBoxWindow:
      return ui::ControlKind::kBox;
    case WindowKind::kLineWindow:
      return ui::ControlKind::kLine;
    case WindowKind::kRegionWindow:
      return ui::ControlKind::kRegion;
    case WindowKind::kImageWindow:
      return ui::ControlKind::kImage;
    case WindowKind::kGroupWindow:
      return ui::ControlKind::kGroup;
    case WindowKind::kStringWindow:
      return ui::ControlKind::kString;
    case WindowKind::kCheckWindow:
      return ui::ControlKind::kCheck;
    case WindowKind::kTextWindow:
      return ui::ControlKind::kText;
    case WindowKind::kNone:
      break;
  }
  return std::nullopt;
}

uint64_t AskedKey(int32_t number, ui::Prop prop) {
  return (uint64_t{static_cast<uint32_t>(number)} << 8) | static_cast<uint8_t>(prop);
}

constexpr ui::Prop kGeometry[] = {ui::Prop::kX, ui::Prop::kY, ui::Prop::kWidth, ui::Prop::kHeight};

}  // namespace

void CanvasWindow::Forget(int32_t number) {
  if (asked_.empty()) return;
  for (ui::Prop prop : kGeometry) asked_.erase(AskedKey(number, prop));
}

bool CanvasWindow::Near(int32_t number, ui::Prop prop, int32_t value, int32_t tolerance) {
  auto [asked, added] = asked_.try_emplace(AskedKey(number, prop), value);
  const bool same = !added && asked->second == value;
  asked->second = value;
  return same && std::abs(int64_t{window_->GetInt(number, prop)} - value) <= tolerance;
}

void CanvasWindow::Create(int32_t number, WindowKind kind) {
  if (window_->Kind(number)) window_->DestroyControl(number);
  Forget(number);
  std::optional<ui::ControlKind> toolkitKind = ToolkitKind(kind);
  if (!toolkitKind) return;
  ui::ControlDef def;
  def.kind = *toolkitKind;
  def.number = number;
  if (window_->CreateControl(def)) stackPlaces_[number] = ++lastStackPlace_;
}

void CanvasWindow::Destroy(int32_t number) {
  if (window_->Kind(number)) window_->DestroyControl(number);
  stackPlaces_.erase(number);
  Forget(number);
}

uint64_t CanvasWindow::StackPlace(int32_t number) const {
  // The window is asked before the map, since Create with kNone can leave an old entry in
  // stackPlaces_ for a number that is gone.
  if (!window_->Kind(number)) return 0;
  auto place = stackPlaces_.find(number);
  return place == stackPlaces_.end() ? 0 : place->second;
}

bool CanvasWindow::Exists(int32_t number) const { return window_->Kind(number).has_value(); }

WindowKind CanvasWindow::KindOf(int32_t number) const {
  std::optional<ui::ControlKind> kind = window_->Kind(number);
  if (!kind) return WindowKind::kNone;
  switch (*kind) {
    case ui::ControlKind::kBox:
      return WindowKind::kBoxWindow;
    case ui::ControlKind::kLine:
      return WindowKind::kLineWindow;
    case ui::ControlKind::kRegion:
      return WindowKind::kRegionWindow;
    case ui::ControlKind::kImage:
      return WindowKind::kImageWindow;
    case ui::ControlKind::kGroup:
      return WindowKind::kGroupWindow;
    case ui::ControlKind::kString:
      return WindowKind::kStringWindow;
    case ui::ControlKind::kCheck:
      return WindowKind::kCheckWindow;
    case ui::ControlKind::kText:
      return WindowKind::kTextWindow;
    // Toolkit kinds the canvas has no counterpart for read as kNone, although Exists is true for
    // them.
    default:
      return WindowKind::kNone;
  }
}

int32_t CanvasWindow::Get(int32_t number, ui::Prop prop) const {
  return window_->GetInt(number, prop);
}

std::string CanvasWindow::GetText(int32_t number, ui::Prop prop) const {
  return window_->GetText(number, prop);
}

bool CanvasWindow::Set(int32_t number, ui::Prop prop, int32_t value) {
  // False covers both a missing control and an equal value; a caller that must tell them apart has
  // to ask Exists.
  if (!window_->Kind(number) || window_->GetInt(number, prop) == value) return false;
  window_->SetInt(number, prop, value);
  return true;
}

bool CanvasWindow::SetText(int32_t number, ui::Prop prop, const std::string& value) {
  if (!window_->Kind(number) || window_->GetText(number, prop) == value) return false;
  window_->SetText(number, prop, value);
  return true;
}

bool CanvasWindow::SetNear(int32_t number, ui::Prop prop, int32_t value, int32_t tolerance) {
  if (!window_->Kind(number)) return false;
  if (Near(number, prop, value, tolerance) || window_->GetInt(number, prop) == value) return false;
  window_->SetInt(number, prop, value);
  return true;
}

int32_t CanvasWindow::Zoom() const {
  const int32_t zoom = window_->GetInt(ui::kWindow, ui::Prop::kZoom);
  // A zoom of zero or less reads as actual size, so callers can divide by the result.
  return zoom > 0 ? zoom : 100;
}

bool CanvasWindow::SetZoom(int32_t percent) {
  if (Zoom() == percent) return false;
  window_->SetInt(ui::kWindow, ui::Prop::kZoom, percent);
  return true;
}

int32_t CanvasWindow::WindowWidth() const { return window_->GetInt(ui::kWindow, ui::Prop::kWidth); }

int32_t CanvasWindow::WindowHeight() const {
  return window_->GetInt(ui::kWindow, ui::Prop::kHeight);
}

bool CanvasWindow::SetWindowSize(int32_t width, int32_t height, int32_t tolerance) {
  bool written = false;
  if (!Near(ui::kWindow, ui::Prop::kWidth, width, tolerance) && WindowWidth() != width) {
    window_->SetInt(ui::kWindow, ui::Prop::kWidth, width);
    written = true;
  }
  if (!Near(ui::kWindow, ui::Prop::kHeight, height, tolerance) && WindowHeight() != height) {
    window_->SetInt(ui::kWindow, ui::Prop::kHeight, height);
    written = true;
  }
  return written;
}

bool CanvasWindow::IsMillimetres() const {
  return window_->GetInt(ui::kWindow, ui::Prop::kUnit) == static_cast<int>(ui::Unit::kMillimetres);
}

void CanvasWindow::SetUnit(bool millimetres) {
  int unit = static_cast<int>(millimetres ? ui::Unit::kMillimetres : ui::Unit::kThousandths);
  if (window_->GetInt(ui::kWindow, ui::Prop::kUnit) != unit) {
    window_->SetInt(ui::kWindow, ui::Prop::kUnit, unit);
  }
}

std::string CanvasWindow::FontName() const {
  return window_->GetText(ui::kWindow, ui::Prop::kFontName);
}

int16_t CanvasWindow::FontStyle() const {
  return static_cast<int16_t>(window_->GetInt(ui::kWindow, ui::Prop::kFontStyle));
}

int16_t CanvasWindow::FontSize() const {
  return static_cast<int16_t>(window_->GetInt(ui::kWindow, ui::Prop::kFontSize));
}

int32_t CanvasWindow::FontColour() const {
  return window_->GetInt(ui::kWindow, ui::Prop::kFontColor);
}

bool CanvasWindow::SetFont(const std::string& name, int16_t style, int16_t size, int32_t colour) {
  bool written = false;
  // The four font attributes are compared one by one, so changing the size alone causes a single
  // write. Style and size are compared after narrowing to 16 bits.
  if (FontName() != name) {
    window_->SetText(ui::kWindow, ui::Prop::kFontName, name);
    written = true;
  }
  if (FontStyle() != style) {
    window_->SetInt(ui::kWindow, ui::Prop::kFontStyle, style);
    written = true;
  }
  if (FontSize() != size) {
    window_->SetInt(ui::kWindow, ui::Prop::kFontSize, size);
    written = true;
  }
  if (FontColour() != colour) {
    window_->SetInt(ui::kWindow, ui::Prop::kFontColor, colour);
    written = true;
  }
  return written;
}

std::string CanvasWindow::StatusText() const { return window_->StatusText(2); }

bool CanvasWindow::SetStatusText(const std::string& text) {
  if (window_->StatusText(2) == text) return false;
  window_->SetStatusText(2, text);
  return true;
}

void CanvasWindow::RestoreCursor() {
  ui::Toolkit& toolkit = ui::CurrentToolkit();
  // A cursor other than the normal one is replaced, whoever set it.
  if (toolkit.GetCursor() != ui::kCursorNormal) toolkit.SetCursor(ui::kCursorNormal);
}

void CanvasWindow::SetCursor(int32_t cursor) {
  ui::Toolkit& toolkit = ui::CurrentToolkit();
  if (toolkit.GetCursor() != cursor) toolkit.SetCursor(cursor);
}

}  // namespace velmor::canvas
