// SPDX-License-Identifier: Apache-2.0
#include "tools/velmor-demo/demo_window.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include "velmor/velmor.h"

namespace velmor::demo {

namespace {

// Both roles sit on column 0 of a tree item: the index into types_, and the index into that type's
// designs, or -1 on the type's own row. They are positions, not store numbers, so they fit only
// the types_ the tree was built from.
constexpr int kTypeRole = Qt::UserRole;
constexpr int kDesignRole = Qt::UserRole + 1;
// Fixes the size of a page on screen, because the view shows the pixmaps unscaled: paper 210 mm
// wide comes to about 210 / 25.4 * 90 = 744 pixels.
constexpr int kPreviewDpi = 90;

}  // namespace

DemoWindow::DemoWindow(QString dataDir) : dataDir_(std::move(dataDir)) {
  setWindowTitle(QStringLiteral("Velmor demo"));

  list_ = new QTreeWidget;
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("Report / design"), QStringLiteral("No.")});
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setStretchLastSection(false);
  list_->header()->resizeSection(1, 44);
  list_->setMinimumWidth(330);
  design_ = new QPushButton(QStringLiteral("Design…"));
  preview_ = new QPushButton(QStringLiteral("Preview"));
  print_ = new QPushButton(QStringLiteral("Print…"));
  pdf_ = new QPushButton(QStringLiteral("Print to PDF…"));

  auto* left = new QVBoxLayout;
  left->addWidget(list_, 1);
  left->addWidget(design_);
  left->addWidget(preview_);
  left->addWidget(print_);
  left->addWidget(pdf_);

  previous_ = new QPushButton(QStringLiteral("◀ Previous"));
  next_ = new QPushButton(QStringLiteral("Next ▶"));
  pageLabel_ = new QLabel(QStringLiteral("No preview"));
  auto* navigation = new QHBoxLayout;
  navigation->addWidget(previous_);
  navigation->addWidget(pageLabel_, 1, Qt::AlignCenter);
  navigation->addWidget(next_);

  pageView_ = new QLabel;
  pageView_->setAlignment(Qt::AlignCenter);
  scroll_ = new QScrollArea;
  scroll_->setWidget(pageView_);
  // Lets the label fill the viewport so that a small page is centred, while a larger pixmap makes
  // the label outgrow the viewport and scroll.
  scroll_->setWidgetResizable(true);
  scroll_->setBackgroundRole(QPalette::Dark);
  auto* right = new QVBoxLayout;
  right->addLayout(navigation);
  right->addWidget(scroll_, 1);

  auto* main = new QHBoxLayout(this);
  main->addLayout(left);
  main->addLayout(right, 1);

  connect(list_, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Preview(); });
  connect(design_, &QPushButton::clicked, this, [this] { Design(); });
  connect(preview_, &QPushButton::clicked, this, [this] { Preview(); });
  connect(print_, &QPushButton::clicked, this, [this] { Print(); });
  connect(pdf_, &QPushButton::clicked, this, [this] { PrintToPdf(); });
  // No range check is needed here or for Next, as ShowPage clamps the index.
  connect(previous_, &QPushButton::clicked, this, [this] { ShowPage(page_ - 1); });
  connect(next_, &QPushButton::clicked, this, [this] { ShowPage(page_ + 1); });

  resize(1120, 800);
  // Has to come last: it fills list_ and ends in UpdateButtons, which uses the buttons created
  // above.
  Refresh();
}

// Reads the store again and rebuilds the tree, keeping the selection by design number. A selected
// type row counts as its standard design, so the selection then moves to that design's row.
void DemoWindow::Refresh() {
  const Choice before = Chosen();
  // The number is copied out now because before.design points into types_, which the next
  // statement replaces.
  const int32_t keepDesign = before.design ? before.design->number : 0;
  types_ = ReadTypes();
  list_->clear();
  QTreeWidgetItem* current = nullptr;
  for (size_t t = 0; t < types_.size(); ++t) {
    const TypeRow& type = types_[t];
    auto* typeItem = new QTreeWidgetItem(
        {QString::fromStdString(type.name), QString::number(type.number)});
    typeItem->setData(0, kTypeRole, static_cast<int>(t));
    typeItem->setData(0, kDesignRole, -1);
    QFont bold = typeItem->font(0);
    bold.setBold(true);
    typeItem->setFont(0, bold);
    list_->addTopLevelItem(typeItem);
    for (size_t d = 0; d < type.designs.size(); ++d) {
      const DesignRow& design = type.designs[d];
      QString name = QString::fromStdString(design.name);
      if (design.standard) name += QStringLiteral("  ★ standard");
      auto* item = new QTreeWidgetItem(typeItem, {name, QString::number(design.number)});
      item->setData(0, kTypeRole, static_cast<int>(t));
      item->setData(0, kDesignRole, static_cast<int>(d));
      // Compares store numbers, since positions shift: when the design at index 1 is deleted, the
      // one at index 2 moves to 1 but keeps its number.
      if (design.number == keepDesign) current = item;
    }
    typeItem->setExpanded(true);
  }
  if (current != nullptr) list_->setCurrentItem(current);
  // Called directly as well, because no selection signal comes when the chosen design is gone and
  // nothing is made current.
  UpdateButtons();
}

