// SPDX-License-Identifier: Apache-2.0
// Page outputs of the printer: a PDF file, PNG files, or nothing. Internal to
// the engine. Every output writes to temporary files beside its targets and
// moves them into place only in Commit; Discard (also run by the destructor
// when Commit did not succeed) removes them.
#pragma once

#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/printer.h"

namespace velmor::report::internal {

class PageOutput {
 public:
  virtual ~PageOutput() = default;
  // A painter for a new page of the given size, or nullptr when the output
  // paints nothing. Errors go to `error`.
  virtual QPainter* StartPage(double widthMm, double heightMm, std::string* error) = 0;
  virtual bool FinishPage(std::string* error) = 0;
  virtual bool Commit(std::string* error) = 0;
  virtual void Discard() = 0;
  virtual double dpi() const = 0;
  const std::vector<std::string>& files() const { return files_; }

 protected:
  std::vector<std::string> files_;  // targets, once committed
};

// Makes sure the process has a QGuiApplication, creating an offscreen one
// when it has no application object. On the main thread only.
bool EnsureGuiApplication(std::string* error);

// Checks that the target can be written and builds the output for it.
// Warnings go to `warnings` (a queue that cannot print two-sided).
std::unique_ptr<PageOutput> MakeOutput(const PrintOptions& options,
                                       std::vector<std::string>* warnings, std::string* error);
// Removes at once the temporary files that processes which run no more
// left in `directory` (outputs otherwise look for them every few seconds):
// for a job taken over from a worker that died a moment ago.
void RemoveStaleTemporaries(const std::string& directory);

// The print queue of options.printer (queue.cc).
std::unique_ptr<PageOutput> MakeQueueOutput(const PrintOptions& options,
                                            std::vector<std::string>* warnings,
                                            std::string* error);

}  // namespace velmor::report::internal
