/*
 * Turns the selected objects into an iteration rule through a dialog. RunIterateCommand gathers
 * the pre-images, flags what may be clicked as an image and runs the dialog; picks, actions and
 * table clicks then edit one IterateDialogData, reached through value 0 of the record.
 * IterateDialogAction only notes a request to add or remove a map; IterateDialogCallback carries
 * it out and, like a pick, rebuilds the ghost with BuildIteratePreview. What the ghost contains
 * decides which controls are enabled, so RefreshEnableStates follows those rebuilds. On accept the
 * same builder makes the lasting rule from the same mapping.
 */
#include "core/tools/commands/iterate_command.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <span>

#include "core/expr/iteration.h"
#include "core/expr/parameters.h"
#include "core/foundation/assertion.h"
#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/random.h"
#include "core/foundation/result_code.h"
#include "core/model/graph/marks.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/selection.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/services/alerts.h"
#include "core/services/dialogs.h"
#include "core/services/views.h"
#include "core/strings/indexed_strings.h"
#include "core/tools/commands/iterate_mapping_table.h"
#include "core/tools/commands/iteration_building.h"
#include "core/tools/commands/open_dialog_refresh.h"
#include "core/tools/commands/transform_dialog_driver.h"
#include "core/tools/interaction/object_picking.h"

