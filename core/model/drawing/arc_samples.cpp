/*
 * Packs traced arcs into fixed-size byte records and later tests a probe point against those
 * records alone, without the objects. ArcSampleMaker puts the object's category in the header and
 * hands back ArcSampleFromObject, which writes one record per call. HitArcSamples reads the
 * category back and has the caller's walk pass records to HitArcSample. Writer and reader share
 * the field offsets below, so these must change together.
 */
#include "core/model/drawing/arc_samples.h"

#include <cmath>
#include <cstring>

#include "core/foundation/record_fields.h"
#include "core/geometry/geometry_math.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/object_categories.h"
#include "core/model/sketch/object_record.h"

namespace {

// Field offsets of a record.
constexpr std::size_t kBoundsAt = 0;
constexpr std::size_t kDrawableAt = 8;
constexpr std::size_t kKindAt = 12;
// Straight and circular records use the bytes from 16 on differently; the kind byte at 12 tells
// which layout applies.
constexpr std::size_t kEndsAt = 16;          // straight: four floats
constexpr std::size_t kRoundCircleAt = 16;   // circular: three i16
constexpr std::size_t kPseudoAnglesAt = 24;  // two doubles
constexpr std::size_t kEndPointsAt = 40;     // four floats
constexpr std::size_t kCircleAt = 56;        // five floats: centre, radius, the two angles
// The range of a drawable circular arc spans more than this in pseudo-angle, or its ends differ.
constexpr double kSmallestRange = 0.1;


ShortPoint RoundedFloats(const std::uint8_t* record, std::size_t at) {
  return ShortPoint{ToShortCoordinate(ReadField<float>(record, at)), ToShortCoordinate(ReadField<float>(record, at + 4))};
}

}  // namespace

void ArcSampleRecordSize(const ObjectRecord*, bool, std::int32_t* headerSize, std::int32_t* recordSize) {
  *headerSize = kArcSampleHeaderSize;
  *recordSize = kArcSampleSize;
}

SampleMaker ArcSampleMaker(const ObjectRecord* object, std::int32_t, std::uint8_t* header) {
  const std::int32_t category = object->category;
  std::memcpy(header, &category, sizeof category);
  return ArcSampleFromObject;
}

// Returns the position just past the record, where the next one can go.
std::uint8_t* ArcSampleFromObject(ObjectRecord* traced, std::uint8_t* cursor, double) {
  const ArcData* a = ArcOf(traced);
  // Clearing first gives the bytes that a straight arc leaves unused a defined value.
  std::memset(cursor, 0, kArcSampleSize);
  WriteField(cursor, kBoundsAt, traced->bounds);
  const bool straight = a->kind == kStraightArc;
  bool drawable = traced->defined != 0;
  if (straight) {
    drawable = drawable && !(a->screenStart == a->screenEnd);
    // A straight arc keeps its two end points in the fields for centre, radius and start angle:
    // centre is one end, radius and startAngle are the h and v of the other.
    const float ends[4] = {static_cast<float>(a->centre.h), static_cast<float>(a->centre.v),
                           static_cast<float>(a->radius), static_cast<float>(a->startAngle)};
    std::memcpy(cursor + kEndsAt, ends, sizeof ends);
  } else {
    // Equal screen ends can mean a tiny arc or nearly a full circle, so the range decides: 0.05 is
    // not drawable, 7.9 is.
    drawable = drawable && (a->endPseudoAngle - a->startPseudoAngle > kSmallestRange || !(a->screenStart == a->screenEnd));
    const std::int16_t circle[3] = {a->screenCentre.h, a->screenCentre.v, a->screenRadius};
    std::memcpy(cursor + kRoundCircleAt, circle, sizeof circle);
    WriteField(cursor, kPseudoAnglesAt, a->startPseudoAngle);
    WriteField(cursor, kPseudoAnglesAt + 8, a->endPseudoAngle);
    const float ends[4] = {static_cast<float>(a->startPoint.h), static_cast<float>(a->startPoint.v),
                           static_cast<float>(a->endPoint.h), static_cast<float>(a->endPoint.v)};
    std::memcpy(cursor + kEndPointsAt, ends, sizeof ends);
    const float shape[5] = {static_cast<float>(a->centre.h), static_cast<float>(a->centre.v),
                            static_cast<float>(a->radius), static_cast<float>(a->startAngle),
                            static_cast<float>(a->endAngle)};
    std::memcpy(cursor + kCircleAt, shape, sizeof shape);
  }
  WriteField<std::int32_t>(cursor, kDrawableAt, drawable ? 1 : 0);
  cursor[kKindAt] = static_cast<std::uint8_t>(a->kind & 0xFF);
  return cursor + kArcSampleSize;
}

