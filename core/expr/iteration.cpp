/*
 * Replays a construction by overwriting the live pre-images with stored geometry, updating the
 * chain objects in place and copying each result out to the rule's children. RecomputeIteration
 * fills an IterationPass that the helpers share; one work buffer in it holds the starting states,
 * a scratch block and the branch states of the levels. The depth has to be settled before that
 * buffer is sized, and the starting geometry goes back before the closing chain update. Property
 * changes come in through SetIterationProperty, which commits at once or leaves flags for the end
 * of a batch. The iteration classes reach these routines through a table that is swapped in at
 * installation.
 */
#include "core/expr/iteration.h"

#include <cstring>

#include "core/expr/calculation_objects.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/random.h"
#include "core/model/drawing/sample_records.h"
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/object_updates.h"
#include "core/model/sketch/object_record.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/class_draw_routines.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/iterations.h"
#include "core/model/objects/measurements.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_values.h"
#include "core/model/objects/path_interface.h"
#include "core/model/objects/points.h"
#include "core/model/objects/tables.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/display_metrics.h"
#include "core/model/sketch/scaled_coordinates.h"
#include "core/model/sketch/sketch_record.h"

namespace {

ObjectRecord** ParentsOf(const ObjectRecord* object, std::uint32_t* count) {
  std::uint32_t length = 0;
  auto** items = reinterpret_cast<ObjectRecord**>(PointerListItems(object->parents, &length));
  *count = length;
  return items;
}

ObjectRecord** ChildrenOf(const ObjectRecord* object, std::uint32_t* count) {
  std::uint32_t length = 0;
  auto** items = reinterpret_cast<ObjectRecord**>(PointerListItems(object->children, &length));
  *count = length;
  return items;
}

bool IsImageChild(const ObjectRecord* child) { return child->objectClass == kIteratedImageClass; }

// Null for a missing source and for a class that IsObjectClass rejects, so callers need to test
// one pointer before using the row.
const SampleRecordRow* SourceSampleRow(const ObjectRecord* source) {
  if (source == nullptr || !IsObjectClass(source->objectClass)) return nullptr;
  return SampleRowOf(ObjectClassTable[source->objectClass].sampleKind);
}

}  // namespace

// Points, measurements and calculations give up their values here; for other classes the defined
// flag is the sole thing kept, so a restore changes nothing else in them.
void SaveObjectGeometry(const ObjectRecord* object, IterationState* state) {
  *state = IterationState{object->defined, 0, 0, 0};
  switch (object->objectClass) {
    case kPointClass: {
      const RealPoint p = PointPosition(object);
      state->first = p.h;
      state->second = p.v;
      break;
    }
    case kMeasurementClass: {
      const MeasurementData* data = ObjectClassData<MeasurementData>(object);
      state->valueDefined = static_cast<std::uint32_t>(data->valueDefined);
      state->first = data->value;
      break;
    }
    case kCalculationClass:
      state->valueDefined = static_cast<std::uint32_t>(Calculation(object)->measurement.valueDefined);
      state->first = Calculation(object)->measurement.value;
      break;
    default:
      break;
  }
}

// The fields are read by the class of the object written to, not of the one saved. Measurements
// and calculations use the same two fields, so a state saved from one can be restored into the
// other.
void RestoreObjectGeometry(ObjectRecord* object, const IterationState* state) {
  object->defined = static_cast<std::uint8_t>(state->defined);
  switch (object->objectClass) {
    case kPointClass:
      ObjectClassData<PointData>(object)->position = RealPoint{state->first, state->second};
      // The position was written directly, without an object update, so the screen position is
      // brought up to date by hand. An undefined point skips this.
      if (object->defined != 0) PointScreenPosition(object);
      break;
    case kMeasurementClass: {
      MeasurementData* data = ObjectClassData<MeasurementData>(object);
      data->valueDefined = static_cast<std::int32_t>(state->valueDefined);
      data->value = state->first;
      break;
    }
    case kCalculationClass:
      Calculation(object)->measurement.valueDefined = static_cast<std::int32_t>(state->valueDefined);
      Calculation(object)->measurement.value = state->first;
      break;
    default:
      break;
  }
}

std::uint32_t NewIterationSeed() {
  // Two statements fix the order of the draws; inside one expression the order would be
  // unspecified and the same generator state could give two different seeds. Draws of 0x1234 and
  // 0xABCD give 0x1234ABCD; the mask below keeps a larger second draw out of the upper half.
  const auto high = static_cast<std::uint32_t>(CoreRandom());
  const auto low = static_cast<std::uint32_t>(CoreRandom());
  return (high << 16) | (low & 0xFFFFu);
}