namespace {

constexpr std::int32_t kIterateHelpTopic = 41;
// Mark role carried by the pre-images and by the objects that depend on them; IterateAcceptPick
// refuses anything without it.
constexpr std::int32_t kCandidateRole = 25;
constexpr std::int32_t kTextsGroup = 17;
// Depth a new dialog starts with, and also the depth a deeper setting is cut to when a second map
// is added.
constexpr std::int32_t kFirstDepth = 3;
// Pre-images, arrows, four maps with a row each and the one shared row: 1 + 1 + 4 + 1.
constexpr std::int32_t kMostRows = 7;
constexpr std::int32_t kMapsWithOwnRow = 4;

// Messages.
constexpr ResultCode kMissingPoints = 144;
constexpr ResultCode kMissingValues = 145;
constexpr ResultCode kMissingBoth = 146;
constexpr ResultCode kConflictingPreImages = 147;

// Status texts of string group 17.
constexpr std::int32_t kDepthText = 54;
constexpr std::int32_t kImagePointsText = 55;
constexpr std::int32_t kImageValuesText = 56;
constexpr std::int32_t kMemoryText = 57;
constexpr std::int32_t kNoNewImagesText = 58;
// Shown when a depth change is asked for while a parameter supplies the depth.
constexpr std::int32_t kFixedDepthText = 59;

// Outlives the command: RunIterateCommand stores the choice after an accepted dialog and
// InitRecord starts the next one with it.
struct IterateCommandState {
  std::int64_t tabulate;  // kept from the last accepted Iterate
};
IterateCommandState State{};
CORE_STATE(State);

bool IsPoint(const ObjectRecord* object) { return object->objectClass == kPointClass; }
bool IsValue(const ObjectRecord* object) { return CategoryIsA(object->category, kMeasurementCategory); }

// Maps count from 1 and columns from 0: with three pre-images, map 2 and column 1 give index (2 -
// 1) * 3 + 1 = 4. Neither index is checked here.
ObjectRecord*& Entry(IterateDialogData* data, std::int32_t map, std::int32_t column) {
  return data->images[(map - 1) * data->preImageCount + column];
}
ObjectRecord* EntryOf(const IterateDialogData* data, std::int32_t map, std::int32_t column) {
  return data->images[(map - 1) * data->preImageCount + column];
}

// Several maps share a fixed limit on levels, while a single map may go as deep as the sample
// maximum.
std::int32_t DepthMaximum(std::int32_t mapCount) {
  return mapCount > 1 ? kMostMultiMapLevels : IterationSampleMaximum();
}

// Puts the number in place of the first "%i" of the text, so "n = %i!" with 5 becomes "n = 5!". A
// text without "%i" ignores the number, which is why many callers pass 0; a text that cannot be
// fetched leaves the status empty.
void SetStatus(IterateDialogData* data, std::int32_t item, std::int32_t number) {
  char text[kIterateStatusSize] = "";
  if (GetIndexedString(kTextsGroup, item, text, sizeof text) <= 0) text[0] = '\0';
  char* at = std::strstr(text, "%i");
  if (at != nullptr) {
    // The rest of the text is copied aside first, because writing the number starts at the
    // placeholder and would overwrite its own source.
    char tail[kIterateStatusSize];
    std::snprintf(tail, sizeof tail, "%s", at + 2);
    std::snprintf(at, sizeof text - static_cast<std::size_t>(at - text), "%d%s", number, tail);
  }
  std::snprintf(data->statusText, sizeof data->statusText, "%s", text);
}

void SetDepthStatus(IterateDialogData* data, const IterateDialogRecord* record) {
  // A depth parameter overrides the depth value of the record, which stays at whatever it was.
  const std::int32_t depth = data->depthParameter != nullptr
                                 ? IterationDepthFromParameter(data->depthParameter, data->mapCount)
                                 : static_cast<std::int32_t>(record->values[kIterateDepthValue].value.integer);
  SetStatus(data, kDepthText, depth);
}

// The sketch selection shows which pre-image is waiting for its image, so this has to run whenever
// the current column may have changed.
void SelectCurrentPreImage(const IterateDialogData* data) {
  DeselectAll();
  (void)SelectObject(data->preImages[data->currentColumn]);  // the layer it went to does not matter
  UpdateSketchViews(false);
}

bool Enabled(const DialogValue& value) { return (value.flags & kDialogValueEnabled) != 0; }
void SetEnabled(DialogValue* value, bool enabled) {
  value->flags = enabled ? value->flags | kDialogValueEnabled : value->flags & ~kDialogValueEnabled;
}

// A further map is offered only once the newest one sends at least one pre-image somewhere else;
// unset entries and entries equal to their own pre-image do not count.
bool LastMapMovesSomething(const IterateDialogData* data) {
  for (std::int32_t column = 0; column < data->preImageCount; ++column) {
    const ObjectRecord* image = EntryOf(data, data->mapCount, column);
    if (image != nullptr && image != data->preImages[column]) return true;
  }
  return false;
}

// Enable states after a change; the status tells the depth once Iterate becomes possible.
void RefreshEnableStates(IterateDialogRecord* record) {
  IterateDialogData* data = IterateDataOf(record);
  DialogValue* values = record->values;
  // Read before the flag is rewritten below, since the depth status is set only on the change from
  // disabled to enabled.
  const bool couldIterate = Enabled(values[kIterateButtonValue]);
  SetEnabled(&values[kIterateButtonValue], data->preview != nullptr);
  SetEnabled(&values[kIterateCreateValue], data->previewHasPointImages && data->previewHasNonPointImages);
  SetEnabled(&values[kIterateTabulateValue], data->previewHasValues);
  SetEnabled(&values[kIterateMoveValue], data->previewHasPointsOnPaths);
  SetEnabled(&values[kIterateAddMapValue], LastMapMovesSomething(data));
  SetEnabled(&values[kIterateRemoveMapValue], data->mapCount >= 2);
  SetEnabled(&values[kIterateDepthValue], data->depthParameter == nullptr);
  if (!couldIterate && data->preview != nullptr) SetDepthStatus(data, record);
}

// A null preview is what keeps Iterate disabled, so the pointer is cleared together with the
// deletion.
void RemovePreview(IterateDialogData* data) {
  if (data->preview == nullptr) return;
  DeleteIteration(data->preview);
  data->preview = nullptr;
}

bool SameEntries(ObjectRecord* const* a, ObjectRecord* const* b, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Builds the preview (ghost) or the final rule from the mapping; answers the rule or null.
ObjectRecord* BuildIteratePreview(IterateDialogRecord* record, bool ghost) {
  IterateDialogData* data = IterateDataOf(record);
  // The old ghost goes before anything can fail, so an early return never leaves a ghost that no
  // longer matches the mapping. It also clears the way for the final rule.
  RemovePreview(data);
  // Cleared up front so that a build that stops early also disables the options depending on these
  // flags.
  data->previewHasNonPointImages = data->previewHasPointImages = false;
  data->previewHasValues = data->previewHasPointsOnPaths = false;
  const std::int32_t n = data->preImageCount;
  // The pre-images and the images of every map, a map that repeats an earlier one left out.
  CoreVector<ObjectRecord*> list;
  try {
    // Room for the pre-images and every map, the most the list can hold. Nothing added below needs
    // to grow it, so this is the one place where running out of memory has to be caught.
    list.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(data->mapCount + 1));
  } catch (const std::bad_alloc&) {
    SetStatus(data, kMemoryText, 0);
    return nullptr;
  }
  list.assign(data->preImages, data->preImages + n);
  std::int32_t kept = 0;
  for (std::int32_t map = 1; map <= data->mapCount; ++map) {
    const std::size_t start = list.size();
    for (std::int32_t column = 0; column < n; ++column) {
      ObjectRecord* image = EntryOf(data, map, column);
      // An unset entry counts as its own pre-image, so a half-filled map can already be previewed.
      list.push_back(image != nullptr ? image : data->preImages[column]);
    }
    bool repeated = false;
    // Row 0 of the list is the pre-images themselves, so a map that moves nothing is dropped as
    // well. With pre-images A, B and maps (C, unset), (C, B), (A, B), the first becomes C, B and
    // is kept; the second repeats it and the third repeats row 0, leaving kept at 1.
    for (std::int32_t earlier = 0; earlier <= kept && !repeated; ++earlier) {
      repeated = SameEntries(list.data() + start, list.data() + static_cast<std::size_t>(earlier) * n, n);
    }
    if (repeated) {
      list.resize(start);
    } else {
      ++kept;
    }
  }
  if (kept == 0) {
    SetStatus(data, kNoNewImagesText, 0);
    return nullptr;
  }
  DialogValue* values = record->values;
  const auto depth = static_cast<std::int32_t>(values[kIterateDepthValue].value.integer);
  // The same seed before each build makes the random numbers repeat, so a rebuild and the final
  // rule draw the same sequence until IterateDialogAction takes a new seed.
  SetRandomSeed(data->seed);
  IterationRequest request{list.data(),
                           n,
                           kept,
                           data->depthParameter,
                           depth,
                           values[kIterateDisplayValue].value.integer == 1,
                           values[kIterateCreateValue].value.integer == 1,
                           values[kIterateTabulateValue].value.integer == 1,
                           values[kIterateMoveValue].value.integer != 0,
                           ghost};
  IterationContents contents{};
  ObjectRecord* rule = CreateIteration(request, &contents);
  // Copied even when no rule came back, because the enable states are taken from these flags.
  data->previewHasNonPointImages = contents.nonPointImages;
  data->previewHasPointImages = contents.pointObjects;
  data->previewHasValues = contents.values;
  data->previewHasPointsOnPaths = contents.pointsOnPaths;
  if (rule == nullptr) {
    SetStatus(data, kMemoryText, 0);
    return nullptr;
  }
  // The final rule is not stored here: RemovePreview deletes whatever this pointer holds.
  if (ghost) data->preview = rule;
  const std::int32_t built = IterationData(rule)->depth;
  // The rule may come out shallower than asked. With 8 asked for and 6 built, the depth value
  // becomes 6, so the dialog shows what exists and the next change starts from there. A depth
  // taken from a parameter is left alone.
  if (data->depthParameter == nullptr && built < depth) {
    values[kIterateDepthValue].value.integer = built;
    SetStatus(data, kMemoryText, 0);
  } else {
    SetDepthStatus(data, record);
  }
  UpdateSketchViews(false);
  return rule;
}

// The kind constants 51 to 53 double as item numbers in the status text group, so the kind itself
// picks the prompt.
void SetPrompt(IterateDialogData* data) { SetStatus(data, data->preImageKind, 0); }

// Anything that is not a point counts as a value here: all points give the point kind, no points
// the value kind, and a mixture the mixed kind.
std::int32_t KindOf(std::span<ObjectRecord* const> objects) {
  std::size_t points = 0;
  for (const ObjectRecord* object : objects) points += IsPoint(object) ? 1 : 0;
  return points == objects.size() ? kPointPreImages : points == 0 ? kValuePreImages : kMixedPreImages;
}

// Answers success when each needed kind is present. For mixed pre-images, no candidates at all
// give the combined message, values alone give the one for missing points, and points alone the
// one for missing values.
ResultCode MissingMessage(std::int32_t kind, bool pointsNeeded, bool valuesNeeded, bool points, bool values) {
  if (kind == kMixedPreImages && !points && !values) return kMissingBoth;
  if (pointsNeeded && !points && (!valuesNeeded || values)) return kMissingPoints;
  if (valuesNeeded && !values) return points || !pointsNeeded ? kMissingValues : kMissingBoth;
  return kResultSuccess;
}

// Pre-images from the selection (a depth parameter first); false when the command ends. Without
// memory for them the person is told and the selection stays as it was.
bool GatherIteratePreImages(IterateDialogData* data, bool toDepth) {
  SelectionList selected;
  if (!SelectionOldestFirst(CurrentSketch, &selected)) {
    (void)AlertByCode(kResultOutOfMemory, false);  // a notice
    return false;
  }
  if (toDepth) {
    // The parameter must be the object selected first; otherwise the command ends without a
    // message.
    if (selected.empty() || !IsParameter(selected.front())) return false;
    // Taken out of the list before conflicts and kinds are worked out, since it is not iterated
    // itself.
    data->depthParameter = selected.front();
    selected.erase(selected.begin());
  }
  if (selected.empty()) return false;
  // More pre-images than a rule can count are not iterated.
  if (selected.size() > static_cast<std::size_t>(kMostIterationPreImages)) {
    SystemBeep();
    return false;
  }
  // Pre-images that hang on other pre-images leave the selection, all in one pass.
  CoreVector<ObjectRecord*> conflicts;
  if (!IterationConflicts(selected.data(), static_cast<std::int32_t>(selected.size()), &conflicts)) {
    (void)AlertByCode(kResultOutOfMemory, false);  // a notice
    return false;
  }
  if (!conflicts.empty()) {
    // A new generation number cannot match stamps left by earlier walks, so exactly the
    // conflicting objects carry it.
    const std::uint32_t stamp = ++CurrentSketch->visitGeneration;
    for (ObjectRecord* conflict : conflicts) conflict->visitStamp = stamp;
    DeselectStamped(stamp);
    // The list is thinned by the same stamp as the selection, which keeps the two in agreement.
    std::erase_if(selected, [stamp](const ObjectRecord* object) { return object->visitStamp == stamp; });
    (void)AlertByCode(kConflictingPreImages, false);  // a notice
  }
  ObjectRecord* conflict = nullptr;
  ObjectRecord* chain = CollectIterationChain(selected.data(), static_cast<std::int32_t>(selected.size()), &conflict);
  FIGURETTE_ASSERT(conflict == nullptr);
  if (chain == nullptr) {
    const std::int32_t kind = KindOf(selected);
    (void)AlertByCode(kind == kMixedPreImages   ? kMissingBoth
                      : kind == kPointPreImages ? kMissingPoints
                                                : kMissingValues,
                      false);  // a notice
    return false;
  }
  const auto n = static_cast<std::int32_t>(selected.size());
  data->preImages = AllocCoreRecords<ObjectRecord*>(static_cast<std::size_t>(n), 0);
  // Zero fill makes each entry of the first map unset. The caller frees both arrays through
  // FreeIterateDialogData, also when only one of them could be allocated.
  data->images = AllocCoreRecords<ObjectRecord*>(static_cast<std::size_t>(n), kMemoryZeroFill);
  if (data->preImages == nullptr || data->images == nullptr) {
    (void)AlertByCode(kResultOutOfMemory, false);  // a notice
    return false;
  }
  // The depth parameter is no pre-image: it leaves the selection once the command goes on.
  if (data->depthParameter != nullptr) DeselectObject(data->depthParameter);
  std::memcpy(data->preImages, selected.data(), static_cast<std::size_t>(n) * sizeof(ObjectRecord*));
  data->preImageCount = n;
  data->mapCount = 1;
  data->preImageKind = KindOf(selected);
  data->currentColumn = 0;
  data->currentMap = 1;
  // Drawn once per command and kept, so that changing some other option does not shuffle the
  // random locations.
  data->seed = GetRandomSeed();
  return true;
}

// Flags the objects that may be clicked as images; false, told, when the needed kind is missing.
bool ScanIterateCandidates(const IterateDialogData* data) {
  // The pre-images carry the flag too. It starts the search for dependents below and lets one
  // pre-image be picked as the image of another.
  for (std::int32_t i = 0; i < data->preImageCount; ++i) (void)SetMarkedRole(kCandidateRole, data->preImages[i], false);
  bool points = false;
  bool values = false;
  for (ObjectRecord* object = CurrentSketch->firstObject; object != nullptr; object = object->next) {
    // Pre-images are passed over, so they do not count as available candidates. Action buttons
    // stay unflagged and therefore cannot be picked, nor pass the flag on to their children.
    if (HasMarkFlag(kCandidateRole, object) || object->objectClass == kActionButtonClass) continue;
    bool depends = false;
    // One flagged parent is enough. Because flags are set during this same pass, indirect
    // dependents are found too, provided parents stand before their children in the object list.
    for (std::uint32_t i = 0; i < PointerListLength(object->parents) && !depends; ++i) {
      depends = HasMarkFlag(kCandidateRole, ObjectParent(object, i));
    }
    if (!depends) continue;
    (void)SetMarkedRole(kCandidateRole, object, false);  // flag roles always take
    // Only a point that is defined and shown satisfies the need for points, as it has to be
    // clicked in the sketch; for values neither is asked.
    if (IsPoint(object) && object->defined != 0 && object->hidden == kShown) points = true;
    if (IsValue(object)) values = true;
  }
  const bool pointsNeeded = data->preImageKind != kValuePreImages;
  const bool valuesNeeded = data->preImageKind != kPointPreImages;
  const ResultCode missing = MissingMessage(data->preImageKind, pointsNeeded, valuesNeeded, points, values);
  if (missing == kResultSuccess) return true;
  (void)AlertByCode(missing, false);  // a notice
  return false;
}

// The record keeps plain pointers to data and to its status text, so data must stay in place for
// as long as the record is used. All values start enabled; RefreshEnableStates corrects that
// before the dialog runs.
void InitRecord(IterateDialogRecord* record, IterateDialogData* data) {
  const auto value = [](std::int32_t kind, std::int64_t integer) {
    DialogValue v{};
    v.kind = kind;
    v.flags = kDialogValueEnabled | kDialogValueShown;
    v.value.integer = integer;
    return v;
  };
  DialogValue* values = record->values;
  values[kIterateDataValue] = value(kDialogInternal, 0);
  values[kIterateDataValue].value.pointer = data;
  values[kIterateButtonValue] = value(kDialogCheck, 0);
  values[kIterateDisplayValue] = value(kDialogInternal, 0);
  values[kIterateCreateValue] = value(kDialogInternal, 0);
  values[kIterateTabulateValue] = value(kDialogInternal, State.tabulate);
  values[kIterateMoveValue] = value(kDialogInternal, 0);
  values[kIterateAddMapValue] = value(kDialogInternal, 0);
  values[kIterateRemoveMapValue] = value(kDialogInternal, 0);
  values[kIterateDepthValue] = value(kDialogInteger, kFirstDepth);
  values[kIterateDepthValue].limit = DepthMaximum(1);
  values[kIterateDepthValue].minimum = 1;
  values[kIteratePromptValue] = value(kDialogInternal, 0);
  // Points straight at the buffer, so SetStatus changes the prompt without touching the record.
  values[kIteratePromptValue].value.pointer = data->statusText;
}

// Also called after a gathering that stopped halfway. The reset at the end clears the freed
// pointers, the preview pointer included, so a ghost has to be removed before this.
void FreeIterateDialogData(IterateDialogData* data) {
  FreeCoreMemory(data->preImages);
  FreeCoreMemory(data->images);
  FreeIterateTableLayout(data);
  *data = IterateDialogData{};
}

// Undefined or hidden objects and iteration tables are left out of the selection.
void SelectIfShownDefined(ObjectRecord* object) {
  if (object->defined != 0 && object->hidden == kShown && object->constructionIndex != IterationTableConstruction) {
    (void)SelectObject(object);  // the layer it went to does not matter
  }
}

void SelectShownDefinedPreImages(const IterateDialogData* data) {
  for (std::int32_t i = 0; i < data->preImageCount; ++i) SelectIfShownDefined(data->preImages[i]);
}

// Moves the current map within those with a row of their own, wrapping.
void StepMap(IterateDialogData* data, std::int32_t step) {
  // With six maps the lowest is 6 - 4 + 1 = 3: a step up from 6 lands on 3 and a step down from 3
  // on 6, so maps 1 and 2 in the shared row are never made current.
  const std::int32_t lowest = data->mapCount <= kMapsWithOwnRow ? 1 : data->mapCount - kMapsWithOwnRow + 1;
  std::int32_t map = data->currentMap + step;
  if (map > data->mapCount) map = lowest;
  if (map < lowest) map = data->mapCount;
  data->currentMap = map;
}

// Objects flagged as preview are refused before the mapping rules are asked, since a mapping entry
// must outlive the ghost, which is deleted at each rebuild.
bool AcceptIteratePick(ObjectRecord* object, PickAcceptReason reason, void* record) {
  return reason == kPickOffered && (object->drawFlags & kDrawFlagPreview) == 0 &&
         IterateAcceptPick(static_cast<IterateDialogRecord*>(record), object);
}

// The pick comes from the sketch, not from a control of the dialog, so the dialog is refreshed
// explicitly.
void IteratePickedInSketch(ObjectRecord* object, void* record) {
  IteratePicked(static_cast<IterateDialogRecord*>(record), object);
  RefreshOpenDialog();
}

void IterateRefusedInSketch(ObjectRecord* object, void* record) {
  IterateRefusedPick(static_cast<IterateDialogRecord*>(record), object);
  RefreshOpenDialog();
}

}  // namespace

