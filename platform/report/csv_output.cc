// SPDX-License-Identifier: Apache-2.0
// CSV (RFC 4180, UTF-8): the data of one detail band, a row per printed
// instance, its fields as columns in their left-to-right order under a
// heading of their names. Which band has the most instances is known only
// at the end, so each detail band with fields streams its rows into a
// temporary file of its own and Commit keeps one: memory stays flat.
#include <map>

#include "platform/report/cells.h"
#include "platform/report/output.h"
#include "platform/report/output_files.h"

namespace velmor::report::internal {

namespace {

bool LooksLikeCsv(std::string_view head, const std::string& path) {
  std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".csv" && head.find('\0') == std::string_view::npos;
}

// A text a spreadsheet would run as a formula keeps its characters behind
// a leading apostrophe.
bool RunsAsFormula(const std::string& text) {
  if (text.empty()) return false;
  const char first = text[0];
  if (first != '=' && first != '+' && first != '-' && first != '@' && first != '\t' && first != '\r') {
    return false;
  }
  return !IsPlainNumber(text);
}

class CsvOutput : public PageOutput, public ItemSink {
 public:
  CsvOutput(const PrintOptions& options, const Report& report)
      : target_(options.path), separator_(options.csvSeparator), raw_(options.csvValues == CsvValues::kRaw) {
    for (const auto& band : report.bands()) {
      if (band->kind() != BandKind::kDetail || band->attributes().hidden.value_or(false)) continue;
      if (options.csvBand != 0 && band->number() != options.csvBand) continue;
      std::vector<const Control*> columns = ValueControls(report, *band);
      if (columns.empty()) continue;
      Table& table = tables_[band->number()];
      table.columns = std::move(columns);
      table.file = std::make_unique<TempFile>(target_, FileKind{"CSV", LooksLikeCsv},
                                              "." + std::to_string(band->number()));
    }
  }
  ~CsvOutput() override { Discard(); }

  bool Open(const PrintOptions& options, const Report& report, std::string* error) {
    if (separator_ != ',' && separator_ != ';' && separator_ != '\t') {
      *error = "the CSV separator must be a comma, a semicolon or a tab";
      return false;
    }
    if (options.csvBand != 0) {
      const Band* band = report.FindBand(options.csvBand);
      if (band == nullptr || band->kind() != BandKind::kDetail) {
        *error = "band " + std::to_string(options.csvBand) + " is not a detail of the report";
        return false;
      }
      if (tables_.empty()) {
        *error = "detail band " + std::to_string(options.csvBand) +
                 " has no visible field to write as CSV";
        return false;
      }
    }
    if (tables_.empty()) {
      *error = "the report has no detail band with a visible field to write as CSV";
      return false;
    }
    for (auto& [number, table] : tables_) {
      if (!table.file->Open(error)) return false;
      std::vector<std::string> heading;
      for (const Control* control : table.columns) heading.push_back(control->boundName());
      if (!WriteRow(table, heading, error)) return false;
    }
    return true;
  }

  QPainter* StartPage(double, double, std::string*) override { return nullptr; }

  bool FinishPage(std::string* error) override {
    EndRow();
    if (!failure_.empty()) *error = failure_;
    return failure_.empty();
  }

  bool Commit(std::string* error) override {
    EndRow();
    if (!failure_.empty()) {
      *error = failure_;
      Discard();
      return false;
    }
    // The band printed most; the first of the report among equals.
    Table* kept = nullptr;
    for (auto& [number, table] : tables_) {
      if (kept == nullptr || table.rows > kept->rows) kept = &table;
    }
    for (auto& [number, table] : tables_) {
      if (&table != kept) table.file->Discard();
    }
    if (!kept->file->Commit(error)) return false;
    files_.push_back(target_);
    return true;
  }

  void Discard() override {
    for (auto& [number, table] : tables_) table.file->Discard();
  }

  double dpi() const override { return 72; }
  ItemSink* items() override { return this; }

  void PlaceBand(const LaidBand& band, double, double) override {
    EndRow();
    auto found = tables_.find(band.band->number());
    if (found == tables_.end() || band.band->kind() != BandKind::kDetail) return;
    current_ = &found->second;
    row_.assign(current_->columns.size(), std::string());
  }

  void PlaceItem(const Item& item, const QRectF&, const QString& text) override {
    if (current_ == nullptr) return;
    for (size_t column = 0; column < current_->columns.size(); ++column) {
      if (current_->columns[column] != item.control) continue;
      if (item.control->kind() == ControlKind::kCheckBox) {
        row_[column] = item.checked ? "true" : "false";
      } else if (raw_) {
        row_[column] = RawText(item.value);
      } else {
        row_[column] = item.control->kind() == ControlKind::kText ? text.toStdString()
                                                                  : Trim(text.toStdString());
      }
      return;
    }
  }

 private:
  struct Table {
    std::vector<const Control*> columns;
    std::unique_ptr<TempFile> file;
    size_t rows = 0;  // printed instances
  };

  void EndRow() {
    if (current_ == nullptr) return;
    Table& table = *current_;
    current_ = nullptr;
    ++table.rows;
    std::string error;
    if (failure_.empty() && !WriteRow(table, row_, &error)) failure_ = error;
  }

  bool WriteRow(Table& table, const std::vector<std::string>& cells, std::string* error) {
    line_.clear();
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) line_ += separator_;
      const std::string& cell = cells[i];
      const bool guarded = RunsAsFormula(cell);
      if (guarded || cell.find_first_of(std::string("\"\r\n") + separator_) != std::string::npos) {
        line_ += '"';
        if (guarded) line_ += '\'';
        for (char c : cell) {
          if (c == '"') line_ += '"';
          line_ += c;
        }
        line_ += '"';
      } else {
        line_ += cell;
      }
    }
    line_ += "\r\n";
    if (std::fwrite(line_.data(), 1, line_.size(), table.file->file()) == line_.size()) return true;
    *error = "cannot write " + target_;
    return false;
  }

  std::string target_;
  char separator_;
  bool raw_;
  std::map<int32_t, Table> tables_;  // by band number
  Table* current_ = nullptr;         // the instance being placed
  std::vector<std::string> row_;
  std::string line_;
  std::string failure_;
};

}  // namespace

std::unique_ptr<PageOutput> MakeCsvOutput(const PrintOptions& options, const Report& report,
                                          std::string* error) {
  auto csv = std::make_unique<CsvOutput>(options, report);
  if (!csv->Open(options, report, error)) return nullptr;
  return csv;
}

}  // namespace velmor::report::internal
