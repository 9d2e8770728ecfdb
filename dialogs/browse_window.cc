// SPDX-License-Identifier: Apache-2.0
#include "dialogs/browse_window.h"

#include "support/catalogue.h"

namespace velmor::dialogs {

namespace {
constexpr int kListWidth = 130;  // 32 characters of the dialog font
constexpr int kLineHeight = 10;
}  // namespace

std::string CatalogueText(const char* key) { return support::Texts().Text(key); }

ui::ControlDef BrowseButton(int number, const char* useName, int x, int y, const char* textKey,
                            const char* tipKey) {
  return ui::MakeControl(ui::ControlKind::kButton, number, useName, x, y, 50, 14, CatalogueText(textKey))
      .With(ui::Prop::kTip, CatalogueText(tipKey));
}

ui::ControlDef BrowseListControl(int number, const char* useName, int x, int y, int lines) {
  // 8 lines give 8 * 10 + 4 = 84 units of height.
  return ui::MakeControl(ui::ControlKind::kList, number, useName, x, y, kListWidth, lines * kLineHeight + 4)
      .With(ui::Prop::kVScroll, 1);
}

}  // namespace velmor::dialogs
