#include "core/tools/commands/function_commands.h"

#include "core/expr/calculation_objects.h"
#include "core/expr/derivatives.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"

namespace {

struct DerivativeBatch {
  ObjectRecord** functions;
  ResultCode failure;
  PointerList made;  // the derivatives, in the order of their functions
};

// Each derivative is made as the central difference of its function, which can always be
// built; the exact derivative replaces it afterwards as an edit of its own.
ObjectRecord* MakeDerivative(std::int32_t index, void* context, CreationStatus* status) {
  auto* batch = static_cast<DerivativeBatch*>(context);
  ObjectRecord* function = batch->functions[index];
  ExpressionDefinition definition{};
  PointerList parents = 0;
  const ResultCode built = CalculationToInfixTokens(&definition, &parents, function, false, nullptr);
  if (built != kResultSuccess) {
    batch->failure = built;
    return nullptr;
  }
  CalculationSettings settings{};
  if (!InitCalculationDefinition(&settings, definition.form)) {
    FreeCoreMemory(definition.tokens);
    PointerListFree(&parents);
    batch->failure = kResultOutOfMemory;
    return nullptr;
  }
  FreeCoreMemory(settings.tokens);
  settings.tokenCount = definition.tokenCount;
  settings.tokens = definition.tokens;
  const CreatedObject created = ConstructObject(DerivativeConstruction, &settings, parents, 0, CreationOptions{});
  FreeCalculationSettings(&settings);
  if (created.object == nullptr) {
    batch->failure = created.result != kResultSuccess ? created.result : kResultOutOfMemory;
    return nullptr;
  }
  *status = created.status;
  // Listed before it is handed to the batch, which takes it back when the list cannot grow.
  if (!PointerListAppend(&batch->made, created.object)) {
    UndoBatchItem(index, context, created.object, created.status);
    batch->failure = kResultOutOfMemory;
    return nullptr;
  }
  return created.object;
}

}  // namespace

ResultCode DerivativeCommand(std::uint32_t) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  std::int32_t count = 0;
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
    if (CategoryIsA(object->category, kFunctionCategory)) ++count;
  }
  if (count == 0) return kResultSuccess;
  auto** functions = AllocCoreRecords<ObjectRecord*>(static_cast<std::size_t>(count), 0);
  if (functions == nullptr) return kResultOutOfMemory;
  // Oldest first.
  std::int32_t at = count;
  for (ObjectRecord* object = CurrentSketch->selectionHead; object != nullptr; object = object->selectionLink) {
    if (CategoryIsA(object->category, kFunctionCategory)) functions[--at] = object;
  }
  DerivativeBatch batch{functions, kResultSuccess, 0};
  // The step is named after derivatives in general, not after the approximate ones it makes.
  ObjectRecord* last = ConstructObjectBatch(true, false, count, MakeDerivative, UndoBatchItem, &batch, kUndoNameConstruct,
                                            CategoryUndoVariant(kDerivativeFamilyCategory, static_cast<std::uint32_t>(count)));
  ResultCode result = last != nullptr ? kResultSuccess : batch.failure != kResultSuccess ? batch.failure : kResultOutOfMemory;
  // Every derivative made, shown or not, is then differentiated exactly, one after the other.
  if (last != nullptr) result = DifferentiateFunctionList(&batch.made, true);
  PointerListFree(&batch.made);
  FreeCoreMemory(functions);
  UpdateSketchViews(false);
  return result;
}