std::int32_t IterationDepthFromParameter(const ObjectRecord* parameter, std::int32_t mapCount) {
  double value = 0;
  // The tests run left to right, so a missing or undefined parameter is not asked for its value;
  // the value then stays 0 and the flag tells the depth rule to disregard it.
  const bool defined = parameter != nullptr && parameter->defined != 0 && GetObjectValue(parameter, &value);
  return IterationDepthFromValue(defined, value, mapCount);
}

bool LowerIterationDepth(ObjectRecord* rule, std::int32_t* depth) {
  IterationRecord* data = IterationData(rule);
  const std::int32_t m = data->mapCount;
  const auto maximum = static_cast<std::uint32_t>(IterationSampleMaximum());
  std::int32_t wanted = *depth < 0 ? 0 : *depth;
  std::uint32_t failures = 0;
  // Each round trims the depth to the maximum and then tries to size the children. The trimming
  // stops at depth 1, so the maximum does not hold back a depth of 1 or 0.
  for (;;) {
    while (wanted > 1 && IterationImageCount(wanted, m) > maximum) --wanted;
    const std::uint32_t count = IterationImageCount(wanted, m);
    bool fitted = true;
    // A rule with an evaluation override only has its numbers settled; its children's buffers are
    // left alone.
    if (rule->evaluationOverride == kNoEvaluationOverride) {
      std::uint32_t childCount = 0;
      ObjectRecord** children = ChildrenOf(rule, &childCount);
      for (std::uint32_t i = 0; i < childCount && fitted; ++i) {
        if (IsImageChild(children[i])) {
          // The loop stops at the first child that cannot be sized. Children sized earlier in the
          // round are sized again in the next one, with the smaller count, so they end up
          // agreeing.
          fitted = ResizeIteratedImage(children[i], count);
        } else if (IsTableObject(children[i]) && NestedEvaluationDepth < 2) {
          // One row more than there are images, because row 0 holds the starting state: 6 images
          // need rows 0 to 6, which is 7.
          fitted = SetIterationTableDepth(children[i], static_cast<std::int32_t>(count) + 1);
        }
      }
    }
    if (fitted) break;
    ++failures;
    // There is no smaller depth left to try, so the loop ends here and cannot run on below 0.
    if (wanted == 0) {
      // Nothing can be recorded at all: the rule keeps depth 0 and shows nothing.
      data->depth = 0;
      data->imageCount = 0;
      data->resizeFailures = 0;
      *depth = 0;
      return false;
    }
    // Two single steps, then a jump to 2, so that short memory does not cost a retry for each
    // depth on the way down. A wanted depth of 50 that keeps failing is tried as 50, 49, 48, 2, 1
    // and 0.
    wanted = failures >= 3 && wanted > 2 ? 2 : wanted - 1;
  }
  data->resizeFailures = 0;
  // Depth and image count are stored together and must agree: a new image takes its buffer size
  // from the count, and the evaluation takes its number of levels from the depth.
  data->depth = wanted;
  data->imageCount = IterationImageCount(wanted, m);
  *depth = wanted;
  return true;
}

