// The View menu: zoom of the page, and its keys.
#include "shell/designer.h"
#include "shell/main_window.h"

namespace velmor::shell {

bool Designer::IsViewCommand(int control) {
  switch (control) {
    case kItemZoomIn:
    case kItemZoomOut:
    case kItemZoomActual:
    case kItemFitPage:
    case kItemFitWidth:
      return true;
    default:
      return false;
  }
}

int Designer::ViewCommandOfKey(int key) {
  switch (key) {
    case ui::kKeyCtrlWheelUp: return kItemZoomIn;
    case ui::kKeyCtrlWheelDown: return kItemZoomOut;
    default: return 0;
  }
}

void Designer::RegisterViewKeys() {
  for (int key : {ui::kKeyCtrlWheelUp, ui::kKeyCtrlWheelDown}) window_->RegisterKey(ui::kWindow, key);
}

void Designer::RunViewCommand(int command) {
  if (!loaded_) return;
  switch (command) {
    case kItemZoomIn: canvas_.ZoomIn(); break;
    case kItemZoomOut: canvas_.ZoomOut(); break;
    case kItemZoomActual: canvas_.SetZoom(100); break;
    case kItemFitPage: canvas_.FitPage(); break;
    case kItemFitWidth: canvas_.FitWidth(); break;
    default: return;
  }
  RefreshStates();
}

}  // namespace velmor::shell