// Setting the current item also updates the buttons through currentItemChanged. A type whose
// standard design has no row among its designs gives false, and the selection stays as it was.
bool DemoWindow::Select(const QString& typeName, int32_t designNumber) {
  for (int t = 0; t < list_->topLevelItemCount(); ++t) {
    QTreeWidgetItem* typeItem = list_->topLevelItem(t);
    const TypeRow& type = types_[static_cast<size_t>(typeItem->data(0, kTypeRole).toInt())];
    if (typeItem->text(0).compare(typeName, Qt::CaseInsensitive) != 0) continue;
    const int32_t wanted = designNumber != 0 ? designNumber : type.standardDesign;
    for (int d = 0; d < typeItem->childCount(); ++d) {
      // The child position serves as the design index because Refresh adds the children in the
      // order of type.designs.
      const DesignRow& design = type.designs[static_cast<size_t>(d)];
      if (design.number == wanted) {
        list_->setCurrentItem(typeItem->child(d));
        return true;
      }
    }
  }
  return false;
}

// The pointers lead into types_ and last until the next Refresh. Both are null without a current
// item; design alone is null when a type row has no standard design.
DemoWindow::Choice DemoWindow::Chosen() const {
  Choice choice;
  const QTreeWidgetItem* item = list_->currentItem();
  if (item == nullptr) return choice;
  const int t = item->data(0, kTypeRole).toInt();
  const int d = item->data(0, kDesignRole).toInt();
  if (t < 0 || static_cast<size_t>(t) >= types_.size()) return choice;
  choice.type = &types_[static_cast<size_t>(t)];
  // A type row stores -1 and so fails this test, which sends it to the search for the standard
  // design.
  if (d >= 0 && static_cast<size_t>(d) < choice.type->designs.size()) {
    choice.design = &choice.type->designs[static_cast<size_t>(d)];
  } else {
    // A report type stands for its standard design.
    for (const DesignRow& design : choice.type->designs) {
      if (design.standard) choice.design = &design;
    }
  }
  return choice;
}

// An unknown report type and a missing file both give an empty path, which PrintDesign takes as
// printing without sample data.
QString DemoWindow::DataPath(const TypeRow& type) const {
  const HostReport* host = FindHostReport(type.name);
  if (host == nullptr) return {};
  const QString path = QDir(dataDir_).filePath(QString::fromStdString(host->dataFile));
  return QFileInfo::exists(path) ? path : QString();
}

// Fills in what all outputs share. Format, output and dpi keep the PrintJob defaults until the
// caller sets them.
PrintJob DemoWindow::JobFor(const Choice& choice) const {
  PrintJob job;
  job.designNumber = choice.design->number;
  job.typeName = choice.type->name;
  job.details = choice.type->details;
  job.dataPath = DataPath(*choice.type).toStdString();
  return job;
}

void DemoWindow::UpdateButtons() {
  const bool printable = Chosen().design != nullptr;
  preview_->setEnabled(printable);
  print_->setEnabled(printable);
  pdf_->setEnabled(printable);
  previous_->setEnabled(page_ > 0);
  // page_ counts from 0: with three pages, page_ 2 gives 3 < 3 and Next is off. Without pages, 1 <
  // 0 turns it off too.
  next_->setEnabled(page_ + 1 < static_cast<int>(pages_.size()));
}

void DemoWindow::Fail(const QString& text) {
  QMessageBox::warning(this, windowTitle(), text);
}