// Valid only after InitRecord has stored the pointer; the record does not own the data.
IterateDialogData* IterateDataOf(IterateDialogRecord* record) {
  return static_cast<IterateDialogData*>(record->values[kIterateDataValue].value.pointer);
}

// Nonzero means to depth: the first selected object is then the depth parameter. Every path
// answers success, as failures are told by alerts where they are told at all.
ResultCode RunIterateCommand(std::uint32_t toDepth) {
  if (CurrentSketch == nullptr || CurrentSketch->selectionHead == nullptr) return kResultSuccess;
  // Data and record live on this stack frame, and the dialog and the picking callbacks work on
  // them by pointer, so both must end before the function returns.
  IterateDialogData data{};
  if (!GatherIteratePreImages(&data, toDepth != 0)) {
    FreeIterateDialogData(&data);
    return kResultSuccess;
  }
  IterateDialogRecord record{};
  InitRecord(&record, &data);
  SetPrompt(&data);
  bool accepted = false;
  if (ScanIterateCandidates(&data)) {
    RefreshEnableStates(&record);
    SelectCurrentPreImage(&data);
    // Picking runs only around the dialog and is ended before the marks are removed, because
    // accepting a pick reads those marks.
    BeginObjectPicking(AcceptIteratePick, IteratePickedInSketch, IterateRefusedInSketch, &record);
    accepted = RunDialogByKind(kIterateDialog, &record, IterateDialogCallback, kIterateHelpTopic, 1) == 1;
    EndObjectPicking();
  }
  // Needed also when the scan failed, since it may have flagged objects before finding a kind
  // missing.
  UnmarkRole(kCandidateRole);
  DeselectAll();
  if (accepted) {
    // Building with ghost off first deletes the dimmed rule, then makes the lasting one from the
    // mapping, options and seed the dialog ended with.
    ObjectRecord* rule = BuildIteratePreview(&record, false);
    State.tabulate = record.values[kIterateTabulateValue].value.integer;
    if (rule != nullptr) {
      for (std::uint32_t i = 0; i < PointerListLength(rule->children); ++i) {
        SelectIfShownDefined(static_cast<ObjectRecord*>(PointerListAt(rule->children, i)));
      }
    } else {
      // The preview existed, so only memory can fail here: the sketch is as it was before the
      // command, its pre-images selected again as they are when the dialog is cancelled.
      SelectShownDefinedPreImages(&data);
      (void)AlertByCode(kResultOutOfMemory, false);
    }
  } else {
    // The ghost is a real object in the sketch and has to be deleted here, before its pointer is
    // lost with the data.
    RemovePreview(&data);
    SelectShownDefinedPreImages(&data);
  }
  UpdateSketchViews(false);
  FreeIterateDialogData(&data);
  return kResultSuccess;
}

