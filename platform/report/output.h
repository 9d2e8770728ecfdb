// SPDX-License-Identifier: Apache-2.0
// Page outputs of the printer: PDF, PNG, SVG, HTML, XLSX, CSV, a print
// queue, or nothing. Internal to the engine. The printer paints each page
// once; an output takes it as pixels or vectors through the painter it hands
// out, as placed bands and items through its ItemSink, or both. Every output
// writes to temporary files beside its targets and moves them into place
// only in Commit; Discard (also run by the destructor when Commit did not
// succeed) removes them.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/layout.h"
#include "platform/report/printer.h"

namespace velmor::report::internal {

// What an output sees of a page besides the painter: every band and item in
// painting order, positions in millimetres on the page. Between StartPage
// and FinishPage of a page in the page range.
class ItemSink {
 public:
  virtual ~ItemSink() = default;
  virtual void PlaceBand(const LaidBand& band, double leftMm, double topMm) = 0;
  // `text` is what the item prints (a page number filled in).
  virtual void PlaceItem(const Item& item, const QRectF& mm, const QString& text) = 0;
};

class PageOutput {
 public:
  virtual ~PageOutput() = default;
  // A painter for a new page of the given size, or nullptr when the output
  // paints nothing (error empty) or fails (error set).
  virtual QPainter* StartPage(double widthMm, double heightMm, std::string* error) = 0;
  virtual bool FinishPage(std::string* error) = 0;
  virtual bool Commit(std::string* error) = 0;
  virtual void Discard() = 0;
  virtual double dpi() const = 0;
  // The output's own reading of the page's items; nullptr = none.
  virtual ItemSink* items() { return nullptr; }
  // False when the output places text itself (the painter then draws
  // everything but text).
  virtual bool paintsText() const { return true; }
  const std::vector<std::string>& files() const { return files_; }

 protected:
  std::vector<std::string> files_;  // targets, once committed
};

// Makes sure the process has a QGuiApplication, creating an offscreen one
// when it has no application object. On the main thread only.
bool EnsureGuiApplication(std::string* error);

// Checks that the target can be written and builds the output for it.
// Warnings go to `warnings` (a queue that cannot print two-sided, a cell
// cut short); the output may add to them until Commit.
std::unique_ptr<PageOutput> MakeOutput(const PrintOptions& options, const Report& report,
                                       std::vector<std::string>* warnings, std::string* error);
// Removes at once the temporary files that processes which run no more
// left in `directory` (outputs otherwise look for them every few seconds):
// for a job taken over from a worker that died a moment ago.
void RemoveStaleTemporaries(const std::string& directory);

// The back ends of their own files.
std::unique_ptr<PageOutput> MakeQueueOutput(const PrintOptions& options,
                                            std::vector<std::string>* warnings,
                                            std::string* error);
std::unique_ptr<PageOutput> MakeSvgOutput(const PrintOptions& options, std::string* error);
std::unique_ptr<PageOutput> MakeHtmlOutput(const PrintOptions& options, std::string* error);
std::unique_ptr<PageOutput> MakeCsvOutput(const PrintOptions& options, const Report& report,
                                          std::string* error);
std::unique_ptr<PageOutput> MakeXlsxOutput(const PrintOptions& options, const Report& report,
                                           std::vector<std::string>* warnings, std::string* error);

}  // namespace velmor::report::internal
