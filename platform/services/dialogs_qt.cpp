/*
 * Forwards each dialog request to the installed runner and returns its answer unchanged.
 */
#include "core/services/dialogs.h"

#include "platform/services/dialog_runner.h"

namespace {

DialogRunner Runner = nullptr;

}  // namespace

DialogRunner SetDialogRunner(DialogRunner runner) {
  const DialogRunner previous = Runner;
  Runner = runner;
  return previous;
}

std::int32_t RunDialogByKind(std::int32_t kind, void* record, DialogApplyCallback apply, std::int32_t helpTopic,
                             std::uint32_t flags) {
  // Without a runner the answer is 0 and record is left untouched.
  if (Runner == nullptr) return 0;
  return Runner(kind, record, apply, helpTopic, flags);
}