namespace {

// One recompute: the rule's parents split into their roles, the work buffer and the count of
// images recorded so far.
struct IterationPass {
  ObjectRecord* rule;
  IterationRecord* data;
  std::uint32_t n;
  std::uint32_t m;
  // This and the two lists below point into the rule's own parent list; nothing here is freed with
  // the pass.
  ObjectRecord** preImages;
  ObjectRecord** images;  // map-major: images[(map - 1) * n + entry]
  // The parents behind the leading ones, updated after the pre-images have moved.
  ObjectRecord** chain;
  std::uint32_t chainCount;
  ObjectRecord** children;
  std::uint32_t childCount;
  // Owned by RecomputeIteration. Block 0 is the starting geometry, block 1 is scratch, and from
  // block 2 on there are m - 1 blocks for each level; a block is n states.
  IterationState* states;
  // Also gives the table row of the next image, which is this count plus 1.
  std::uint32_t recorded;
  // Set when the points on paths are to be given new random places after each move of the
  // pre-images.
  bool randomPlaces;
};

IterationState* Block(IterationPass& pass, std::uint32_t block) { return pass.states + block * pass.n; }
// Skips the two fixed blocks and the m - 1 blocks of each level above. With n = 2 and m = 3, level
// 1 starts at state (2 + 1 * 2) * 2 = 8.
IterationState* LevelBlock(IterationPass& pass, std::int32_t level) {
  return pass.states + (2 + static_cast<std::uint32_t>(level) * (pass.m - 1)) * pass.n;
}
// Maps count from 1 and entries from 0: with n = 2, entry 1 of map 2 is images[3]. A map of 0
// would wrap the unsigned index.
ObjectRecord* ImageOf(const IterationPass& pass, std::uint32_t map, std::uint32_t entry) {
  return pass.images[(map - 1) * pass.n + entry];
}

// One forward pass in list order, so an object has to stand behind the chain objects it depends
// on, or it would be worked out from their old state.
void UpdateChain(const IterationPass& pass) {
  for (std::uint32_t i = 0; i < pass.chainCount; ++i) UpdateObject(pass.chain[i], nullptr, false);
}

// The points on paths among the images of every map, each once per slot.
template <typename Visit>
void ForEachPathImage(const IterationPass& pass, Visit visit) {
  for (std::uint32_t i = 0; i < pass.m * pass.n; ++i) {
    ObjectRecord* point = pass.images[i];
    if (point->constructionIndex != PointOnObjectConstruction) continue;
    ObjectRecord* path = ObjectParent(point, 0);
    const PathInterfaceRow* row = path != nullptr ? PathRowOfObject(path) : nullptr;
    void* stored = PathStoredParameter(point);
    // The skipped points add nothing to the running offset of the caller below. The same points
    // must therefore pass these tests in saving and in restoring, or the saved parameters would
    // land in the wrong points.
    if (row == nullptr || stored == nullptr) continue;
    visit(point, path, row, stored, PointerListLength(point->data));
  }
}

// Mode 0 sizes the buffer (the points' data, counted in 4-byte units), 1 saves the parameters
// into it, 2 draws new random ones, 3 puts the saved ones back; modes 2 and 3 update each point.
std::uint32_t IteratePathParameters(IterationPass& pass, std::int32_t mode) {
  // Advances by the same amounts in each mode, even when a copy is refused for lack of room, so
  // mode 3 finds a point's bytes where mode 1 put them.
  std::uint32_t offset = 0;
  std::uint8_t* buffer = pass.data->pathParameters;
  const std::uint32_t size = pass.data->pathParametersSize;
  ForEachPathImage(pass, [&](ObjectRecord* point, ObjectRecord* path, const PathInterfaceRow* row, void* stored,
                             std::uint32_t words) {
    const auto bytes = static_cast<std::uint32_t>(words * kObjectDataUnit);
    switch (mode) {
      case 1:
        if (buffer != nullptr && offset + bytes <= size) std::memcpy(buffer + offset, stored, bytes);
        break;
      case 2: {
        RealPoint position{0, 0};
        // The new parameter goes straight into the point's data. The position handed back is not
        // used, because the update that follows places the point from its parameter.
        row->slots.randomPoint(path, false, nullptr, stored, &position);
        UpdateObject(point, nullptr, false);
        break;
      }
      case 3:
        if (buffer != nullptr && offset + bytes <= size) std::memcpy(stored, buffer + offset, bytes);
        UpdateObject(point, nullptr, false);
        break;
      default:
        break;
    }
    offset += bytes;
  });
  // In mode 0 this total is the size the buffer needs; 0 means that no image is a point on a path
  // with a parameter of its own.
  return offset;
}

// Whether an image of map i other than its first stands among the earlier pre-images, so that
// copying entry by entry would read a pre-image already moved.
bool IterationEntryRepeats(const IterationPass& pass, std::uint32_t map) {
  // Entry 0 has no earlier pre-image to collide with. With pre-images A, B and images B, A, entry
  // 1 reads A after A has been overwritten, so the answer is true; with images B, C, B is read
  // before it is written and the answer is false.
  for (std::uint32_t entry = 1; entry < pass.n; ++entry) {
    ObjectRecord* image = ImageOf(pass, map, entry);
    for (std::uint32_t earlier = 0; earlier < entry; ++earlier) {
      if (pass.preImages[earlier] == image) return true;
    }
  }
  return false;
}

void PreImagesTakeMap(IterationPass& pass, std::uint32_t map) {
  if (IterationEntryRepeats(pass, map)) {
    IterationState* scratch = Block(pass, 1);
    // Two full loops: the images are all read before a pre-image is written, which makes swapped
    // or rotated pre-images come out right.
    for (std::uint32_t e = 0; e < pass.n; ++e) SaveObjectGeometry(ImageOf(pass, map, e), &scratch[e]);
    for (std::uint32_t e = 0; e < pass.n; ++e) RestoreObjectGeometry(pass.preImages[e], &scratch[e]);
    return;
  }
  for (std::uint32_t e = 0; e < pass.n; ++e) {
    ObjectRecord* preImage = pass.preImages[e];
    ObjectRecord* image = ImageOf(pass, map, e);
    const CopyValuesRoutine copy =
        IsObjectClass(preImage->objectClass) ? ObjectClassTable[preImage->objectClass].copyValues : nullptr;
    // The class routine takes the source first and the destination second, and is used only when
    // both objects have the same class. Otherwise the geometry goes through a temporary state, as
    // for a measurement mapped to a calculation.
    if (copy != nullptr && preImage->objectClass == image->objectClass) {
      copy(image, preImage);
      if (preImage->objectClass == kPointClass && preImage->defined != 0) PointScreenPosition(preImage);
    } else {
      IterationState state{};
      SaveObjectGeometry(image, &state);
      RestoreObjectGeometry(preImage, &state);
    }
  }
}

// Adds the source, as it stands now, to the image: first to its rectangles, then as the next
// record of its buffer.
void RecordImage(ObjectRecord* image) {
  IteratedImageRecord* data = IteratedImageData(image);
  ObjectRecord* source = ObjectParent(image, 0);
  if (source == nullptr) return;
  // An undefined source adds nothing to the rectangles, but the sampler below still writes its
  // record, so record numbers stay in step with the images.
  if (source->defined != 0) {
    data->hasImage = 1;
    const std::int16_t hidden = source->hidden;
    // The bounds call sees the source as shown, whatever its hidden flag says; the flag is put
    // back straight after, before other code can read it.
    source->hidden = kShown;
    UnionObjectBounds(&data->imageBounds, source);
    source->hidden = hidden;
    if (IsObjectClass(source->objectClass) && ObjectClassTable[source->objectClass].drawnBeyondBounds != 0) {
      ShortRectUnion(&source->drawnExtent, &image->drawnExtent);
    }
  }
  if (data->records == nullptr || data->sampler == nullptr || data->cursor == nullptr) return;
  const std::uint8_t* end = data->records + std::size_t{data->recordCount} * data->recordSize;
  // Checks room for a whole record first. Images beyond the buffer's capacity are dropped and do
  // not run past its end.
  if (data->cursor + data->recordSize > end) return;
  std::uint8_t* record = data->cursor;
  data->sampler(source, record, 0);
  // The record size was enlarged by 4 for the colour when the image was set up, so these last
  // bytes do not overlap the sampler's part: 20 bytes of sample make a record of 24, with the
  // colour at byte 20.
  if (data->perSampleColour != 0) std::memcpy(record + data->recordSize - 4, &source->colour, 4);
  data->cursor = record + data->recordSize;
}

// Gives the current state to the children, then counts it once, however many children took it.
void RecordChildren(IterationPass& pass, std::int32_t level) {
  for (std::uint32_t i = 0; i < pass.childCount; ++i) {
    ObjectRecord* child = pass.children[i];
    if (IsImageChild(child)) {
      RecordImage(child);
    } else if (IsTableObject(child) && NestedEvaluationDepth < 2) {
      // Row and level are both moved up by one, since row 0 at level 0 is the starting state. The
      // first application, at level 0, is written to row 1 with level 1.
      SetIterationTableRow(child, static_cast<std::int32_t>(pass.recorded) + 1, level + 1);
    }
  }
  ++pass.recorded;
}

// The order matters: the pre-images take the map's images while those still hold the old state,
// then the path points get new places, then the chain follows both, and only then is the result
// recorded.
void ApplyMap(IterationPass& pass, std::uint32_t map, std::int32_t level) {
  PreImagesTakeMap(pass, map);
  if (pass.randomPlaces) IteratePathParameters(pass, 2);
  UpdateChain(pass);
  RecordChildren(pass, level);
}

// The caller must enter with level below the depth, as the work buffer has no blocks for further
// levels; both calls see to that.
void EvaluateIterationLevels(IterationPass& pass, std::int32_t level) {
  const std::int32_t depth = pass.data->depth;
  // With one map there is no sibling branch to return to, so a plain loop does and no states are
  // saved. Depth 3 gives three applications.
  if (pass.m == 1) {
    for (std::int32_t a = level; a < depth; ++a) ApplyMap(pass, 1, a);
    return;
  }
  IterationState* saved = LevelBlock(pass, level);
  // Applying map 1 and descending below it changes the chain, and with it the images of the other
  // maps. Those images are therefore saved on entry. Map 1 needs no copy because it goes first,
  // while its images are untouched.
  if (level < depth) {
    for (std::uint32_t map = 2; map <= pass.m; ++map) {
      for (std::uint32_t e = 0; e < pass.n; ++e) SaveObjectGeometry(ImageOf(pass, map, e), &saved[(map - 2) * pass.n + e]);
    }
  }
  // Each branch is followed to the bottom before the next map starts. Two maps at depth 2 give the
  // order 1, 1-1, 1-2, 2, 2-1, 2-2, which is 2 + 4 = 6 images.
  for (std::uint32_t map = 1; map <= pass.m; ++map) {
    if (map > 1) {
      // Puts this map's images back as they were on entry to the level, so that the move below
      // reads those and not what the previous branch left.
      for (std::uint32_t e = 0; e < pass.n; ++e) RestoreObjectGeometry(ImageOf(pass, map, e), &saved[(map - 2) * pass.n + e]);
    }
    ApplyMap(pass, map, level);
    if (level < depth - 1) EvaluateIterationLevels(pass, level + 1);
  }
}

// Rewinds the image for a new pass: writing starts at the first record, the rectangles start empty
// so that the unions cover this pass alone, and the sampler is made again for the present source.
void ResetImage(ObjectRecord* image) {
  IteratedImageRecord* data = IteratedImageData(image);
  const SampleRecordRow* row = SourceSampleRow(ObjectParent(image, 0));
  data->cursor = data->records;
  data->sampler = row != nullptr ? row->makerFactory(ObjectParent(image, 0), 1, data->samplerState) : nullptr;
  // Hit tests refuse a stale image until a rectangle test has cleared the flag.
  data->stale = 1;
  ShortRectSetEmpty(&data->imageBounds);
  ShortRectSetEmpty(&image->drawnExtent);
  data->hasImage = 0;
}

}  // namespace

