#include "core/expr/calculation_edits.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/expr/calculation_objects.h"
#include "core/expr/expression_compiler.h"
#include "core/expr/expression_units.h"
#include "core/expr/function_plots.h"
#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/model/graph/dependency_order.h"
#include "core/model/graph/equivalent_objects.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/views.h"

namespace {

// One object's other state; entries are copied in and out of the chunk, which is not aligned.
// An edit of any number of objects is a list of entries in as many chunks as it needs; an entry
// left as the record was made (no object) is one a snapshot could not take.
struct EditEntry {
  ObjectRecord* object;
  ExpressionDefinition definition;
  CompiledExpression code;
  PointerList parents;
  std::int32_t category;
};
constexpr ResultCode kDimensionChangeWarning = 126;

EditEntry EntryAt(UndoRunEntries& entries, std::size_t index) {
  EditEntry entry{};
  std::memcpy(&entry, entries.At(index), sizeof entry);
  return entry;
}
void PutEntry(UndoRunEntries& entries, std::size_t index, const EditEntry& entry) {
  std::memcpy(entries.At(index), &entry, sizeof entry);
}
void PutEntry(std::uint8_t* at, const EditEntry& entry) { std::memcpy(at, &entry, sizeof entry); }

// Exchanges the object's definition, code, parents and category with the entry's.
bool SwapWithObject(EditEntry* entry) {
  ObjectRecord* object = entry->object;
  CalculationData* data = Calculation(object);
  InvalidateObject(object);
  UnlinkFromParents(object);
  const PointerList old = object->parents;
  object->parents = 0;
  const bool hasParents = PointerListLength(entry->parents) != 0;
  if (!TryAttachParents(object, entry->parents)) {
    // The entry keeps its list, and the object takes back the parents it had a moment ago.
    (void)TryAttachParents(object, old);
    return false;
  }
  entry->parents = old;
  std::swap(data->definition, entry->definition);
  std::swap(data->code, entry->code);
  const std::int32_t category = object->category;
  object->category = static_cast<std::uint8_t>(entry->category);
  entry->category = category;
  data->cache = FunctionCallCache{};
  // An edited calculation is a free object without parents, and a calculation or function with.
  if (object->constructionIndex != DerivativeConstruction) {
    object->constructionIndex = !hasParents                                 ? IndependentObjectConstruction
                                : data->definition.form == kFormCalculation ? CalculationOfValuesConstruction
                                                                            : FunctionDefinitionConstruction;
  }
  ++object->changeStamp;
  NoteObjectsChanged();
  return true;
}

// Whether the replay of an edit being made reached an object that takes a value with its
// dimension; undo and redo replay with no edit in progress and say nothing.
bool EditInProgress = false;
CORE_STATE(EditInProgress);
bool DimensionChangeReached = false;
CORE_STATE(DimensionChangeReached);

bool SameUnits(const UnitPowers& a, const UnitPowers& b) {
  return (a.inconsistent != 0 && b.inconsistent != 0) || a == b;
}

// A calculation's precision, category and text follow its units; a function forgets its calls.
void RefreshUnitsOf(ObjectRecord* object) {
  CalculationData* data = Calculation(object);
  if (data->definition.form == kFormCalculation) {
    const UnitPowers& units = data->code.units;
    data->measurement.precision = DefaultPrecisionFor(units.lengthPower, units.anglePower, units.inconsistent != 0);
    SetCalculationCategory(object);
  } else {
    data->cache = FunctionCallCache{};
  }
  ClearLiveTextCache(object);
}

// One replayed entry: units that did not change only set the category again.
void RefreshEditedUnits(ObjectRecord* object, const UnitPowers& before) {
  CalculationData* data = Calculation(object);
  if (data->definition.form == kFormCalculation && SameUnits(before, data->code.units)) {
    SetCalculationCategory(object);
    // The text names the formula.
    ClearLiveTextCache(object);
    return;
  }
  if (RefreshDependentUnits(object)) DimensionChangeReached = true;
}

void RefreshAfterEdit(ObjectRecord* first) {
  if (CurrentSketch == nullptr) return;
  first->chainLink = nullptr;
  ObjectRecord* chain = first;
  CollectDescendants(&chain, true);
  UpdateAndRedrawEach(chain, true, nullptr);
}

[[nodiscard]] ResultCode ReplayEdit(bool undo, const UndoChunkRun& run) {
  UndoRunEntries data(run, sizeof(EditEntry));
  const std::size_t count = data.Count();
  if (count == 0 || !data.Whole()) return kResultDamagedUndoRecord;
  // The entries swapped so far swap back, newest first, so that the chunk changes nothing and a
  // later try swaps them all again.
  const auto swapBack = [&](std::size_t swapped) {
    for (std::size_t back = swapped; back-- > 0;) {
      const std::size_t done = undo ? count - 1 - back : back;
      EditEntry again = EntryAt(data, done);
      (void)SwapWithObject(&again);
      PutEntry(data, done, again);
    }
    return kResultOutOfMemory;
  };
  for (std::size_t step = 0; step < count; ++step) {
    const std::size_t index = undo ? count - 1 - step : step;
    EditEntry entry = EntryAt(data, index);
    const bool swapped = SwapWithObject(&entry);
    PutEntry(data, index, entry);
    if (!swapped) return swapBack(step);  // the failed entry is as it was
  }
  // New parents may come later in the list than the object: it moves after them, with what is
  // built on it, before anything is updated in list order. Without memory for the new order the
  // edits go back.
  const bool reordered = count == 1 ? ReorderAfterParents(EntryAt(data, 0).object) : RestoreDependencyOrder();
  if (!reordered) return swapBack(count);
  // Each entry now holds the code the object had before the replay.
  for (std::size_t index = 0; index < count; ++index) {
    const EditEntry entry = EntryAt(data, index);
    RefreshEditedUnits(entry.object, entry.code.units);
  }
  for (std::size_t index = 0; index < count; ++index) RefreshAfterEdit(EntryAt(data, index).object);
  // The labels built on the first object name its form (f(x), r(θ)...) and, with no caption of
  // its own, its formula; it is then selected, so that undo and redo show what they changed.
  const EditEntry first = EntryAt(data, 0);
  const CalculationData* edited = Calculation(first.object);
  if (first.definition.form != edited->definition.form || edited->measurement.captionMode == 0) {
    RefreshDependentLabels(first.object);
  }
  if (first.object->defined != 0 && first.object->hidden == kShown && !IsSelected(first.object)) {
    (void)SelectObject(first.object);
  }
  if (!EditInProgress) DimensionChangeReached = false;
  return kResultSuccess;
}

// A chunk at a time: its entries are whole.
void ReleaseEdit(std::uint32_t length, std::uint8_t* data, bool) {
  const std::size_t count = length / sizeof(EditEntry);
  for (std::size_t index = 0; index < count; ++index) {
    EditEntry entry{};
    std::memcpy(&entry, data + index * sizeof(EditEntry), sizeof entry);
    FreeCoreMemory(entry.definition.tokens);
    FreeCompiledExpression(&entry.code);
    PointerListFree(&entry.parents);
  }
}

// A copy of a calculation's definition, its code compiled again from the copy and its parents.
bool CopyCalculationState(ObjectRecord* object, EditEntry* entry) {
  const CalculationData* data = Calculation(object);
  *entry = EditEntry{object, {data->definition.form, data->definition.tokenCount, nullptr}, {}, 0, object->category};
  const auto count = static_cast<std::size_t>(data->definition.tokenCount > 0 ? data->definition.tokenCount : 1);
  entry->definition.tokens = AllocCoreRecords<ExpressionToken>(count, kMemoryZeroFill);
  if (entry->definition.tokens == nullptr) return false;
  std::memcpy(entry->definition.tokens, data->definition.tokens,
              static_cast<std::size_t>(data->definition.tokenCount) * sizeof(ExpressionToken));
  if (CompileExpression(&entry->definition, object->parents, nullptr, &entry->code, &entry->parents, nullptr) !=
      kCompileSuccess) {
    FreeCoreMemory(entry->definition.tokens);
    return false;
  }
  return true;
}

}  // namespace

