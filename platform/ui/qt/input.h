// SPDX-License-Identifier: Apache-2.0
// Watches a QtWindow's input: mouse and keys at its top-level QWindow,
// before Qt hands them to a widget, and entering, leaving and focus at the
// control widgets. The decisions are the window's (input.cc).
#pragma once

#include <QObject>
#include <utility>

namespace velmor::ui::qt {

class QtWindow;

class InputWatcher : public QObject {
 public:
  explicit InputWatcher(QtWindow& window) : window_(window) {}
  // Watches a control's widget and the widgets inside it.
  void Watch(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QtWindow& window_;
};

// The toolkit key code of a key press (kKey* or a printable character's
// code point); kKeyNone for keys the toolkit does not name.
int KeyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
// The other way: the Qt key and modifiers of a toolkit key code;
// Key_unknown for the mouse "keys".
std::pair<int, Qt::KeyboardModifiers> QtKeyOf(int key);

}  // namespace velmor::ui::qt