// Leaves the sketch's geometry as it found it; what remains are the children's records, rows and
// rectangles. The early returns stand before the first object is moved, so they have nothing to
// put back.
void RecomputeIteration(ObjectRecord* rule) {
  NestedEvaluation nested;
  IterationRecord* data = IterationData(rule);
  std::int32_t depth = data->depth;
  // The answer is not needed: on failure the stored depth is 0, and the code below reads the
  // stored depth, not this local.
  LowerIterationDepth(rule, &depth);
  ShortRectSetEmpty(&rule->bounds);
  rule->defined = 0;
  IterationPass pass{};
  pass.rule = rule;
  pass.data = data;
  pass.n = data->preImageCount;
  // A map count of 0 is taken as 1, since the block arithmetic uses m - 1 on an unsigned number
  // and would wrap.
  pass.m = data->mapCount > 0 ? data->mapCount : 1;
  pass.children = ChildrenOf(rule, &pass.childCount);
  if (pass.childCount == 0) return;
  std::uint32_t parentCount = 0;
  ObjectRecord** parents = ParentsOf(rule, &parentCount);
  const std::uint32_t leading = IterationLeadingParents(rule);
  // Leading parents beyond the list's length would make the chain count below wrap to a huge
  // number.
  if (pass.n == 0 || leading > parentCount) return;
  // A rule to a depth has the depth parameter as parent 0, which moves the rest up by one. With n
  // = 2 and m = 2, its pre-images are parents 1 and 2 and its images parents 3 to 6.
  const std::uint32_t first = rule->constructionIndex == IterationRuleToDepthConstruction ? 1 : 0;
  pass.preImages = parents + first;
  pass.images = parents + first + pass.n;
  pass.chain = parents + leading;
  pass.chainCount = parentCount - leading;

  // The buffer is resized only when the points' total size has changed; otherwise the old one
  // serves again.
  const std::uint32_t pathBytes = IteratePathParameters(pass, 0);
  if (pathBytes != data->pathParametersSize) {
    void* block = data->pathParameters;
    if (pathBytes == 0) {
      FreeIterationPathParameters(rule);
    } else if (block == nullptr ? (block = AllocCoreMemory(pathBytes, 0)) != nullptr
                                : ReallocCoreMemory(&block, pathBytes, false)) {
      data->pathParameters = static_cast<std::uint8_t*>(block);
      data->pathParametersSize = pathBytes;
    }
  }
  // A failed allocation leaves the stored size different from the one needed. The pass then goes
  // on without saving or redrawing path places.
  const bool withPaths = data->pathParameters != nullptr && data->pathParametersSize == pathBytes;
  pass.randomPlaces = withPaths && data->randomLocations != 0;

  // Worked out in 64 bits so that large depths do not wrap. With n = 2, m = 3 and depth 4 this is
  // 2 * (2 * 4 + 2) = 20 states.
  const std::uint64_t stateCount =
      std::uint64_t{pass.n} * ((std::uint64_t{pass.m} - 1) * static_cast<std::uint64_t>(data->depth) + 2);
  pass.states = static_cast<IterationState*>(AllocCoreMemory(stateCount * sizeof(IterationState), kMemoryNoCushion));
  if (pass.states == nullptr) return;

  std::uint32_t savedSeed = 0;
  if (withPaths) {
    savedSeed = GetRandomSeed();
    // Starting from the rule's own seed makes a recompute draw the same random places again. The
    // program's generator gets its former seed back at the end, so other users of random numbers
    // notice nothing.
    SetRandomSeed(data->seed);
    IteratePathParameters(pass, 1);
  }
  for (std::uint32_t i = 0; i < pass.childCount; ++i) {
    if (IsImageChild(pass.children[i])) ResetImage(pass.children[i]);
  }
  // From here on the pre-images are moved, and block 0 is the only copy of their starting
  // geometry.
  for (std::uint32_t e = 0; e < pass.n; ++e) SaveObjectGeometry(pass.preImages[e], &Block(pass, 0)[e]);
  if (NestedEvaluationDepth < 2) {
    for (std::uint32_t i = 0; i < pass.childCount; ++i) {
      if (IsTableObject(pass.children[i])) SetIterationTableRow(pass.children[i], 0, 0);
    }
  }
  if (data->depth > 0) EvaluateIterationLevels(pass, 0);
  // With one map the live sources now stand at the last image, so a point's final place can be
  // read directly. This must come before the pre-images are put back. At depth 0 it is the
  // starting place.
  if (pass.m == 1) {
    for (std::uint32_t i = 0; i < pass.childCount; ++i) {
      ObjectRecord* image = pass.children[i];
      ObjectRecord* source = IsImageChild(image) ? ObjectParent(image, 0) : nullptr;
      if (source == nullptr || source->objectClass != kPointClass) continue;
      IteratedImageRecord* imageData = IteratedImageData(image);
      imageData->terminalDefined = source->defined;
      imageData->terminalX = PointPosition(source).h;
      imageData->terminalY = PointPosition(source).v;
    }
  }
  for (std::uint32_t e = 0; e < pass.n; ++e) RestoreObjectGeometry(pass.preImages[e], &Block(pass, 0)[e]);
  // Classes drawn within their bounds use the collected bounds as the drawn extent; for the others
  // RecordImage has already joined the drawn extents one by one.
  for (std::uint32_t i = 0; i < pass.childCount; ++i) {
    ObjectRecord* image = pass.children[i];
    if (!IsImageChild(image)) continue;
    const ObjectRecord* source = ObjectParent(image, 0);
    if (source != nullptr && IsObjectClass(source->objectClass) &&
        ObjectClassTable[source->objectClass].drawnBeyondBounds == 0) {
      image->drawnExtent = IteratedImageData(image)->imageBounds;
    }
  }
  FreeCoreMemory(pass.states);
  if (withPaths) {
    // Path points go back after the pre-images and before the chain, so that the last chain update
    // works from the full starting state.
    IteratePathParameters(pass, 3);
    SetRandomSeed(savedSeed);
  }
  // Until this runs the chain objects still show the last image recorded.
  UpdateChain(pass);
}

