#include "core/tools/commands/system_in_step.h"

#include "core/model/graph/construction_batch.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/tools/commands/coordinate_system_command.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/commands/menu_predicates.h"

namespace {

// The objects from first to the end of the sketch, chained oldest first; their count. A plot
// of a table makes a point for each of its rows: no list of them is made.
std::uint32_t ChainFrom(ObjectRecord* first) {
  std::uint32_t count = 0;
  for (ObjectRecord* o = first; o != nullptr; o = o->next) {
    o->chainLink = o->next;
    ++count;
  }
  return count;
}

ObjectRecord* ChainOf(const std::vector<ObjectRecord*>& objects) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    objects[i]->chainLink = i + 1 < objects.size() ? objects[i + 1] : nullptr;
  }
  return objects.empty() ? nullptr : objects.front();
}

// The system's pieces shown again first, then the objects made from first on (a new system's
// pieces before what is built on it).
bool RecordStep(ObjectRecord* first, const std::vector<ObjectRecord*>& shown) {
  const UndoNameSpec name{kUndoNameConstruct, kUndoVariantDerived, false, nullptr};
  const std::uint32_t madeCount = ChainFrom(first);
  const auto shownCount = static_cast<std::uint32_t>(shown.size());
  const std::size_t payload = UndoObjectListSize(kUndoShown, shownCount) + UndoObjectListSize(kUndoCreated, madeCount);
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, (shownCount != 0) + (madeCount != 0), payload, &cursor);
  if (record == nullptr) return false;
  if (shownCount != 0) cursor = PutUndoObjectList(cursor, shownCount, ChainOf(shown), kUndoShown);
  if (madeCount != 0) cursor = PutUndoObjectList(cursor, madeCount, first, kUndoCreated);
  CommitUndoRecord(record);
  return true;
}

}  // namespace

ObjectRecord* SystemForStep(std::int32_t gridForm, double fitX, double fitY, std::vector<ObjectRecord*>* shown) {
  if (ObjectRecord* system = CurrentCoordinateSystem()) {
    if (!CoordinateSystemShown(system)) {
      for (ObjectRecord* o = ChangeCoordinateSystemVisibility(system, true); o != nullptr; o = o->chainLink) {
        shown->push_back(o);
      }
      (void)SetMarkedRole(kCurrentCoordinateSystemMark, system, true);  // a grid always takes the role
    }
    return system;
  }
  return BuildCoordinateSystem(
      0, CoordinateSystemBuild{.select = false, .undoable = false, .gridForm = gridForm, .fitX = fitX, .fitY = fitY});
}

bool KeepOrTakeBackStep(ObjectRecord* before, const std::vector<ObjectRecord*>& shown, bool made) {
  ObjectRecord* first = before != nullptr ? before->next : CurrentSketch->firstObject;
  if (made && RecordStep(first, shown)) return true;
  // Newest first, each the last of the sketch as it goes.
  for (ObjectRecord* o = CurrentSketch->lastObject; o != nullptr && o != before;) {
    ObjectRecord* previous = o->previous;
    UndoBatchItem(0, nullptr, o, kCreatedNew);
    o = previous;
  }
  for (ObjectRecord* o : shown) SetObjectHidden(o, kHiddenByUser);
  return false;
}
