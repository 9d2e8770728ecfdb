// SPDX-License-Identifier: Apache-2.0
// Lay-out, load and save of large designs.
//
//   QT_QPA_PLATFORM=offscreen bench_canvas [--benchmark_filter=...]
//
// A design of N controls spread over 10 bands (the three page bands and seven
// details). FirstLayout places N freshly created controls; RepeatedLayout
// lays out the unchanged design again (the "writes" counter must stay 0);
// LoadDesign is building the model plus loading (which lays out once);
// ReadDesignRecords is the store's share of the load; SaveDesign writes the
// N + 11 records back. HitTest is the search a click makes; ArrowKey moves a
// multiple selection of 11 controls by the step, with the lay-out after it.
// UndoRedo is one undo or redo of an arrow move on either back end; Paste
// pastes up to the 20,000 controls a clipboard may hold on either back end;
// MakeStep the step the history takes after a change; Zoom from 100 % to
// 200 % on either back end.
//
// Open, FirstLayout and Close run on both back ends (the first argument:
// 0 headless, 1 Qt), up to 50,000 controls: Open is building and loading a
// design whose report font differs from the window's (its first lay-out
// gives the window that font) on a freshly opened window, Close is clearing
// the design and closing its window once the toolkit has delivered what it
// posted to itself.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "canvas/layout_canvas.h"
#include "platform/context.h"
#include "platform/ui/headless.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::canvas {
namespace {

constexpr int32_t kType = 1;
constexpr int32_t kDesign = 1;
constexpr int kDetails = 7;

class Bench {
 public:
  // `qt`: the Qt back end instead of the headless one; `fontName`: the
  // design's font (blank = none).
  explicit Bench(int controls, bool qt = false, const char* fontName = "") : qt_(qt) {
    dir_ = std::filesystem::temp_directory_path() /
           ("velmor-canvas-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    Context::Reset();
    if (qt) {
      ui::qt::InstallQtToolkit(ui::qt::Options{1.0, 96});
    } else {
      ui::UseHeadless();
    }
    auto& tables = store::Store();
    support::Acquire(tables.bonTypes);
    support::Acquire(tables.contents);
    support::Acquire(tables.layouts);
    support::Acquire(tables.lTypes);
    for (int n = 1; n <= kDetails; ++n) {
      tables.bonTypes.Clear();
      auto row = tables.bonTypes.RECORD();
      row.SetTYPENUMBER(kType);
      row.SetDETAILNUMBER(static_cast<uint8_t>(n));
      row.SetDETAILNAME("Detail " + std::to_string(n));
      tables.bonTypes.Add();
    }
    store::R_Types().Clear();
    store::R_Types().RECORD().SetTYPENUMBER(kType);
    store::R_Design().Clear();
    store::R_Design().RECORD().SetDESIGNNUMBER(kDesign);

    std::vector<store::ContentRecord> records;
    store::ReportSettings settings;
    settings.paperWidth = 8500;
    settings.paperHeight = 11700;
    settings.detailLeft = 800;
    settings.detailTop = 1600;
    settings.detailWidth = 6900;
    settings.detailHeight = 8500;
    settings.fontName = fontName;
    if (*fontName) settings.fontSize = 10;
    records.push_back(store::ContentRecord::Of(settings));
    const uint8_t bandKinds[] = {4, 5, 6};
    for (int index = 1; index <= 3 + kDetails; ++index) {
      store::BandRecord band;
      band.bandIndex = static_cast<uint8_t>(index);
      band.left = 800;
      band.top = index == 3 ? 10100 : 800;
      band.fixedOnPage = index <= 3;
      band.bandName = index <= 3 ? "Band" : "Detail " + std::to_string(index - 3);
      records.push_back(store::ContentRecord::Of(index <= 3 ? bandKinds[index - 1] : 7, band));
    }
    for (int n = 0; n < controls; ++n) {
      store::ControlRecord control;
      control.bandIndex = static_cast<uint8_t>(1 + n % 10);
      control.left = (n * 37) % 6000;
      control.top = (n * 53) % 700;
      control.width = n % 5 == 0 ? -1 : 600;
      control.height = n % 7 == 0 ? -1 : 180;
      control.text = "Text " + std::to_string(n);
      control.userFieldName = "Amount";
      control.fieldName = "AMOUNT";
      uint8_t kind = static_cast<uint8_t>(1 + n % 8);
      if (kind == 6) control.text = "@N-12.2";
      records.push_back(store::ContentRecord::Of(kind, control));
    }
    store::WriteDesign(tables.contents, kDesign, records);
    OpenWindow();
  }

  void OpenWindow() {
    ui::WindowDef def;
    def.name = "LAYOUTCANVAS";
    def.unit = ui::Unit::kThousandths;
    def.mainWindow = true;
    def.statusZones = {2000, -1};
    window_ = ui::CurrentToolkit().OpenWindow(def);
  }

  // What the window system does between two events: on Qt, the events Qt
  // posted to itself are delivered.
  void Settle() {
    if (qt_) QCoreApplication::processEvents();
  }

  void Close() {
    canvas_.ClearDesign();
    window_.reset();
  }

  ~Bench() {
    if (canvas_.HasDesign()) canvas_.ClearDesign();
    window_.reset();
    Context::Reset();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  void Load() {
    canvas_.BuildDesign(*window_);
    canvas_.LoadDesign();
  }

  LayoutCanvas canvas_;
  std::unique_ptr<ui::Window> window_;

 private:
  bool qt_;
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

void BM_FirstLayout(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(1)), state.range(0) == 1);
  bench.Load();
  // The loaded controls, appended afresh to an empty design of the type:
  // created and styled but never placed.
  std::vector<std::pair<int, ControlEntry>> controls;
  for (size_t i = 0; i < bench.canvas_.Bands().size(); ++i) {
    for (const ControlEntry& control : bench.canvas_.Bands()[i].controls) {
      controls.emplace_back(static_cast<int>(i) + 1, control);
    }
  }
  long long writes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench.canvas_.BuildDesign(*bench.window_);
    bench.canvas_.NewDesign();
    for (const auto& [band, control] : controls) bench.canvas_.AppendControl(band, control);
    bench.Settle();
    long long before = bench.window_->WriteCount();
    state.ResumeTiming();
    bench.canvas_.Relayout();
    writes = bench.window_->WriteCount() - before;
  }
  state.counters["writes"] = static_cast<double>(writes);
  state.SetComplexityN(state.range(1));
}

void BM_RepeatedLayout(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  bench.Load();
  long long before = bench.window_->WriteCount();
  for (auto _ : state) bench.canvas_.Relayout();
  state.counters["writes"] = static_cast<double>(bench.window_->WriteCount() - before);
  state.SetComplexityN(state.range(0));
}

void BM_LoadDesign(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  for (auto _ : state) bench.Load();
  state.SetComplexityN(state.range(0));
}

// The store's part of LoadDesign: reading the N + 11 records.
void BM_ReadDesignRecords(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  std::vector<store::ContentRecord> records;
  for (auto _ : state) store::ReadDesign(store::Store().contents, kDesign, records);
  state.counters["records"] = static_cast<double>(records.size());
  state.SetComplexityN(state.range(0));
}

void BM_SaveDesign(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  bench.Load();
  for (auto _ : state) {
    if (!bench.canvas_.SaveDesign()) state.SkipWithError("save failed");
  }
  state.SetComplexityN(state.range(0));
}

// The designer's Save: the stored records are read and compared with what
// was loaded, in the same transaction as the write.
void BM_SaveDesignChecked(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  bench.Load();
  for (auto _ : state) {
    if (!bench.canvas_.SaveDesign(LayoutCanvas::SaveMode::kUnlessChangedElsewhere)) {
      state.SkipWithError("save failed");
    }
  }
  state.SetComplexityN(state.range(0));
}

void BM_HitTest(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  bench.Load();
  int32_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench.canvas_.HitTest(800 + n % 6900, 800 + n % 9000));
    n += 97;
  }
  state.SetComplexityN(state.range(0));
}

