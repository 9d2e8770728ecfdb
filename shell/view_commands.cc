// SPDX-License-Identifier: Apache-2.0
// The View menu: zoom of the page and its keys, the grid and snap (the
// user's settings, remembered by the toolkit).
#include "preview/preview.h"
#include "shell/designer.h"
#include "shell/main_window.h"
#include "store/tables.h"
#include "support/catalogue.h"

namespace velmor::shell {
namespace {

constexpr const char* kShowGridKey = "View/ShowGrid";
constexpr const char* kSnapGridKey = "View/SnapToGrid";

bool SettingOn(const char* key) { return ui::CurrentToolkit().ReadSetting(key).value_or("0") == "1"; }

void Check(ui::Window& window, int item, bool on) {
  if (window.GetInt(item, ui::Prop::kChecked) != (on ? 1 : 0)) window.SetInt(item, ui::Prop::kChecked, on ? 1 : 0);
}

}  // namespace

void Designer::LoadViewSettings() {
  canvas_.SetGrid(SettingOn(kShowGridKey));
  canvas_.SetSnap(SettingOn(kSnapGridKey));
  Check(*window_, kItemShowGrid, canvas_.GridShown());
  Check(*window_, kItemSnapGrid, canvas_.Snapping());
}

bool Designer::IsViewCommand(int control) {
  switch (control) {
    case kItemZoomIn:
    case kItemZoomOut:
    case kItemZoomActual:
    case kItemFitPage:
    case kItemFitWidth:
    case kItemShowGrid:
    case kItemSnapGrid:
    case kItemPrintPreview:
      return true;
    default:
      return false;
  }
}

void Designer::RegisterViewKeys() {
  for (int key : ViewKeys()) window_->RegisterKey(ui::kWindow, key);
}

void Designer::RunViewCommand(int command) {
  if (!loaded_) return;
  switch (command) {
    case kItemZoomIn: canvas_.ZoomIn(); break;
    case kItemZoomOut: canvas_.ZoomOut(); break;
    case kItemZoomActual: canvas_.SetZoom(100); break;
    case kItemFitPage: canvas_.FitPage(); break;
    case kItemFitWidth: canvas_.FitWidth(); break;
    case kItemShowGrid:
      canvas_.SetGrid(!canvas_.GridShown());
      Check(*window_, kItemShowGrid, canvas_.GridShown());
      ui::CurrentToolkit().WriteSetting(kShowGridKey, canvas_.GridShown() ? "1" : "0");
      break;
    case kItemSnapGrid:
      canvas_.SetSnap(!canvas_.Snapping());
      Check(*window_, kItemSnapGrid, canvas_.Snapping());
      ui::CurrentToolkit().WriteSetting(kSnapGridKey, canvas_.Snapping() ? "1" : "0");
      break;
    case kItemPrintPreview: ShowPrintPreview(); break;
    default: return;
  }
  RefreshStates();
}

void Designer::ShowPrintPreview() {
  preview::PreviewRequest request;
  request.typeNumber = currentType_;
  request.designNumber = currentDesign_;
  request.designName = currentDesign_ != 0 ? store::R_Design().RECORD().DESIGNNAME()
                                           : support::Texts().Text("WinCaptionRDesignerNew");
  // The design as it is on the canvas, saved or not: handed to the runtime
  // from memory, so nothing is written into the store.
  request.records = canvas_.DesignRecords();
  request.dataDir = ui::CurrentToolkit().WorkingDirectory();
  preview::RunPreviewWindow(request);
  // The preview moved through the report types and set the design number.
  RestoreBuffers();
  window_->Redisplay();
}

}  // namespace velmor::shell