namespace {

void RecomputeSlot(ObjectRecord* rule, ObjectRecord**) { RecomputeIteration(rule); }

void RecomputeFromParameter(ObjectRecord* rule, ObjectRecord** parents) {
  IterationRecord* data = IterationData(rule);
  // The depth is taken from the parameter afresh each time, so one that was lowered for lack of
  // memory is tried in full again at the next recompute.
  data->depth = IterationDepthFromParameter(parents[0], data->mapCount);
  RecomputeIteration(rule);
}

// The parents must be in place first: parent 0 is the source, parent 1 the rule, and the rule's
// image count sizes the buffer.
bool InitImage(ObjectRecord* image, void*) {
  IteratedImageRecord* data = IteratedImageData(image);
  // Zeroed first, so that an image without a buffer has null pointers, which RecordImage tests
  // before writing.
  std::memset(data, 0, sizeof *data);
  ObjectRecord* source = ObjectParent(image, 0);
  ObjectRecord* rule = ObjectParent(image, 1);
  const SampleRecordRow* row = SourceSampleRow(source);
  if (rule == nullptr || rule->objectClass != kIterationRuleClass || row == nullptr) return false;
  const std::uint32_t count = IterationData(rule)->imageCount;
  data->perSampleColour = source->constructionIndex == ParametricColourConstruction ? 1 : 0;
  std::int32_t headerSize = 0;
  std::int32_t recordSize = 0;
  row->recordSize(source, true, &headerSize, &recordSize);
  recordSize += data->perSampleColour != 0 ? 4 : 0;
  // The sampler's header is kept inside the image record, so one larger than that field is
  // refused, not truncated.
  if (recordSize <= 0 || headerSize > static_cast<std::int32_t>(sizeof data->samplerState)) return false;
  data->recordSize = static_cast<std::uint32_t>(recordSize);
  ShortRectSetEmpty(&data->imageBounds);
  const std::int32_t mode = CurrentSketch != nullptr ? CurrentSketch->creationMode : 0;
  // In these creation modes the image succeeds without a buffer; its record size is already set
  // for a later resize.
  if (mode >= 2 && mode <= 4) return true;
  return ResizeIteratedImage(image, count);
}

bool HitTest(ShortPoint probe, ObjectRecord* image) {
  IteratedImageRecord* data = IteratedImageData(image);
  if (data->stale != 0) return false;
  const SampleRecordRow* row = SourceSampleRow(ObjectParent(image, 0));
  if (row == nullptr || row->hitTest == nullptr) return false;
  const SampleOwner owner{false, true, data->samplerState};
  return row->hitTest(probe, &owner, WalkIteratedImageRecords, image);
}

bool InRect(const ShortRect* rect, ObjectRecord* image) {
  IteratedImageRecord* data = IteratedImageData(image);
  // Cleared before the test, whatever its outcome, so a rectangle test is what makes the new
  // records open to hit tests.
  data->stale = 0;
  const SampleRecordRow* row = SourceSampleRow(ObjectParent(image, 0));
  if (row != nullptr && row->rectTest != nullptr) {
    const SampleOwner owner{false, true, data->samplerState};
    return row->rectTest(rect, &owner, WalkIteratedImageRecords, image);
  }
  // Without a rectangle routine the image counts as inside only when its bounds lie wholly within
  // the rectangle, edges included.
  const ShortRect& bounds = image->bounds;
  return bounds.left >= rect->left && bounds.top >= rect->top && bounds.right <= rect->right &&
         bounds.bottom <= rect->bottom;
}

// The records are made again in the pass's scaled coordinates, drawn, and made once more for the
// screen, with the screen's metrics and no scaling, so that the view keeps its own records.
void ScaledDraw(DrawingPort* port, ObjectRecord* image) {
  ObjectRecord* rule = ObjectParent(image, 1);
  if (rule == nullptr) return;
  // The rule goes first because its recompute writes the records that the image's update and
  // drawing then use.
  UpdateObject(rule, nullptr, false);
  UpdateObject(image, nullptr, false);
  const DrawRoutine draw = InstalledClassDrawRoutines(kIteratedImageClass).draw;
  if (draw != nullptr) draw(port, image);
  // Both globals are saved after the drawing and put back at the end, so the rest of the scaled
  // pass goes on with its own metrics.
  const DisplayMetricsRecord saved = DisplayMetrics;
  const ScaledDrawState scaled = ScaledDrawing;
  InitDisplayMetrics();
  ScaledDrawing.scaledDrawing = 0;
  UpdateObject(rule, nullptr, false);
  UpdateObject(image, nullptr, false);
  ScaledDrawing = scaled;
  DisplayMetrics = saved;
}

const IterationClassRoutines kRoutines = {RecomputeSlot, RecomputeFromParameter, InitImage, HitTest, InRect, ScaledDraw};
const IterationClassRoutines* SavedRoutines = nullptr;
CORE_STATE(SavedRoutines);

// Kept as two flags so that the end of a batch can tell a full recompute from a mere redraw,
// whatever order the changes came in.
void NoteBatch(IterationRecord* data, bool recompute) {
  if (recompute) {
    data->batchRecompute = 1;
  } else {
    data->batchRedraw = 1;
  }
}

// Applies a change now, or notes it while a batch is open.
void ApplyChange(ObjectRecord* rule, bool recompute) {
  IterationRecord* data = IterationData(rule);
  if (data->batchOpen != 0) {
    NoteBatch(data, recompute);
    return;
  }
  CommitIterationChange(rule, recompute);
}

}  // namespace

