/*
 * Builds a working sketch view without a window and feeds it input through the core's mouse and
 * key entries. The constructor sets up memory, hooks, document, page and toolbox in that order;
 * the destructor ends modes, drag and tick before it takes the page away. Click and Drag are made
 * of Press and Release, so the move before each button change holds for them too. Among the input
 * calls, only Idle moves the clock, and Drag gets its ticks from it.
 */
#include "tests/support/sketch_harness.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/foundation/idle_task.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/model/documents/document_record.h"
#include "core/model/documents/documents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/active_modes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/sketch_tick.h"
#include "core/model/graph/undo_log.h"
#include "core/tools/commands/escape_key.h"
#include "core/tools/interaction/interaction_startup.h"
#include "core/tools/interaction/interaction_state.h"
#include "core/tools/interaction/mouse_interaction.h"
#include "core/tools/interaction/tool_engine.h"
#include "core/tools/interaction/toolbox.h"
#include "core/tools/motion/animation_engine.h"

namespace {

constexpr ShortRect kWindow{0, 0, 800, 600};

}  // namespace

SketchHarness::SketchHarness() : clock_(1000) {
  FreeMemoryCushion();
  InitCoreMemory(nullptr);
  InstallInteraction();
  RecordingDrawingPort::SetVisibleArea(kWindow);
  previousCurrent_ = CurrentSketch;
  previousFront_ = FrontSketch;
  // A failure ends the set-up here. If the document itself could not be made, page_ and layout_
  // stay null, and the destructor skips the steps that need a page or a document.
  if (NewDocumentRecord(&document_, nullptr) != kResultSuccess ||
      DocumentCreateEntry(document_, &page_, kEntryPages, nullptr) != kResultSuccess) {
    return;
  }
  page_->visibleArea = kWindow;
  SetCurrentSketch(page_, nullptr);
  MakeCurrentSketchFront();
  ToolboxRecord* previous = nullptr;
  // The toolbox gets its own copy of the default layout; the layout it replaces comes back in
  // previous and is freed here.
  layout_ = CopyDefaultToolboxLayout();
  EXPECT_EQ(SetToolboxLayout(layout_, &previous, nullptr), kResultSuccess);
  FreeCoreMemory(previous);
  SetDragState(kDragStateNone);
  SetButtonDown(false);
  ForgetMousePosition();
  SelectDefaultTool();
}

SketchHarness::~SketchHarness() {
  // These steps come first because modes, drag and tick may still work on the page, which is freed
  // with the document further down.
  EndModesExcept(0);
  EndDragMotion();
  SetDragState(kDragStateNone);
  SetButtonDown(false);
  if (page_ != nullptr) StopSketchTick(page_);
  ToolboxRecord* installed = nullptr;
  EXPECT_EQ(SetToolboxLayout(nullptr, &installed, nullptr), kResultSuccess);
  FreeCoreMemory(installed);
  ToolId = kToolTranslateArrow;
  FrontSketch = previousFront_;
  // No sketch is current while the document is freed, so CurrentSketch never points at a freed
  // page; the earlier sketch becomes current again afterwards.
  SetCurrentSketch(nullptr, nullptr);
  if (document_ != nullptr) FreeDocumentRecord(document_);
  SetCurrentSketch(previousCurrent_, nullptr);
  ActiveModes = 0;
  FreeMemoryCushion();
  CreateMemoryCushion();
}

ObjectRecord* SketchHarness::Point(double h, double v) {
  ObjectRecord* point = ConstructObject(IndependentObjectConstruction, nullptr, 0, 0, CreationOptions{}).object;
  if (point != nullptr) SetPointPosition(point, RealPoint{h, v}, 1, nullptr);
  return point;
}

// Parents keep the order given. A dataWords of 0 passes no data block; any other count passes a
// block of that many zeroed words. An existing object that the core hands back instead of a new
// one is returned without another update.
ObjectRecord* SketchHarness::Build(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                                   std::uint32_t dataWords) {
  PointerList list = 0;
  for (ObjectRecord* parent : parents) PointerListAppend(&list, parent);
  PointerList data = 0;
  if (dataWords != 0) {
    PointerListNew(dataWords, dataWords, &data);
    std::memset(PointerListData(data), 0, dataWords * sizeof(PoolWord));
  }
  const CreatedObject created = ConstructObject(construction, nullptr, list, data, CreationOptions{});
  if (created.object != nullptr && created.status == kCreatedNew) UpdateObject(created.object, nullptr, true);
  return created.object;
}

void SketchHarness::ChooseTool(std::int32_t toolId) {
  std::int32_t group = 0;
  std::int32_t entry = 0;
  // A tool without a toolbox entry leaves the present choice as it is.
  if (FindToolboxEntryOfTool(toolId, &group, &entry)) ChooseToolboxEntry(group, entry);
}

void SketchHarness::Move(ShortPoint point, std::uint32_t flags) { SketchMouseMove(flags, point); }

void SketchHarness::Press(ShortPoint point, std::uint32_t flags) {
  SketchMouseMove(flags, point);
  SketchMouseDown(flags, point);
}

void SketchHarness::Release(ShortPoint point, std::uint32_t flags) {
  SketchMouseMove(flags, point);
  SketchMouseUp(flags, point);
}

void SketchHarness::Click(ShortPoint point, std::uint32_t flags) {
  Press(point, flags);
  Release(point, flags);
}

void SketchHarness::Drag(ShortPoint from, ShortPoint to, int steps, std::uint32_t flags) {
  Press(from, flags);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps the rounding from adding up: 10 units in 4 steps give 2,
    // 5, 7 and 10, so the last step lands exactly on to. With steps at 0 the loop is skipped and
    // the move inside Release covers the whole way.
    const ShortPoint at{static_cast<std::int16_t>(from.h + (to.h - from.h) * i / steps),
                        static_cast<std::int16_t>(from.v + (to.v - from.v) * i / steps)};
    Move(at, flags);
    Idle();
  }
  Release(to, flags);
}

void SketchHarness::Escape() { EscapeKeyCommand(); }

void SketchHarness::Idle(int passes) {
  for (int i = 0; i < passes; ++i) {
    // The clock moves before the pass, so that a task waiting for the tick interval finds it
    // already over.
    clock_.Advance(kTickStepInterval);
    RunIdlePass();
  }
}

RealPoint SketchHarness::PositionOf(const ObjectRecord* point) const { return PointPosition(point); }

std::vector<ObjectRecord*> SketchHarness::Objects() const {
  std::vector<ObjectRecord*> objects;
  for (ObjectRecord* object = page_->firstObject; object != nullptr; object = object->next) objects.push_back(object);
  return objects;
}

std::vector<ObjectRecord*> SketchHarness::Selection() const {
  std::vector<ObjectRecord*> objects;
  for (ObjectRecord* object = page_->selectionHead; object != nullptr; object = object->selectionLink) {
    objects.push_back(object);
  }
  return objects;
}

std::int32_t SketchHarness::UndoSteps() const {
  std::int32_t steps = 0;
  for (UndoRecord* record = page_->undoHead; record != nullptr; record = UndoRecordOlder(record)) ++steps;
  return steps;
}
