// Figures for the command layer on large selections: refreshing every bound command row after a
// selection change with 10,000 objects selected (target under 1 ms), and Select All, Hide and
// Undo of Hide on a sketch of 100,000 objects (each under 50 ms); the same Hide and Undo with a
// Hide/Show toggle over every object, whose cost grows in step with the objects.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/foundation/pointer_list.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/command_groups.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/buttons/button_actions.h"
#include "core/tools/buttons/button_creation.h"
#include "core/tools/commands/display_commands.h"
#include "core/tools/commands/menu_bindings.h"
#include "core/tools/commands/menu_predicates.h"
#include "core/tools/commands/selection_commands.h"
#include "core/tools/undo/undo_command.h"
#include "tests/support/program_constructions.h"

namespace {

// A sketch of free points, current and in front while it lives, in which every class can show
// its selection.
class PointScene {
 public:
  explicit PointScene(int count) {
    for (ClassDrawRoutines& each : routines_) each = ClassDrawRoutines{ClassSlotNoOp, ClassSlotNoOp};
    savedRoutines_ = InstallClassDrawRoutines(routines_);
    sketch_ = CreateSketch(0, nullptr);
    if (sketch_ == nullptr) return;
    SetCurrentSketch(sketch_, &previous_);
    previousFront_ = FrontSketch;
    FrontSketch = sketch_;
    for (int i = 0; i < count; ++i) {
      ObjectRecord* point = ConstructObject(IndependentObjectConstruction, nullptr, 0, 0, {.insert = true}).object;
      if (point == nullptr) return;
      SetPointPosition(point, RealPoint{static_cast<double>(i % 800), static_cast<double>(i / 800)}, 1, nullptr);
    }
    ok_ = true;
  }
  ~PointScene() {
    FreeMenuBindings();
    if (sketch_ != nullptr) {
      FrontSketch = previousFront_;
      FreeSketch(sketch_);
      SetCurrentSketch(previous_, nullptr);
    }
    InstallClassDrawRoutines(savedRoutines_);
  }
  bool ok() const { return ok_; }
  SketchRecord* sketch() const { return sketch_; }

