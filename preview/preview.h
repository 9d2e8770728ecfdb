// SPDX-License-Identifier: Apache-2.0
// The print preview of the design open in the designer.
//
// RenderPreview applies the design's records as they are now (saved or not)
// to a report of its type through the runtime's own calls, as velmor-print
// does for a stored design, and prints it with the report engine to PNG
// pages: with the records of a data file in velmor-print's format, or with
// sample values (each field's sample text, once per detail). Nothing is
// written into the store: the records are handed to the runtime from memory.
//
// RunPreviewWindow shows the pages in the window PRINTPREVIEW, built on the
// toolkit (an image control, buttons for paging and zoom, "Save as PDF",
// "Print", "Close"); its status lists every band and control that lies off
// the paper.
//
// REQUIRES: the store's directory is the working directory; a Qt GUI
// application exists (the engine paints with Qt). Thread safety: none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/contents.h"

namespace velmor::preview {

struct PreviewRequest {
  int32_t typeNumber = 0;
  int32_t designNumber = 0;  // 0 = not saved yet
  std::string designName;
  std::vector<store::ContentRecord> records;  // the design as it is now
  std::string dataFile;                       // velmor-print data; empty = sample values
  std::string dataDir;                        // resolves the data's image files
};

struct PreviewResult {
  std::string problem;                // empty = printed
  std::vector<std::string> warnings;  // bands and controls off the paper, then the printer's
  std::vector<std::string> pages;     // PNG files, page order
};

// Prints to PNG pages at `dpi` in `outputDir` (which must exist).
PreviewResult RenderPreview(const PreviewRequest& request, const std::string& outputDir, int dpi);

// Prints the same to a PDF file, to a file of the format its extension
// names (PDF when it names none: PNG or SVG pages, HTML, XLSX, CSV), or to a
// printer ("" = the default queue). An existing file is replaced only when
// it is of that format or empty; any other is refused with a message and
// left as it is.
enum class PreviewOutput { kPdf, kFile, kPrinter };
std::string PrintPreview(const PreviewRequest& request, PreviewOutput output, const std::string& target);

// The preview window; returns when it is closed.
void RunPreviewWindow(const PreviewRequest& request);

}  // namespace velmor::preview
