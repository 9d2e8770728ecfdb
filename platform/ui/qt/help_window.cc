// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/qt/help_window.h"

#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/toolkit.h"

namespace velmor::ui::qt {
namespace {

// The class has no Q_OBJECT, so findChild can only check for a QDialog; this name is what singles
// out the help window, and no other dialog directly under the parent may carry it.
constexpr const char* kObjectName = "velmorHelpWindow";

QString Q(const std::string& text) { return QString::fromStdString(text); }

class HelpWindow : public QDialog {
 public:
  HelpWindow(QWidget* parent, const HelpDocument& document) : QDialog(parent) {
    setObjectName(kObjectName);
    setWindowTitle(Q(document.caption));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(960, 720);

    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(false);
    browser_->document()->setMarkdown(Q(document.markdown));
    sections_ = new QListWidget(this);
    for (QTextBlock block = browser_->document()->begin(); block.isValid(); block = block.next()) {
      const int level = block.blockFormat().headingLevel();
      if (level < 1 || level > 3) continue;
      auto* item = new QListWidgetItem(QString(level == 3 ? "    " : "") + block.text(), sections_);
      item->setData(Qt::UserRole, block.position());
      headings_.push_back(block);
    }
    connect(sections_, &QListWidget::currentRowChanged, this, [this](int row) { ShowRow(row); });
    // The highlighted section, once the text has been scrolled or searched
    // away from it, is turned to again by a click: that changes no row.
    connect(sections_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowRow(sections_->row(item)); });

    find_ = new QLineEdit(this);
    find_->setClearButtonEnabled(true);
    connect(find_, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(Q(document.findLabel), this));
    findRow->addWidget(find_, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(sections_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(splitter, 1);
    // Tab goes as the window reads: Find, the section list, the text.
    setTabOrder(find_, sections_);
    setTabOrder(sections_, browser_);
  }

  // Turns to the section with this heading (case ignored); false if none.
  bool ShowSection(const std::string& heading) {
    const QString wanted = Q(heading).trimmed();
    for (size_t i = 0; i < headings_.size(); ++i) {
      if (headings_[i].text().trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
        sections_->setCurrentRow(static_cast<int>(i));
        // setCurrentRow emits nothing when the row is already current, so this call brings back a
        // section the reader has scrolled away from.
        ScrollTo(headings_[i]);
        return true;
      }
    }
    return false;
  }

  void ShowTop() {
    if (headings_.empty()) return;
    sections_->setCurrentRow(0);
    ScrollTo(headings_.front());
  }

  void FocusFind() { find_->setFocus(Qt::OtherFocusReason); find_->selectAll(); }

  const std::string& shown() const { return shown_; }

 private:
  void ShowRow(int row) {
    if (row >= 0 && row < static_cast<int>(headings_.size())) ScrollTo(headings_[row]);
  }

  // The section list highlights the section of the text found, without
  // turning the view away from it.
  void FollowCursor() {
    const int position = browser_->textCursor().selectionStart();
    int row = -1;
    for (size_t i = 0; i < headings_.size() && headings_[i].position() <= position; ++i) row = static_cast<int>(i);
    if (row < 0) return;
    const QSignalBlocker quiet(sections_);
    sections_->setCurrentRow(row);
    shown_ = headings_[row].text().toStdString();
  }

  // The heading goes to the top of the view. A window not yet shown has no
  // layout, so the scroll is done again once the event loop has laid it out.
  void ScrollTo(const QTextBlock& block) {
    shown_ = block.text().toStdString();
    const int position = block.position();
    auto scroll = [this, position] {
      const QTextBlock target = browser_->document()->findBlock(position);
      // The cursor moves too, so that FindNext searches on from this heading.
      browser_->setTextCursor(QTextCursor(target));
      const QRectF rect = browser_->document()->documentLayout()->blockBoundingRect(target);
      browser_->verticalScrollBar()->setValue(static_cast<int>(rect.top()));
    };
    scroll();
    // With this as context, Qt drops the call if the window is deleted first.
    QTimer::singleShot(0, this, scroll);
  }

  void FindNext() {
    const QString text = find_->text();
    if (text.isEmpty()) return;
    if (!browser_->find(text)) {
      browser_->moveCursor(QTextCursor::Start);
      if (!browser_->find(text)) return;
    }
    FollowCursor();
  }

  QTextBrowser* browser_ = nullptr;
  QListWidget* sections_ = nullptr;
  QLineEdit* find_ = nullptr;
  std::vector<QTextBlock> headings_;
  // Heading last jumped to; scrolling by hand or searching does not change it.
  std::string shown_;
};

}  // namespace

QWidget* ShowHelpWindow(QWidget* parent, const HelpDocument& document, int action,
                        const std::string& topic) {
  HelpWindow* window = parent ? parent->findChild<HelpWindow*>(kObjectName, Qt::FindDirectChildrenOnly)
                              : nullptr;
  if (!window) window = new HelpWindow(parent, document);
  bool found = false;
  if (action == kStdHelpWindow) {
    // A topic missing from the map is tried as a heading itself.
    auto known = document.topics.find(topic);
    found = window->ShowSection(known != document.topics.end() ? known->second : topic);
  } else if (action == kStdHelpOnHelp) {
    found = window->ShowSection(document.usingHelpHeading);
  }
  if (!found) window->ShowTop();
  window->show();
  window->raise();
  window->activateWindow();
  if (action == kStdHelpSearch) window->FocusFind();
  return window;
}

std::string HelpWindowSection(QWidget* helpWindow) {
  auto* window = dynamic_cast<HelpWindow*>(helpWindow);
  return window ? window->shown() : std::string();
}

}  // namespace velmor::ui::qt
