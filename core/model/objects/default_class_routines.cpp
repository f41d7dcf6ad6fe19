/*
 * Moves bounds rectangles between objects and streams, and shifts one object's bounds to follow
 * the image of a centre. A transfer hands TransferField the place of the rectangle in the object
 * record together with a copier that settles byte order. A move passes through centre, mapping,
 * rounding and limiting before the target is written.
 */
#include "core/model/objects/default_class_routines.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/geometry/geometry_math.h"
#include "core/model/objects/text_objects.h"
#include "core/model/sketch/object_record.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

constexpr double kShiftLimit = 30000.0;

// Each edge is limited by itself, so a rectangle pushed against the limit shrinks: edges 29000 and
// 29500 shifted by 800 become 29800 and 30000.
std::int16_t ClampedSum(std::int16_t value, std::int32_t shift) {
  std::int32_t sum = value + shift;
  if (sum > 30000) sum = 30000;
  if (sum < -30000) sum = -30000;
  return static_cast<std::int16_t>(sum);
}

// Halves round upward: 2.5 gives 3 and -2.5 gives -2. The limits come before the cast because
// converting an out-of-range double to an integer is undefined.
std::int32_t RoundedShift(double difference) {
  double shift = std::floor(difference + 0.5);
  if (!(shift <= kShiftLimit)) shift = kShiftLimit;  // also a difference that is not a number
  if (shift < -kShiftLimit) shift = -kShiftLimit;
  return static_cast<std::int32_t>(shift);
}

RealPoint BoundsCentre(const ShortRect& bounds) {
  return RealPoint{(bounds.left + bounds.right) * 0.5, (bounds.top + bounds.bottom) * 0.5};
}

}  // namespace

[[nodiscard]] ResultCode CopyFourShorts(void* destination, const void* source, std::int32_t direction, const TransferSide*) {
  auto* to = static_cast<std::uint8_t*>(destination);
  const auto* from = static_cast<const std::uint8_t*>(source);
  for (int i = 0; i < 4; ++i) {
    if (direction == kTransferReading) {
      const auto value = static_cast<std::int16_t>(from[2 * i] | from[2 * i + 1] << 8);
      std::memcpy(to + 2 * i, &value, 2);
    } else {
      std::int16_t value = 0;
      std::memcpy(&value, from + 2 * i, 2);
      to[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
      to[2 * i + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }
  }
  return kResultSuccess;
}

[[nodiscard]] ResultCode TransferBoundsData(TransferBlock* block) {
  ShortRect scratch{};
  return TransferField(block, &scratch, offsetof(ObjectRecord, bounds), sizeof(ShortRect), sizeof(ShortRect),
                       CopyFourShorts);
}

// The shift is measured from the target's own centre, so the target lands on the mapped point
// wherever it was before.
void MapBoundsByCentre(const ObjectRecord* source, ObjectRecord* target, PointMapping mapping, const void* context) {
  const RealPoint centre = BoundsCentre(source->bounds);
  RealPoint mapped = centre;
  mapping(&centre, &mapped, 1, context);
  const RealPoint own = BoundsCentre(target->bounds);
  const std::int32_t dh = RoundedShift(mapped.h - own.h);
  const std::int32_t dv = RoundedShift(mapped.v - own.v);
  ShortRect& bounds = target->bounds;
  bounds = ShortRect{ClampedSum(bounds.left, dh), ClampedSum(bounds.top, dv), ClampedSum(bounds.right, dh),
                     ClampedSum(bounds.bottom, dv)};
}

void DefaultTextRefresh(ObjectRecord* object) {
  if (TextMarkup().relayout != nullptr) TextMarkup().relayout(object, false);
}
