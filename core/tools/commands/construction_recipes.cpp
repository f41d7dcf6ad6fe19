/*
 * Runs the small byte programs that turn the current selection into new objects.
 * ConstructByRecipeBytes copies the selection, oldest first, into one parent array, and RunRecipe
 * then walks the bytes, reordering, appending or splitting that array until a build op ends the
 * run. Build hands the work to the batch builder, which calls MakeRecipeItem for each object; all
 * of them share one RecipeBatch, through which the item callback also reports why it failed.
 * ConstructByRecipe enters the same path from an offset into the recipe area, and the arc-interior
 * command picks its recipe by a stored flag.
 */
#include "core/tools/commands/construction_recipes.h"

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"
#include "core/tools/commands/coordinate_system_visibility.h"
#include "core/tools/commands/sketch_coordinate_system.h"

namespace {

bool ArcInteriorSegments = false;
CORE_STATE(ArcInteriorSegments);

// The parents of the objects a recipe builds: one shared list, and the matches that take the
// first match's place in turn.
struct RecipeBatch {
  ObjectRecord** parents;
  std::uint32_t count;
  // Index in parents that MakeRecipeItem overrides; it has a meaning only while matchCount is
  // above 0.
  std::uint32_t matchSlot;
  ObjectRecord** matches;
  // Either 0, for one object from all parents, or at least 2, because SplitMatches leaves a lone
  // match in the shared list.
  std::int32_t matchCount;
  std::int32_t construction;
  ResultCode failure;
  ShownSystemStep shown;  // the hidden coordinate system shown for the recipe
};

// Builds a fresh parent list for item index, so items share no list. A null return stops with the
// reason in batch->failure, since the callback has no other way to pass a result code.
ObjectRecord* MakeRecipeItem(std::int32_t index, void* context, CreationStatus* status) {
  auto* batch = static_cast<RecipeBatch*>(context);
  PointerList list = 0;
  if (!PointerListNew(batch->count, 0, &list)) {
    batch->failure = kResultOutOfMemory;
    return nullptr;
  }
  for (std::uint32_t i = 0; i < batch->count; ++i) {
    ObjectRecord* parent = batch->parents[i];
    // With parents {P, A}, matchSlot 1 and matches {A, B}, item 0 gets P, A and item 1 gets P, B.
    if (batch->matchCount > 0 && i == batch->matchSlot) parent = batch->matches[index];
    if (!PointerListAppend(&list, parent)) {
      PointerListFree(&list);
      batch->failure = kResultOutOfMemory;
      return nullptr;
    }
  }
  // From here on the list is not freed in this function, even when the construction fails; only a
  // failed append frees it above.
  const CreatedObject created = ConstructObject(batch->construction, nullptr, list, 0, CreationOptions{});
  if (created.object == nullptr) {
    // A null object with a success code still has to count as a failure, so it is reported as out
    // of memory.
    batch->failure = created.result != kResultSuccess ? created.result : kResultOutOfMemory;
    return nullptr;
  }
  *status = created.status;
  ObjectRecord* object = created.object;
  // Parent labels are shown only for a newly made measurement, not when an existing object was
  // reused.
  if (created.status == kCreatedNew && CurrentSketch->preferences.autoLabelMeasured != 0 &&
      (CategoryIsA(object->category, kAnalyticMeasureCategory) || CategoryIsA(object->category, kMeasurementCategory))) {
    ShowParentLabels(object);
  }
  AutoShowNewPointLabel(object);
  return object;
}

bool Matches(const ObjectRecord* object, std::uint8_t op, std::int32_t kind) {
  return op == kRecipeEachOfClass ? object->objectClass == kind : CategoryIsA(object->category, kind);
}

// Makes one object, or one per match, as a single batch, and refreshes the views once after the
// last of them.
[[nodiscard]] ResultCode Build(RecipeBatch* batch) {
  const std::int32_t count = batch->matchCount > 0 ? batch->matchCount : 1;
  ObjectRecord* last =
      ConstructObjectBatch(true, false, count, MakeRecipeItem, UndoBatchItem, batch, kBatchNameFromSelection);
  if (last == nullptr) return batch->failure != kResultSuccess ? batch->failure : kResultOutOfMemory;
  UpdateSketchViews(false);
  return kResultSuccess;
}

// Splits the matches of op 2 or 3 out of the shared list: the first keeps its place.
void SplitMatches(RecipeBatch* batch, std::uint8_t op, std::int32_t kind) {
  std::int32_t matches = 0;
  for (std::uint32_t i = 0; i < batch->count; ++i) matches += Matches(batch->parents[i], op, kind) ? 1 : 0;
  // With no match or just one, the list stays whole and Build makes a single object from all
  // parents.
  if (matches < 2) return;
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < batch->count; ++i) {
    ObjectRecord* parent = batch->parents[i];
    if (Matches(parent, op, kind)) {
      // Taken from kept, not i, because the slot must index the compacted list.
      if (batch->matchCount == 0) batch->matchSlot = kept;
      batch->matches[batch->matchCount++] = parent;
      // Later matches leave the shared list; A, X, B with A and B matching becomes A, X, and B
      // lives on only in matches.
      if (batch->matchCount > 1) continue;
    }
    batch->parents[kept++] = parent;
  }
  batch->count = kept;
}

