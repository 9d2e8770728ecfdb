// SPDX-License-Identifier: Apache-2.0
/// @file
/// Printing a report: pagination and painting to PDF, PNG, SVG, HTML, XLSX
/// or CSV.
///
/// A Printer prints one run of a report: Begin, then PrintDetail once per data
/// record in the host's order (with the report's field values set for that
/// record), then End. A detail takes its values when it is printed. Each page
/// is painted and handed to the output as soon as its end is settled, so
/// memory does not grow with the page count: a page is held until the detail
/// that does not fit on it is known, and, when a detail band keeps with up to
/// n prior details, until n more details have come. The page form, header and
/// footer of a page print with the values current when the page is painted.
///
/// Output never appears half-written: pages go to temporary files beside the
/// target ("<file>.part-<process id>"), renamed into place by a successful
/// End. A Printer destroyed without a successful End removes its temporary
/// files; a program's signal handler can remove them with
/// RemoveTemporaryOutputs; and those of a process that was killed are removed
/// when the same output is printed next. An existing file at the target is
/// replaced only when it is of the output's kind (a PDF; a PNG for PNG pages;
/// an SVG, an HTML page, a workbook; for CSV a text file named .csv) or
/// empty: any other is left as it is and Begin (End for pages) fails.
/// A print queue receives the job only at a successful End; until then it is
/// held in this process.
///
/// Pagination (positions in the report's unit, sizes from the page and the
/// report's print area):
/// - the page form prints on every page at its own position, then the page
///   header, then the details, then the page footer, each page band at its
///   own position on the page;
/// - details flow down the print area from its top, each at print area X plus
///   its band X, below the previous one by its band Y; a detail fixed on the
///   page prints at its own position and takes no room in the flow;
/// - page before / page after start a new page before / after the detail;
/// - a detail that does not fit in what is left of the print area goes to the
///   next page, taking the details it must keep with (keep-with-prior,
///   keep-with-next) along, unless that group would fill a page on its own;
/// - a detail taller than the whole print area prints at the top of a page of
///   its own and is reported in warnings(), as is any other overflow.
///
/// Requires a Qt GUI application object for fonts; Begin creates an offscreen
/// one when the process has none. Errors are values: every call returns a
/// Status and the Printer stays usable for End (which then fails).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "velmor/report/report.h"

namespace velmor::report {

/// The result of a printing call.
struct Status {
  bool ok = true;       ///< whether it succeeded
  std::string message;  ///< why it failed; empty when ok

