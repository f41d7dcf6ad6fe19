/*
 * Finds the arrow handles at a curve's two ends and drags them to change the curve's domain, with
 * an undo step that swaps the domain in and out. A drag begins with a hit test, estimates how far
 * the domain moves per pixel, records the undo step and parks its state in ActiveDrag. Each motion
 * then works from that state, and ending the drag frees it. Motions without an active drag do
 * nothing.
 */
#include "core/expr/curve_handles.h"

#include <cmath>
#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/foundation/owned_handle.h"
#include "core/model/graph/object_updates.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/curves.h"

namespace {

// The chunk's payload: the curve (a native reference), then the domain's start and end.
struct CurveDomainChunk {
  ObjectRecord* curve;
  double start;
  double end;
};

constexpr std::int16_t kHandleReach = 4;

struct CurveHandleDrag {
  ObjectRecord* curve;
  // The domain as it was when the drag began; each motion starts again from these two values.
  double start;
  double end;
  bool startHandle;
  double perPixel;       // change of the dragged end per pixel
  double directionH;     // the curve's direction at the handle
  double directionV;
  ShortPoint position;
  ObjectRecord** updates;  // the curve and its dependents, null-terminated
};

CurveHandleDrag* ActiveDrag = nullptr;

// Frees the update list before the record that points to it, then clears the pointer so that a
// second call does nothing.
void FreeDrag() {
  if (ActiveDrag == nullptr) return;
  FreeCoreMemory(ActiveDrag->updates);
  FreeCoreMemory(ActiveDrag);
  ActiveDrag = nullptr;
}
CORE_STATE_FREED(ActiveDrag, FreeDrag);

// Tests a square around the handle, not a circle: offsets of 4 and 4 still hit, 5 and 0 do not.
bool Near(ShortPoint a, ShortPoint b) {
  return std::abs(a.h - b.h) <= kHandleReach && std::abs(a.v - b.v) <= kHandleReach;
}

ShortPoint RoundedSample(ObjectRecord* curve, std::int32_t index) {
  // Halves round upwards for either sign: 2.5 becomes 3 and -2.5 becomes -2.
  const PointSample* sample = CurvePointSample(curve, index);
  return ShortPoint{static_cast<std::int16_t>(std::floor(sample->x + 0.5)),
                    static_cast<std::int16_t>(std::floor(sample->y + 0.5))};
}

// The curve, then everything that depends on it, ordered for updating and ended by null; null
ObjectRecord** CollectUpdates(ObjectRecord* curve) {
  // The chain runs through the objects' own chainLink fields, which the next collection
  // overwrites, so the order is copied into an array that lasts the whole drag. The extra element
  // holds the closing null.
  ObjectRecord* chain = curve;
  curve->chainLink = nullptr;
  const std::int32_t count = CollectDescendants(&chain, true);
  auto** array = static_cast<ObjectRecord**>(AllocCoreMemory(sizeof(ObjectRecord*) * (count + 1), 0));
  if (array == nullptr) return nullptr;
  std::int32_t index = 0;
  for (ObjectRecord* each = chain; each != nullptr && index < count; each = each->chainLink) array[index++] = each;
  array[index] = nullptr;
  return array;
}

void UpdateCurveAndDependents(ObjectRecord* curve) {
  ObjectRecord* chain = curve;
  curve->chainLink = nullptr;
  CollectDescendants(&chain, true);
  UpdateAndRedrawEach(chain, true, nullptr);
}

// Exchanges the chunk's domain with the curve's and writes the old one back into the chunk, so the
// same chunk serves undo and redo alternately. A payload that is too short is refused before
// anything changes.
[[nodiscard]] ResultCode SwapCurveDomainUndo(bool, std::uint32_t length, std::uint8_t* data) {
  if (length < sizeof(CurveDomainChunk)) return kStoredRecordDamaged;
  CurveDomainChunk chunk;
  std::memcpy(&chunk, data, sizeof chunk);
  CurveDomain& domain = CurveData(chunk.curve)->domain;
  std::swap(domain.start, chunk.start);
  std::swap(domain.end, chunk.end);
  std::memcpy(data, &chunk, sizeof chunk);
  UpdateCurveAndDependents(chunk.curve);
  return kResultSuccess;
}

// The payload owns nothing: it holds a curve reference and two numbers.
void ReleaseCurveDomainUndo(std::uint32_t, std::uint8_t*, bool) {}

}  // namespace

std::uint32_t CurveDomainChunkSize() { return sizeof(CurveDomainChunk); }

// Needs CurveDomainChunkSize bytes of payload room behind the header; returns the position after
// the chunk, where another could follow.
std::uint8_t* PushCurveDomainUndo(ObjectRecord* curve, std::uint8_t* cursor) {
  std::uint8_t* payload = PutUndoChunkHeader(cursor, kUndoCurveDomain, CurveDomainChunkSize());
  const CurveDomain& domain = CurveData(curve)->domain;
  const CurveDomainChunk chunk{curve, domain.start, domain.end};
  std::memcpy(payload, &chunk, sizeof chunk);
  return payload + sizeof chunk;
}