// Brings everything up to date after a change: pending map requests first, as they reshape the
// mapping, then the ghost, then the enable states, which read the ghost's flags.
std::int32_t IterateDialogCallback(IterateDialogRecord* record) {
  IterateDialogData* data = IterateDataOf(record);
  DialogValue* values = record->values;
  const std::int32_t n = data->preImageCount;
  bool reshaped = false;
  if (values[kIterateAddMapValue].value.integer != 0) {
    // The request is used up at once, so the next call does not add another map.
    values[kIterateAddMapValue].value.integer = 0;
    // The larger array is filled before the old one is freed, so failing to get it leaves the
    // mapping as it was.
    auto* grown = AllocCoreRecords<ObjectRecord*>(static_cast<std::size_t>(n) * (data->mapCount + 1), kMemoryZeroFill);
    if (grown == nullptr) {
      SetStatus(data, kMemoryText, 0);
    } else {
      SetDepthStatus(data, record);
      for (std::int32_t map = 1; map <= data->mapCount; ++map) {
        for (std::int32_t column = 0; column < n; ++column) {
          ObjectRecord* image = EntryOf(data, map, column);
          // Unset entries of the older maps are settled as their own pre-images; only the new last
          // row starts unset.
          grown[(map - 1) * n + column] = image != nullptr ? image : data->preImages[column];
        }
      }
      FreeCoreMemory(data->images);
      data->images = grown;
      ++data->mapCount;
      data->currentColumn = 0;
      data->currentMap = data->mapCount;
      // Going from one map to two switches to the lower multi-map limit and skips point images if
      // that option is enabled. A depth of 5 drops to 3, while a depth of 2 stays.
      if (data->mapCount == 2) {
        if (Enabled(values[kIterateCreateValue])) values[kIterateCreateValue].value.integer = 1;
        values[kIterateDepthValue].limit = kMostMultiMapLevels;
        if (values[kIterateDepthValue].value.integer > kFirstDepth)
          values[kIterateDepthValue].value.integer = kFirstDepth;
      }
      reshaped = true;
    }
  }
  if (values[kIterateRemoveMapValue].value.integer != 0 && data->mapCount > 1) {
    values[kIterateRemoveMapValue].value.integer = 0;
    const std::int32_t removed = data->currentMap;
    // Closes the gap by moving the later maps down one row. Removing map 2 of 4 moves two rows of
    // n entries; the ranges overlap, hence memmove. The array keeps its size.
    std::memmove(data->images + (removed - 1) * n, data->images + removed * n,
                 static_cast<std::size_t>(data->mapCount - removed) * n * sizeof(ObjectRecord*));
    --data->mapCount;
    if (data->currentMap > data->mapCount) data->currentMap = data->mapCount;
    data->currentColumn = 0;
    if (data->mapCount == 1) {
      values[kIterateCreateValue].value.integer = 0;
      // Back to a single map the larger limit returns, but the depth itself is not raised again.
      values[kIterateDepthValue].limit = DepthMaximum(1);
    }
    data->statusText[0] = '\0';
    reshaped = true;
  }
  // Cleared also when only one map was left, so a refused request does not linger until a second
  // map exists.
  values[kIterateRemoveMapValue].value.integer = 0;
  if (reshaped) SelectCurrentPreImage(data);
  // Set when the status holds a message that a rebuild would overwrite with the depth; it holds
  // for one call only.
  if (data->skipPreviewOnce) {
    data->skipPreviewOnce = false;
  } else {
    (void)BuildIteratePreview(record, true);  // no preview leaves Iterate disabled, with the reason shown
  }
  RefreshEnableStates(record);
  data->changed = false;
  return 1;
}

