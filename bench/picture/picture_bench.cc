// SPDX-License-Identifier: Apache-2.0
// Formatting throughput: printed values per second for the common kinds, with
// the picture read once (as the engine does per control) or every time.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/report/picture.h"

namespace {

// Each benchmark formats one value through one picture per iteration and counts iterations as
// items, so the rates compare directly between kinds. The picture is parsed before the timed loop,
// except where its text is handed to FormatValue. Values change on every pass, and DoNotOptimize
// keeps the otherwise unused result from being dropped.
void BM_NumberParsedOnce(benchmark::State& state) {
  const report::Picture picture = report::ParsePicture("@N-12.2");
  double value = -1234.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(report::FormatValue(picture, value));
    value += 1.25;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberParsedOnce);

void BM_DecimalParsedOnce(benchmark::State& state) {
  const report::Picture picture = report::ParsePicture("@N~$~15.2");
  report::Decimal value{-123456789, 2};
  for (auto _ : state) {
    benchmark::DoNotOptimize(report::FormatValue(picture, value));
    value.units += 7;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalParsedOnce);

void BM_NumberParsedEachTime(benchmark::State& state) {
  double value = 1234.5;
  for (auto _ : state) {
    // The picture goes in as text, so reading it is repeated and timed with each value.
    benchmark::DoNotOptimize(report::FormatValue(std::string_view("@N12.2~ kr~"), value));
    value += 1.25;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberParsedEachTime);

void BM_Date(benchmark::State& state) {
  const report::Picture picture = report::ParsePicture(state.range(0) == 4 ? "@D4" : "@D6.");
  report::Date date{2024, 1, 1};
  for (auto _ : state) {
    benchmark::DoNotOptimize(report::FormatValue(picture, date));
    // Days run from 1 to 28, then 28 % 28 + 1 gives 1 again, so the date stays valid without
    // touching month or year.
    date.day = date.day % 28 + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Date)->Arg(6)->Arg(4);

void BM_Time(benchmark::State& state) {
  const report::Picture picture = report::ParsePicture("@T6");
  report::Time time{13, 5, 7};
  for (auto _ : state) {
    benchmark::DoNotOptimize(report::FormatValue(picture, time));
    time.second = (time.second + 1) % 60;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Time);

}  // namespace
