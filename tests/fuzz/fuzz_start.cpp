#include "tests/fuzz/fuzz_start.h"

#include <cstring>

#include "core/files/preferences_file.h"
#include "core/foundation/memory.h"
#include "core/startup/core_startup.h"
#include "core/startup/core_state.h"
#include "tests/support/double_resets.h"

void StartFuzzedCore() {
  static bool started = false;
  // Each later input starts with the doubles as each test starts with them: what their logs keep
  // of one input would else pile up over a run of millions.
  if (started) {
    ResetTestDoubles();
    return;
  }
  started = true;
  ResetCoreState();
  SetPreferencesFilePath("/nonexistent/figurette-fuzz/Preferences.dat");
  if (!CoreStartup()) __builtin_trap();
}

StreamHandle FuzzedStream(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  void* block = AllocCoreMemory(size == 0 ? 1 : size, 0);
  if (block == nullptr) return 0;
  if (size != 0) std::memcpy(block, data, size);
  StreamHandle stream = 0;
  if (StreamOpenMemoryBlock(block, static_cast<std::uint32_t>(size), &stream) != kResultSuccess) {
    FreeCoreMemory(block);
    return 0;
  }
  return stream;
}