// Changes the values or the current cell and sets changed, but does not rebuild the ghost itself.
// An unknown action returns without marking a change.
void IterateDialogAction(IterateDialogRecord* record, std::int32_t action) {
  IterateDialogData* data = IterateDataOf(record);
  DialogValue* values = record->values;
  const std::int32_t n = data->preImageCount;
  switch (action) {
    case kIterateAddMap:
    case kIterateRemoveMap: {
      DialogValue& request = values[action == kIterateAddMap ? kIterateAddMapValue : kIterateRemoveMapValue];
      // Only noted here; the callback resizes the mapping.
      if (Enabled(request)) request.value.integer = 1;
      break;
    }
    case kIterateAllImages:
    case kIterateNonPointImages:
      // Paired actions have consecutive numbers, so the difference is the value itself: 2 - 2 = 0
      // for all images, 3 - 2 = 1 for non-point images. The location and orbit pairs below work
      // the same way.
      if (Enabled(values[kIterateCreateValue])) values[kIterateCreateValue].value.integer = action - kIterateAllImages;
      break;
    case kIterateTabulate:
      // Toggles while enabled; a disabled option falls to 0 whatever it was.
      values[kIterateTabulateValue].value.integer =
          Enabled(values[kIterateTabulateValue]) && values[kIterateTabulateValue].value.integer == 0 ? 1 : 0;
      break;
    case kIterateSameLocations:
    case kIterateRandomLocations:
      if (!Enabled(values[kIterateMoveValue])) break;
      // Choosing random locations again while they are on draws a new arrangement; switching them
      // on the first time uses the seed already held.
      if (action == kIterateRandomLocations && values[kIterateMoveValue].value.integer != 0)
        data->seed = GetRandomSeed();
      values[kIterateMoveValue].value.integer = action - kIterateSameLocations;
      break;
    case kIterateIncreaseDepth:
    case kIterateDecreaseDepth: {
      if (data->depthParameter != nullptr) {
        SetStatus(data, kFixedDepthText, 0);
        // The ghost has not changed, and rebuilding it would replace this message with the depth
        // status.
        data->skipPreviewOnce = true;
        break;
      }
      DialogValue& depth = values[kIterateDepthValue];
      const std::int64_t wanted = depth.value.integer + (action == kIterateIncreaseDepth ? 1 : -1);
      // Held within minimum and limit: at the minimum of 1, decreasing gives 0 and is put back to
      // 1.
      depth.value.integer = wanted < depth.minimum ? depth.minimum : wanted > depth.limit ? depth.limit : wanted;
      break;
    }
    case kIterateFullOrbit:
    case kIterateFinalOnly: values[kIterateDisplayValue].value.integer = action - kIterateFullOrbit; break;
    // Adding n - 1 instead of subtracting 1 keeps the remainder from going negative: with n = 3,
    // column 0 goes to 2.
    case kIteratePreviousColumn: data->currentColumn = (data->currentColumn + n - 1) % n; break;
    case kIterateNextColumn: data->currentColumn = (data->currentColumn + 1) % n; break;
    case kIterateRowUp: StepMap(data, 1); break;
    case kIterateRowDown: StepMap(data, -1); break;
    case kIterateNextCell:
      data->currentColumn = (data->currentColumn + 1) % n;
      // Wrapping past the last column goes on in the row below. Newer maps stand higher in the
      // table, so down means a lower map number.
      if (data->currentColumn == 0) StepMap(data, -1);
      break;
    case kIteratePreviousCell:
      data->currentColumn = (data->currentColumn + n - 1) % n;
      if (data->currentColumn == n - 1) StepMap(data, 1);
      break;
    // An unset cell is treated as its own pre-image in the next build.
    case kIterateClearCell: Entry(data, data->currentMap, data->currentColumn) = nullptr; break;
    default: return;
  }
  data->changed = true;
  SelectCurrentPreImage(data);
}

