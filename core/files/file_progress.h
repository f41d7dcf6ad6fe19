// Progress of long reads and writes of documents: the shell installs hooks that show a progress
// record ("Opening...", "Saving..."); without them nothing is shown. Reads report the stream
// position divided by 16.
#pragma once

#include <cstdint>

#include "core/files/streams.h"

struct FileProgress;

struct FileProgressHooks {
  // message: 1 opening, 2 saving, 4 preparing custom tools; range 0 when not known.
  FileProgress* (*begin)(std::int32_t message, std::uint32_t range);
  void (*step)(FileProgress* progress, std::uint32_t value);
  void (*end)(FileProgress* progress);
};

inline constexpr std::int32_t kProgressOpening = 1;
inline constexpr std::int32_t kProgressSaving = 2;
inline constexpr std::int32_t kProgressPreparingTools = 4;

// Null restores the silent default; answers the previous hooks.
const FileProgressHooks* SetFileProgressHooks(const FileProgressHooks* hooks);
FileProgress* BeginFileProgress(std::int32_t message, std::uint32_t range);
void EndFileProgress(FileProgress* progress);
void ReportStreamProgress(StreamHandle stream, FileProgress* progress);
