// SPDX-License-Identifier: Apache-2.0
// Attribute writes and reads of the controls of a QtWindow. A read gives
// what the widget really shows where the widget knows it (check state,
// highlighted row, value, geometry); otherwise the value last written.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>

#include "platform/ui/qt/icons.h"
#include "platform/ui/qt/input.h"
#include "platform/ui/qt/widgets.h"
#include "platform/ui/qt/window.h"

namespace velmor::ui::qt {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Gives the horizontal part alone. QLabel and QLineEdit take both directions in one value, so
// their callers add Qt::AlignVCenter. A value that is neither centre nor right counts as left.
Qt::Alignment Horizontal(int justify) {
  switch (justify) {
    case kJustifyCentre: return Qt::AlignHCenter;
    case kJustifyRight: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

QStringList ItemList(const std::string& items) {
  QStringList rows;
  for (const std::string& row : SplitItems(items)) rows << Q(row);
  return rows;
}

void SetItemIcons(QListWidget* list, const std::string& icons) {
  // Icons as high as the text, so that a row with an icon is no taller than
  // one without and the list shows as many rows either way.
  const int side = list->fontMetrics().height();
  if (list->iconSize() != QSize(side, side)) list->setIconSize(QSize(side, side));
  const std::vector<std::string> names = SplitItems(icons);
  for (int row = 0; row < list->count(); ++row) {
    // The icon list may be shorter than the list of rows. Rows past its end get an empty icon,
    // which also takes away one left by an earlier, longer icon list.
    const std::string name = row < static_cast<int>(names.size()) ? names[row] : std::string();
    list->item(row)->setIcon(name.empty() ? QIcon() : DrawnIcon(name));
  }
}

}  // namespace

// As many rows as asked for show in the list's font, frame included. Rows
// with icons may be taller than a line of text: a list whose height still
// comes from its line count is fitted again when its rows change.
void QtWindow::FitLines(Control& control, int lines) {
  // The control must be a list that Place has already put somewhere, since the calculation starts
  // from control.placed.
  auto* list = static_cast<PagedList*>(control.widget.data());
  // sizeHintForRow gives -1 for a list without rows; the font height stands in until there are
  // some.
  const int row = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height();
  const int pixels = std::max(1, lines) * row + 2 * list->frameWidth();
  // Converts the bottom edge and subtracts y, because Place also works from edges. Say a unit is 4
  // pixels and rounds down, y is 2 units (pixel 8), and three rows of 16 plus a frame of 1 need 50
  // pixels: the edge at 58 gives 14 units, so height 12. That shows only 48 pixels, and the loop
  // below raises it to 13, which gives 52.
  int height = scale_.FromPixelsY(control.placed.y() + pixels) - control.def.y;
  // A coarse unit rounds down: the last row must not lose its bottom pixels.
  while (scale_.ToPixelsY(control.def.y + height) - control.placed.y() < pixels) ++height;
  control.def.height = height;
  Place(control);
  // Remembers the height that came from the line count. As long as def.height still equals it,
  // nobody has set another height, and both the refit in ApplyText and the read of kLines rely on
  // that comparison.
  control.linesHeight = control.def.height;
}

void QtWindow::ApplyInt(Control& control, Prop prop, int value) {
  QWidget* widget = control.widget;
  const ControlKind kind = control.def.kind;
  switch (prop) {
    case Prop::kX: control.def.x = value; return Place(control);
    case Prop::kY: control.def.y = value; return Place(control);
    case Prop::kWidth: control.def.width = value < 0 ? -1 : value; return Place(control);
    case Prop::kHeight: control.def.height = value < 0 ? -1 : value; return Place(control);
    case Prop::kHidden:
    case Prop::kDisabled: return UpdateVisibility(control.def.number);
    case Prop::kFontStyle:
    case Prop::kFontSize:
    case Prop::kFontColor: ApplyFont(control); return Place(control);
    case Prop::kTransparent: return ApplyColours(control);
    case Prop::kCursor:
      if (widget) widget->setCursor(static_cast<Qt::CursorShape>(QtCursorShape(value)));
      return;
    case Prop::kMouseMove:
      if (widget) {
        widget->setMouseTracking(value != 0);
        for (QWidget* child : widget->findChildren<QWidget*>()) child->setMouseTracking(value != 0);
      }
      return;
    default: break;
  }
  if (!widget && !control.action) return;
  switch (kind) {
    case ControlKind::kBox:
    case ControlKind::kRegion:
    case ControlKind::kLine: {
      auto* shape = static_cast<ShapeWidget*>(widget);
      if (prop == Prop::kColor) shape->SetColor(value);
      if (prop == Prop::kFillColor) shape->SetFill(value);
      if (prop == Prop::kRound) shape->SetRound(value != 0);
      if (prop == Prop::kGridStep) ApplyGrid(control);
      break;
    }
    case ControlKind::kGroup:
    case ControlKind::kOption: {
      auto* group = static_cast<QGroupBox*>(widget);
      if (prop == Prop::kColor) ApplyColours(control);
      if (prop == Prop::kBoxed) group->setFlat(value == 0);
      if (prop == Prop::kJustify) group->setAlignment(Horizontal(value));
      if (prop == Prop::kValue && control.radios) {
        for (QAbstractButton* radio : control.radios->buttons()) {
          const int radioNumber = ControlOfWidget(radio);
          const Control* radioControl = Find(radioNumber);
          const int radioValue = radioControl ? ReadInt(*radioControl, Prop::kValue) : 0;
          if (radioValue == value) radio->setChecked(true);
        }
      }
      break;
    }
    case ControlKind::kString:
    case ControlKind::kPrompt:
      if (prop == Prop::kJustify) static_cast<QLabel*>(widget)->setAlignment(Horizontal(value) | Qt::AlignVCenter);
      break;
    case ControlKind::kEntry: {
      auto* edit = static_cast<QLineEdit*>(widget);
      if (prop == Prop::kReadOnly) edit->setReadOnly(value != 0);
      if (prop == Prop::kJustify) edit->setAlignment(Horizontal(value) | Qt::AlignVCenter);
      break;
    }
    case ControlKind::kSpin: {
      auto* spin = static_cast<RangeSpin*>(widget);
      if (prop == Prop::kRangeLow) spin->SetLow(value);
      if (prop == Prop::kRangeHigh) spin->SetHigh(value);
      if (prop == Prop::kStep) spin->setSingleStep(std::max(1, value));
      if (prop == Prop::kValue) {
        spin->Hold(value);
        control.lastValue = spin->value();
      }
      break;
    }
    case ControlKind::kCheck: {
      auto* check = static_cast<QCheckBox*>(widget);
      if (prop == Prop::kChecked) check->setChecked(value != 0);
      if (prop == Prop::kJustify) check->setLayoutDirection(value == kJustifyRight ? Qt::RightToLeft : Qt::LeftToRight);
      break;
    }
    case ControlKind::kRadio:
      if (prop == Prop::kChecked) static_cast<QRadioButton*>(widget)->setChecked(value != 0);
      break;
    case ControlKind::kDropList:
      if (prop == Prop::kSelected) static_cast<QComboBox*>(widget)->setCurrentIndex(value - 1);
      break;
    case ControlKind::kList: {
      auto* list = static_cast<PagedList*>(widget);
      if (prop == Prop::kLines) FitLines(control, value);
      if (prop == Prop::kSelected) list->setCurrentRow(value - 1);
      if (prop == Prop::kVScroll) list->SetPagedScrollBar(value != 0);
      if (prop == Prop::kThumb) list->SetThumb(value);
      break;
    }
    case ControlKind::kButton:
      if (prop == Prop::kDefault) {
        if (auto* button = dynamic_cast<QPushButton*>(widget)) button->setDefault(value != 0);
      }
      if (prop == Prop::kStd && value == kStdHelpWindow && !control.texts.count(Prop::kIcon)) {
        const QIcon help = DrawnIcon("HELP");
        if (control.action) control.action->setIcon(help);
      }
      break;
    case ControlKind::kText:
      if (prop == Prop::kReadOnly) static_cast<QPlainTextEdit*>(widget)->setReadOnly(value != 0);
      break;
    case ControlKind::kMenuItem:
      // A check mark on an item: its owner sets the state after each choice.
      if (prop == Prop::kChecked && control.action) {
        control.action->setCheckable(true);
        control.action->setChecked(value != 0);
      }
      if (prop == Prop::kShortcut) ShowItemText(control);
      break;
    case ControlKind::kProgress: {
      auto* progress = static_cast<QProgressBar*>(widget);
      if (prop == Prop::kRangeLow) progress->setMinimum(value);
      if (prop == Prop::kRangeHigh) progress->setMaximum(value);
      if (prop == Prop::kValue) progress->setValue(value);
      break;
    }
    case ControlKind::kSheet:
      if (prop == Prop::kSelected) {
        static_cast<QTabWidget*>(widget)->setCurrentIndex(value - 1);
        UpdateVisibility(control.def.number);
      }
      break;
    default: break;
  }
}

void QtWindow::ApplyText(Control& control, Prop prop, const std::string& value) {
  QWidget* widget = control.widget;
  const QString text = Q(value);
  if (prop == Prop::kTip) {
    if (control.action) control.action->setToolTip(text);
    if (widget) widget->setToolTip(text);
    return;
  }
  if (prop == Prop::kFontName) {
    ApplyFont(control);
    return Place(control);
  }
  if (prop == Prop::kIcon) {
    const QIcon icon = DrawnIcon(value);
    if (control.action) control.action->setIcon(icon);
    else if (auto* button = dynamic_cast<QPushButton*>(widget)) button->setIcon(icon);
    return Place(control);
  }
  const bool placeAfter = control.def.width < 0 || control.def.height < 0;
  switch (control.def.kind) {
    case ControlKind::kImage:
      if (prop == Prop::kText) static_cast<ImageWidget*>(widget)->SetFile(text);
      break;
    case ControlKind::kGroup:
    case ControlKind::kOption:
      if (prop == Prop::kText) static_cast<QGroupBox*>(widget)->setTitle(text);
      break;
    case ControlKind::kString:
    case ControlKind::kPrompt:
      if (prop == Prop::kText) static_cast<QLabel*>(widget)->setText(text);
      break;
    case ControlKind::kEntry: {
      auto* edit = static_cast<QLineEdit*>(widget);
      // The picture is no length limit of the widget: a text the program
      // puts in is held whole, and a typed text too long for the picture is
      // refused whole when it is accepted (controls.cc), not cut.
      if (prop == Prop::kText) {
        edit->setText(text);
        control.lastText = value;
      }
      break;
    }
    case ControlKind::kSpin: {
      auto* spin = static_cast<RangeSpin*>(widget);
      if (prop == Prop::kText) {
        spin->Hold(text.trimmed().toInt());
        control.lastValue = spin->value();
      }
      if (prop == Prop::kPicture) spin->SetBlankWhenZero(BlankWhenZero(value));
      break;
    }
    case ControlKind::kCheck:
      if (prop == Prop::kText) static_cast<QCheckBox*>(widget)->setText(text);
      break;
    case ControlKind::kRadio:
      if (prop == Prop::kText) static_cast<QRadioButton*>(widget)->setText(text);
      break;
    case ControlKind::kDropList: {
      auto* combo = static_cast<QComboBox*>(widget);
      if (prop == Prop::kItems) {
        const int keep = combo->currentIndex();
        combo->clear();
        combo->addItems(ItemList(value));
        combo->setCurrentIndex(std::min(keep < 0 ? 0 : keep, combo->count() - 1));
      }
      if (prop == Prop::kText) {
        const int row = combo->findText(text.trimmed(), Qt::MatchFixedString);
        if (row >= 0) combo->setCurrentIndex(row);
      }
      break;
    }
    case ControlKind::kList: {
      auto* list = static_cast<PagedList*>(widget);
      if (prop == Prop::kItems) {
        const int keep = list->currentRow();
        list->clear();
        list->addItems(ItemList(value));
        if (keep >= 0 && list->count() > 0) list->setCurrentRow(std::min(keep, list->count() - 1));
        if (auto icons = control.texts.find(Prop::kItemIcons); icons != control.texts.end()) {
          SetItemIcons(list, icons->second);
        }
      }
      if (prop == Prop::kItemIcons) SetItemIcons(list, value);
      if ((prop == Prop::kItems || prop == Prop::kItemIcons) && control.ints.count(Prop::kLines) &&
          control.def.height == control.linesHeight) {
        FitLines(control, control.ints.at(Prop::kLines));
      }
      break;
    }
    case ControlKind::kButton:
      if (prop == Prop::kText) {
        if (control.action) control.action->setText(text);
        else static_cast<QPushButton*>(widget)->setText(text);
      }
      break;
    case ControlKind::kText:
      if (prop == Prop::kText) static_cast<QPlainTextEdit*>(widget)->setPlainText(text);
      break;
    case ControlKind::kTab:
      if (prop == Prop::kText) {
        if (Control* sheet = Find(control.def.parent)) {
          auto& siblings = sheet->children;
          const int index = static_cast<int>(std::find(siblings.begin(), siblings.end(), control.def.number) -
                                              siblings.begin());
          if (auto* tabs = dynamic_cast<QTabWidget*>(sheet->widget.data())) tabs->setTabText(index, text);
        }
      }
      break;
    case ControlKind::kMenu:
      if (prop == Prop::kText) control.menu->setTitle(text);
      break;
    case ControlKind::kMenuItem:
      if (prop == Prop::kText) ShowItemText(control);
      break;
    case ControlKind::kToolbar:
      if (prop == Prop::kText) widget->setWindowTitle(text);
      break;
    default: break;
  }
  if (placeAfter && prop == Prop::kText) Place(control);
}

// Qt draws what follows a tab as the item's shortcut. Only shown: the key
// is the window's registered key, so Qt must not take it as well.
void QtWindow::ShowItemText(Control& control) {
  if (!control.action) return;
  const auto caption = control.texts.find(Prop::kText);
  QString text = Q(caption != control.texts.end() ? caption->second : control.def.text);
  if (const auto shortcut = control.ints.find(Prop::kShortcut); shortcut != control.ints.end()) {
    const auto [key, modifiers] = QtKeyOf(shortcut->second);
    if (key != Qt::Key_unknown && shortcut->second != 0)
      text += '\t' + QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key))).toString(QKeySequence::NativeText);
  }
  control.action->setText(text);
}

