/*
 * Packs samples of traced and locus objects into byte records and hit-tests the stored records.
 * For each kind a table row joins a size function, a factory that returns the maker of one record
 * and fills the header if the kind has one, and tests that pass a visitor and its state through
 * the caller's walk. Makers and visitors agree on byte offsets alone, so a change of layout must
 * be made in the size, the maker and the visitors together. The default sample counts of loci come
 * from the same table.
 */
#include "core/model/drawing/sample_records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/foundation/record_fields.h"
#include "core/model/drawing/arc_samples.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/scaled_coordinates.h"

namespace {

constexpr std::int32_t kStraightHeaderSize = 4;
constexpr std::int32_t kCircleHeaderSize = 4;
constexpr std::int32_t kPolygonHeaderSize = 4;

template <typename T>
std::uint8_t* Put(std::uint8_t* cursor, T value) {
  // Copied bytewise because the cursor need not be aligned for T; the returned cursor is where the
  // next field goes.
  std::memcpy(cursor, &value, sizeof(T));
  return cursor + sizeof(T);
}

bool ScaleActive() { return ScaledDrawing.scaledDrawing != 0; }
RealPoint Scaled(RealPoint p) {
  return RealPoint{(p.h + ScaledDrawing.origin.h) * ScaledDrawing.scale,
                   (p.v + ScaledDrawing.origin.v) * ScaledDrawing.scale};
}

std::int16_t RoundToShort(float value) { return ToShortCoordinate(static_cast<double>(value)); }

// Points.
std::uint8_t* MakePointTraceSample(ObjectRecord* traced, std::uint8_t* cursor, double) {
  // Layout: h at 0, v at 4, the defined flag at 8. Scaling works on a copy, so the traced point
  // keeps its position.
  RealPoint p = PointPosition(traced);
  if (traced->defined && ScaleActive()) p = Scaled(p);
  std::uint8_t* out = Put(cursor, static_cast<float>(p.h));
  out = Put(out, static_cast<float>(p.v));
  return Put<std::int32_t>(out, traced->defined ? 1 : 0);
}

// Layout: h at 0, v at 4, the parameter at 8, the state at 16, a zero at 20. Unlike the trace
// maker, this writes the scaled position back into the traced point.
std::uint8_t* MakePointLocusSample(ObjectRecord* traced, std::uint8_t* cursor, double parameter) {
  std::int32_t state = traced->defined ? 1 : 0;
  if (traced->defined && ScaleActive()) {
    ObjectClassData<PointData>(traced)->position = Scaled(PointPosition(traced));
  }
  const RealPoint p = PointPosition(traced);
  // Tested after scaling, so the limit holds for the coordinates that are stored. A point at 30000
  // or beyond gets state 0 and zero coordinates, but its parameter is kept.
  if (p.h >= 30000 || p.h <= -30000 || p.v >= 30000 || p.v <= -30000) state = 0;
  float h = 0;
  float v = 0;
  if (state != 0) {
    h = static_cast<float>(p.h);
    v = static_cast<float>(p.v);
  }
  std::uint8_t* out = Put(cursor, h);
  out = Put(out, v);
  out = Put(out, parameter);
  out = Put(out, state);
  return Put<std::int32_t>(out, 0);
}

struct PointSampleRead {
  ShortPoint position;
  std::int32_t state;  // the defined flag of a trace sample, the state of a locus sample
};

PointSampleRead ReadPointSample(const std::uint8_t* record, bool locus) {
  return PointSampleRead{ShortPoint{RoundToShort(ReadField<float>(record, 0)), RoundToShort(ReadField<float>(record, 4))},
                         ReadField<std::int32_t>(record, locus ? 16 : 8)};
}

// runOpen and previous carry over from one record to the next, so a walk over joined samples must
// go in stored order.
struct PointWalkState {
  bool locus;
  bool separate;
  std::int32_t radius;
  ShortPoint probe;
  const ShortRect* rect;
  bool runOpen;
  ShortPoint previous;
};

// The square reaches one pixel further right and down: with r 3 around 10 it takes 7 to 14.
bool InsideSquare(ShortPoint probe, ShortPoint p, std::int32_t r) {
  return probe.h >= p.h - r && probe.v >= p.v - r && probe.h <= p.h + r + 1 && probe.v <= p.v + r + 1;
}

bool VisitPointForHit(const std::uint8_t* record, void* raw) {
  auto* s = static_cast<PointWalkState*>(raw);
  const PointSampleRead sample = ReadPointSample(record, s->locus);
  if (s->separate) return sample.state != 0 && InsideSquare(s->probe, sample.position, s->radius);
  // State 0 breaks the line, state 1 starts a run, and another nonzero state joins the sample to
  // the previous one if a run is open.
  if (sample.state == 0) {
    s->runOpen = false;
    return false;
  }
  bool hit = false;
  if (sample.state == 1) {
    // A run's first sample has no segment yet, so it is tested as a point, without the extra pixel
    // of InsideSquare.
    const std::int32_t dh = s->probe.h - sample.position.h;
    const std::int32_t dv = s->probe.v - sample.position.v;
    hit = dh <= s->radius && -dh <= s->radius && dv <= s->radius && -dv <= s->radius;
    s->runOpen = true;
  } else if (s->runOpen && !(sample.position == s->previous)) {
    hit = PointNearSegment(s->previous, sample.position, s->probe);
  }
  s->previous = sample.position;
  return hit;
}

// Keeps the run rules of VisitPointForHit, but a run's first sample alone is no hit here; it
// counts only through the segment to the next one.
bool VisitPointForRect(const std::uint8_t* record, void* raw) {
  auto* s = static_cast<PointWalkState*>(raw);
  const PointSampleRead sample = ReadPointSample(record, s->locus);
  if (s->separate) return sample.state != 0 && ShortRectContainsPoint(sample.position, s->rect);
  if (sample.state == 0) {
    s->runOpen = false;
    return false;
  }
  bool hit = false;
  if (sample.state == 1) {
    s->runOpen = true;
  } else if (s->runOpen && !(sample.position == s->previous)) {
    hit = ShortSegmentHitsRect(s->rect, s->previous, sample.position);
  }
  s->previous = sample.position;
  return hit;
}

// Samples of an owner that is no curve are always separate, those of a curve only on request, and
// the same isCurve flag picks the record layout. The caller still fills in the probe or the
// rectangle.
PointWalkState PointWalk(const SampleOwner* owner) {
  PointWalkState s{};
  s.locus = owner->isCurve;
  s.separate = !owner->isCurve || owner->separateSamples;
  s.radius = CurrentPointRadius();
  return s;
}

// Straight objects.
std::uint8_t* MakeStraightSample(ObjectRecord* traced, std::uint8_t* cursor, double) {
  StraightData* data = ObjectClassData<StraightData>(traced);
  // The scaled ends go back into the object and UpdateStraightGeometry runs at once, because endA
  // and endB are read from the object below and have to match them.
  if (traced->defined && ScaleActive()) {
    StraightGeometry* g = &data->geometry;
    const RealPoint first = Scaled({g->h1, g->v1});
    const RealPoint second = Scaled({g->h2, g->v2});
    g->h1 = first.h;
    g->v1 = first.v;
    g->h2 = second.h;
    g->v2 = second.v;
    UpdateStraightGeometry(traced);
  }
  const StraightGeometry& g = data->geometry;
  // The object's own ends are stored with their fractions: both for a segment, the first for a
  // ray. Where the object runs on, the whole-pixel endA or endB is used instead.
  float ends[4];
  switch (StraightKindOf(traced)) {
    case kStraightSegment:
      ends[0] = static_cast<float>(g.h1), ends[1] = static_cast<float>(g.v1);
      ends[2] = static_cast<float>(g.h2), ends[3] = static_cast<float>(g.v2);
      break;
    case kStraightRay:
      ends[0] = static_cast<float>(g.h1), ends[1] = static_cast<float>(g.v1);
      ends[2] = data->endB.h, ends[3] = data->endB.v;
      break;
    default:
      ends[0] = data->endA.h, ends[1] = data->endA.v;
      ends[2] = data->endB.h, ends[3] = data->endB.v;
      break;
  }
  std::uint8_t* out = cursor;
  for (float e : ends) out = Put(out, e);
  // endA follows at 16, endB at 20 and the defined flag at 24; the visitors read only these, not
  // the floats.
  out = Put(out, data->endA);
  out = Put(out, data->endB);
  return Put<std::int32_t>(out, traced->defined ? 1 : 0);
}

struct StraightWalkState {
  ShortPoint probe;
  const ShortRect* rect;
};

bool VisitStraightForHit(const std::uint8_t* record, void* raw) {
  const auto* s = static_cast<StraightWalkState*>(raw);
  return ReadField<std::int32_t>(record, 24) != 0 &&
         PointNearSegment(ReadField<ShortPoint>(record, 16), ReadField<ShortPoint>(record, 20), s->probe);
}

bool VisitStraightForRect(const std::uint8_t* record, void* raw) {
  const auto* s = static_cast<StraightWalkState*>(raw);
  return ReadField<std::int32_t>(record, 24) != 0 &&
         ShortSegmentHitsRect(s->rect, ReadField<ShortPoint>(record, 16), ReadField<ShortPoint>(record, 20));
}

// Circles and circle interiors.
std::uint8_t* MakeCircleSample(ObjectRecord* traced, std::uint8_t* cursor, double) {
  // Layout: centre at 0 and 4, radius at 8, bounds at 12, the defined flag at 20. The values are
  // copied without scaling here.
  const CircleData* c = ObjectClassData<CircleData>(traced);
  std::uint8_t* out = Put(cursor, static_cast<float>(c->centre.h));
  out = Put(out, static_cast<float>(c->centre.v));
  out = Put(out, static_cast<float>(c->radius));
  out = Put(out, traced->bounds);
  return Put<std::int32_t>(out, traced->defined ? 1 : 0);
}

struct CircleWalkState {
  ShortPoint probe;
  bool outline;
};

bool VisitCircleForHit(const std::uint8_t* record, void* raw) {
  const auto* s = static_cast<CircleWalkState*>(raw);
  if (ReadField<std::int32_t>(record, 20) == 0) return false;
  const ShortRect b = ReadField<ShortRect>(record, 12);
  const std::int32_t h = s->probe.h;
  const std::int32_t v = s->probe.v;
  if (!(b.left - 4 < h && h < b.right + 4 && b.top - 4 < v && v < b.bottom + 4)) return false;
  const std::int64_t centreH = (std::int32_t{b.left} + b.right) / 2;
  const std::int64_t centreV = (std::int32_t{b.top} + b.bottom) / 2;
  // The circle is rebuilt from the whole-pixel bounds, not from the stored floats. Bounds from 0
  // to 100 give centre 50 and radius 50, so an outline is hit at distances above 46 and below 54,
  // and an interior anywhere below 54. The 64-bit type keeps the squares from overflowing.
  const std::int64_t radius = b.right - centreH;
  const std::int64_t d2 = (h - centreH) * (h - centreH) + (v - centreV) * (v - centreV);
  if (!(d2 < (radius + 4) * (radius + 4))) return false;
  return !s->outline || d2 > (radius - 4) * (radius - 4);
}

// Polygons.
std::uint8_t* MakePolygonSample(ObjectRecord* traced, std::uint8_t* cursor, double) {
  const PolygonData* data = ObjectClassData<PolygonData>(traced);
  std::uint8_t* out = Put<std::int32_t>(cursor, traced->defined ? 1 : 0);
  const std::size_t bytes = std::size_t{data->vertexCount} * sizeof(ShortPoint);
  // An undefined polygon leaves the vertex bytes unwritten, yet the cursor moves past them, so its
  // record is as long as a defined one.
  if (traced->defined && bytes > 0) std::memcpy(out, data->screenVertices, bytes);
  return out + bytes;
}

struct PolygonWalkState {
  ShortPoint probe;
  std::uint32_t count;
};

bool VisitPolygonForHit(const std::uint8_t* record, void* raw) {
  const auto* s = static_cast<const PolygonWalkState*>(raw);
  // Must come first, since the maker writes no vertices for an undefined polygon.
  if (ReadField<std::int32_t>(record, 0) == 0) return false;
  // The screen vertices follow the defined flag, two-byte aligned like every record.
  return PointInPolygon(s->probe, reinterpret_cast<const ShortPoint*>(record + 4), static_cast<std::int32_t>(s->count));
}

}  // namespace