bool HitArcSample(const std::uint8_t* record, ShortPoint probe, std::int32_t category) {
  if (ReadField<std::int32_t>(record, kDrawableAt) == 0) return false;
  const ShortRect b = ReadField<ShortRect>(record, kBoundsAt);
  const std::int32_t h = probe.h;
  const std::int32_t v = probe.v;
  // A cheap rejection with 4 units of tolerance: with left at 10, h of 6 passes and 5 does not.
  if (h < b.left - 4 || h > b.right + 4 || v < b.top - 4 || v > b.bottom + 4) return false;
  if (record[kKindAt] == kStraightArc) {
    return PointNearSegment(RoundedFloats(record, kEndsAt), RoundedFloats(record, kEndsAt + 8), probe);
  }
  // 64 bits are needed because a difference of 16-bit coordinates can reach 65535, whose square
  // overflows 32 bits.
  const std::int64_t centreH = ReadField<std::int16_t>(record, kRoundCircleAt);
  const std::int64_t centreV = ReadField<std::int16_t>(record, kRoundCircleAt + 2);
  const std::int64_t r = ReadField<std::int16_t>(record, kRoundCircleAt + 4);
  const std::int64_t d = (h - centreH) * (h - centreH) + (v - centreV) * (v - centreV);
  if (!(d < (r + 4) * (r + 4))) return false;
  // Without an interior only a band around the circle counts: for radius 10, d must lie between 36
  // and 196, both excluded. An interior accepts the whole disc so far.
  const bool plain = !CategoryIsA(category, kArcInteriorCategory);
  if (plain && !(d > (r - 4) * (r - 4))) return false;
  const RealPoint point{static_cast<double>(h), static_cast<double>(v)};
  if (CategoryIsA(category, kArcSegmentCategory)) {
    // The arc runs clockwise from its start to its end: its side of the chord is clockwise of
    // the direction from the end to the start.
    const RealPoint start{ReadField<float>(record, kEndPointsAt), ReadField<float>(record, kEndPointsAt + 4)};
    const RealPoint end{ReadField<float>(record, kEndPointsAt + 8), ReadField<float>(record, kEndPointsAt + 12)};
    int side = 0;
    LinePointRelation(start, end, point, nullptr, nullptr, nullptr, nullptr, &side);
    return side == 1;
  }
  // The centre has no direction to measure. Only interiors get here with d of 0, since the band
  // test above rejects it for a plain arc.
  if (d == 0) return true;
  double x = PseudoAngle(RealPoint{static_cast<double>(centreH), static_cast<double>(centreV)}, point);
  // A full turn is 8, and the stored end may lie past it. With start 7 and end 9, a probe at 0.5
  // becomes 8.5 and hits, while one at 2 becomes 10 and misses.
  if (x < ReadField<double>(record, kPseudoAnglesAt)) x += 8;
  return x <= ReadField<double>(record, kPseudoAnglesAt + 8);
}

namespace {

// Carries the probe and category through the walk's untyped pointer to VisitArcForHit.
struct ArcWalkState {
  ShortPoint probe;
  std::int32_t category;
};

bool VisitArcForHit(const std::uint8_t* record, void* raw) {
  const auto* s = static_cast<const ArcWalkState*>(raw);
  return HitArcSample(record, s->probe, s->category);
}

}  // namespace

bool HitArcSamples(ShortPoint probe, const SampleOwner* owner, SampleWalk walk, void* datum) {
  // The state lives on this stack frame, so the walk must finish its visits before it returns.
  ArcWalkState s{probe, ReadField<std::int32_t>(owner->header, 0)};
  return walk(datum, VisitArcForHit, &s);
}
