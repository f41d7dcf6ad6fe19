// Figures for custom tools: a tool of 100 steps (a chain of segments and midpoints on two points)
// applied at once to two points of another page, and the tool folder read at idle, one document
// a pass, with the longest pass reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/foundation/idle_task.h"
#include "core/model/documents/document_record.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/current_sketch.h"
#include "core/tools/custom_tools/custom_tool_commands.h"
#include "core/tools/custom_tools/script_view.h"
#include "core/tools/custom_tools/tool_folder.h"
#include "tests/support/sample_documents.h"

namespace {

constexpr std::uint32_t kChainSteps = 50;  // a segment and a midpoint each: 100 steps

void SelectOnly(const std::vector<ObjectRecord*>& objects) {
  DeselectAll();
  for (ObjectRecord* each : objects) (void)SelectObject(each);
}

void BM_ApplyToolOfHundredStepsAtOnce(benchmark::State& state) {
  SampleDocument sample;
  sample.BuildMidpointChain(kChainSteps);
  SelectOnly(PageObjects(sample.page));
  if (!NewToolFromSelection()) {
    state.SkipWithError("no tool was made");
    return;
  }
  SketchRecord* target = sample.AddPage();
  FrontSketch = target;
  const std::vector<ObjectRecord*> givens = {sample.Point(10, 10), sample.Point(400, 300)};
  std::size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SelectOnly(givens);
    (void)UpdateScriptViewMatching();  // the matching is what lets it apply
    state.ResumeTiming();
    const ResultCode result = ApplyToolSteps(true);
    state.PauseTiming();
    made = PageObjects(target).size() - givens.size();
    if (result != kResultSuccess || UndoOrRedo(true) != kResultSuccess) state.SkipWithError("the tool was not applied");
    state.ResumeTiming();
  }
  state.counters["steps"] = static_cast<double>(made);
  FrontSketch = nullptr;
}
BENCHMARK(BM_ApplyToolOfHundredStepsAtOnce)->Unit(benchmark::kMillisecond);

// range(0) documents, each with one tool, read one a pass; "longest_pass_ms" is the slowest pass.
void BM_ToolFolderScanPasses(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "figurette_bench_tool_folder";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    SampleDocument sample;
    sample.BuildMidpointChain(3);
    SelectOnly(PageObjects(sample.page));
    if (!NewToolFromSelection()) {
      state.SkipWithError("no tool was made");
      return;
    }
    ResultCode written = -1;
    const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &written);
    ShowToolInScriptView(nullptr, nullptr);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      std::ofstream((folder / ("Tools " + std::to_string(i) + ".fgt")).string(), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  double longest = 0;
  std::size_t listed = 0;
  for (auto _ : state) {
    FreeToolFolderList();
    SetToolFolderPath(folder.string().c_str());
    ScheduleToolFolderScan();
    while (ToolFolderScanRunning()) {
      const auto start = std::chrono::steady_clock::now();
      RunIdleTasks();
      const std::chrono::duration<double, std::milli> pass = std::chrono::steady_clock::now() - start;
      longest = std::max(longest, pass.count());
    }
    listed = ToolFolderFiles().size();
  }
  state.counters["documents"] = static_cast<double>(listed);
  state.counters["longest_pass_ms"] = longest;
  FreeToolFolderList();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ToolFolderScanPasses)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
