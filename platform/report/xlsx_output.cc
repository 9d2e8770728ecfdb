// SPDX-License-Identifier: Apache-2.0
// XLSX through libxlsxwriter in its constant-memory mode: each printed band
// becomes rows of cells on a grid made from the edges of its controls
// (columns from the left and right edges of every control of the report,
// rows from the top and bottom edges of the band's controls), a control
// spanning several grid cells as a merged range. Numbers, dates and times
// are typed cells with formats made from their pictures; text is always
// text. A page is held until it is finished; rows are written in order and
// never kept, so memory stays flat in the number of records.
#include <xlsxwriter.h>

#include <QBuffer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "platform/report/barcodes.h"
#include "platform/report/cells.h"
#include "platform/report/output.h"
#include "platform/report/output_files.h"
#include "platform/report/picture.h"
#include "platform/report/xlsx_format.h"

namespace velmor::report::internal {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kEdgeMm = 0.4;  // edges closer than this are one
constexpr size_t kMaxRows = LXW_ROW_MAX;
constexpr size_t kMaxColumns = LXW_COL_MAX;
constexpr int kMaxText = 32767;  // characters a cell holds

double Px(double mm) { return mm * 96.0 / kMmPerInch; }

bool LooksLikeWorkbook(std::string_view head, const std::string&) {
  return head.substr(0, 4) == "PK\x03\x04" && head.find("xl/") != std::string_view::npos;
}

lxw_color_t Rgb(const QColor& colour) {
  return static_cast<lxw_color_t>((colour.red() << 16) | (colour.green() << 8) | colour.blue());
}
lxw_color_t Rgb(int32_t value) {
  return static_cast<lxw_color_t>(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
}

// Sorted edges with those closer than kEdgeMm made one.
void Settle(std::vector<double>* edges) {
  std::sort(edges->begin(), edges->end());
  std::vector<double> settled;
  for (double edge : *edges) {
    if (settled.empty() || edge - settled.back() >= kEdgeMm) settled.push_back(edge);
  }
  *edges = std::move(settled);
}

// The index of the edge at `at`, or of the last edge before it.
size_t EdgeAt(const std::vector<double>& edges, double at) {
  auto after = std::upper_bound(edges.begin(), edges.end(), at + kEdgeMm / 2);
  return after == edges.begin() ? 0 : static_cast<size_t>(after - edges.begin()) - 1;
}

// An item as placed, kept until its page is written.
struct Placed {
  const Control* control = nullptr;
  QRectF rect;  // mm, relative to the band's origin
  QString text;
  Value value;
  bool checked = false;
  bool pageNumber = false;
  int page = 0;
  std::shared_ptr<const QImage> image;
  std::shared_ptr<const barcode::Symbol> barcode;
  const ControlStyle* style = nullptr;
};

struct Block {  // one printed band
  BandKind kind = BandKind::kDetail;
  double leftMm = 0, topMm = 0, heightMm = 0;
  std::vector<Placed> items;
};

struct CellFormat {
  const ControlStyle* style = nullptr;
  bool wrap = false;
  std::string numberFormat;
  std::optional<lxw_color_t> fill;
  std::optional<lxw_color_t> top, bottom, left, right;  // border colours

  std::string Key() const {
    std::string key;
    if (style != nullptr) {
      key += style->font.key().toStdString() + "|" + std::to_string(Rgb(style->textColour)) + "|" +
             std::to_string(static_cast<int>(style->justify));
    }
    key += wrap ? "|w|" : "||";
    key += numberFormat;
    for (const auto& colour : {fill, top, bottom, left, right}) {
      key += colour ? "|" + std::to_string(*colour) : "|-";
    }
    return key;
  }
};

struct Range {  // grid cells, inclusive
  size_t row0, row1, column0, column1;
};

struct Cell {
  const Placed* content = nullptr;
  bool covered = false;  // inside another cell's merged range
  CellFormat format;
};

class XlsxOutput : public PageOutput, public ItemSink {
 public:
  XlsxOutput(const PrintOptions& options, const Report& report, std::vector<std::string>* warnings)
      : target_(options.path),
        temp_(TempName(target_)),
        pagesMode_(options.xlsxSheets == XlsxSheets::kPages),
        report_(report),
        warnings_(warnings),
        page_(std::max(1, options.firstPage) - 1),
        firstPage_(std::max(1, options.firstPage)) {}
  ~XlsxOutput() override { Discard(); }

  bool Open(std::string* error) {
    if (!MayReplace(target_, FileKind{"XLSX", LooksLikeWorkbook}, error)) return false;
    if (!ColumnEdges(error)) return false;
    const std::string name = FileName(target_);
    RemoveStale(target_, [&](std::string_view candidate) { return candidate == name; });
    // The workbook is written whole at the end: see that it can be.
    std::FILE* probe = std::fopen(temp_.c_str(), "wb");
    if (probe == nullptr) {
      *error = "cannot write " + target_ + ": " + std::strerror(errno);
      return false;
    }
    std::fclose(probe);
    Track(temp_);
    tracked_ = true;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    workbook_ = workbook_new_opt(temp_.c_str(), &options);
    if (workbook_ == nullptr) {
      *error = "cannot write " + target_;
      Discard();
      return false;
    }
    if (!pagesMode_) return NewSheet(error);
    return true;
  }

  QPainter* StartPage(double, double, std::string* error) override {
    ++page_;
    blocks_.clear();
    if (pagesMode_ && !NewSheet(error)) return nullptr;
    return nullptr;
  }

  bool FinishPage(std::string* error) override {
    std::vector<Block*> shown;
    for (Block& block : blocks_) {
      if (!pagesMode_) {
        if (block.kind == BandKind::kPageFooter) {
          heldFooter_ = std::move(block);  // only the last page's shows
          continue;
        }
        if ((block.kind == BandKind::kPageHeader || block.kind == BandKind::kPageForm) && page_ > firstPage_) {
          continue;
        }
      }
      shown.push_back(&block);
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Block* a, const Block* b) { return a->topMm < b->topMm; });
    for (Block* block : shown) {
      if (!WriteBlock(*block, error)) return false;
    }
    blocks_.clear();
    return true;
  }

  bool Commit(std::string* error) override {
    if (heldFooter_ && !WriteBlock(*heldFooter_, error)) {
      Discard();
      return false;
    }
    heldFooter_.reset();
    lxw_error closed = workbook_close(workbook_);
    workbook_ = nullptr;
    if (closed != LXW_NO_ERROR) {
      *error = "cannot write " + target_ + ": " + lxw_strerror(closed);
      Discard();
      return false;
    }
    if (!MayReplace(target_, FileKind{"XLSX", LooksLikeWorkbook}, error) ||
        !MoveIntoPlace(temp_, target_, error)) {
      Discard();
      return false;
    }
    Untrack({temp_});
    tracked_ = false;
    files_.push_back(target_);
    return true;
  }

  void Discard() override {
    if (workbook_ != nullptr) lxw_workbook_free(workbook_);
    workbook_ = nullptr;
    if (tracked_) RemoveTemp(temp_);
    tracked_ = false;
  }

  double dpi() const override { return 96; }
  ItemSink* items() override { return this; }

  void PlaceBand(const LaidBand& band, double leftMm, double topMm) override {
    Block block;
    block.kind = band.band->kind();
    block.leftMm = leftMm;
    block.topMm = topMm;
    block.heightMm = band.heightMm;
    blocks_.push_back(std::move(block));
  }

  void PlaceItem(const Item& item, const QRectF& mm, const QString& text) override {
    if (blocks_.empty()) return;
    Block& block = blocks_.back();
    Placed placed;
    placed.control = item.control;
    placed.rect = mm.translated(-block.leftMm, -block.topMm);
    placed.text = text;
    placed.value = item.value;
    placed.checked = item.checked;
    placed.pageNumber = item.pageNumber;
    placed.page = page_;
    placed.image = item.image;
    placed.barcode = item.barcode;
    placed.style = item.style;
    block.items.push_back(std::move(placed));
  }

 private:
  double ToMm(double length) const { return report_.ToThousandths(length) * kMmPerInch / 1000.0; }

  // Columns from the left and right edges of every visible control, placed
  // as the engine places their bands.
  bool ColumnEdges(std::string* error) {
    std::vector<double> edges = {0};
    const double areaX = ToMm(report_.X());
    for (const auto& band : report_.bands()) {
      if (band->attributes().hidden.value_or(false)) continue;
      const bool flows = band->kind() == BandKind::kDetail && !band->attributes().absolute.value_or(false);
      const double bandX = (flows ? areaX : 0) + ToMm(band->attributes().x.value_or(0));
      for (int32_t number : band->controls()) {
        const Control* control = report_.FindControl(number);
        if (control == nullptr || control->attributes().hidden) continue;
        const double left = bandX + ToMm(control->attributes().x.value_or(0));
        edges.push_back(left);
        if (control->attributes().width && *control->attributes().width >= 0) {
          edges.push_back(left + ToMm(*control->attributes().width));
        }
      }
    }
    Settle(&edges);
    columns_ = std::move(edges);
    if (columns_.size() > kMaxColumns) {
      *error = "the report's controls make a grid of " + std::to_string(columns_.size()) +
               " columns; a sheet holds " + std::to_string(kMaxColumns);
      return false;
    }
    return true;
  }

  bool NewSheet(std::string* error) {
    ++sheets_;
    std::string name = pagesMode_ ? "Page " + std::to_string(page_)
                                  : sheets_ == 1 ? "Report" : "Report " + std::to_string(sheets_);
    sheet_ = workbook_add_worksheet(workbook_, name.c_str());
    if (sheet_ == nullptr) {
      *error = "cannot add the sheet " + name + " to " + target_;
      return false;
    }
    row_ = 0;
    worksheet_gridlines(sheet_, LXW_HIDE_ALL_GRIDLINES);
    for (size_t column = 0; column + 1 < columns_.size(); ++column) {
      const double width = std::max(1.0, std::round(Px(columns_[column + 1] - columns_[column])));
      worksheet_set_column_pixels(sheet_, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                                  static_cast<uint32_t>(width), nullptr);
    }
    return true;
  }

  lxw_format* FormatOf(const CellFormat& wanted) {
    const std::string key = wanted.Key();
    auto found = formats_.find(key);
    if (found != formats_.end()) return found->second;
    lxw_format* format = workbook_add_format(workbook_);
    if (const ControlStyle* style = wanted.style) {
      format_set_font_name(format, style->font.family().toStdString().c_str());
      format_set_font_size(format, style->font.pointSizeF());
      if (style->font.weight() >= QFont::DemiBold) format_set_bold(format);
      if (style->font.italic()) format_set_italic(format);
      if (style->font.underline()) format_set_underline(format, LXW_UNDERLINE_SINGLE);
      if (style->font.strikeOut()) format_set_font_strikeout(format);
      if (Rgb(style->textColour) != 0) format_set_font_color(format, Rgb(style->textColour));
      format_set_align(format, style->justify == Justify::kRight    ? LXW_ALIGN_RIGHT
                               : style->justify == Justify::kCentre ? LXW_ALIGN_CENTER
                                                                     : LXW_ALIGN_LEFT);
    }
    format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
    if (wanted.wrap) format_set_text_wrap(format);
    if (!wanted.numberFormat.empty()) format_set_num_format(format, wanted.numberFormat.c_str());
    if (wanted.fill) {
      format_set_pattern(format, LXW_PATTERN_SOLID);
      format_set_bg_color(format, *wanted.fill);
    }
    if (wanted.top) {
      format_set_top(format, LXW_BORDER_THIN);
      format_set_top_color(format, *wanted.top);
    }
    if (wanted.bottom) {
      format_set_bottom(format, LXW_BORDER_THIN);
      format_set_bottom_color(format, *wanted.bottom);
    }
    if (wanted.left) {
      format_set_left(format, LXW_BORDER_THIN);
      format_set_left_color(format, *wanted.left);
    }
    if (wanted.right) {
      format_set_right(format, LXW_BORDER_THIN);
      format_set_right_color(format, *wanted.right);
    }
    formats_.emplace(key, format);
    return format;
  }

  void Warn(const Control& control, const std::string& text) {
    if (warned_.insert({control.number(), text}).second) {
      warnings_->push_back("control " + std::to_string(control.number()) + ": " + text);
    }
  }

  // The grid columns [first, last] an item covers from `left` to `right`.
  std::pair<size_t, size_t> ColumnsOf(double left, double right) const {
    size_t first = EdgeAt(columns_, left);
    size_t last = first;
    while (last + 1 < columns_.size() && columns_[last + 1] < right - kEdgeMm / 2) ++last;
    return {first, last};
  }

  bool WriteBlock(const Block& block, std::string* error) {
    std::vector<double> rows = {0, block.heightMm};
    for (const Placed& placed : block.items) {
      rows.push_back(placed.rect.top());
      rows.push_back(placed.rect.bottom());
    }
    Settle(&rows);
    if (rows.size() < 2) return true;
    const size_t rowCount = rows.size() - 1;
    if (row_ + rowCount > kMaxRows) {
      if (pagesMode_) {
        *error = "page " + std::to_string(page_) + " makes more rows than a sheet holds (" +
                 std::to_string(kMaxRows) + ")";
        return false;
      }
      if (!NewSheet(error)) return false;
      warnings_->push_back("the report has more rows than a sheet holds (" + std::to_string(kMaxRows) +
                           "); it goes on on sheet " + std::to_string(sheets_));
    }
    const size_t columnCount = std::max<size_t>(1, columns_.size());
    std::vector<Cell> grid(rowCount * columnCount);
    auto at = [&](size_t row, size_t column) -> Cell& { return grid[row * columnCount + column]; };
    auto rangeOf = [&](const Placed& placed) {
      Range range;
      range.row0 = std::min(EdgeAt(rows, placed.rect.top()), rowCount - 1);
      // The rows above the edge at the item's bottom.
      const size_t bottom = std::min(EdgeAt(rows, placed.rect.bottom()), rowCount);
      range.row1 = bottom > range.row0 ? bottom - 1 : range.row0;
      auto [first, last] = ColumnsOf(block.leftMm + placed.rect.left(), block.leftMm + placed.rect.right());
      range.column0 = std::min(first, columnCount - 1);
      range.column1 = std::min(std::max(first, last), columnCount - 1);
      return range;
    };
    // Fills and borders first: they format cells that text may fill.
    for (const Placed& placed : block.items) {
      const ControlAttributes& a = placed.control->attributes();
      const Range r = rangeOf(placed);
      if (placed.control->kind() == ControlKind::kBox) {
        const int32_t fill = a.fillColour.value_or(kNoColour);
        const int32_t line = a.lineColour.value_or(0);
        for (size_t row = r.row0; row <= r.row1; ++row) {
          for (size_t column = r.column0; column <= r.column1; ++column) {
            CellFormat& format = at(row, column).format;
            if (fill >= 0) format.fill = Rgb(fill);
            if (line < 0) continue;
            if (row == r.row0) format.top = Rgb(line);
            if (row == r.row1) format.bottom = Rgb(line);
            if (column == r.column0) format.left = Rgb(line);
            if (column == r.column1) format.right = Rgb(line);
          }
        }
      } else if (placed.control->kind() == ControlKind::kLine && a.lineColour.value_or(0) >= 0) {
        const lxw_color_t colour = Rgb(a.lineColour.value_or(0));
        if (placed.rect.height() < kEdgeMm) {  // along a row edge
          const size_t edge = EdgeAt(rows, placed.rect.top());
          for (size_t column = r.column0; column <= r.column1; ++column) {
            if (edge < rowCount) at(edge, column).format.top = colour;
            else at(rowCount - 1, column).format.bottom = colour;
          }
        } else if (placed.rect.width() < kEdgeMm) {  // along a column edge
          const size_t edge = EdgeAt(columns_, block.leftMm + placed.rect.left());
          for (size_t row = r.row0; row <= r.row1; ++row) {
            if (edge < columnCount) at(row, edge).format.left = colour;
          }
        }
      }
    }
    // Each value takes the cell at its top left; a span then reaches as
    // far as the cells no other value takes, so controls that overlap a
    // little on the page do not lose one another.
    std::vector<std::pair<const Placed*, Range>> anchored;
    for (const Placed& placed : block.items) {
      const ControlKind kind = placed.control->kind();
      if (kind == ControlKind::kBox || kind == ControlKind::kLine) continue;
      const Range r = rangeOf(placed);
      if (kind == ControlKind::kImage) {
        if (placed.image && !placed.image->isNull()) Image(placed, placed.image, r, rows, block.leftMm);
        continue;
      }
      if (kind == ControlKind::kBarcode) {
        if (placed.barcode) Image(placed, Drawn(placed), r, rows, block.leftMm);
        continue;
      }
      Cell& cell = at(r.row0, r.column0);
      if (cell.content != nullptr) {
        Warn(*placed.control, "lies over another control on the sheet's grid and is left out of it");
        continue;
      }
      cell.content = &placed;
      anchored.emplace_back(&placed, r);
    }
    auto taken = [&](size_t row, size_t column) {
      return at(row, column).content != nullptr || at(row, column).covered;
    };
    std::vector<Range> merges;
    for (auto& [placed, r] : anchored) {
      for (size_t column = r.column0 + 1; column <= r.column1; ++column) {
        bool free = true;
        for (size_t row = r.row0; row <= r.row1 && free; ++row) free = !taken(row, column);
        if (!free) {
          r.column1 = column - 1;
          break;
        }
      }
      for (size_t row = r.row0 + 1; row <= r.row1; ++row) {
        bool free = true;
        for (size_t column = r.column0; column <= r.column1 && free; ++column) free = !taken(row, column);
        if (!free) {
          r.row1 = row - 1;
          break;
        }
      }
      const ControlKind kind = placed->control->kind();
      Cell& cell = at(r.row0, r.column0);
      cell.format.style = placed->style;
      cell.format.wrap = kind == ControlKind::kText;
      for (size_t row = r.row0; row <= r.row1; ++row) {
        for (size_t column = r.column0; column <= r.column1; ++column) {
          if (row == r.row0 && column == r.column0) continue;
          at(row, column).covered = true;
          at(row, column).format.style = placed->style;
          at(row, column).format.wrap = cell.format.wrap;
        }
      }
      if (r.row1 > r.row0 || r.column1 > r.column0) merges.push_back(r);
    }
    // Merged ranges carry the outer borders of their cells.
    for (const Range& r : merges) {
      for (size_t row = r.row0; row <= r.row1; ++row) {
        for (size_t column = r.column0; column <= r.column1; ++column) {
          CellFormat& format = at(row, column).format;
          format.top = at(r.row0, column).format.top;
          format.bottom = at(r.row1, column).format.bottom;
          format.left = at(row, r.column0).format.left;
          format.right = at(row, r.column1).format.right;
          format.fill = at(r.row0, r.column0).format.fill;
        }
      }
    }
    for (size_t row = 0; row < rowCount; ++row) {
      const auto sheetRow = static_cast<lxw_row_t>(row_ + row);
      worksheet_set_row(sheet_, sheetRow, std::clamp((rows[row + 1] - rows[row]) * 72.0 / kMmPerInch, 0.75, 409.0),
                        nullptr);
      // A range merged down to this row is registered on its last row:
      // in constant-memory mode earlier rows are already written.
      for (const Range& r : merges) {
        if (r.row1 != row) continue;
        worksheet_merge_range(sheet_, static_cast<lxw_row_t>(row_ + r.row0), static_cast<lxw_col_t>(r.column0),
                              sheetRow, static_cast<lxw_col_t>(r.column1), "",
                              FormatOf(at(r.row0, r.column0).format));
      }
      for (size_t column = 0; column < columnCount; ++column) {
        Cell& cell = at(row, column);
        if (cell.content != nullptr) {
          WriteValue(sheetRow, static_cast<lxw_col_t>(column), *cell.content, &cell.format);
        } else if (cell.covered || cell.format.fill || cell.format.top || cell.format.bottom ||
                   cell.format.left || cell.format.right) {
          worksheet_write_blank(sheet_, sheetRow, static_cast<lxw_col_t>(column), FormatOf(cell.format));
        }
      }
    }
    row_ += rowCount;
    return true;
  }

  void WriteValue(lxw_row_t row, lxw_col_t column, const Placed& placed, CellFormat* format) {
    const Control& control = *placed.control;
    const ControlKind kind = control.kind();
    if (kind == ControlKind::kCheckBox && !control.fieldName().empty()) {
      worksheet_write_boolean(sheet_, row, column, placed.checked, FormatOf(*format));
      return;
    }
    if (kind == ControlKind::kField) {
      const ::report::Picture picture = ::report::ParsePicture(control.attributes().text.value_or(""));
      std::optional<double> number;
      if (placed.pageNumber) {
        number = placed.page;
      } else if (const double* value = std::get_if<double>(&placed.value)) {
        number = *value;
      } else if (const bool* on = std::get_if<bool>(&placed.value)) {
        number = *on ? 1 : 0;
      } else if (const std::string* text = std::get_if<std::string>(&placed.value)) {
        char* end = nullptr;
        double parsed = std::strtod(text->c_str(), &end);
        if (!text->empty() && end != nullptr && *end == 0 && std::isfinite(parsed)) number = parsed;
      }
      const std::string printed = Trim(placed.text.toStdString());
      const bool fits = printed.find_first_not_of('#') != std::string::npos;
      if (picture.kind == ::report::PictureKind::kNumber && number && fits) {
        if (auto excel = ExcelNumberFormat(picture.number, *number)) {
          format->numberFormat = *excel;
          worksheet_write_number(sheet_, row, column, *number, FormatOf(*format));
          return;
        }
      }
      if (picture.kind == ::report::PictureKind::kNone && number && !placed.pageNumber &&
          std::holds_alternative<double>(placed.value)) {
        worksheet_write_number(sheet_, row, column, *number, FormatOf(*format));
        return;
      }
      if (picture.kind == ::report::PictureKind::kDate) {
        if (const Date* date = std::get_if<Date>(&placed.value); date && date->year >= 1900) {
          format->numberFormat = ExcelDateFormat(picture);
          lxw_datetime when{date->year, date->month, date->day, 0, 0, 0};
          worksheet_write_datetime(sheet_, row, column, &when, FormatOf(*format));
          return;
        }
      }
      if (picture.kind == ::report::PictureKind::kTime) {
        if (const Time* time = std::get_if<Time>(&placed.value)) {
          format->numberFormat = ExcelDateFormat(picture);
          worksheet_write_number(sheet_, row, column,
                                 (time->hour * 3600.0 + time->minute * 60.0 + time->second) / 86400.0,
                                 FormatOf(*format));
          return;
        }
      }
    }
    QString text = kind == ControlKind::kText ? placed.text : QString::fromStdString(Trim(placed.text.toStdString()));
    if (text.size() > kMaxText) {
      Warn(control, "a text of " + std::to_string(text.size()) + " characters is cut to the " +
                        std::to_string(kMaxText) + " a cell holds");
      qsizetype keep = kMaxText;
      if (text.at(keep - 1).isHighSurrogate()) --keep;
      text.truncate(keep);
    }
    const std::string bytes = text.toStdString();
    if (bytes.empty()) {
      worksheet_write_blank(sheet_, row, column, FormatOf(*format));
    } else {
      worksheet_write_string(sheet_, row, column, bytes.c_str(), FormatOf(*format));
    }
  }

  // A barcode drawn by the painter every format uses, as an image.
  static std::shared_ptr<const QImage> Drawn(const Placed& placed) {
    constexpr double kDpi = 300;
    const QSize size(std::max(1, static_cast<int>(std::lround(placed.rect.width() * kDpi / kMmPerInch))),
                     std::max(1, static_cast<int>(std::lround(placed.rect.height() * kDpi / kMmPerInch))));
    auto image = std::make_shared<QImage>(size, QImage::Format_ARGB32);
    image->fill(Qt::transparent);
    QPainter painter(image.get());
    barcode::DrawSymbol(painter, QRectF(QPointF(0, 0), QSizeF(size)),
                        BarcodeOptions(placed.control->attributes()), placed.barcode.get(), true);
    return image;
  }

  void Image(const Placed& placed, const std::shared_ptr<const QImage>& image, const Range& range,
             const std::vector<double>& rows, double leftMm) {
    auto encode = [&image] {
      QImage copy = *image;
      const int dotsPerMetre = static_cast<int>(std::lround(96 / kMmPerInch * 1000.0));
      copy.setDotsPerMeterX(dotsPerMetre);
      copy.setDotsPerMeterY(dotsPerMetre);
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      copy.save(&buffer, "PNG");
      return bytes;
    };
    // Image files are encoded once; drawn barcodes differ from record to
    // record.
    QByteArray drawn;
    const QByteArray* found = &drawn;
    if (placed.control->kind() == ControlKind::kImage) {
      auto cached = images_.find(image.get());
      if (cached == images_.end()) cached = images_.emplace(image.get(), std::make_pair(image, encode())).first;
      found = &cached->second.second;
    } else {
      drawn = encode();
    }
    const QByteArray& bytes = *found;
    if (bytes.isEmpty()) return;
    lxw_image_options options{};
    options.x_offset = static_cast<int32_t>(std::lround(Px(leftMm + placed.rect.left() - columns_[range.column0])));
    options.y_offset = static_cast<int32_t>(std::lround(Px(placed.rect.top() - rows[range.row0])));
    options.x_scale = Px(placed.rect.width()) / image->width();
    options.y_scale = Px(placed.rect.height()) / image->height();
    options.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
    worksheet_insert_image_buffer_opt(sheet_, static_cast<lxw_row_t>(row_ + range.row0),
                                      static_cast<lxw_col_t>(range.column0),
                                      reinterpret_cast<const unsigned char*>(bytes.constData()),
                                      static_cast<size_t>(bytes.size()), &options);
  }

  std::string target_;
  std::string temp_;
  bool pagesMode_;
  const Report& report_;
  std::vector<std::string>* warnings_;
  bool tracked_ = false;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  int sheets_ = 0;
  size_t row_ = 0;  // the next row of the sheet
  int page_;  // the page being placed
  int firstPage_;
  std::vector<double> columns_;  // mm from the paper's left edge
  std::vector<Block> blocks_;    // of the page being placed
  std::optional<Block> heldFooter_;
  std::map<std::string, lxw_format*> formats_;
  std::map<const QImage*, std::pair<std::shared_ptr<const QImage>, QByteArray>> images_;
  std::set<std::pair<int32_t, std::string>> warned_;
};

}  // namespace

std::unique_ptr<PageOutput> MakeXlsxOutput(const PrintOptions& options, const Report& report,
                                           std::vector<std::string>* warnings, std::string* error) {
  auto xlsx = std::make_unique<XlsxOutput>(options, report, warnings);
  if (!xlsx->Open(error)) return nullptr;
  return xlsx;
}

}  // namespace velmor::report::internal