namespace {

// Notes whether any window other than the demo's own was shown.
class ShownWindows : public QObject {
 public:
  // A filter on the application object sees the events of all its widgets, so windows opened
  // inside the designer are noticed without knowing them. It works from construction to
  // destruction of this object.
  explicit ShownWindows(const QWidget* own) : own_(own) { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  bool any() const { return any_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // The type check must come before the cast below, as the filter also receives events for
    // objects that are not widgets.
    if (event->type() == QEvent::Show && object->isWidgetType()) {
      const auto* widget = static_cast<const QWidget*>(object);
      if (widget->isWindow() && widget != own_) any_ = true;
    }
    // False passes the event on, so watching changes nothing for the receiver.
    return false;
  }

 private:
  const QWidget* own_;
  bool any_ = false;
};

}  // namespace

void DemoWindow::Design() {
  // The designer works on the store in the working directory and may add,
  // change or delete designs; the list is read again when it returns, and a
  // preview on show is printed again from what the designer left.
  const Choice chosen = Chosen();
  // Noted before the designer runs, so that a preview is renewed only if one was on show.
  const bool previewed = !pages_.empty();
  ShownWindows shown(this);
  THEREPORTDESIGNEROPEN(chosen.design != nullptr ? chosen.design->number : 0);
  // Ends the validity of chosen; the code below asks Chosen again.
  Refresh();
  if (previewed) {
    if (Chosen().design != nullptr) {
      Preview();
    } else {
      // With no design left to print, the old pages would show something the store no longer
      // holds. ShowPage(0) on the empty list resets label, page number and buttons.
      pages_.clear();
      ShowPage(0);
    }
  }
  if (!shown.any()) {
    Fail(QStringLiteral("The designer returned without showing a window: this build of the "
                        "library runs it on its headless toolkit."));
  }
}

bool DemoWindow::Preview() {
  const Choice choice = Chosen();
  if (choice.design == nullptr) {
    Fail(QStringLiteral("Choose a design first."));
    return false;
  }
  // Replacing the directory deletes the previous one with its files. The pages on show survive
  // this because pages_ holds loaded pixmaps, not paths.
  pagesDir_ = std::make_unique<QTemporaryDir>();
  if (!pagesDir_->isValid()) {
    Fail(QStringLiteral("Cannot create a temporary directory for the pages."));
    return false;
  }
  PrintJob job = JobFor(choice);
  job.format = report::OutputFormat::kPng;
  job.output = pagesDir_->filePath(QStringLiteral("page-%d.png")).toStdString();
  job.dpi = kPreviewDpi;
  const PrintResult result = PrintDesign(job);
  // Returns before pages_ is touched, so a failed preview leaves the earlier pages on show.
  if (!result.error.empty()) {
    Fail(QStringLiteral("The preview failed: %1").arg(QString::fromStdString(result.error)));
    return false;
  }
  pages_.clear();
  // Takes the names from the result instead of working them out from the page-%d pattern.
  for (const std::string& file : result.files) pages_.emplace_back(QString::fromStdString(file));
  ShowPage(0);
  return true;
}

void DemoWindow::ShowPage(int index) {
  // Handled apart because std::clamp needs a lower bound no greater than the upper one, and zero
  // pages would give 0 and -1. With three pages, index 3 becomes 2 and index -1 becomes 0.
  if (pages_.empty()) {
    pageView_->clear();
    pageLabel_->setText(QStringLiteral("No preview"));
    page_ = 0;
  } else {
    page_ = std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
    pageView_->setPixmap(pages_[static_cast<size_t>(page_)]);
    pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(pages_.size()));
  }
  UpdateButtons();
}

void DemoWindow::Print() {
  const Choice choice = Chosen();
  if (choice.design == nullptr) return;
  // The dialog only gathers the user's choices; the report engine prints.
  QPrinter settings;
  QPrintDialog dialog(&settings, this);
  dialog.setWindowTitle(QStringLiteral("Print %1").arg(QString::fromStdString(choice.design->name)));
  dialog.setOption(QAbstractPrintDialog::PrintPageRange);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintJob job = JobFor(choice);
  PrinterChoice printer;
  // A file name means the user chose a file in the dialog: the job keeps its default format, and
  // printer name, copies and duplex stay unset.
  if (!settings.outputFileName().isEmpty()) {
    job.output = settings.outputFileName().toStdString();  // "Print to file"
  } else {
    job.format = report::OutputFormat::kPrinter;
    printer.printer = settings.printerName().toStdString();
    printer.copies = settings.copyCount();
    printer.duplex = settings.duplex() == QPrinter::DuplexLongSide    ? report::Duplex::kLongEdge
                     : settings.duplex() == QPrinter::DuplexShortSide ? report::Duplex::kShortEdge
                                                                      : report::Duplex::kOff;
  }
  // Applies to file output as well, since printer is passed to PrintDesign in both cases.
  // Otherwise the page limits keep their defaults.
  if (settings.printRange() == QPrinter::PageRange) {
    printer.firstPage = settings.fromPage();
    printer.lastPage = settings.toPage();
  }
  const PrintResult result = PrintDesign(job, printer);
  if (!result.error.empty()) {
    Fail(QStringLiteral("Printing failed: %1").arg(QString::fromStdString(result.error)));
  } else if (!result.warnings.empty()) {
    // Reached when printing succeeded with remarks; the first warning alone is shown.
    Fail(QString::fromStdString(result.warnings.front()));
  }
}

void DemoWindow::PrintToPdf() {
  const Choice choice = Chosen();
  if (choice.design == nullptr) return;
  const QString suggested = QString::fromStdString(choice.design->name) + QStringLiteral(".pdf");
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Print to PDF"), suggested,
      QStringLiteral("PDF (*.pdf);;PNG pages (*.png);;SVG pages (*.svg);;HTML page (*.html);;"
                     "Excel workbook (*.xlsx);;CSV data (*.csv)"));
  if (path.isEmpty()) return;
  PrintJob job = JobFor(choice);
  job.output = path.toStdString();
  job.format = report::FormatForPath(job.output);  // the name's ending chooses
  const PrintResult result = PrintDesign(job);
  if (!result.error.empty()) {
    Fail(QStringLiteral("Printing failed: %1").arg(QString::fromStdString(result.error)));
    return;
  }
  QMessageBox::information(this, windowTitle(),
                           QStringLiteral("%1 written, %2 pages.").arg(path).arg(result.pages));
}

}  // namespace velmor::demo
