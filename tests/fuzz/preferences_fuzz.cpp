// Fuzz target: the preferences file as start-up reads it, then written again as the program
// writes it at its end, and read once more.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/files/preferences_file.h"
#include "core/model/sketch/preferences.h"
#include "tests/fuzz/fuzz_start.h"

namespace {

// In memory where the machine has a folder for it: every save flushes its file to the disk.
const std::string& PreferencesPath() {
  static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/figurette-fuzz-preferences-" + std::to_string(getpid()) + ".dat";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartFuzzedCore();
  const std::string& path = PreferencesPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool whole = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !whole) return 0;
  SetPreferencesFilePath(path.c_str());
  SetDefaultPreferences(&Preferences, 1);
  (void)ReadPreferencesFile();  // a damaged file leaves what was read before the damage
  if (WritePreferencesFile() != 0 && ReadPreferencesFile() != kResultSuccess) __builtin_trap();
  std::remove(path.c_str());
  SetDefaultPreferences(&Preferences, 1);
  return 0;
}
