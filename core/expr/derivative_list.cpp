#include "core/expr/derivatives.h"

#include "core/expr/rewrite_engine.h"
#include "core/model/sketch/core_messages.h"
#include "core/services/feedback.h"
#include "core/services/views.h"

namespace {

// Item of string group 19 shown while differentiating.
constexpr std::int32_t kDifferentiatingMessage = 0;

}  // namespace

[[nodiscard]] ResultCode DifferentiateFunctionList(PointerList* derivatives, bool exact) {
  ProgressRecord* progress = nullptr;
  if (exact) BeginProgressFeedback(kDifferentiatingMessage, 0, true, &progress);
  ResultCode result = kResultSuccess;
  while (PointerListLength(*derivatives) > 0) {
    auto* derivative = static_cast<ObjectRecord*>(PointerListAt(*derivatives, 0));
    UpdateSketchViews(false);
    result = CreateDerivativeFunction(derivative, exact, progress);
    if (result != kResultSuccess) break;
    PointerListRemove(*derivatives, derivative, true);
  }
  EndProgressFeedback(progress);
  if (exact && result != kResultSuccess) {
    AlertByCode(result == kResultOutOfMemory ? kResultTooComplexToDifferentiate : result, false);
  }
  return result;
}
