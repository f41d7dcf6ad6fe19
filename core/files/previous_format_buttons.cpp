// Animate buttons of the previous format: their targets' settings and, for targets that do not
// move on their stored path, the hidden buttons and points that carry them there.
#include "core/files/previous_format_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include "core/expr/calculation_objects.h"
#include "core/expr/loci.h"
#include "core/expr/parameters.h"
#include "core/files/document_file.h"
#include "core/files/file_progress.h"
#include "core/files/font_records.h"
#include "core/files/label_stream_record.h"
#include "core/files/object_header_record.h"
#include "core/files/previous_format_calculation.h"
#include "core/files/previous_format_records.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/foundation/platform_text.h"
#include "core/model/documents/document_record.h"
#include "core/model/drawing/sketch_extents.h"
#include "core/model/graph/object_creation.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/object_visibility.h"
#include "core/model/graph/selection.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/action_buttons.h"
#include "core/model/objects/animation_settings.h"
#include "core/model/objects/button_face.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/tables.h"
#include "core/model/objects/text_objects.h"
#include "core/model/objects/transform_records.h"
#include "core/model/objects/transformations.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"
#include "core/services/fonts.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/stack.h"
#include "core/text/objects/previous_table.h"

namespace previous_format {

namespace {

// The settings of an old animate target: its direction and speed.
AnimationSettingsRecord PreviousAnimationSettings(const PreviousAnimateTarget& target) {
  // Speeds 0 to 2 go into the low bits as they are and anything larger falls back to 1, so a big
  // number cannot spread into the higher bits of the word. Speed 7 with direction 1 gives 1 plus
  // the shifted bidirectional value; a direction other than 1 or 2 adds nothing.
  std::uint32_t word = target.speed <= 2 ? target.speed : 1u;
  if (target.direction == 1) word |= kAnimateBidirectional << kAnimateDirectionShift;
  if (target.direction == 2) word |= kAnimateOnceOnly;
  return ExpandCompactAnimationSettings(word);
}

// Packs the records into one list block, with record i starting at kAnimationSettingsBytes times
// i. A count of 0 asks for an empty block. On success the caller holds the block and hands it on
// as button data.
[[nodiscard]] bool SettingsBlock(const AnimationSettingsRecord* records, std::uint32_t count, PointerList* data) {
  const std::uint32_t words = kAnimationSettingsWords * count;
  if (!PointerListNew(words, words, data)) return false;
  std::memset(PointerListData(*data), 0, words * sizeof(PoolWord));
  auto* bytes = reinterpret_cast<std::uint8_t*>(PointerListData(*data));
  for (std::uint32_t i = 0; i < count; ++i) std::memcpy(bytes + kAnimationSettingsBytes * i, &records[i], sizeof records[i]);
  return true;
}

}  // namespace

// Builds one helper from its parents and an optional data block, where 0 means no block. The
// function takes over data: it frees it when the parent list cannot be made and otherwise passes
// it on with the list to ConstructObject, so callers must not free or reuse it after the call.
ObjectRecord* HelperObject(std::int32_t construction, void* attributes, std::initializer_list<ObjectRecord*> parents,
                           PointerList data) {
  PointerList list = 0;
  if (!PointerListNew(static_cast<std::uint32_t>(parents.size()), 0, &list)) {
    if (data != 0) PointerListFree(&data);
    return nullptr;
  }
  for (ObjectRecord* parent : parents) {
    if (!PointerListAppend(&list, parent)) {
      PointerListFree(&list);
      if (data != 0) PointerListFree(&data);
      return nullptr;
    }
  }
  CreationOptions options;
  // Asks for a new object even where an equal one exists. Callers register the result with Keep
  // and a failed button ends in DeleteAll, so an object already in the sketch must not come back
  // from here.
  options.allowReuse = false;
  return ConstructObject(construction, attributes, list, data, options).object;
}

namespace {

// The order of the targets matters for a move button: the object that moves comes first and its
// destination second.
ObjectRecord* HelperButton(std::int32_t action, std::uint16_t parameter, std::initializer_list<ObjectRecord*> targets,
                           PointerList data = 0) {
  ButtonAttributes button{};
  button.action = action;
  button.parameter = parameter;
  return HelperObject(ActionButtonConstruction, &button, targets, data);
}

// An animate target that is not a point moving on its stored path: a hidden point on the path
// is animated, and the target is moved onto it and kept there by a presentation of move and
// animate buttons, which stands for the target in the group. Null when memory ran out.
ObjectRecord* BuildPreviousMotionHelper(ObjectRecord* target, ObjectRecord* path, AnimationSettingsRecord settings,
                                        BuiltHelpers* helpers) {
  // randomPoint is called below and parameterWords is the length of the block it fills, so a path
  // without either cannot carry a hidden point.
  const PathInterfaceRow* row = PathRowOfObject(path);
  if (row == nullptr || row->slots.randomPoint == nullptr || row->parameterWords == 0) return nullptr;
  PointerList placed = 0;
  if (!PointerListNew(row->parameterWords, row->parameterWords, &placed)) return nullptr;
  std::memset(PointerListData(placed), 0, row->parameterWords * sizeof(PoolWord));
  RealPoint at{};
  // Fills the zeroed block with the parameters of some place on the path; the block then becomes
  // the stored data of the hidden point. The coordinates in at are not used afterwards.
  row->slots.randomPoint(path, true, nullptr, PointerListData(placed), &at);
  ObjectRecord* onPath = HelperObject(PointOnObjectConstruction, nullptr, {path}, placed);
  if (!helpers->Keep(onPath)) return nullptr;
  // A translation by a thousandth of a pixel each way, as pixels, shown value and unit.
  PointerList nudge = 0;
  const std::uint32_t words = static_cast<std::uint32_t>(TransformKindTable[TransformKindOf(TranslateFixedRectangularConstruction)].liveWords);
  if (!PointerListNew(words, words, &nudge)) return nullptr;
  std::memset(PointerListData(nudge), 0, words * sizeof(PoolWord));
  auto* bytes = reinterpret_cast<std::uint8_t*>(PointerListData(nudge));
  const double tiny = 0.001;
  // Each of the two distances takes kStoredDistanceSize bytes: 0.001 as pixels at offset 0, 0.001
  // again as the shown value at offset 8, and the unit left at the zero fill.
  for (std::uint32_t distance = 0; distance < 2; ++distance) {
    std::memcpy(bytes + kStoredDistanceSize * distance, &tiny, sizeof tiny);
    std::memcpy(bytes + kStoredDistanceSize * distance + 8, &tiny, sizeof tiny);
  }
  // This point has onPath as its parent, so it goes along with the moving point at a constant tiny
  // distance.
  ObjectRecord* beside = HelperObject(TranslateFixedRectangularConstruction, nullptr, {onPath}, nudge);
  if (!helpers->Keep(beside)) return nullptr;
  // First step: the hidden point jumps towards the target. It stays bound to the path, so the
  // motion starts from the target's position as far as the path allows, not from the random place.
  ObjectRecord* toTarget = HelperButton(kButtonMove, kMoveInstant, {onPath, target});
  if (!helpers->Keep(toTarget)) return nullptr;
  // Second step: the target jumps next to the point, not onto it, so a small gap is left when the
  // following move begins.
  ObjectRecord* aside = HelperButton(kButtonMove, kMoveInstant, {target, beside});
  if (!helpers->Keep(aside)) return nullptr;
  // On a path with ends the point goes back and forth.
  if (row->slots.endKind != nullptr && row->slots.endKind(path) != 0) {
    // The old direction bits are cleared first, since an or alone would mix the two values; the
    // other flags stay. The settings are a copy, so the caller's array is unchanged.
    settings.flags = (settings.flags & ~kAnimateDirectionMask) | kAnimateBidirectional << kAnimateDirectionShift;
  }
  PointerList animation = 0;
  if (!SettingsBlock(&settings, 1, &animation)) return nullptr;
  ObjectRecord* animate = HelperButton(kButtonAnimate, 0, {onPath}, animation);
  if (!helpers->Keep(animate)) return nullptr;
  constexpr std::uint16_t kMoveFast = 2;
  // The destination is itself being animated while this move runs, which is what carries the
  // target along the path.
  ObjectRecord* follow = HelperButton(kButtonMove, kMoveFast, {target, onPath});
  if (!helpers->Keep(follow)) return nullptr;
  // The animation and the following move have to run together, so they get a presentation of their
  // own with parameter 0. The outer one uses kPresentSequence, because both jumps must be over
  // before the motion starts.
  ObjectRecord* together = HelperButton(kButtonPresent, 0, {animate, follow});
  if (!helpers->Keep(together)) return nullptr;
  ObjectRecord* sequence = HelperButton(kButtonPresent, kPresentSequence, {toTarget, aside, together});
  return helpers->Keep(sequence) ? sequence : nullptr;
}

}  // namespace

// Resolves the stored targets and paths, then picks one of two forms. If every target is a point
// on its stored path, the button animates the targets directly; otherwise it becomes a
// presentation with one part button per target. Three targets of which one is off its path give
// two plain animate buttons and one motion sequence as parents.
[[nodiscard]] ResultCode PreparePreviousAnimation(Reader& reader, std::uint32_t number, PendingObject& pending,
                                                  PointerList* parents, BuiltHelpers* helpers) {
  // The list passed in is discarded and rebuilt. The failure branch tests the handle again, so it
  // has to read zero after this free.
  if (*parents != 0) PointerListFree(parents);
  const std::uint32_t count = pending.targetCount;
  // The spare entry keeps the requested size above zero for a button without targets, so a null
  // can be taken as memory running out.
  auto* targets = AllocCoreRecords<ObjectRecord*>(count + 1u, kMemoryZeroFill);
  auto* paths = AllocCoreRecords<ObjectRecord*>(count + 1u, kMemoryZeroFill);
  auto* settings = AllocCoreRecords<AnimationSettingsRecord>(count + 1u, kMemoryZeroFill);
  ResultCode result = targets == nullptr || paths == nullptr || settings == nullptr ? kResultOutOfMemory : kResultSuccess;
  bool direct = true;
  for (std::uint32_t i = 0; i < count && result == kResultSuccess; ++i) {
    RaiseResult(&result, NumberedObject(reader, number, pending.targets[i].target, &targets[i]));
    RaiseResult(&result, NumberedObject(reader, number, pending.targets[i].path, &paths[i]));
    // Leaves before the lines below read through targets[i], which may still be null after a
    // failed lookup.
    if (result != kResultSuccess) break;
    settings[i] = PreviousAnimationSettings(pending.targets[i]);
    direct = direct && targets[i]->constructionIndex == PointOnObjectConstruction && ObjectParent(targets[i], 0) == paths[i];
  }
  if (result == kResultSuccess && (count == 0 || direct)) {
    // Targets and settings are written in the same order, so record i of the block belongs to
    // parent i.
    if (!PointerListNew(count, 0, parents) || !SettingsBlock(settings, count, &pending.buttonData)) result = kResultOutOfMemory;
    for (std::uint32_t i = 0; i < count && result == kResultSuccess; ++i) {
      if (!PointerListAppend(parents, targets[i])) result = kResultOutOfMemory;
    }
  } else if (result == kResultSuccess) {
    // BuildPreviousMotionHelper keeps up to eight objects for a target, from the hidden point to
    // the final sequence, so three targets need room for 24. Another Keep there means raising this
    // factor.
    helpers->room = 8 * count;
    // This is a pointer into pending, not a copy, so pending has to stay in place while the
    // helpers are in use.
    helpers->style = &pending.style;
    helpers->objects = AllocCoreRecords<ObjectRecord*>(helpers->room, kMemoryZeroFill);
    if (helpers->objects == nullptr || !PointerListNew(count, 0, parents)) result = kResultOutOfMemory;
    for (std::uint32_t i = 0; i < count && result == kResultSuccess; ++i) {
      ObjectRecord* part = nullptr;
      if (targets[i]->constructionIndex == PointOnObjectConstruction && ObjectParent(targets[i], 0) == paths[i]) {
        PointerList one = 0;
        if (SettingsBlock(&settings[i], 1, &one)) part = HelperButton(kButtonAnimate, 0, {targets[i]}, one);
        if (!helpers->Keep(part)) result = kResultOutOfMemory;
      } else if (paths[i]->objectClass == kCoordinateSystemClass) {
        // One target with a coordinate system as its path gives up the whole button, not just that
        // target.
        result = kObjectsNotRecognised;
      } else {
        part = BuildPreviousMotionHelper(targets[i], paths[i], settings[i], helpers);
        if (part == nullptr) result = kResultOutOfMemory;
      }
      if (result == kResultSuccess && !PointerListAppend(parents, part)) result = kResultOutOfMemory;
    }
    // The parents are now buttons, not points, so the action has to change from animating them to
    // presenting them.
    pending.button.action = kButtonPresent;
  }
  // A button is built completely or not at all: the helpers made for earlier targets go too, and
  // leftOut records that the object was dropped.
  if (result != kResultSuccess) {
    if (*parents != 0) PointerListFree(parents);
    helpers->DeleteAll();
    pending.leftOut = true;
  }
  FreeCoreMemory(settings);
  FreeCoreMemory(paths);
  FreeCoreMemory(targets);
  return result;
}

}  // namespace previous_format
