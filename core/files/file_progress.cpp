#include "core/files/file_progress.h"

#include "core/services/feedback.h"

namespace {

constexpr std::uint32_t kProgressUnit = 16;
// Reports wait until 256 bytes more are read or written: a few small objects, a microsecond or
// two. Each report asks the clock, which cost as much as reading the small object it followed,
// while the dialog shows what was told every few milliseconds; a large object is told at once.
constexpr std::uint32_t kUnitsBetweenReports = 256 / kProgressUnit;

}  // namespace

FileProgress BeginFileProgress(std::int32_t message, std::uint32_t range) {
  FileProgress progress{nullptr, 0};
  if (!BeginProgressFeedback(message, static_cast<std::int32_t>(range), false, &progress.record))
    progress.record = nullptr;
  return progress;
}

void EndFileProgress(FileProgress* progress) {
  if (progress == nullptr || progress->record == nullptr) return;
  EndProgressFeedback(progress->record);
  progress->record = nullptr;
}

void ReportStreamProgress(StreamHandle stream, FileProgress* progress) {
  if (progress == nullptr || progress->record == nullptr) return;
  std::uint32_t position = 0;
  if (StreamPosition(stream, &position) != kResultSuccess) return;
  const std::uint32_t value = position / kProgressUnit;
  if (value > progress->reported && value - progress->reported < kUnitsBetweenReports) return;
  // Saving has no range and cannot be cancelled: the continue flag is not consulted.
  if (value > progress->reported)
    StepProgressFeedback(static_cast<std::int32_t>(value - progress->reported), progress->record);
  progress->reported = value;
}