std::int32_t IterateTableRows(const IterateDialogData* data) {
  return data->mapCount > kMapsWithOwnRow ? kMostRows : data->mapCount + 2;
}

// With six maps, row 3 shows map 6, row 6 shows map 3 and row 7 is the shared one, giving 0. Rows
// 1 and 2 would give numbers above the map count, so the row has to be checked first, as
// IsIterateImageCell does.
std::int32_t IterateMapOfRow(const IterateDialogData* data, std::int32_t row) {
  if (data->mapCount > kMapsWithOwnRow && row == kMostRows) return 0;
  return data->mapCount - row + 3;
}

// Inverse of IterateMapOfRow for maps with a row of their own; with six maps, maps 1 and 2 both
// give row 7.
std::int32_t IterateRowOfMap(const IterateDialogData* data, std::int32_t map) {
  if (data->mapCount <= kMapsWithOwnRow || map > data->mapCount - kMapsWithOwnRow) return data->mapCount - map + 3;
  return kMostRows;
}

// Table columns start at 1 with the labels, so pre-image columns run from 2 to n + 1. The shared
// row of the oldest maps holds no image cells.
bool IsIterateImageCell(const IterateDialogData* data, std::int32_t row, std::int32_t column) {
  return row >= 3 && row <= IterateTableRows(data) && column >= 2 && column <= data->preImageCount + 1 &&
         IterateMapOfRow(data, row) != 0;
}