void PointSampleRecordSize(const ObjectRecord*, bool positionsOnly, std::int32_t* headerSize,
                           std::int32_t* recordSize) {
  *headerSize = 0;
  *recordSize = positionsOnly ? kPointTraceSampleSize : kPointLocusSampleSize;
}

// The form must match the size asked from PointSampleRecordSize: 1 goes with positionsOnly, 0 with
// the longer locus record. Another form has no maker and returns null.
SampleMaker PointSampleMaker(const ObjectRecord*, std::int32_t form, std::uint8_t*) {
  if (form == 1) return MakePointTraceSample;
  if (form == 0) return MakePointLocusSample;
  return nullptr;
}

bool HitPointSamples(ShortPoint probe, const SampleOwner* owner, SampleWalk walk, void* datum) {
  PointWalkState s = PointWalk(owner);
  s.probe = probe;
  return walk(datum, VisitPointForHit, &s);
}

bool PointSamplesInRect(const ShortRect* rect, const SampleOwner* owner, SampleWalk walk, void* datum) {
  PointWalkState s = PointWalk(owner);
  s.rect = rect;
  return walk(datum, VisitPointForRect, &s);
}

void StraightSampleRecordSize(const ObjectRecord*, bool, std::int32_t* headerSize, std::int32_t* recordSize) {
  *headerSize = kStraightHeaderSize;
  *recordSize = kStraightSampleSize;
}