void BM_ArrowKey(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  bench.Load();
  LayoutCanvas& canvas = bench.canvas_;
  bool first = true;
  for (int index = 2; index <= static_cast<int>(canvas.Bands().size()); ++index) {
    for (const ControlEntry& control : canvas.Bands()[index - 1].controls) {
      if (canvas.SecondaryCount() >= 10) break;
      const Element& e = control.element;
      if (e.windowKind == WindowKind::kNone) continue;
      if (first) {
        canvas.SetSelection(kSelectControl, index, e.controlNumber);
        canvas.ShowSelection();
        first = false;
        continue;
      }
      ui::Event click{ui::EventKind::kAlertKey, 0, ui::kKeyCtrlMouseLeft,
                      e.windowX + e.windowWidth / 2, e.windowY + e.windowHeight / 2};
      canvas.HandleEvent(click);
    }
  }
  int key = ui::kKeyRight;
  for (auto _ : state) {
    canvas.HandleEvent(ui::Event{ui::EventKind::kAlertKey, 0, key});
    key = key == ui::kKeyRight ? ui::kKeyLeft : ui::kKeyRight;
  }
  state.counters["secondaries"] = canvas.SecondaryCount();
  state.SetComplexityN(state.range(0));
}

bool OnQt(const benchmark::State& state) { return state.range(0) == 1; }
int Controls(const benchmark::State& state) { return static_cast<int>(state.range(1)); }

