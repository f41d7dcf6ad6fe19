// Fuzz target: a construction on the clipboard, as Paste takes it: the 8-byte header with the
// copied area, then the tool stream, pasted into an empty page of a new document.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/foundation/memory.h"
#include "core/model/sketch/current_sketch.h"
#include "core/tools/constructions/clipboard_commands.h"
#include "core/tools/constructions/construction_paste.h"
#include "tests/fuzz/fuzz_start.h"
#include "tests/support/sample_documents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartFuzzedCore();
  if (size < kConstructionHeaderLength || size - kConstructionHeaderLength > 0xFFFFFFFFu) return 0;
  {
    SampleDocument sample;
    FrontSketch = sample.page;
    // The paste takes a block of core memory, as the clipboard hands it over.
    const std::size_t length = size - kConstructionHeaderLength;
    if (auto* block = static_cast<std::uint8_t*>(AllocCoreMemory(length != 0 ? length : 1, 0))) {
      if (length != 0) std::memcpy(block, data + kConstructionHeaderLength, length);
      (void)PasteConstruction(block, static_cast<std::uint32_t>(length), GetConstructionHeader(data));
    }
    FrontSketch = nullptr;
  }
  SetCurrentSketch(nullptr, nullptr);
  return 0;
}