SampleMaker StraightSampleMaker(const ObjectRecord* object, std::int32_t, std::uint8_t* header) {
  Put<std::int32_t>(header, object->category);
  return MakeStraightSample;
}

bool HitStraightSampleSegments(ShortPoint probe, const SampleOwner*, SampleWalk walk, void* datum) {
  StraightWalkState s{probe, nullptr};
  return walk(datum, VisitStraightForHit, &s);
}

bool HitStraightSamples(const ShortRect* rect, const SampleOwner*, SampleWalk walk, void* datum) {
  StraightWalkState s{{0, 0}, rect};
  return walk(datum, VisitStraightForRect, &s);
}

void CircleSampleRecordSize(const ObjectRecord*, bool, std::int32_t* headerSize, std::int32_t* recordSize) {
  *headerSize = kCircleHeaderSize;
  *recordSize = kCircleSampleSize;
}

SampleMaker CircleSampleMaker(const ObjectRecord* object, std::int32_t, std::uint8_t* header) {
  // 1 marks an interior and 0 an outline; HitCircleSamples reads this back from the owner's
  // header.
  Put<std::int32_t>(header, object->objectClass == kCircleInteriorClass ? 1 : 0);
  return MakeCircleSample;
}

bool HitCircleSamples(ShortPoint probe, const SampleOwner* owner, SampleWalk walk, void* datum) {
  CircleWalkState s{probe, ReadField<std::int32_t>(owner->header, 0) == 0};
  return walk(datum, VisitCircleForHit, &s);
}