 private:
  ClassDrawRoutines routines_[kObjectClassCount] = {};
  const ClassDrawRoutines* savedRoutines_ = nullptr;
  SketchRecord* sketch_ = nullptr;
  SketchRecord* previous_ = nullptr;
  SketchRecord* previousFront_ = nullptr;
  bool ok_ = false;
};

void BM_RefreshEveryCommandGroupAfterASelectionChange(benchmark::State& state) {
  PointScene scene(10001);
  if (!scene.ok() || !ReserveMenuBindings(kCommandRowCount)) {
    state.SkipWithError("the sketch could not be built");
    return;
  }
  for (int row = 0; row < kCommandRowCount; ++row) AddMenuBinding(MenuItemRef{0, 1, static_cast<std::uint32_t>(row)}, row);
  ObjectRecord* last = nullptr;
  for (ObjectRecord* object = scene.sketch()->firstObject; object != nullptr; object = object->next) {
    if (object->next == nullptr) {
      last = object;
      break;
    }
    (void)SelectObject(object);  // the layer is of no use here
  }
  FlushCommandStates();
  bool selectLast = true;
  for (auto _ : state) {
    // One more or one fewer selected object, then every group refreshed.
    if (selectLast) {
      (void)SelectObject(last);  // as above
    } else {
      DeselectObject(last);
    }
    selectLast = !selectLast;
    for (int group = 0; group < kCommandGroupCount; ++group) MarkCommandGroupDirty(group);
    FlushCommandStates();
  }
  state.counters["selected"] = static_cast<double>(SelectionCount());
}
BENCHMARK(BM_RefreshEveryCommandGroupAfterASelectionChange)->Unit(benchmark::kMicrosecond);

// Every row bound, everything selected, then every group refreshed again and again.
void RefreshEveryGroupWithAllSelected(benchmark::State& state) {
  for (int row = 0; row < kCommandRowCount; ++row) AddMenuBinding(MenuItemRef{0, 1, static_cast<std::uint32_t>(row)}, row);
  (void)SelectAllCommand(1);  // always succeeds
  FlushCommandStates();
  for (auto _ : state) {
    for (int group = 0; group < kCommandGroupCount; ++group) MarkCommandGroupDirty(group);
    FlushCommandStates();
  }
}

// A refresh of every bound row with 100,000 objects selected and the selection kept as it is (a
// menu brought up again, a group marked by some other change): the answers about the whole
// selection are kept for it, so no refresh walks it again.
void BM_RefreshEveryCommandGroupWithTheSelectionKept(benchmark::State& state) {
  PointScene scene(static_cast<int>(state.range(0)));
  if (!scene.ok() || !ReserveMenuBindings(kCommandRowCount)) {
    state.SkipWithError("the sketch could not be built");
    return;
  }
  RefreshEveryGroupWithAllSelected(state);
  state.counters["selected"] = static_cast<double>(SelectionCount());
}
BENCHMARK(BM_RefreshEveryCommandGroupWithTheSelectionKept)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same refresh with two coordinate systems shown, built after the points, and neither of them
// marked as the current one: which of them is current depends on their order in the sketch,
// which is kept for the sketch as it stands, so no refresh walks the objects to find it.
void BM_RefreshEveryCommandGroupWithTwoGridsShown(benchmark::State& state) {
  PointScene scene(static_cast<int>(state.range(0)));
  if (!scene.ok() || !ReserveMenuBindings(kCommandRowCount)) {
    state.SkipWithError("the sketch could not be built");
    return;
  }
  const ObjectRecord* first = ProgramSquareGrid(100, 100, 20).system;
  const ObjectRecord* second = ProgramSquareGrid(400, 100, 20).system;
  if (first == nullptr || second == nullptr) {
    state.SkipWithError("the grids could not be built");
    return;
  }
  scene.sketch()->marks.roles[kCurrentCoordinateSystemMark] = MarkSlot{nullptr, kMarkEmpty};
  RefreshEveryGroupWithAllSelected(state);
  state.counters["current is the first"] = CurrentCoordinateSystem() == first ? 1 : 0;
}
BENCHMARK(BM_RefreshEveryCommandGroupWithTwoGridsShown)->Arg(100000)->Unit(benchmark::kMicrosecond);

constexpr int kLargeSketch = 100000;

void BM_SelectAll(benchmark::State& state) {
  PointScene scene(kLargeSketch);
  if (!scene.ok()) {
    state.SkipWithError("the sketch could not be built");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    DeselectAll();
    state.ResumeTiming();
    benchmark::DoNotOptimize(SelectAllCommand(1));
  }
  state.counters["selected"] = static_cast<double>(SelectionCount());
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

// Hides all objects and takes the step back, timing the one or the other.
void HideAndUndo(benchmark::State& state, bool timeUndo) {
  PointScene scene(kLargeSketch);
  if (!scene.ok()) {
    state.SkipWithError("the sketch could not be built");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    (void)SelectAllCommand(1);  // always succeeds
    if (!timeUndo) state.ResumeTiming();
    benchmark::DoNotOptimize(HideCommand(0));
    if (timeUndo) {
      state.ResumeTiming();
    } else {
      state.PauseTiming();
    }
    benchmark::DoNotOptimize(UndoCommand(0));
    if (!timeUndo) state.ResumeTiming();
  }
}

void BM_HideAll(benchmark::State& state) { HideAndUndo(state, false); }
BENCHMARK(BM_HideAll)->Unit(benchmark::kMillisecond);

void BM_UndoHideAll(benchmark::State& state) { HideAndUndo(state, true); }
BENCHMARK(BM_UndoHideAll)->Unit(benchmark::kMillisecond);

// Hide of every point and its Undo, timed together, with a toggle over all the points following
// them as the program's toggles do: each command brings the toggle up to date once, so the time
// an object stays the same from 2^14 to 2^16 points.
void BM_HideAndUndoUnderAToggle(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PointScene scene(count);
  PointerList targets = 0;
  bool listed = scene.ok();
  ObjectRecord* first = scene.sketch() != nullptr ? scene.sketch()->firstObject : nullptr;
  for (ObjectRecord* object = first; listed && object != nullptr; object = object->next) {
    listed = PointerListAppend(&targets, object);
  }
  ObjectRecord* toggle = listed ? CreateActionButton(kButtonHide, targets, 0, false) : nullptr;
  if (toggle == nullptr) {
    if (!listed) PointerListFree(&targets);
    state.SkipWithError("the sketch could not be built");
    return;
  }
  SetHiddenStateWatcher(SyncButtonsOfObject, SettleButtonModes);
  bool followed = true;
  for (auto _ : state) {
    state.PauseTiming();
    (void)SelectAllCommand(1);  // always succeeds
    state.ResumeTiming();
    benchmark::DoNotOptimize(HideCommand(0));
    followed = followed && ButtonData(toggle)->action == kButtonShow;
    benchmark::DoNotOptimize(UndoCommand(0));
    followed = followed && ButtonData(toggle)->action == kButtonHide;
  }
  SetHiddenStateWatcher(nullptr, nullptr);
  state.counters["toggle followed"] = followed ? 1 : 0;
  state.counters["per object"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HideAndUndoUnderAToggle)->Arg(1 << 14)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

}  // namespace
