// Progress of long reads and writes of documents, shown through the platform's progress
// feedback: reads report how far into the stream they are, in units of 16 bytes.
#pragma once

#include <cstdint>

#include "core/files/streams.h"

struct ProgressRecord;

// A progress record and the last position it was told, so that each report advances it by the
// bytes read since.
struct FileProgress {
  ProgressRecord* record;
  std::uint32_t reported;
};

// Items of the progress texts.
inline constexpr std::int32_t kProgressOpening = 1;
inline constexpr std::int32_t kProgressSaving = 2;
inline constexpr std::int32_t kProgressPreparingTools = 4;

// Without a record (the platform could not make one) the reports do nothing.
FileProgress BeginFileProgress(std::int32_t message, std::uint32_t range);
void EndFileProgress(FileProgress* progress);
void ReportStreamProgress(StreamHandle stream, FileProgress* progress);