// Four bytes of flag and four per vertex, 16 for a triangle; this must equal the distance
// MakePolygonSample moves the cursor.
void PolygonSampleRecordSize(const ObjectRecord* object, bool, std::int32_t* headerSize, std::int32_t* recordSize) {
  *headerSize = kPolygonHeaderSize;
  *recordSize = 4 + 4 * ObjectClassData<PolygonData>(object)->vertexCount;
}

SampleMaker PolygonSampleMaker(const ObjectRecord* object, std::int32_t, std::uint8_t* header) {
  // HitPolygonSamples takes its vertex count from here, so the count must hold for every record
  // kept under this header.
  Put<std::uint32_t>(header, ObjectClassData<PolygonData>(object)->vertexCount);
  return MakePolygonSample;
}

bool HitPolygonSamples(ShortPoint probe, const SampleOwner* owner, SampleWalk walk, void* datum) {
  PolygonWalkState s{probe, ReadField<std::uint32_t>(owner->header, 0)};
  return walk(datum, VisitPolygonForHit, &s);
}

namespace {

// SampleRecordTable, one row per SampleRow. Columns: record size, maker factory, hit test,
// rectangle test (none: the caller falls back to the curve's bounds), locus count factor,
// heavy category.
//             size                      maker               hit                        rectangle           factor  heavy
constexpr SampleRecordRow kSampleRecordTable[] = {
    /* 0 point samples  */ {PointSampleRecordSize, PointSampleMaker, HitPointSamples, PointSamplesInRect, 16, 59},
    /* 1 straight lines */ {StraightSampleRecordSize, StraightSampleMaker, HitStraightSampleSegments, HitStraightSamples, 8, 59},
    /* 2 circles        */ {CircleSampleRecordSize, CircleSampleMaker, HitCircleSamples, nullptr, 8, 16},
    /* 3 polygons       */ {PolygonSampleRecordSize, PolygonSampleMaker, HitPolygonSamples, nullptr, 4, 59},
    /* 4 arcs           */ {ArcSampleRecordSize, ArcSampleMaker, HitArcSamples, nullptr, 8, 25},
};
// SampleRowOf uses kSampleRowCount as its bound, so a missing row would let it point past the end
// of the table. The order of the rows is not checked here.
static_assert(std::size(kSampleRecordTable) == kSampleRowCount);

}  // namespace