int QtWindow::ReadInt(const Control& control, Prop prop) const {
  QWidget* widget = control.widget;
  switch (prop) {
    case Prop::kX:
    case Prop::kY:
    case Prop::kWidth:
    case Prop::kHeight: return ReadGeometry(control, prop);
    default: break;
  }
  switch (control.def.kind) {
    case ControlKind::kSpin:
      if (prop == Prop::kValue) return static_cast<QSpinBox*>(widget)->value();
      if (prop == Prop::kRangeLow) return static_cast<RangeSpin*>(widget)->low();
      if (prop == Prop::kRangeHigh) return static_cast<RangeSpin*>(widget)->high();
      break;
    case ControlKind::kCheck:
      if (prop == Prop::kChecked) return static_cast<QCheckBox*>(widget)->isChecked() ? 1 : 0;
      break;
    case ControlKind::kRadio:
      if (prop == Prop::kChecked) return static_cast<QRadioButton*>(widget)->isChecked() ? 1 : 0;
      break;
    case ControlKind::kOption:
      if (prop == Prop::kValue && control.radios) {
        QAbstractButton* chosen = control.radios->checkedButton();
        const Control* radio = chosen ? Find(ControlOfWidget(chosen)) : nullptr;
        if (radio) return ReadInt(*radio, Prop::kValue);
      }
      break;
    case ControlKind::kDropList:
      if (prop == Prop::kSelected) return static_cast<QComboBox*>(widget)->currentIndex() + 1;
      break;
    case ControlKind::kList: {
      auto* list = static_cast<PagedList*>(widget);
      if (prop == Prop::kSelected) return list->currentRow() + 1;
      if (prop == Prop::kThumb) return list->thumb();
      if (prop == Prop::kVScroll) return list->pagedScrollBar() ? 1 : 0;
      if (prop == Prop::kLines && control.ints.count(Prop::kLines) && control.def.height == control.linesHeight) {
        return control.ints.at(Prop::kLines);  // the height is still the one the count gave
      }
      if (prop == Prop::kLines) {
        const int rowHeight = std::max(1, list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0)
                                                                       : list->fontMetrics().height());
        return std::max(1, list->viewport()->height() / rowHeight);
      }
      break;
    }
    case ControlKind::kProgress:
      if (prop == Prop::kValue) return static_cast<QProgressBar*>(widget)->value();
      break;
    case ControlKind::kSheet:
      if (prop == Prop::kSelected) return static_cast<QTabWidget*>(widget)->currentIndex() + 1;
      break;
    default: break;
  }
  auto stored = control.ints.find(prop);
  if (stored != control.ints.end()) return stored->second;
  if (prop == Prop::kColor || prop == Prop::kFillColor || prop == Prop::kFontColor) return -1;
  return 0;
}

