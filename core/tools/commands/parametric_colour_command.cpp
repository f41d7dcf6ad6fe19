/*
 * Colours the selected points and paths by one or three selected measurements. The command sorts
 * the selection into targets and values, asks for domain and mode in a dialog, packs the answer
 * into one ColourRecord and hands ConstructObjectBatch the MakeColouring callback, which builds
 * the colouring of one target by index. A ColouringBatch on the command's stack carries the lists
 * and the record to the callback, so it must be complete before the batch starts.
 */
#include "core/tools/commands/parametric_colour_command.h"

#include <new>

#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/construction_batch.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/parametric_colour.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/dialogs.h"
#include "core/tools/commands/dialog_commands.h"

namespace {

constexpr std::int32_t kOneValueHelp = 38;
constexpr std::int32_t kThreeValuesHelp = 39;
// The colour record in the data block's 4-byte units.
constexpr std::uint32_t kColourRecordUnits = kColourRecordSize / 4;

// The domain the last colouring used, offered to the next.
ParametricColourSettings LastSettings{0, kColourRepeatOnce, 0.0, 1.0};
CORE_STATE(LastSettings);

struct ColouringBatch {
  CoreVector<ObjectRecord*> targets;  // one for each selected point or path
  CoreVector<ObjectRecord*> values;   // newest selected first, three at most
  ColourRecord record;
};

ObjectRecord* MakeColouring(std::int32_t index, void* context, CreationStatus* status) {
  const auto* batch = static_cast<const ColouringBatch*>(context);
  ObjectRecord* target = batch->targets[static_cast<std::size_t>(index)];
  PointerList parents = 0;
  // The target goes in first, then the values. Once an append fails, ready stops the later
  // allocations, and one exit frees both lists.
  bool ready = PointerListAppend(&parents, target);
  for (ObjectRecord* value : batch->values) ready = ready && PointerListAppend(&parents, value);
  PointerList data = 0;
  ready = ready && PointerListNew(kColourRecordUnits, kColourRecordUnits, &data);
  if (!ready) {
    PointerListFree(&parents);
    PointerListFree(&data);
    return nullptr;
  }
  WriteColourRecord(batch->record, reinterpret_cast<std::uint8_t*>(PointerListData(data)));
  const CreatedObject made = ConstructObject(ParametricColourConstruction, nullptr, parents, data, CreationOptions{});
  // The lists are freed here only when ConstructObject was not reached; after the call this
  // function leaves them alone, even without an object.
  if (made.object == nullptr) return nullptr;
  // Only a newly created object takes over the target's trace flag; with another status the object
  // keeps its own.
  if (made.status == kCreatedNew) made.object->traceFlag = target->traceFlag;
  *status = made.status;
  return made.object;
}

}  // namespace

ResultCode ParametricColorCommand(std::uint32_t three) {
  if (CurrentSketch == nullptr) return kResultSuccess;
  ColouringBatch batch{};
  try {
    for (ObjectRecord* each = CurrentSketch->selectionHead; each != nullptr && each != kNotLinked;
         each = each->selectionLink) {
      if (CategoryIsA(each->category, kMeasurementCategory)) {
        // Further measurements are dropped: four selected still satisfy the three-value command
        // with the newest three, while two satisfy neither command.
        if (batch.values.size() < 3) batch.values.push_back(each);
      } else if (CategoryIsA(each->category, kPointlikeObjectCategory) ||
                 CategoryIsA(each->category, kGeometricPathCategory)) {
        batch.targets.push_back(each);
      }
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;  // before the dialog: nothing is asked, nothing made
  }
  const std::size_t wanted = three != 0 ? 3 : 1;
  if (batch.targets.empty() || batch.values.size() != wanted) return kResultSuccess;
  // The dialog edits a copy, so cancelling leaves LastSettings as it was.
  ParametricColourSettings settings = LastSettings;
  const DialogKind<ParametricColourSettings>& kind = three != 0 ? kParametricColoursDialog : kParametricColourDialog;
  if (RunDialogByKind(kind, &settings, nullptr, three != 0 ? kThreeValuesHelp : kOneValueHelp, 0) != 1)
    return kResultSuccess;
  // A domain of no width makes nothing, and returning before the store keeps it from being offered
  // next time.
  if (settings.start == settings.end) return kResultSuccess;
  LastSettings = settings;
  // The same mode number means different models: 0 is spectrum for one value and RGB for three.
  const std::int32_t model = three != 0 ? (settings.mode == 0 ? kColourRgb : kColourHsv)
                                        : (settings.mode == 0 ? kColourSpectrum : kColourGrey);
  // The repeat sits below the model in one number: repeat 2 with model 3 gives 50, and the two
  // stay separable while repeat is 0 to 15.
  batch.record = ColourRecord{settings.repeat + 16 * model, settings.start, settings.end};
  const ObjectRecord* made = ConstructObjectBatch(true, false, static_cast<std::int32_t>(batch.targets.size()),
                                                  MakeColouring, UndoBatchItem, &batch, kBatchNameFromSelection);
  return made != nullptr ? kResultSuccess : kResultOutOfMemory;
}