const SampleRecordRow* SampleRowOf(std::int32_t row) {
  if (row < 0 || row >= kSampleRowCount) return nullptr;
  return &kSampleRecordTable[row];
}

namespace {

bool CategoryDescends(std::int32_t category, std::int32_t ancestor) {
  return ActiveRules->categoryIsA(category, ancestor);
}

}  // namespace

// Kind 0 does not use its table factor: function plots and other point loci each have a preference
// of their own.
std::int32_t DefaultLocusSampleCount(std::int32_t sampleKind, std::int32_t category) {
  const ApplicationPreferences& preferences = Preferences;
  if (sampleKind == 0) {
    return CategoryDescends(category, kFunctionPlotCategory) ? preferences.functionPlotSamples
                                                             : preferences.pointLocusSamples;
  }
  const SampleRecordRow* row = SampleRowOf(sampleKind);
  if (row == nullptr) return preferences.pointLocusSamples;
  // In 64 bits: the factor times a count that has not been derived yet must not overflow.
  std::int64_t count = std::int64_t{row->locusFactor} * preferences.pointLocusSamples / 16;
  // With 500 point samples, straight lines get 8 * 500 / 16 = 250 and polygons 125; a heavy
  // category is cut to a quarter, here 62 for the lines.
  if (CategoryDescends(category, row->heavyCategory)) count /= 4;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, INT32_MIN, INT32_MAX));
}