std::string QtWindow::ReadText(const Control& control, Prop prop) const {
  QWidget* widget = control.widget;
  if (prop == Prop::kText) {
    switch (control.def.kind) {
      case ControlKind::kEntry: return static_cast<QLineEdit*>(widget)->text().toStdString();
      case ControlKind::kSpin: return static_cast<QSpinBox*>(widget)->text().toStdString();
      case ControlKind::kDropList: return static_cast<QComboBox*>(widget)->currentText().toStdString();
      case ControlKind::kText: return static_cast<QPlainTextEdit*>(widget)->toPlainText().toStdString();
      default: break;
    }
  }
  // Goes by widget class, so this works for drop lists and lists alike. A row that itself contains
  // "|" can no longer be told from two rows in the result.
  if (prop == Prop::kItems) {
    QStringList rows;
    if (auto* combo = dynamic_cast<QComboBox*>(widget)) {
      for (int row = 0; row < combo->count(); ++row) rows << combo->itemText(row);
      return rows.join('|').toStdString();
    }
    if (auto* list = dynamic_cast<QListWidget*>(widget)) {
      for (int row = 0; row < list->count(); ++row) rows << list->item(row)->text();
      return rows.join('|').toStdString();
    }
  }
  auto stored = control.texts.find(prop);
  if (stored != control.texts.end()) return stored->second;
  // CreateControl applies the text of the definition without storing it in texts, so a label never
  // rewritten is answered from the definition.
  if (prop == Prop::kText) return control.def.text;
  return {};
}

}  // namespace velmor::ui::qt
