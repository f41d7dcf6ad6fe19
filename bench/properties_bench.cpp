// Figures for the Properties sheet on a large selection: the sheet opened on the first of 1,001
// selected points, one of which has 1,000 children, and closed with Cancel; and the same with a
// new label kept by OK as one undoable step (each under 100 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/sketch/object_record.h"
#include "core/tools/dialogs/properties_dialog.h"
#include "tests/support/program_constructions.h"
#include "tests/support/sample_documents.h"
#include "tests/support/scripted_dialogs.h"

namespace {

constexpr int kPoints = 1000;

// A hub point joined by a segment to each of 1,000 points, all selected, the hub first.
struct SelectedHub {
  SelectedHub() {
    hub = ProgramFreePoint(400, 300);
    for (int i = 0; i < kPoints; ++i) {
      ObjectRecord* point = ProgramFreePoint(i % 800, 10 + i / 800 * 10);
      if (point == nullptr || ProgramConstruct(SegmentThroughTwoPointsConstruction, {hub, point}) == nullptr) return;
      points.push_back(point);
    }
    ok = true;
  }
  // The hub first, then every other point (the sheet leaves only its object selected).
  void SelectAll() {
    DeselectAll();
    (void)SelectObject(hub);  // the layer is not needed
    for (ObjectRecord* point : points) (void)SelectObject(point);
  }
  SampleDocument sample;
  ObjectRecord* hub = nullptr;
  std::vector<ObjectRecord*> points;
  bool ok = false;
};

void BM_PropertiesOpenAndCancel(benchmark::State& state) {
  SelectedHub scene;
  if (!scene.ok) {
    state.SkipWithError("the scene could not be built");
    return;
  }
  ScriptedDialogs dialogs;
  for (auto _ : state) {
    state.PauseTiming();
    scene.SelectAll();
    state.ResumeTiming();
    dialogs.Answer(0);
    benchmark::DoNotOptimize(RunPropertiesDialog(scene.hub, 0, nullptr));
  }
}
BENCHMARK(BM_PropertiesOpenAndCancel)->Unit(benchmark::kMillisecond);

void BM_PropertiesRelabelAndOk(benchmark::State& state) {
  SelectedHub scene;
  if (!scene.ok) {
    state.SkipWithError("the scene could not be built");
    return;
  }
  ScriptedDialogs dialogs;
  bool second = false;
  for (auto _ : state) {
    state.PauseTiming();
    scene.SelectAll();
    state.ResumeTiming();
    second = !second;
    dialogs.Answer(1, [second](PropertiesSheetRecord* sheet) {
      auto* text = static_cast<char*>(sheet->pages[kLabelPage][kLabelPageText].value.pointer);
      std::strcpy(text, second ? "Hub" : "Centre");
    });
    benchmark::DoNotOptimize(RunPropertiesDialog(scene.hub, kLabelPage, nullptr));
  }
}
BENCHMARK(BM_PropertiesRelabelAndOk)->Unit(benchmark::kMillisecond);

}  // namespace
