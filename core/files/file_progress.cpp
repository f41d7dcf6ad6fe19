#include "core/files/file_progress.h"

namespace {

FileProgress* BeginNothing(std::int32_t, std::uint32_t) { return nullptr; }
void StepNothing(FileProgress*, std::uint32_t) {}
void EndNothing(FileProgress*) {}

constexpr FileProgressHooks kSilentProgress{BeginNothing, StepNothing, EndNothing};
const FileProgressHooks* Hooks = &kSilentProgress;

constexpr std::uint32_t kProgressUnit = 16;

}  // namespace

const FileProgressHooks* SetFileProgressHooks(const FileProgressHooks* hooks) {
  const FileProgressHooks* previous = Hooks;
  Hooks = hooks != nullptr ? hooks : &kSilentProgress;
  return previous;
}

FileProgress* BeginFileProgress(std::int32_t message, std::uint32_t range) { return Hooks->begin(message, range); }

void EndFileProgress(FileProgress* progress) {
  if (progress != nullptr) Hooks->end(progress);
}

void ReportStreamProgress(StreamHandle stream, FileProgress* progress) {
  if (progress == nullptr) return;
  std::uint32_t position = 0;
  if (StreamPosition(stream, &position) == kResultSuccess) Hooks->step(progress, position / kProgressUnit);
}
