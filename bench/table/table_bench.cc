// SPDX-License-Identifier: Apache-2.0
// bench_table [--benchmark_filter=...]
//
// Files go to $VELMOR_BENCH_DIR (default /tmp/velmor-bench-table) and are
// kept between runs, so the read benchmarks do not pay for building a store
// of a million rows each time; BM_AddRows always builds its file afresh.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/table/table.h"

namespace velmor::table {
namespace {

constexpr int kRowsPerDesign = 50;

TableDef ContentsShape(const std::string& file) {
  return MakeTableDef(file + "\\!Contents", "R_C",
                      {Long("R_C:DESIGNNUMBER"), Long("R_C:SEQUENCENUMBER"), String("R_C:THEDATA", 500)},
                      {{"R_C:DESIGNNUMBERSEQ", {"R_C:DESIGNNUMBER", "R_C:SEQUENCENUMBER"}}});
}

std::string Directory() {
  const char* configured = std::getenv("VELMOR_BENCH_DIR");
  std::string dir = configured != nullptr ? configured : "/tmp/velmor-bench-table";
  std::filesystem::create_directories(dir);
  return dir;
}

std::string FileFor(int64_t rows) { return Directory() + "/contents-" + std::to_string(rows) + ".tps"; }

// Adds rows in key order inside one transaction, the way a save writes them.
bool Fill(Table& table, int64_t rows) {
  std::string data(500, ' ');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + i % 26);
  if (table.BeginTransaction() != 0) return false;
  for (int64_t i = 0; i < rows; ++i) {
    table.SetLong(0, static_cast<int32_t>(i / kRowsPerDesign + 1));
    table.SetLong(1, static_cast<int32_t>(i % kRowsPerDesign + 1));
    data[0] = static_cast<char>('a' + i % 26);
    table.SetString(2, data);
    if (table.Add() != 0) return false;
  }
  return table.CommitTransaction() == 0;
}

// An open table of exactly rows rows, built on first use.
Table& Store(int64_t rows) {
  static std::map<int64_t, std::unique_ptr<Table>> stores;
  auto& table = stores[rows];
  if (table) return *table;
  table = std::make_unique<Table>(ContentsShape(FileFor(rows)));
  if (table->Open() == 0 && table->Records() == rows) return *table;
  table->Close();
  std::filesystem::remove(FileFor(rows));
  if (table->Create() != 0 || table->Open() != 0 || !Fill(*table, rows)) {
    std::fprintf(stderr, "cannot build %s: %s\n", FileFor(rows).c_str(), table->ErrorText().c_str());
    std::exit(1);
  }
  return *table;
}

void BM_AddRows(benchmark::State& state) {
  const int64_t rows = state.range(0);
  std::string file = Directory() + "/add-" + std::to_string(rows) + ".tps";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(file);
    Table table(ContentsShape(file));
    if (table.Create() != 0 || table.Open() != 0) state.SkipWithError(table.ErrorText().c_str());
    state.ResumeTiming();
    if (!Fill(table, rows)) state.SkipWithError(table.ErrorText().c_str());
  }
  state.SetItemsProcessed(state.iterations() * rows);
  std::filesystem::remove(file);
}
BENCHMARK(BM_AddRows)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GetByKey(benchmark::State& state) {
  const int64_t rows = state.range(0);
  Table& table = Store(rows);
  std::mt19937 random(42);
  std::uniform_int_distribution<int64_t> pick(0, rows - 1);
  for (auto _ : state) {
    int64_t i = pick(random);
    table.SetLong(0, static_cast<int32_t>(i / kRowsPerDesign + 1));
    table.SetLong(1, static_cast<int32_t>(i % kRowsPerDesign + 1));
    if (table.Get(0) != 0) state.SkipWithError(table.ErrorText().c_str());
    benchmark::DoNotOptimize(table.Buffer()[8]);
  }
}
BENCHMARK(BM_GetByKey)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// Positions on the middle design and reads the 20 rows of one page.
void BM_PageFromMiddle(benchmark::State& state) {
  const int64_t rows = state.range(0);
  Table& table = Store(rows);
  const int32_t middle = static_cast<int32_t>(rows / 2 / kRowsPerDesign + 1);
  for (auto _ : state) {
    table.Clear();
    table.SetLong(0, middle);
    table.SetKeyAt(0);
    for (int row = 0; row < 20; ++row) {
      if (table.Next() != 0) state.SkipWithError(table.ErrorText().c_str());
    }
    benchmark::DoNotOptimize(table.Buffer()[8]);
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_PageFromMiddle)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// The same page read by a view in one go (one statement for the 20 rows).
void BM_ViewPageFromMiddle(benchmark::State& state) {
  const int64_t rows = state.range(0);
  Table& table = Store(rows);
  const int32_t middle = static_cast<int32_t>(rows / 2 / kRowsPerDesign + 1);
  View view(table, 0);
  if (view.Open() != 0) state.SkipWithError(table.ErrorText().c_str());
  std::vector<View::PageRow> page;
  for (auto _ : state) {
    page.clear();
    table.Clear();
    table.SetLong(0, middle);
    view.SetAt();
    if (view.ReadPage(20, true, page) != 0) state.SkipWithError(table.ErrorText().c_str());
    benchmark::DoNotOptimize(page.back().record[8]);
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_ViewPageFromMiddle)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// Reading through one run of n equal values of a key with duplicates (a
// design's controls of one kind): the cost per record must not grow with n.
void BM_NextThroughDuplicates(benchmark::State& state) {
  const int64_t rows = state.range(0);
  std::string file = Directory() + "/duplicates-" + std::to_string(rows) + ".tps";
  std::filesystem::remove(file);
  Table table(MakeTableDef(file + "\\!Contents", "R_C",
                           {Long("R_C:DESIGNNUMBER"), Long("R_C:SEQUENCENUMBER"), String("R_C:RECORDTYPE", 1),
                            Byte("R_C:BCTYPE"), String("R_C:THEDATA", 500)},
                           {{"R_C:DESIGNNUMBERKEY", {"R_C:DESIGNNUMBER", "R_C:RECORDTYPE", "R_C:BCTYPE"}, false, true}}));
  if (table.Create() != 0 || table.Open() != 0 || table.BeginTransaction() != 0) {
    state.SkipWithError(table.ErrorText().c_str());
    return;
  }
  for (int64_t i = 0; i < rows; ++i) {
    table.Clear();
    table.SetLong(0, 1);
    table.SetLong(1, static_cast<int32_t>(i + 1));
    table.SetString(2, "C");
    table.SetByte(3, 6);
    table.Add();
  }
  table.CommitTransaction();
  for (auto _ : state) {
    table.SetKey(0);
    int64_t read = 0;
    while (table.Next() == 0) ++read;
    if (read != rows) state.SkipWithError("lost records");
  }
  state.SetItemsProcessed(state.iterations() * rows);
  table.Close();
  std::filesystem::remove(file);
}
BENCHMARK(BM_NextThroughDuplicates)->Arg(100)->Arg(2'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmor::table

BENCHMARK_MAIN();