// Each op checks that its operands lie inside length before reading them. Bytes that run out
// before a build op give success with nothing built.
[[nodiscard]] ResultCode RunRecipe(const std::uint8_t* recipe, std::size_t length, RecipeBatch* batch) {
  std::size_t at = 0;
  while (at < length) {
    const std::uint8_t op = recipe[at];
    switch (op) {
      case kRecipeBuild:
        if (at + 1 >= length) return kResultParentsDoNotFit;
        batch->construction = recipe[at + 1];
        return Build(batch);
      case kRecipeToFront: {
        if (at + 1 >= length) return kResultParentsDoNotFit;
        const std::int32_t objectClass = recipe[at + 1];
        for (std::uint32_t i = 0; i < batch->count; ++i) {
          if (batch->parents[i]->objectClass != objectClass) continue;
          ObjectRecord* front = batch->parents[i];
          // Shifts the parents before the match up by one, so the others keep their order: L, M, P
          // becomes P, L, M. Without a match the list is unchanged.
          for (std::uint32_t j = i; j > 0; --j) batch->parents[j] = batch->parents[j - 1];
          batch->parents[0] = front;
          break;
        }
        at += 2;
        break;
      }
      case kRecipeEachOfClass:
      case kRecipeEachOfCategory:
        if (at + 2 >= length) return kResultParentsDoNotFit;
        SplitMatches(batch, op, recipe[at + 1]);
        batch->construction = recipe[at + 2];
        return Build(batch);
      case kRecipeAppendSystem:
      case kRecipeAppendMeasuredSystem: {
        ObjectRecord* system = FindOrBuildSketchSystem(&batch->shown);
        if (system == nullptr) return kResultOutOfMemory;
        // There is no bounds check here: the array has two spare slots, so a recipe may append at
        // most twice.
        batch->parents[batch->count++] = system;
        at += 1;
        break;
      }
      default:
        // Skips one byte only, so operands of an unknown op would be read as ops.
        at += 1;
        break;
    }
  }
  return kResultSuccess;
}

}  // namespace

ResultCode ConstructByRecipeBytes(const std::uint8_t* recipe, std::size_t length) {
  if (CurrentSketch == nullptr || recipe == nullptr) return kResultParentsDoNotFit;
  std::uint32_t selected = 0;
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
    ++selected;
  }
  // Room for the selection and the appended coordinate systems, and for the matches.
  const std::size_t slots = selected + 2;
  auto** parents = AllocCoreRecords<ObjectRecord*>(2 * slots, kMemoryZeroFill);
  if (parents == nullptr) return kResultOutOfMemory;
  // Oldest first.
  std::uint32_t index = selected;
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
    // The selection list starts with the newest object, so filling from the end puts the oldest at
    // index 0.
    parents[--index] = object;
  }
  // The matches use the second half of the same block, so the one free below releases both.
  RecipeBatch batch{parents, selected, 0, parents + slots, 0, 0, kResultSuccess, {}};
  const ResultCode result = RunRecipe(recipe, length, &batch);
  // The hidden system was shown for what the recipe builds; without that it is hidden again.
  if (result != kResultSuccess) TakeBackShownSystem(&batch.shown);
  FreeCoreMemory(parents);
  return result;
}

ResultCode ConstructByRecipe(std::uint32_t param) {
  const std::uint32_t offset = param & kRecipeOffsetMaskValue;
  // The length passed on reaches to the end of the whole area; the recipe's own build op is what
  // stops it before the next recipe.
  if (offset >= kRecipeArea.size()) return kResultParentsDoNotFit;
  return ConstructByRecipeBytes(kRecipeArea.data() + offset, kRecipeArea.size() - offset);
}

void SetArcInteriorSegments(bool segments) { ArcInteriorSegments = segments; }

ResultCode ConstructArcInteriorCommand(std::uint32_t) {
  return ConstructByRecipe(RecipeParam(ArcInteriorSegments ? kRecipeArcSegments : kRecipeArcSectors));
}