// Undo or redo (the second argument: 0 undo, 1 redo) of one step, an arrow
// move of one control; each is timed alone, the other runs untimed between.
// MakeStep is the step taken after a change (the design's records kept).
void BM_UndoRedo(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(2)), OnQt(state));
  bench.Load();
  LayoutCanvas& canvas = bench.canvas_;
  const BandEntry& band = canvas.Bands()[4];
  canvas.SetSelection(kSelectControl, 5, band.controls.front().element.controlNumber);
  canvas.ShowSelection();
  canvas.BeginEdit();
  canvas.HandleEvent(ui::Event{ui::EventKind::kAlertKey, 0, ui::kKeyRight});
  canvas.EndEdit();
  const bool redo = state.range(1) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    if (redo) canvas.Undo();
    bench.Settle();
    state.ResumeTiming();
    if (redo) {
      canvas.Redo();
    } else {
      canvas.Undo();
    }
    state.PauseTiming();
    if (!redo) canvas.Redo();
    bench.Settle();
    state.ResumeTiming();
  }
  state.counters["steps"] = static_cast<double>(canvas.HistorySteps());
}

// Zoom from 100 % to 200 % (the second argument: controls): the window
// re-places and re-fonts every control and the canvas its handles; on Qt the
// repaint that follows is timed too. Back to 100 % untimed between.
void BM_Zoom(benchmark::State& state) {
  Bench bench(Controls(state), OnQt(state));
  bench.Load();
  LayoutCanvas& canvas = bench.canvas_;
  const BandEntry& band = canvas.Bands()[4];
  canvas.SetSelection(kSelectControl, 5, band.controls.front().element.controlNumber);
  canvas.ShowSelection();
  bench.Settle();
  int reached = 0;
  for (auto _ : state) {
    canvas.SetZoom(200);
    if (OnQt(state)) QCoreApplication::processEvents();
    state.PauseTiming();
    reached = canvas.Zoom();
    canvas.SetZoom(100);
    bench.Settle();
    state.ResumeTiming();
  }
  state.counters["zoom"] = reached;
}

void BM_MakeStep(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  bench.Load();
  LayoutCanvas& canvas = bench.canvas_;
  for (auto _ : state) {
    state.PauseTiming();
    canvas.SetUnit(IsMillimetres(canvas.UnitCode()) ? '1' : 'M');
    state.ResumeTiming();
    canvas.EndEdit();
  }
  state.counters["steps"] = static_cast<double>(canvas.HistorySteps());
  state.counters["MB"] = static_cast<double>(canvas.HistoryBytes()) / (1 << 20);
}

void BM_Open(benchmark::State& state) {
  // A report font of its own: the first lay-out gives the window that font.
  Bench bench(Controls(state), OnQt(state), "Courier");
  for (auto _ : state) {
    bench.Load();
    state.PauseTiming();
    bench.Close();
    bench.OpenWindow();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(1));
}

