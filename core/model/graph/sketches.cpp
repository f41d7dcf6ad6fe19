#include "core/model/graph/sketches.h"

#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/graph/equivalent_objects.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/undo_log.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/auto_label_counters.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/draw_order.h"
#include "core/model/sketch/object_label_block.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_activity_hooks.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/model/sketch/transform_dialogs.h"

namespace {

std::uint32_t SketchStamps = 0;
CORE_STATE(SketchStamps);
void (*SketchFreeing)(SketchRecord* sketch) = nullptr;
CORE_STATE(SketchFreeing);

}  // namespace

std::uint32_t NewSketchStamp() { return ++SketchStamps; }

void SetSketchFreeingHook(void (*hook)(SketchRecord* sketch)) { SketchFreeing = hook; }

SketchRecord* CreateSketch(std::uint32_t poolWords, DocumentRecord* document) {
  auto* sketch = static_cast<SketchRecord*>(AllocCoreMemory(sizeof(SketchRecord), kMemoryZeroFill | kMemoryNoCushion));
  if (sketch == nullptr) return nullptr;
  if (!NewPointerListPool(&sketch->savedPool, poolWords)) {
    FreeCoreMemory(sketch);
    return nullptr;
  }
  sketch->document = document;
  sketch->serial = NewSketchStamp();
  sketch->selectionCounter = NewSketchStamp();
  sketch->preferences = Preferences.document;
  ShortRectSetEmpty(&sketch->visibleArea);
  sketch->updateRect = kWholePlaneRect;
  ShortRectSetEmpty(&sketch->contentExtent);
  ShortRectSetEmpty(&sketch->traceArea);
  ShortRectSetEmpty(&sketch->windowRect);
  InitTransformDialogDefaults(&sketch->transformSettings);
  InitSketchMotionState(sketch);
  sketch->tick.sketch = sketch;
  InitPrintLayout(&sketch->printLayout);
  ResetAutoLabelCounters(sketch);
  return sketch;
}

void FreeSketch(SketchRecord* sketch) {
  if (sketch == nullptr) return;
  NoteObjectsChanged();
  // An editor open on the page closes while the page and its caption are still whole; left
  // open, the editing mode would later end on freed records.
  if (sketch->editor != nullptr) EndModeInSketch(kModeTextEditing, sketch);
  // So does a tool in use there: once the objects below are torn down one by one, a tool that
  // let go of one would take away others of its own, which the walk still counts on.
  if (ActivityHooks.sketchLeaving != nullptr) ActivityHooks.sketchLeaving(sketch);
  if (SketchFreeing != nullptr) SketchFreeing(sketch);
  const bool wasFront = sketch == FrontSketch;
  SketchRecord* previous = nullptr;
  SetCurrentSketch(sketch, &previous);
  StopSketchTick(sketch);
  PurgeUndoHistory(sketch, 0);
  sketch->selectionHead = nullptr;
  for (ObjectRecord* object = sketch->lastObject; object != nullptr;) {
    ObjectRecord* earlier = object->previous;
    object->selectionLink = kNotLinked;
    DeleteSketchObject(object, false, true);
    object = earlier;
  }
  FreeCurrentPointerListPool();
  sketch->savedPool = nullptr;
  FreeCoreMemory(sketch->name);
  FreeCoreMemory(sketch->toolBlock);
  FreeCoreMemory(sketch->givens);
  FreeCoreMemory(sketch->toolComment);
  // Left only when no tool engine ended the tool (one in use when the core was reset).
  FreeCoreMemory(sketch->toolEngine.placed);
  FreeDrawOrder(sketch);
  // The pool is gone: nothing may be saved into the record when it stops being current.
  CurrentSketch = nullptr;
  CurrentDocument = nullptr;
  CurrentIsFront = 0;
  if (wasFront) MakeCurrentSketchFront();
  if (previous != sketch) SetCurrentSketch(previous, nullptr);
  FreeCoreMemory(sketch);
}

[[nodiscard]] ResultCode SetSketchName(SketchRecord* sketch, const char* name) {
  FreeCoreMemory(sketch->name);
  sketch->name = nullptr;
  if (name == nullptr) return kResultSuccess;
  const std::size_t length = std::strlen(name) + 1;
  auto* copy = static_cast<char*>(AllocCoreMemory(length, 0));
  if (copy == nullptr) return kResultOutOfMemory;
  std::memcpy(copy, name, length);
  sketch->name = copy;
  return kResultSuccess;
}

bool GetLabelRect(const ObjectRecord* object, ShortRect* rect) {
  const TextStyleBlock& box = (*ObjectTextStyle(object));
  if (ObjectLabelShown(object) == 0 || box.labelBoxWidth < 0) return false;
  rect->left = static_cast<std::int16_t>(object->bounds.left + box.labelBoxLeft);
  rect->top = static_cast<std::int16_t>(object->bounds.top + box.labelBoxTop);
  rect->right = static_cast<std::int16_t>(rect->left + box.labelBoxWidth);
  rect->bottom = static_cast<std::int16_t>(rect->top + box.labelBoxHeight);
  return true;
}

void InvalidateObject(const ObjectRecord* object) {
  if (CurrentSketch == nullptr) return;
  UnionObjectBounds(&CurrentSketch->updateRect, object);
}

void InvalidateSketchRect(const ShortRect* rect) {
  if (CurrentSketch == nullptr) return;
  if (rect == nullptr) {
    CurrentSketch->updateRect = ShortRect{-20000, -20000, 20000, 20000};
    return;
  }
  ShortRectUnion(rect, &CurrentSketch->updateRect);
}

bool SketchHasUnsavedChanges(const SketchRecord* sketch) { return sketch->undoHead != sketch->savedMark; }