[[nodiscard]] ResultCode ApplyCalculationEdit(ObjectRecord* object, ExpressionDefinition* definition,
                                              CompiledExpression* code, PointerList* parents, std::int32_t category) {
  CalculationEditPart part{object, *definition, *code, *parents, category};
  const ResultCode result = ApplyCalculationEdits(&part, 1);
  // The step empties the part once it is made: it owns them from then on.
  if (part.object == nullptr) {
    *definition = ExpressionDefinition{};
    *code = CompiledExpression{};
    *parents = 0;
  }
  return result;
}

[[nodiscard]] ResultCode ApplyCalculationEdits(CalculationEditPart* parts, std::uint32_t count) {
  if (count == 0) return kResultSuccess;
  ObjectRecord* object = parts[0].object;
  // The step reads as an edit of what the object is when the edit is made: the exact derivative
  // that replaces an approximate one is an edit of the approximate derivative.
  const UndoNameSpec name{kUndoNameEdit, static_cast<std::int16_t>(2 * object->category - 2), false, nullptr};
  // A function whose form changes takes its plots along: each plot gets a chunk before the edit's
  // own that gives it the default domain of the new form (and its old domain back on undo).
  const std::int32_t newForm = parts[0].definition.form;
  const bool formChanges = newForm != Calculation(object)->definition.form;
  std::uint32_t plotBytes = 0;
  const std::int32_t plots = formChanges ? PrepareFunctionPlotDomains(object, nullptr, newForm, &plotBytes) : 0;
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1 + plots, UndoListSize(count, sizeof(EditEntry)) + plotBytes, &cursor);
  if (record == nullptr) return kResultOutOfMemory;
  if (plots > 0) PrepareFunctionPlotDomains(object, &cursor, newForm, nullptr);
  UndoListWriter writer(cursor, kUndoCalculationEdit, sizeof(EditEntry), count);
  for (std::uint32_t index = 0; index < count; ++index) {
    const CalculationEditPart& part = parts[index];
    PutEntry(writer.Next(), EditEntry{part.object, part.definition, part.code, part.parents, part.category});
    parts[index] = CalculationEditPart{};
  }
  // Committing plays the record forwards, which swaps the new state in.
  EditInProgress = true;
  DimensionChangeReached = false;
  const ResultCode result = CommitAndPerformUndoRecord(record);
  EditInProgress = false;
  if (result == kResultSuccess && DimensionChangeReached) {
    UpdateSketchViews(false);
    AlertByCode(kDimensionChangeWarning, false);
  }
  DimensionChangeReached = false;
  return result;
}

