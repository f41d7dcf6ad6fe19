// Figures for documents on disk: writing, reading and exporting as a web page a page that holds
// a chain of labelled midpoints (each the midpoint of a segment from the first point to the
// previous midpoint), by object count, so that the time per object (the per_object counter) can be compared across
// counts: it stays level when reading and writing are linear in the objects. Reading documents
// of many empty pages, or of many custom tools, shows the same for the count of sections.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/document_file.h"
#include "core/files/web_page_export.h"
#include "core/foundation/memory.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/documents/tool_list.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "tests/support/sample_documents.h"
#include "tests/support/fixture_steps.h"

namespace {

// range(0) objects: two points, then a midpoint and a segment per step.
void BuildChain(SampleDocument* sample, std::int64_t objects) {
  sample->BuildMidpointChain(static_cast<std::uint32_t>((objects - 2) / 2));
}

void CountPerObject(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["per_object"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Reads the sample's bytes on every iteration; the document read is freed untimed.
void TimeReads(benchmark::State& state, const SampleDocument& sample) {
  ResultCode written = -1;
  const std::vector<std::uint8_t> bytes = DocumentBytes(sample.document, false, &written);
  RequireFixtureStep(written, "DocumentBytes");
  for (auto _ : state) {
    void* block = AllocCoreMemory(bytes.size(), 0);
    std::memcpy(block, bytes.data(), bytes.size());
    StreamHandle stream = 0;
    RequireFixtureStep(StreamOpenMemoryBlock(block, static_cast<std::uint32_t>(bytes.size()), &stream),
                       "StreamOpenMemoryBlock");
    DocumentRecord* document = nullptr;
    bool copy = false;
    const ResultCode result = LoadDocumentRecord(stream, &document, &copy, nullptr, nullptr, false);
    state.PauseTiming();
    RequireFixtureStep(StreamFree(stream), "StreamFree");
    SetCurrentSketch(sample.page, nullptr);
    if (document != nullptr) FreeDocumentRecord(document);
    if (result != kResultSuccess) {
      state.SkipWithError(("the document was not read: " + std::to_string(result)).c_str());
      break;
    }
    state.ResumeTiming();
  }
  CountPerObject(state);
}

// Writes the chain to a memory stream on every iteration through write, which must answer
// expected; failure names what was not written.
template <typename Write>
void TimeWrites(benchmark::State& state, Write write, ResultCode expected, const char* failure) {
  SampleDocument sample;
  BuildChain(&sample, state.range(0));
  std::uint32_t size = 0;
  for (auto _ : state) {
    StreamHandle stream = 0;
    RequireFixtureStep(StreamOpenMemory(0, &stream), "StreamOpenMemory");
    if (write(stream, sample.document) != expected) {
      state.SkipWithError(failure);
      RequireFixtureStep(StreamFree(stream), "StreamFree");
      break;
    }
    RequireFixtureStep(StreamSize(stream, &size), "StreamSize");
    RequireFixtureStep(StreamFree(stream), "StreamFree");
  }
  state.counters["bytes"] = size;
  CountPerObject(state);
}

void BM_WriteDocument(benchmark::State& state) {
  TimeWrites(
      state, [](StreamHandle stream, DocumentRecord* document) { return WriteDocument(stream, document, false); },
      kResultSuccess, "the document was not written");
}
BENCHMARK(BM_WriteDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// range(0) captions, each in a style of its own (its colour), written to a memory stream: the
// style table's lookup keeps the time per caption level as the number of styles grows.
void BM_WriteDistinctStyles(benchmark::State& state) {
  SampleDocument sample;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    if (SampleDocument::ColouredCaption(static_cast<std::uint32_t>(i)) == nullptr) {
      state.SkipWithError("a caption was not made");
      return;
    }
  }
  for (auto _ : state) {
    StreamHandle stream = 0;
    RequireFixtureStep(StreamOpenMemory(0, &stream), "StreamOpenMemory");
    const ResultCode written = WriteDocument(stream, sample.document, false);
    RequireFixtureStep(StreamFree(stream), "StreamFree");
    if (written != kResultSuccess) {
      state.SkipWithError("the document was not written");
      break;
    }
  }
  CountPerObject(state);
}
BENCHMARK(BM_WriteDistinctStyles)->Arg(2000)->Arg(8000)->Arg(32000)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state) {
  SampleDocument sample;
  BuildChain(&sample, state.range(0));
  TimeReads(state, sample);
}
BENCHMARK(BM_ReadDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The web page of the same chain: every object an entry, every midpoint with its label.
void BM_ExportWebPage(benchmark::State& state) {
  TimeWrites(
      state,
      [](StreamHandle stream, DocumentRecord* document) { return ExportAppletHtml(stream, document, "chain.htm"); },
      kResultWebPageWritten, "the page was not written whole");
}
BENCHMARK(BM_ExportWebPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// range(0) pages of the sample document, each empty with an id of its own, or range(0) custom
// tools beside its one page; the time per section stays level when reading is linear in them.
void BM_ReadManyPages(benchmark::State& state) {
  SampleDocument sample;
  PageIdSet ids;
  RequireFixtureStep(BeginPageIdSet(&ids, sample.document), "BeginPageIdSet");
  for (std::int64_t i = 1; i < state.range(0); ++i) {
    SketchRecord* page = CreateSketch(0, nullptr);
    page->pageId = static_cast<std::uint16_t>(0x8000 | i);
    RequireFixtureStep(DocumentAddPage(sample.document, page, nullptr, &ids), "DocumentAddPage");
  }
  TimeReads(state, sample);
}
BENCHMARK(BM_ReadManyPages)->RangeMultiplier(2)->Range(1 << 12, 1 << 15)->Unit(benchmark::kMillisecond);

void BM_ReadManyTools(benchmark::State& state) {
  SampleDocument sample;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    // A tool of one free point given.
    SketchRecord* tool = CreateSketch(0, nullptr);
    SetCurrentSketch(tool, nullptr);
    ObjectRecord* given = sample.Point(0, 0);
    tool->givens = static_cast<ToolGiven*>(AllocCoreMemory(sizeof(ToolGiven), 0));
    tool->givens[0] = ToolGiven{given, given->category};
    tool->givenCount = 1;
    SetCurrentSketch(sample.page, nullptr);
    ToolListEntry entry{tool, 0, 0, 0};
    RequireFixtureStep(DocumentAddEntry(sample.document, &entry, kEntryTools, nullptr), "DocumentAddEntry");
  }
  TimeReads(state, sample);
}
BENCHMARK(BM_ReadManyTools)->RangeMultiplier(2)->Range(1 << 12, 1 << 15)->Unit(benchmark::kMillisecond);

}  // namespace
