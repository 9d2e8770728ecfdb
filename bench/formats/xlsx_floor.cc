// SPDX-License-Identifier: Apache-2.0
// bench_xlsx_floor FILE N: a workbook of N customer rows as the customer
// list prints them to XLSX (a number, four texts, a grouped amount, a date
// and a TRUE/FALSE cell, each row with its height and the header once),
// written by libxlsxwriter alone in constant-memory mode. The cost of the
// cells themselves, without laying out a report.
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_xlsx_floor FILE N\n");
    return 1;
  }
  const long count = std::strtol(argv[2], nullptr, 10);
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(argv[1], &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Report");
  lxw_format* text = workbook_add_format(book);
  format_set_font_name(text, "Arial");
  format_set_font_size(text, 9);
  format_set_align(text, LXW_ALIGN_VERTICAL_TOP);
  lxw_format* amount = workbook_add_format(book);
  format_set_font_name(amount, "Arial");
  format_set_font_size(amount, 9);
  format_set_align(amount, LXW_ALIGN_RIGHT);
  format_set_num_format(amount, "#,##0.00");
  lxw_format* date = workbook_add_format(book);
  format_set_font_name(date, "Arial");
  format_set_font_size(date, 9);
  format_set_num_format(date, "dd\\.mm\\.yyyy");
  for (lxw_col_t column = 0; column < 12; ++column) worksheet_set_column_pixels(sheet, column, column, 60, nullptr);
  worksheet_write_string(sheet, 0, 1, "Customer list by region", text);
  lxw_row_t row = 2;
  char name[64];
  for (long i = 1; i <= count; ++i, row += 2) {
    // Row by row, as constant-memory mode needs: a later row ends this one.
    worksheet_set_row(sheet, row, 12, nullptr);
    std::snprintf(name, sizeof name, "Customer %ld Ltd.", i);
    worksheet_write_number(sheet, row, 1, static_cast<double>(i), text);
    worksheet_merge_range(sheet, row, 2, row, 4, "", text);
    worksheet_write_string(sheet, row, 2, name, text);
    worksheet_write_string(sheet, row, 5, "Newcastle", text);
    worksheet_write_string(sheet, row, 6, "(585) 813-1064", text);
    worksheet_write_number(sheet, row, 7, static_cast<double>((i % 50) * 100), amount);
    lxw_datetime when{2026, 6, 6, 0, 0, 0};
    worksheet_write_datetime(sheet, row, 8, &when, date);
    worksheet_write_boolean(sheet, row, 9, i % 3 != 0, text);
    worksheet_set_row(sheet, row + 1, 2, nullptr);
  }
  const lxw_error closed = workbook_close(book);
  if (closed != LXW_NO_ERROR) {
    std::fprintf(stderr, "bench_xlsx_floor: %s\n", lxw_strerror(closed));
    return 1;
  }
  return 0;
}