// Must run before the domain changes, since the chunk takes the values the curve has now.
bool RecordCurveDomainUndo(ObjectRecord* curve) {
  const UndoNameSpec name{kUndoNameResizePlot, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, CurveDomainChunkSize(), &cursor);
  if (record == nullptr) return false;
  PushCurveDomainUndo(curve, cursor);
  CommitUndoRecord(record);
  return true;
}

void RegisterCurveDomainChunk() { RegisterUndoChunkType(kUndoCurveDomain, SwapCurveDomainUndo, ReleaseCurveDomainUndo); }

std::int32_t CurveEndHandleAt(ObjectRecord* curve, ShortPoint point, ShortPoint* position) {
  const CurveRecord* data = CurveData(curve);
  // These tests come first because RoundedSample reads the sample without checking it.
  if (data->samples == nullptr || data->sampleClass != 1 || data->domain.sampleCount < 1) return 0;
  const ShortPoint first = RoundedSample(curve, 0);
  // The start is tried first, so it wins when both handles are within reach. Position is written
  // only on a hit.
  if (data->startMark == kCurveMarkArrow && Near(first, point)) {
    *position = first;
    return 1;
  }
  const ShortPoint last = RoundedSample(curve, data->domain.sampleCount - 1);
  if (data->endMark == kCurveMarkArrow && Near(last, point)) {
    *position = last;
    return 2;
  }
  return 0;
}

bool HitTestCurveEndHandle(ObjectRecord* curve, ShortPoint point, ShortPoint* position) {
  return CurveEndHandleAt(curve, point, position) != 0;
}

[[nodiscard]] ResultCode BeginCurveHandleDrag(ObjectRecord* curve, ShortPoint point) {
  FreeDrag();
  CoreBlock<CurveHandleDrag> drag = AllocOwnedRecords<CurveHandleDrag>(1, kMemoryZeroFill);
  if (!drag) return kResultOutOfMemory;
  const std::int32_t handle = CurveEndHandleAt(curve, point, &drag->position);
  const CurveRecord* data = CurveData(curve);
  // Half the domain's share per sample. The points before and after the handle are taken as two
  // such steps apart.
  const double step = (data->domain.end - data->domain.start) / (2.0 * data->domain.sampleCount);
  const PointSample* sample = CurvePointSample(curve, handle == 1 ? 0 : data->domain.sampleCount - 1);
  RealPoint after{};
  RealPoint before{};
  if (handle == 0 || !RefineCurveSample(curve, sample, step, &after, &before, true)) return kResultAbandoned;
  drag->directionH = after.h - before.h;
  drag->directionV = after.v - before.v;
  const double length = std::hypot(drag->directionH, drag->directionV);
  // With a domain of 0 to 10 and 50 samples, step is 0.1; points 4 pixels apart give 0.2 / 4 =
  // 0.05 per pixel.
  drag->perPixel = length > 0 ? 2 * step / length : 0;
  if (drag->perPixel == 0) return kResultAbandoned;
  // The step comes last of what can fail, so that a drag that cannot begin leaves no step.
  drag->updates = CollectUpdates(curve);
  if (drag->updates == nullptr || !RecordCurveDomainUndo(curve)) {
    // The list is a plain pointer inside the block, so it is freed by hand here.
    FreeCoreMemory(drag->updates);
    return kResultOutOfMemory;
  }
  drag->curve = curve;
  drag->start = data->domain.start;
  drag->end = data->domain.end;
  drag->startHandle = handle == 1;
  ActiveDrag = drag.release();
  return kResultSuccess;
}

void DragCurveHandle(ShortPoint point) {
  CurveHandleDrag* drag = ActiveDrag;
  if (drag == nullptr) return;
  // Offsets are measured from the handle's place at the beginning, not from the last motion, so
  // repeated calls do not add up.
  const double dh = point.h - drag->position.h;
  const double dv = point.v - drag->position.v;
  const double distance = std::hypot(dh, dv);
  if (distance == 0) return;
  CurveDomain& domain = CurveData(drag->curve)->domain;
  domain.start = drag->start;
  domain.end = drag->end;
  // Direction only picks the sign; the full distance counts even when the pointer moves sideways.
  // With direction (1, 0), an offset of (3, 4) moves the end by 5 pixels' worth, not 3.
  const double along = dh * drag->directionH + dv * drag->directionV >= 0 ? 1 : -1;
  (drag->startHandle ? domain.start : domain.end) += along * distance * drag->perPixel;
  // Keeps start at or below end. If 0 to 10 has its end dragged to -2, end kind 2 gives 0 to 0 and
  // other kinds give -2 to 0.
  if (domain.start > domain.end) {
    if (domain.endKind == 2) {
      domain.end = domain.start;
    } else {
      std::swap(domain.start, domain.end);
    }
  }
  UpdateAndRedrawEach(nullptr, false, drag->updates);
}

// The domain stays as last dragged, and the one step recorded at the beginning undoes the whole
// drag.
void EndCurveHandleDrag() { FreeDrag(); }
