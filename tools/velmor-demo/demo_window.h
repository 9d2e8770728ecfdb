// SPDX-License-Identifier: Apache-2.0
// The demo's main window: the report types of the store with their designs
// (standard design marked), "Design…" (runs the designer on the chosen
// design; the list and a preview on show are renewed when it returns),
// "Preview" (the
// chosen design printed with its sample data as PNG pages, shown page by
// page), "Print…" (the system print dialog, then the chosen printer) and
// "Print to PDF…".
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>
#include <memory>
#include <vector>

#include "tools/velmor-demo/host.h"

namespace velmor::demo {

class DemoWindow : public QWidget {
 public:
  // `dataDir` holds the sample data files named by the host's reports.
  explicit DemoWindow(QString dataDir);

  void Refresh();
  // Selects the design (or the type's standard design for 0); false if absent.
  bool Select(const QString& typeName, int32_t designNumber = 0);
  // Shows the selected design's preview; false (with a message) on failure.
  bool Preview();
  void ShowPage(int index);  // clamped to the pages there are
  // What Design… does: runs the designer on the chosen design (the empty
  // designer when none is chosen) until it closes.
  void Design();

  int pageCount() const { return static_cast<int>(pages_.size()); }
  int currentPage() const { return page_; }  // 0-based
  QString pageText() const { return pageLabel_->text(); }
  bool canGoBack() const { return previous_->isEnabled(); }
  bool canGoOn() const { return next_->isEnabled(); }

 private:
  struct Choice {
    const TypeRow* type = nullptr;
    const DesignRow* design = nullptr;
  };
  Choice Chosen() const;
  QString DataPath(const TypeRow& type) const;  // empty when there is none
  PrintJob JobFor(const Choice& choice) const;  // REQUIRES: choice.design
  void Print();
  void PrintToPdf();
  void UpdateButtons();
  void Fail(const QString& text);

  QString dataDir_;
  std::vector<TypeRow> types_;
  QTreeWidget* list_;
  QPushButton* design_;
  QPushButton* preview_;
  QPushButton* print_;
  QPushButton* pdf_;
  QPushButton* previous_;
  QPushButton* next_;
  QLabel* pageLabel_;
  QLabel* pageView_;
  QScrollArea* scroll_;
  std::unique_ptr<QTemporaryDir> pagesDir_;
  std::vector<QPixmap> pages_;
  int page_ = 0;
};

}  // namespace velmor::demo
