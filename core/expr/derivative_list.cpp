#include "core/expr/derivatives.h"

#include <cstring>

#include "core/expr/rewrite_engine.h"
#include "core/foundation/pointer_list.h"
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
  // Read by index and cut once at the end: each derivative made may move the list's block.
  const std::uint32_t count = PointerListLength(*derivatives);
  std::uint32_t done = 0;
  for (; done < count; ++done) {
    auto* derivative = static_cast<ObjectRecord*>(PointerListAt(*derivatives, done));
    UpdateSketchViews(false);
    result = CreateDerivativeFunction(derivative, exact, progress);
    if (result != kResultSuccess) break;
  }
  // What is left is the one that failed and those after it.
  if (done > 0) {
    void** items = PointerListData(*derivatives);
    std::memmove(items, items + done, (count - done) * sizeof *items);
    PointerListSetCount(*derivatives, count - done);
  }
  EndProgressFeedback(progress);
  if (exact && result != kResultSuccess) {
    AlertByCode(result == kResultOutOfMemory ? kResultTooComplexToDifferentiate : result, false);
  }
  return result;
}