void BM_Close(benchmark::State& state) {
  Bench bench(Controls(state), OnQt(state));
  for (auto _ : state) {
    state.PauseTiming();
    bench.Load();
    bench.Settle();
    state.ResumeTiming();
    bench.Close();
    state.PauseTiming();
    bench.OpenWindow();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(1));
}

// Paste of N controls (the second argument) into an empty detail, on either
// back end: the controls and a handle box for each become the selection; on
// Qt the events the paste posts are delivered too.
void BM_Paste(benchmark::State& state) {
  Bench bench(0, OnQt(state));
  bench.Load();
  LayoutCanvas& canvas = bench.canvas_;
  std::string controls;
  for (int n = 0; n < Controls(state); ++n) {
    const int kind = n % 3 == 0 ? 2 : n % 3 == 1 ? 3 : 5;  // box, line, string
    const int left = (n * 37) % 6000, top = (n * 53) % 700;
    controls += std::string(n ? "," : "") + "{\"kind\":" + std::to_string(kind) + ",\"pageLeft\":" +
                std::to_string(800 + left) + ",\"pageTop\":" + std::to_string(1600 + top) +
                ",\"data\":{\"left\":" + std::to_string(left) + ",\"top\":" + std::to_string(top) +
                ",\"width\":600,\"height\":180,\"text\":\"Text " + std::to_string(n) + "\"}}";
  }
  const std::string json = "{\"velmor\":\"controls\",\"unit\":\"1\",\"controls\":[" + controls + "]}";
  size_t pasted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    canvas.BuildDesign(*bench.window_);
    canvas.NewDesign();
    canvas.SetSelection(kSelectBand, 4, 0);
    canvas.ShowSelection();
    bench.Settle();
    state.ResumeTiming();
    if (!canvas.PasteJson(json)) state.SkipWithError("paste refused");
    bench.Settle();
    state.PauseTiming();
    pasted = canvas.Bands()[3].controls.size();
    state.ResumeTiming();
  }
  state.counters["pasted"] = static_cast<double>(pasted);
  state.counters["secondaries"] = canvas.SecondaryCount();
}

// Both back ends, 1,000 to 50,000 controls, timed in milliseconds.
void BigDesigns(benchmark::internal::Benchmark* benchmark) {
  for (int qt : {0, 1}) {
    for (int controls : {1000, 5000, 20000, 50000}) benchmark->Args({qt, controls});
  }
  benchmark->ArgNames({"qt", "controls"})->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_Open)->Apply(BigDesigns);
BENCHMARK(BM_FirstLayout)->Apply(BigDesigns);
BENCHMARK(BM_Close)->Apply(BigDesigns);

BENCHMARK(BM_Paste)
    ->ArgNames({"qt", "controls"})
    ->ArgsProduct({{0, 1}, {1000, 2000, 5000, 20000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_UndoRedo)
    ->ArgNames({"qt", "redo", "controls"})
    ->Args({0, 0, 2000})
    ->Args({0, 1, 2000})
    ->Args({1, 0, 2000})
    ->Args({1, 1, 2000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zoom)->Args({0, 2000})->Args({1, 1000})->Args({1, 2000})->Args({1, 4000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeStep)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_HitTest)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ArrowKey)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// 200 to 2,000 controls, timed in milliseconds, with the growth fitted.
void DesignSizes(benchmark::internal::Benchmark* benchmark) {
  for (int controls : {200, 500, 1000, 2000}) benchmark->Arg(controls);
  benchmark->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(BM_RepeatedLayout)->Apply(DesignSizes);
BENCHMARK(BM_LoadDesign)->Apply(DesignSizes);
BENCHMARK(BM_ReadDesignRecords)->Apply(DesignSizes);
BENCHMARK(BM_SaveDesign)->Apply(DesignSizes);
BENCHMARK(BM_SaveDesignChecked)->Apply(DesignSizes);

}  // namespace
}  // namespace velmor::canvas

BENCHMARK_MAIN();