  /// Success.
  static Status Ok() { return {}; }
  /// A failure for the reason `text`.
  static Status Error(std::string text) { return {false, std::move(text)}; }
  /// Whether it succeeded.
  explicit operator bool() const { return ok; }
};

/// Where a Printer's pages go.
enum class OutputFormat {
  kPdf,   ///< one PDF file at `path`
  kPng,   ///< one PNG per page; `path` with "%d" replaced by the page number, or "<stem>-<page>.png" when it has none
  kNone,  ///< lay out only (page callback and counts), nothing written
  kPrinter,  ///< a print queue (CUPS on Linux); `printer` names it
  kSvg,   ///< one SVG per page, named as PNG pages are: vectors and real text
  kHtml,  ///< one self-contained HTML file: every page a block of the paper's size, each control placed on it, text as text, images inline
  kCsv,   ///< the values of one detail band, a row per printed instance
  kXlsx,  ///< one workbook: the bands as cells on a grid of their controls' edges, numbers and dates as typed cells
};

/// "pdf", "png", "svg", "html", "csv", "xlsx" (any case) to a file format;
/// false for any other name.
VELMOR_EXPORT bool ParseOutputFormat(std::string_view name, OutputFormat* format);
/// The format a file name asks for by its extension (".htm" is HTML); PDF
/// when the extension names none.
VELMOR_EXPORT OutputFormat FormatForPath(std::string_view path);
/// "pdf", "png", …; "printer" and "none" for the others.
VELMOR_EXPORT const char* OutputFormatName(OutputFormat format);

/// Workbooks: the whole report on one sheet, or one sheet per page.
enum class XlsxSheets {
  kReport,  ///< one sheet; the first page's header at the top, the last page's footer at the end
  kPages    ///< a sheet per page, each with its page bands
};

/// CSV values: as printed through their pictures, or as the data holds them.
enum class CsvValues {
  kPrinted,  ///< through the field's picture, as on the page
  kRaw       ///< as the data holds them
};

/// Two-sided printing; kOff prints one side.
enum class Duplex {
  kOff,       ///< one side
  kLongEdge,  ///< both sides, turned on the long edge
  kShortEdge  ///< both sides, turned on the short edge
};

/// One item as placed on a page, for tests and diagnostics.
struct PlacedItem {
  int32_t bandNumber = 0;     ///< the host's band number
  int32_t controlNumber = 0;  ///< 0 = the band itself
  ControlKind kind = ControlKind::kString;  ///< the control's kind
  double x = 0;       ///< millimetres from the paper's left edge
  double y = 0;       ///< millimetres from the paper's top edge
  double width = 0;   ///< millimetres
  double height = 0;  ///< millimetres
  std::string text;                            ///< what was printed, for text-bearing controls
};

/// A page as it was laid out.
struct PageLayout {
  int pageNumber = 0;   ///< from 1
  double widthMm = 0;   ///< the paper's width as printed
  double heightMm = 0;  ///< the paper's height as printed
  std::vector<PlacedItem> items;  ///< bands and controls in painting order
};

/// What Printer::Begin prints to, and how.
struct PrintOptions {
  OutputFormat format = OutputFormat::kPdf;  ///< the kind of output
  std::string path;                          ///< the output file (or the pattern of page files)
  int pngDpi = 150;                          ///< PNG resolution, dots per inch
  std::string title;  ///< PDF document title; the job name on a printer
  int firstPage = 0;  ///< the first page to print, by number; 0 = from the first
  int lastPage = 0;   ///< the last page to print; 0 = to the last
  /// kPrinter only: the queue (empty = the system's default queue). The page
  /// goes to the queue in the report's paper size and orientation, unscaled.
  std::string printer;
  int copies = 1;  ///< kPrinter only: copies, 1 or more
  /// kPrinter only: two-sided printing, used where the queue offers it
  /// (otherwise the report prints one-sided with a warning).
  Duplex duplex = Duplex::kOff;
  /// When not empty, image files are read only from inside this directory
  /// (links followed); others print nothing and are named in warnings(). For
  /// a service that prints designs and data from others.
  std::string imagesWithin;
  /// kCsv: RFC 4180 in UTF-8, rows ending CRLF, the first row the field names
  /// as bound. A text that a spreadsheet would run as a formula (one that
  /// begins with "=", "+", "-", "@", a tab or a carriage return and is not a
  /// number) is written with a leading "'".
  /// kXlsx: one sheet or a sheet per page. More rows than a sheet holds
  /// (1,048,576) go on on the next sheet, a text longer than a cell holds
  /// (32,767 characters) is cut; both are named in warnings().
  XlsxSheets xlsxSheets = XlsxSheets::kReport;
  char csvSeparator = ',';  ///< kCsv: ',', ';' or a tab
  CsvValues csvValues = CsvValues::kPrinted;  ///< kCsv: printed or raw values
  int32_t csvBand = 0;  ///< kCsv: the detail band's host number; 0 = the one printed most
  /// Called with each page as it is finished (before the next starts).
  std::function<void(const PageLayout&)> onPage;
};

/// A print queue the system offers.
struct PrinterInfo {
  std::string name;         ///< the queue's name, for PrintOptions::printer
  std::string description;  ///< what the system calls it for a person
  bool isDefault = false;   ///< the system's default queue
  bool duplex = false;  ///< prints on both sides
};

/// Every queue, the default one marked. Needs a Qt GUI application object,
/// like printing.
VELMOR_EXPORT std::vector<PrinterInfo> ListPrinters();

/// Prints one run of a report (see the file's description).
class VELMOR_EXPORT Printer {
 public:
  /// A printer of `report`, which outlives it.
  explicit Printer(Report& report);
  /// Removes the temporary outputs of a run without a successful End.
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  /// Opens the output. Fails for an empty path, an unwritable place, an
  /// unknown printer, copies below 1, a page range that ends before it starts,
  /// or a print area that does not lie on the page.
  Status Begin(const PrintOptions& options);

  /// Prints the detail band with this host control number once, with the
  /// field values current now. Fails for an unknown or non-detail band.
  Status PrintDetail(int32_t bandNumber);

  /// Finishes the last page (a report without details still prints one page
  /// with its page bands) and moves the output into place.
  Status End();

  int pageCount() const;    ///< pages of the report, printed or not
  int printedPages() const;  ///< pages in the page range, once End succeeded
  /// What printed otherwise than designed (placement, overflow, images).
  const std::vector<std::string>& warnings() const;
  /// Files written by a successful End, in page order for PNG.
  const std::vector<std::string>& outputFiles() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

/// Every band and control that lies wholly or partly outside the paper, or,
/// for details and their controls, outside the print area, one text each:
/// "page footer 3 lies partly outside the 215.9 x 279.4 mm paper (…)". Page
/// bands and fixed details are placed on the paper, flowing details in the
/// print area, controls in their band; sizes never set count as the engine's
/// default where it is known before printing (band widths and page band
/// heights), and as nothing otherwise. Hidden bands and controls are left out.
/// Printer::Begin adds these to its warnings().
VELMOR_EXPORT std::vector<std::string> PlacementWarnings(const Report& report);

/// Removes every temporary output file of the printers of this process.
/// Async-signal-safe: for a program's handler of SIGINT, SIGTERM and the like,
/// which then ends the program.
VELMOR_EXPORT void RemoveTemporaryOutputs() noexcept;

}  // namespace velmor::report