void SetIterationProperty(ObjectRecord* rule, std::int32_t property, std::int32_t value) {
  if (rule == nullptr || rule->objectClass != kIterationRuleClass) return;
  IterationRecord* data = IterationData(rule);
  // A rule in a custom tool's step table only keeps the value; the tool recomputes when played.
  const bool live = rule->evaluationOverride == kNoEvaluationOverride;
  switch (property) {
    case kIterationDepthProperty: {
      if (value == data->depth) return;
      std::int32_t depth = value;
      if (!live) {
        data->depth = depth < 0 ? 0 : depth;
        data->imageCount = IterationImageCount(data->depth, data->mapCount);
        return;
      }
      // The new depth and the buffers take effect here even while a batch is open; only the
      // recompute waits for the batch to end.
      LowerIterationDepth(rule, &depth);
      ApplyChange(rule, true);
      return;
    }
    case kIterationFinalOnlyProperty: {
      const std::uint32_t on = value != 0 ? 1 : 0;
      if (on == data->finalOnly) return;
      data->finalOnly = on;
      // This property does not alter the records, so a redraw is enough.
      if (live) ApplyChange(rule, false);
      return;
    }
    case kIterationSeedProperty: {
      // 0 asks for a fresh seed, so a caller cannot set the seed 0 itself by passing it.
      const std::uint32_t seed = value == 0 ? NewIterationSeed() : static_cast<std::uint32_t>(value);
      if (seed == data->seed) return;
      data->seed = seed;
      // The seed is stored in any case, but a recompute is worth its cost only when there are path
      // points placed at random.
      if (live && data->randomLocations != 0 && data->pathParameters != nullptr) ApplyChange(rule, true);
      return;
    }
    case kIterationRandomProperty: {
      const std::uint32_t on = value != 0 ? 1 : 0;
      if (on == data->randomLocations) return;
      data->randomLocations = on;
      if (live && data->pathParameters != nullptr) ApplyChange(rule, true);
      return;
    }
    case kIterationBeginBatch:
      data->batchOpen = 1;
      data->batchRecompute = 0;
      data->batchRedraw = 0;
      return;
    case kIterationEndBatch: {
      // An end without a begin does nothing, so flags from an earlier batch cannot be committed
      // twice.
      if (data->batchOpen == 0) return;
      data->batchOpen = 0;
      const bool recompute = data->batchRecompute != 0;
      const bool redraw = data->batchRedraw != 0;
      data->batchRecompute = 0;
      data->batchRedraw = 0;
      // Several changes lead to one commit, and a recompute takes precedence, since it redraws as
      // well.
      if (live && (recompute || redraw)) CommitIterationChange(rule, recompute);
      return;
    }
    default:
      return;
  }
}

