// SPDX-License-Identifier: Apache-2.0
// CanvasWindow: the canvas's view of the designer window, a thin layer over
// the window toolkit that reads every attribute before writing it and writes
// only when the value differs (positions and sizes: by more than a
// tolerance). Every write the canvas makes goes through here.
//
// The window reference must outlive this object. Operations on a control
// number that has no window control read as 0 / empty and write nothing.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "canvas/model.h"
#include "platform/ui/toolkit.h"

namespace velmor::canvas {

class CanvasWindow {
 public:
  explicit CanvasWindow(ui::Window& window) : window_(&window) {}

  ui::Window& window() { return *window_; }

  // Creates a window control of `kind` under `number`, destroying one that
  // already carries the number. kNone creates nothing.
  void Create(int32_t number, WindowKind kind);
  void Destroy(int32_t number);
  bool Exists(int32_t number) const;
  // The kind of the window control under `number`; kNone when there is none.
  WindowKind KindOf(int32_t number) const;
  // Where the control lies in the drawing order: a higher value is drawn
  // over a lower one (a control is drawn over those created before it).
  // 0 when there is no window control under `number`.
  uint64_t StackPlace(int32_t number) const;

  int32_t Get(int32_t number, ui::Prop prop) const;
  std::string GetText(int32_t number, ui::Prop prop) const;
  // Write when different; return whether a write happened.
  bool Set(int32_t number, ui::Prop prop, int32_t value);
  bool SetText(int32_t number, ui::Prop prop, const std::string& value);
  // Write when the value differs by more than `tolerance`, or at all when it
  // is not the value last asked for: the tolerance lets through how the
  // window reads back a value once written, never a change of the value,
  // so the window shows a design the same whichever edits led to it.
  bool SetNear(int32_t number, ui::Prop prop, int32_t value, int32_t tolerance);

  // Window attributes.
  int32_t WindowWidth() const;
  int32_t WindowHeight() const;
  bool SetWindowSize(int32_t width, int32_t height, int32_t tolerance);
  bool IsMillimetres() const;
  // One screen pixel in window units (at least 1), per axis.
  int32_t PixelWidth() const { return window_->PixelWidth(); }
  int32_t PixelHeight() const { return window_->PixelHeight(); }
  void SetUnit(bool millimetres);
  // Percent of actual size the page is drawn at; the visible page area at
  // zoom 100 in window units.
  int32_t Zoom() const;
  bool SetZoom(int32_t percent);
  int32_t ViewWidth() const { return window_->GetInt(ui::kWindow, ui::Prop::kViewWidth); }
  int32_t ViewHeight() const { return window_->GetInt(ui::kWindow, ui::Prop::kViewHeight); }
  std::string FontName() const;
  int16_t FontStyle() const;
  int16_t FontSize() const;
  int32_t FontColour() const;
  bool SetFont(const std::string& name, int16_t style, int16_t size, int32_t colour);
  std::string StatusText() const;  // second zone of the status bar
  bool SetStatusText(const std::string& text);
  // The mouse cursor of the whole window.
  void RestoreCursor();
  void SetCursor(int32_t cursor);

 private:
  ui::Window* window_;
  // Within the tolerance of the value last asked for (SetNear).
  bool Near(int32_t number, ui::Prop prop, int32_t value, int32_t tolerance);
  void Forget(int32_t number);  // the values asked for a control no more

  std::unordered_map<int32_t, uint64_t> stackPlaces_;
  std::unordered_map<uint64_t, int32_t> asked_;  // (number, prop) -> value last asked for
  uint64_t lastStackPlace_ = 0;
};

}  // namespace velmor::canvas