ObjectRecord* IterateCellObject(const IterateDialogData* data, std::int32_t row, std::int32_t column) {
  if (column < 2 || column > data->preImageCount + 1) return nullptr;
  if (row == 1) return data->preImages[column - 2];
  if (!IsIterateImageCell(data, row, column)) return nullptr;
  return EntryOf(data, IterateMapOfRow(data, row), column - 2);
}

bool IterateDialogClickCell(IterateDialogRecord* record, std::int32_t row, std::int32_t column, bool makeCurrent) {
  IterateDialogData* data = IterateDataOf(record);
  if (!IsIterateImageCell(data, row, column)) return false;
  if (!makeCurrent) return true;
  const std::int32_t map = IterateMapOfRow(data, row);
  // Clicking the cell that is already current answers false and changes nothing, so no rebuild is
  // asked for.
  if (map == data->currentMap && column - 2 == data->currentColumn) return false;
  data->currentMap = map;
  data->currentColumn = column - 2;
  data->changed = true;
  SelectCurrentPreImage(data);
  return true;
}

// The candidate must be flagged, must differ from the current pre-image and must match its kind,
// point for point or value for value. It may already serve as an image elsewhere; IteratePicked
// sorts that out.
bool IterateAcceptPick(const IterateDialogRecord* record, const ObjectRecord* candidate) {
  const auto* data = static_cast<const IterateDialogData*>(record->values[kIterateDataValue].value.pointer);
  if (candidate == nullptr || !HasMarkFlag(kCandidateRole, candidate)) return false;
  const ObjectRecord* current = data->preImages[data->currentColumn];
  if (candidate == current) return false;
  return IsPoint(current) ? IsPoint(candidate) : IsValue(candidate);
}