void CommitIterationChange(ObjectRecord* rule, bool recompute) {
  if (CurrentSketch == nullptr) return;
  if (recompute) {
    ObjectRecord* chain = rule;
    // The link may still hold an older chain, so it is cut to make the rule the sole starting
    // member before its descendants are collected.
    rule->chainLink = nullptr;
    CollectDescendants(&chain, true);
    UpdateAndRedrawEach(chain, true, nullptr);
    return;
  }
  std::uint32_t childCount = 0;
  ObjectRecord** children = ChildrenOf(rule, &childCount);
  for (std::uint32_t i = 0; i < childCount; ++i) InvalidateObject(children[i]);
}

bool AdjustSelectedIterations(std::int32_t mode, std::int32_t amount) {
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return false;
  // Each rule once: the selection is short, so the rules seen so far are searched.
  constexpr std::uint32_t kMostRules = 64;
  ObjectRecord* rules[kMostRules];
  std::uint32_t ruleCount = 0;
  // Stops at 64 different rules, the size of the array; rules further along the selection are left
  // unchanged.
  for (ObjectRecord* each = sketch->selectionHead; each != nullptr && ruleCount < kMostRules; each = each->selectionLink) {
    // The rule is parent 1 of an iterated image but parent 0 of an iteration table. Other selected
    // objects leave this null and are passed over.
    ObjectRecord* rule = nullptr;
    if (each->objectClass == kIteratedImageClass) rule = ObjectParent(each, 1);
    if (each->objectClass == kTableClass && IsIterationTable(each)) rule = ObjectParent(each, 0);
    if (rule == nullptr || rule->objectClass != kIterationRuleClass) continue;
    bool seen = false;
    for (std::uint32_t i = 0; i < ruleCount && !seen; ++i) seen = rules[i] == rule;
    if (!seen) rules[ruleCount++] = rule;
  }
  bool done = false;
  for (std::uint32_t i = 0; i < ruleCount; ++i) {
    ObjectRecord* rule = rules[i];
    IterationRecord* data = IterationData(rule);
    if (mode == kIterationDepthProperty) {
      const std::int32_t depth = data->depth + amount;
      // A rule at depth 1 asked for a step of -1 would reach 0, so it keeps its depth, while the
      // other rules still take their step.
      if (depth <= 0) continue;
      SetIterationProperty(rule, kIterationDepthProperty, depth);
      done = true;
    } else if (mode == kIterationSeedProperty) {
      if (data->pathParameters == nullptr) continue;
      // The first use on a rule with fixed places switches random places on with the seed it has;
      // later uses pass 0 to draw a new seed.
      if (data->randomLocations != 0) {
        SetIterationProperty(rule, kIterationSeedProperty, 0);
      } else {
        SetIterationProperty(rule, kIterationRandomProperty, 1);
      }
      done = true;
    } else {
      SetIterationProperty(rule, mode, amount);
      done = true;
    }
  }
  return done;
}

// The table in force before is kept, so that uninstalling can put it back.
void InstallIterationClass() { SavedRoutines = SetIterationClassRoutines(&kRoutines); }

void UninstallIterationClass() {
  SetIterationClassRoutines(SavedRoutines);
  SavedRoutines = nullptr;
}