[[nodiscard]] ResultCode RecordCalculationSnapshot(ObjectRecord* chain, std::uint16_t nameId) {
  std::uint32_t count = 0;
  for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) ++count;
  if (count == 0) return kResultSuccess;
  const UndoNameSpec name{nameId, kUndoVariantDerived, false, nullptr};
  std::int32_t common = chain->category;
  for (ObjectRecord* each = chain->chainLink; each != nullptr; each = each->chainLink) {
    if (each->category != common) common = 62;
  }
  UndoNameSpec named = name;
  named.variant = static_cast<std::int16_t>(2 * common - 2 + (count > 1 ? 1 : 0));
  std::uint8_t* cursor = nullptr;
  PendingUndoRecord record(NewUndoRecord(&named, 1, UndoListSize(count, sizeof(EditEntry)), &cursor));
  if (!record) return kResultOutOfMemory;
  UndoListWriter writer(cursor, kUndoCalculationEdit, sizeof(EditEntry), count);
  for (ObjectRecord* each = chain; each != nullptr; each = each->chainLink) {
    EditEntry entry{};
    // The record goes uncommitted: freeing it releases the entries made so far, and those
    // still as the record was made hold nothing.
    if (!CopyCalculationState(each, &entry)) return kResultOutOfMemory;
    PutEntry(writer.Next(), entry);
  }
  CommitUndoRecord(record.release());
  return kResultSuccess;
}

bool RefreshDependentUnits(ObjectRecord* object) {
  bool reached = false;
  // Each object is stamped queued when it is to be refreshed, done once it is. The queued ones
  // wait in a list on the core's allocator; when it has no room for one more, that one stays
  // stamped only, and once the list is empty the sketch's objects after this one are walked in
  // order for those left (each comes after its parents), so that the refresh is always whole.
  const std::uint32_t queued = ++CurrentSketch->visitGeneration;
  const std::uint32_t done = ++CurrentSketch->visitGeneration;
  CoreVector<ObjectRecord*> pending;
  bool listFull = false;
  const auto queue = [&](ObjectRecord* each) {
    each->visitStamp = queued;
    if (listFull) return;
    try {
      pending.push_back(each);
    } catch (const std::bad_alloc&) {
      listFull = true;
    }
  };
  const auto refresh = [&](ObjectRecord* each) {
    each->visitStamp = done;
    RefreshUnitsOf(each);
    std::uint32_t count = 0;
    void** children = PointerListItems(each->children, &count);
    for (std::uint32_t i = 0; i < count; ++i) {
      auto* child = static_cast<ObjectRecord*>(children[i]);
      if (child->visitStamp == queued || child->visitStamp == done) continue;
      if ((ConstructionDescriptorTable[child->constructionIndex].flags & kTakesMeasuredValue) != 0) reached = true;
      if (!IsCalculationObject(child)) continue;
      CalculationData* data = Calculation(child);
      if (child->constructionIndex == CalculationOfValuesConstruction) {
        const UnitPowers before = data->code.units;
        if (AnalyzeExpressionUnits(&data->code, child->parents, nullptr) != kResultSuccess) {
          // Without memory the units stay as they were: the analysis is done again at the next
          // change of the units this calculation depends on.
          data->code.units = before;
          continue;
        }
        if (SameUnits(before, data->code.units)) continue;
      } else if (!IsFunctionForm(data->definition.form)) {
        continue;
      }
      queue(child);
    }
  };
  queue(object);
  while (!pending.empty()) {
    ObjectRecord* each = pending.back();
    pending.pop_back();
    refresh(each);
  }
  if (listFull) {
    for (ObjectRecord* each = object; each != nullptr; each = each->next) {
      if (each->visitStamp == queued) refresh(each);
    }
  }
  return reached;
}

void RegisterCalculationEditChunk() { RegisterUndoRunChunkType(kUndoCalculationEdit, ReplayEdit, ReleaseEdit); }
