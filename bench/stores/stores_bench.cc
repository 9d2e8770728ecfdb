// SPDX-License-Identifier: Apache-2.0
// bench_stores [--benchmark_filter=...]: the same operations on a store file
// (/0) and on a PostgreSQL server on this machine (/1), side by side: get by
// key and a page of 20 from the middle at 1,000 and 1,000,000 rows, saving
// (with and without keeping versions) and loading a design of 2,000
// controls, and the open dialog's first page of
// designs with 100,000 designs in the store.
//
// The server is a throw-away one (scripts/test-server.sh, Unix socket) made
// for the run, unless VELMOR_BENCH_SERVER names one; files go to a fresh
// directory under /tmp. The big tables are filled once per run; on the server
// by one INSERT ... SELECT, since only the reads are measured on them.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/table/table.h"
#include "store/contents.h"
#include "store/design.h"
#include "store/tables.h"

namespace velmor {
namespace {

constexpr int kRowsPerDesign = 50;
constexpr int kFile = 0;

struct Run {
  std::string dir;
  std::string server;
  std::string serverFile;  // when the run made its own server
};

Run& TheRun() {
  static Run run = [] {
    Run r;
    char pattern[] = "/tmp/velmor-bench-stores-XXXXXX";
    r.dir = mkdtemp(pattern);
    if (const char* given = std::getenv("VELMOR_BENCH_SERVER"); given != nullptr) {
      r.server = given;
      return r;
    }
    r.serverFile = r.dir + "/server.conn";
    std::string start = std::string(VELMOR_SOURCE_DIR) + "/scripts/test-server.sh start " + r.serverFile + " " +
                        std::to_string(getpid());
    if (std::system(start.c_str()) != 0) {
      std::fprintf(stderr, "bench_stores: cannot start a server\n");
      std::exit(1);
    }
    std::ifstream in(r.serverFile);
    std::getline(in, r.server);
    return r;
  }();
  return run;
}

// Runs our own SQL on the server.
void ServerSql(const std::string& sql) {
  PGconn* conn = PQconnectdb(TheRun().server.c_str());
  PGresult* result = PQexec(conn, sql.c_str());
  if (PQresultStatus(result) != PGRES_COMMAND_OK) {
    std::fprintf(stderr, "bench_stores: %s\n", PQerrorMessage(conn));
    std::exit(1);
  }
  PQclear(result);
  PQfinish(conn);
}

// A table of the store on the chosen kind: the file's VELMOR1.TPS in the
// run's directory, or the server.
template <class T>
std::unique_ptr<T> On(int kind, std::unique_ptr<T> table, const std::string& tableName) {
  std::string file = kind == kFile ? TheRun().dir + "/VELMOR1.TPS" : "Velmor1";
  table->SetName(file + "\\!" + tableName);
  if (kind != kFile) table->SetServer(TheRun().server);
  return table;
}

table::TableDef ContentsShape() {
  return table::MakeTableDef("Contents", "R_C",
                             {table::Long("R_C:DESIGNNUMBER"), table::Long("R_C:SEQUENCENUMBER"),
                              table::String("R_C:THEDATA", 500)},
                             {{"R_C:DESIGNNUMBERSEQ", {"R_C:DESIGNNUMBER", "R_C:SEQUENCENUMBER"}}});
}

// An open table of exactly rows Contents-shaped rows, built on first use.
table::Table& Rows(int kind, int64_t rows) {
  static std::map<std::pair<int, int64_t>, std::unique_ptr<table::Table>> tables;
  auto& slot = tables[{kind, rows}];
  if (slot) return *slot;
  const std::string name = "Rows" + std::to_string(rows);
  slot = On(kind, std::make_unique<table::Table>(ContentsShape()), name);
  table::Table& t = *slot;
  if (t.Create() != 0 || t.Open() != 0) {
    std::fprintf(stderr, "bench_stores: %s\n", t.ErrorText().c_str());
    std::exit(1);
  }
  if (kind == kFile) {
    std::string data(500, ' ');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + i % 26);
    t.BeginTransaction();
    for (int64_t i = 0; i < rows; ++i) {
      t.SetLong(0, static_cast<int32_t>(i / kRowsPerDesign + 1));
      t.SetLong(1, static_cast<int32_t>(i % kRowsPerDesign + 1));
      t.SetString(2, data);
      t.Add();
    }
    t.CommitTransaction();
  } else {
    ServerSql("INSERT INTO \"" + name + "\"(\"DESIGNNUMBER\", \"SEQUENCENUMBER\", \"THEDATA\") "
              "SELECT i / " + std::to_string(kRowsPerDesign) + " + 1, i % " + std::to_string(kRowsPerDesign) +
              " + 1, substr(convert_to(repeat('ABCDEFGHIJKLMNOPQRSTUVWXYZ', 20), 'UTF8'), 1, 500) "
              "FROM generate_series(0, " + std::to_string(rows - 1) + ") AS i; ANALYZE \"" + name + "\"");
  }
  if (t.Records() != rows) {
    std::fprintf(stderr, "bench_stores: %s holds %lld rows\n", name.c_str(), static_cast<long long>(t.Records()));
    std::exit(1);
  }
  return t;
}

void BM_GetByKey(benchmark::State& state) {
  const int64_t rows = state.range(1);
  table::Table& t = Rows(static_cast<int>(state.range(0)), rows);
  std::mt19937 random(42);
  std::uniform_int_distribution<int64_t> pick(0, rows - 1);
  for (auto _ : state) {
    int64_t i = pick(random);
    t.SetLong(0, static_cast<int32_t>(i / kRowsPerDesign + 1));
    t.SetLong(1, static_cast<int32_t>(i % kRowsPerDesign + 1));
    if (t.Get(0) != 0) state.SkipWithError(t.ErrorText().c_str());
  }
}

// Positions on the middle design and reads 20 rows with Next.
void BM_PageFromMiddle(benchmark::State& state) {
  const int64_t rows = state.range(1);
  table::Table& t = Rows(static_cast<int>(state.range(0)), rows);
  const int32_t middle = static_cast<int32_t>(rows / 2 / kRowsPerDesign + 1);
  for (auto _ : state) {
    t.Clear();
    t.SetLong(0, middle);
    t.SetKeyAt(0);
    for (int row = 0; row < 20; ++row) {
      if (t.Next() != 0) state.SkipWithError(t.ErrorText().c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * 20);
}

// The same page read by a view in one go.
void BM_ViewPageFromMiddle(benchmark::State& state) {
  const int64_t rows = state.range(1);
  table::Table& t = Rows(static_cast<int>(state.range(0)), rows);
  const int32_t middle = static_cast<int32_t>(rows / 2 / kRowsPerDesign + 1);
  table::View view(t, 0);
  view.Open();
  std::vector<table::View::PageRow> page;
  for (auto _ : state) {
    page.clear();
    t.Clear();
    t.SetLong(0, middle);
    view.SetAt();
    if (view.ReadPage(20, true, page) != 0) state.SkipWithError(t.ErrorText().c_str());
  }
  state.SetItemsProcessed(state.iterations() * 20);
}

std::vector<store::ContentRecord> Design(int controls, int version) {
  std::vector<store::ContentRecord> records;
  store::ReportSettings settings;
  settings.fontName = "v" + std::to_string(version);
  records.push_back(store::ContentRecord::Of(settings));
  for (int i = 0; i < controls; ++i) {
    store::ControlRecord control;
    control.bandIndex = 4;
    control.top = i;
    control.text = "Control " + std::to_string(i) + " of version " + std::to_string(version);
    records.push_back(store::ContentRecord::Of(store::kString, control));
  }
  return records;
}

// The design table: the store's Contents (saves keep versions), or a table
// of the same layout under another name, which keeps none.
store::StoreTable<store::Contents>& DesignContents(int kind, bool versions = true) {
  static std::map<std::pair<int, bool>, std::unique_ptr<store::StoreTable<store::Contents>>> tables;
  auto& slot = tables[{kind, versions}];
  if (!slot) {
    slot = On(kind, std::make_unique<store::StoreTable<store::Contents>>(), versions ? "Contents" : "ContentsBare");
    if (slot->Create() != 0 || slot->Open() != 0) std::exit(1);
  }
  return *slot;
}

// A save of 2,000 controls over the same design's 2,000 (rewrites in place).
// versions 1: each save keeps the records it replaces as a version, and
// past the limit (50) prunes the oldest, as the store's saves do; versions 0:
// the same save without them.
void BM_SaveDesign(benchmark::State& state) {
  const bool versions = state.range(1) != 0;
  auto& contents = DesignContents(static_cast<int>(state.range(0)), versions);
  const auto a = Design(2000, 1);
  const auto b = Design(2000, 2);
  store::WriteDesign(contents, 1, a);
  int i = 0;
  for (auto _ : state) {
    if (store::WriteDesign(contents, 1, ++i % 2 ? b : a).code != 0) state.SkipWithError(contents.ErrorText().c_str());
  }
  state.SetItemsProcessed(state.iterations() * 2001);
}

void BM_LoadDesign(benchmark::State& state) {
  auto& contents = DesignContents(static_cast<int>(state.range(0)));
  store::WriteDesign(contents, 2, Design(2000, 3));
  std::vector<store::ContentRecord> records;
  for (auto _ : state) {
    if (store::ReadDesign(contents, 2, records).code != 0 || records.size() != 2001) {
      state.SkipWithError("load failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * 2001);
}

// The open dialog's designs list: a view of Layouts in design-number order
// filtered to one report type (of 10, designs spread evenly), first page of 20.
void BM_OpenDialogFirstPage(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  constexpr int kDesigns = 100'000;
  auto layouts = On(kind, std::make_unique<store::StoreTable<store::Layouts>>(), "Layouts");
  if (layouts->Create() != 0 || layouts->Open() != 0) std::exit(1);
  if (kind == kFile) {
    layouts->BeginTransaction();
    for (int n = 1; n <= kDesigns; ++n) {
      layouts->Clear();
      layouts->RECORD().SetDESIGNNUMBER(n);
      layouts->RECORD().SetTYPENUMBER(n % 10 + 1);
      layouts->RECORD().SetDESIGNNAME("Design " + std::to_string(n));
      layouts->Add();
    }
    layouts->CommitTransaction();
  } else {
    ServerSql("INSERT INTO \"Layouts\"(\"DESIGNNUMBER\", \"TYPENUMBER\", \"DESIGNNAME\") SELECT n, n % 10 + 1, "
              "convert_to('Design ' || n, 'UTF8') FROM generate_series(1, " + std::to_string(kDesigns) +
              ") AS n; ANALYZE \"Layouts\"");
  }
  table::View view(*layouts, store::Layouts::DesignNumberKey, [](const uint8_t* record) {
    return store::Layouts::Record(const_cast<uint8_t*>(record)).TYPENUMBER() == 6;
  });
  view.Open();
  for (auto _ : state) {
    view.SetStart();
    for (int row = 0; row < 20; ++row) {
      if (view.Next() != 0) state.SkipWithError(layouts->ErrorText().c_str());
    }
  }
  layouts->Close();
  layouts->Drop();
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int kind : {0, 1}) {
    for (int64_t rows : {1'000, 1'000'000}) b->Args({kind, rows});
  }
  b->ArgNames({"server", "rows"})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_GetByKey)->Apply(Sizes);
BENCHMARK(BM_PageFromMiddle)->Apply(Sizes);
BENCHMARK(BM_ViewPageFromMiddle)->Apply(Sizes);
BENCHMARK(BM_SaveDesign)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"server", "versions"})
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDesign)->DenseRange(0, 1)->ArgName("server")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDialogFirstPage)->DenseRange(0, 1)->ArgName("server")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmor

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  velmor::Run& run = velmor::TheRun();
  if (!run.serverFile.empty()) {
    if (std::system((std::string(VELMOR_SOURCE_DIR) + "/scripts/test-server.sh stop " + run.serverFile).c_str()) != 0) {
      std::fprintf(stderr, "the benchmark's server did not stop cleanly\n");
    }
  }
  std::filesystem::remove_all(run.dir);
  return 0;
}