void IteratePicked(IterateDialogRecord* record, ObjectRecord* candidate) {
  IterateDialogData* data = IterateDataOf(record);
  // An object is the image of at most one pre-image within a map, so picking it again moves it and
  // leaves its former cell unset. Other maps may still use it.
  for (std::int32_t column = 0; column < data->preImageCount; ++column) {
    if (Entry(data, data->currentMap, column) == candidate) Entry(data, data->currentMap, column) = nullptr;
  }
  Entry(data, data->currentMap, data->currentColumn) = candidate;
  (void)BuildIteratePreview(record, true);  // no preview leaves Iterate disabled, with the reason shown
  // Moves on only after the image is stored, since storing uses the current cell. The action also
  // marks the change and selects the next pre-image.
  IterateDialogAction(record, kIterateNextCell);
  RefreshEnableStates(record);
}

// Explains the refusal: a candidate of the same kind as the current pre-image gets the text about
// images of that kind, any other object brings back the general prompt, and a click on nothing
// clears the status.
void IterateRefusedPick(IterateDialogRecord* record, const ObjectRecord* candidate) {
  IterateDialogData* data = IterateDataOf(record);
  if (candidate == nullptr) {
    data->statusText[0] = '\0';
    return;
  }
  const ObjectRecord* current = data->preImages[data->currentColumn];
  if (IsPoint(candidate) && IsPoint(current)) {
    SetStatus(data, kImagePointsText, 0);
  } else if (IsValue(candidate) && IsValue(current)) {
    SetStatus(data, kImageValuesText, 0);
  } else {
    SetPrompt(data);
  }
}
