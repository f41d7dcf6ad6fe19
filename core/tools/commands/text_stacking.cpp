#include "core/tools/commands/text_stacking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/foundation/core_allocator.h"
#include "core/foundation/memory.h"
#include "core/geometry/point_transforms.h"
#include "core/model/graph/motion_analysis.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/services/deadlines.h"
#include "core/services/feedback.h"
#include "core/services/views.h"
#include "core/tools/motion/motion_undo.h"

namespace {

constexpr std::uint16_t kUndoNameAlign = 29;
// A column with a gap this wide or wider is stacked afresh.
constexpr std::int32_t kWidestKeptGap = 199;
constexpr std::int32_t kFreshGap = 2;
constexpr int kFreshSteps = 10;
constexpr double kSlideMilliseconds = 500;

bool MovesFreely(const ObjectRecord* object) {
  switch (object->objectClass) {
    case kTextObjectClass:
    case kMeasurementClass:
    case kActionButtonClass:
    case kCalculationClass:
      break;
    default:
      return false;
  }
  if (object->constructionIndex == 0) return true;
  const std::uint8_t code = DragPropagationCode(object, 0, kDragTranslate);
  return code == kDragValue || code == kDragNone;
}

// The selected texts that move freely, oldest selected first. Throws std::bad_alloc.
CoreVector<ObjectRecord*> StackedTexts() {
  CoreVector<ObjectRecord*> texts;
  for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr; each = each->selectionLink) {
    if (each->defined != 0 && MovesFreely(each)) texts.push_back(each);
  }
  std::reverse(texts.begin(), texts.end());  // the selection is newest first
  return texts;
}

// The gap of the column the texts already form, or -1 when they form none.
std::int32_t ColumnGap(const CoreVector<ObjectRecord*>& texts) {
  const std::int32_t gap = texts[1]->bounds.top - texts[0]->bounds.bottom;
  if (gap < 0) return -1;
  for (std::size_t i = 1; i < texts.size(); ++i) {
    const ShortRect& above = texts[i - 1]->bounds;
    const ShortRect& here = texts[i]->bounds;
    if (here.left != texts[0]->bounds.left || here.top - above.bottom != gap) return -1;
  }
  return gap;
}

struct Slide {
  ObjectRecord* object;
  ShortPoint start;
  ShortPoint target;
};

std::int32_t Between(std::int32_t from, std::int32_t to, double t) {
  return static_cast<std::int32_t>(std::floor(from * (1 - t) + to * t + 0.5));
}

void MoveTo(ObjectRecord* object, std::int32_t left, std::int32_t top) {
  const MapPointsRoutine map = ObjectClassTable[object->objectClass].mapPoints;
  if (map == nullptr) return;
  TransformParams shift{};
  shift.dx = left - object->bounds.left;
  shift.dy = top - object->bounds.top;
  if (shift.dx == 0 && shift.dy == 0) return;
  InvalidateObject(object);
  map(object, object, TranslatePoints, &shift);
  InvalidateObject(object);
}

// How often a wait between two steps looks for Escape: often enough to feel at once, seldom enough
// to leave the processor idle.
constexpr std::uint32_t kEscapePollMilliseconds = 10;

// Waits out the time between two steps; true when the person pressed Escape to skip to the end.
bool WaitForNextStep(std::uint32_t milliseconds) {
  Deadline deadline = 0;
  DeadlineStart(&deadline, milliseconds);
  while (!DeadlinePassed(deadline)) {
    if (PollAbortEvent(kAbortOnEscape) != 0) return true;
    RunIdlePass();
    SleepTowardDeadline(deadline, kEscapePollMilliseconds);
  }
  return false;
}

}  // namespace

bool StackTextObjects() {
  if (CurrentSketch == nullptr) return false;
  // The lists hold each selected text: without memory for them nothing moves and the person is
  // told.
  CoreVector<ObjectRecord*> texts;
  CoreVector<Slide> slides;
  try {
    texts = StackedTexts();
    if (texts.size() < 2) return false;
    slides.reserve(texts.size());
  } catch (const std::bad_alloc&) {
    (void)AlertByCode(kResultOutOfMemory, false);
    return true;
  }

  const std::int32_t oldGap = ColumnGap(texts);
  const bool widen = oldGap >= 0 && oldGap <= kWidestKeptGap;
  const std::int32_t gap = widen ? oldGap + 1 : kFreshGap;
  const int steps = widen ? 1 : kFreshSteps;

  std::int32_t nextTop = texts[0]->bounds.top;
  for (ObjectRecord* text : texts) {
    const ShortRect& bounds = text->bounds;
    const ShortPoint target{texts[0]->bounds.left, static_cast<std::int16_t>(nextTop)};
    slides.push_back(Slide{text, ShortPoint{bounds.left, bounds.top}, target});
    nextTop += (bounds.bottom - bounds.top) + gap;
  }

  // Whatever follows the moved texts (a merged text, a button's target) is brought up to date
  // after every step of the slide by one plan, made before anything moves: without memory for
  // it or for the record (which holds the states before the slide; the selection comes back in
  // stacking order) nothing moves and the person is told.
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) texts[i]->chainLink = texts[i + 1];
  texts.back()->chainLink = nullptr;
  UpdatePlanEntry* followers = nullptr;
  UndoRecord* record = nullptr;
  if (PlanDependentUpdate(texts[0], &followers)) {
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) texts[i]->chainLink = texts[i + 1];
    texts.back()->chainLink = nullptr;
    record = PrepareMoveUndo(UndoNameSpec{kUndoNameAlign, kUndoVariantNone, false, nullptr}, texts, texts[0]);
  }
  if (record == nullptr) {
    FreeCoreMemory(followers);
    (void)AlertByCode(kResultOutOfMemory, false);  // one button, nothing to read back
    return true;
  }
  DeselectAll();
  for (ObjectRecord* text : texts) SelectObject(text);

  const auto pause = static_cast<std::uint32_t>(kSlideMilliseconds / steps);
  for (int step = 1; step <= steps; ++step) {
    const double t = static_cast<double>(step) / steps;
    for (const Slide& slide : slides) {
      MoveTo(slide.object, Between(slide.start.h, slide.target.h, t), Between(slide.start.v, slide.target.v, t));
    }
    ApplyUpdatePlan(followers, &CurrentSketch->updateRect, false);
    UpdateSketchViews(true);
    if (step < steps && WaitForNextStep(pause)) step = steps - 1;
  }
  FreeCoreMemory(followers);
  CommitUndoRecord(record);
  return true;
}
