/*
 * Finds the row of geometry routines that fits a path, so that callers work with a segment, a
 * circle or a locus in the same way. A lookup goes from the object's category to a path kind,
 * checks that the object's class holds the data this kind reads, and ends in a constant table.
 * Points on paths keep their parameter in their data handle, and the shared slots here read it,
 * write it or measure between two of them. A null row means that the object cannot serve as a
 * path; PathSpanBetween expects that case to be ruled out beforehand.
 */
#include "core/model/objects/path_interface.h"

#include <iterator>

#include "core/foundation/pointer_list.h"
#include "core/model/objects/arcs.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_data_transfer.h"
#include "core/model/objects/points.h"
#include "core/model/objects/polygons.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/object_record.h"
#include "core/model/transfer/class_data_transfer.h"

// The four end routines ignore the path because the kind alone settles the answer in the rows that
// use them. PathSpanBetween chooses its interval and its way round from this value.
std::int32_t ClosedPathEnds(ObjectRecord*) { return kPathClosed; }
std::int32_t SegmentPathEnds(ObjectRecord*) { return kPathTwoEnds; }
std::int32_t RayPathEnds(ObjectRecord*) { return kPathOneEnd; }
std::int32_t LinePathEnds(ObjectRecord*) { return kPathNoEnds; }

namespace {

// PathInterfaceTable, one row per PathKind. Slots in PathSlots order: point at parameter,
// point at stored parameter, random point, nearest parameter, parameter range, sample points,
// transfer parameter, end kind, span length, store parameter, span between. Loci and function
// plots share the curve row.
//            words  0                          1                             2                      3                          4                   5                      6        7                8                    9                      10
constexpr PathInterfaceRow kPathInterfaceTable[] = {
    /* kPathSegment */ {2, {StraightPointAtParameter, PathPointAtStoredParameter, SegmentRandomPoint, StraightNearestParameter, PathUnitRange, StraightSamplePoints, PathTransferParameter, SegmentPathEnds, StraightSpanLength, CopyPathParameter, PathSpanBetween}},
    /* kPathRay     */ {2, {StraightPointAtParameter, PathPointAtStoredParameter, RayOrLineRandomPoint, StraightNearestParameter, RayParameterRange, StraightSamplePoints, PathTransferParameter, RayPathEnds, StraightSpanLength, CopyPathParameter, PathSpanBetween}},
    /* kPathLine    */ {2, {StraightPointAtParameter, PathPointAtStoredParameter, RayOrLineRandomPoint, StraightNearestParameter, LineParameterRange, StraightSamplePoints, PathTransferParameter, LinePathEnds, StraightSpanLength, CopyPathParameter, PathSpanBetween}},
    /* kPathPolygon */ {4, {PolygonPointAtParameter, PolygonPointAtStoredParameter, PolygonRandomPoint, PolygonNearestParameter, PathUnitRange, PolygonSamplePoints, PolygonTransferParameter, ClosedPathEnds, PolygonSpanLength, PolygonStoreParameter, PathSpanBetween}},
    /* kPathCircle  */ {4, {CirclePointAtParameter, CirclePointAtStoredParameter, CircleRandomPoint, CircleNearestParameter, PathFullTurnRange, CircleSamplePoints, PathTransferParameter, ClosedPathEnds, CircleSpanLength, CircleStoreParameter, CircleSpanBetween}},
    /* kPathLocus   */ {2, {CurvePointAtParameter, PathPointAtStoredParameter, RandomPointOnCurve, NearestCurveSample, PathUnitRange, SampleCurveAsPath, PathTransferParameter, CurveEndKind, CurveSpanLength, CopyPathParameter, CurveSpanBetween}},
    /* kPathArc     */ {2, {ArcPointAtParameter, PathPointAtStoredParameter, ArcRandomPoint, ArcNearestParameter, PathUnitRange, ArcSamplePoints, PathTransferParameter, ArcEndKind, ArcSpanLength, CopyPathParameter, ArcSpanBetween}},
};
// The array takes its length from its rows, so a missing or extra row stops the build here. Their
// order is not checked: rows are indexed by PathKind, and two swapped rows would compile and run
// the wrong geometry.
static_assert(std::size(kPathInterfaceTable) == kPathKindCount);

}  // namespace

const PathInterfaceRow* PathRowOfKind(std::int32_t kind) {
  // The range test has to come before the indexing, because a category's path row may also be a
  // value that names no kind.
  if (kind < 0 || kind >= kPathKindCount) return nullptr;
  const PathInterfaceRow* row = &kPathInterfaceTable[kind];
  // A row with an empty first slot counts as no row, so callers can use pointAtParameter of a
  // returned row without testing it.
  return row->slots.pointAtParameter != nullptr ? row : nullptr;
}

namespace {

// Whether an object of this class holds the data the path slots of this kind read; a stored
// object's category need not match its class.
bool ClassServesPathKind(std::int32_t objectClass, std::int32_t kind) {
  // A class that does not match would have the slots read class data laid out for something else.
  // A new class that can carry points has to be added here as well as in the category table, or
  // its lookup gives null.
  switch (kind) {
    case kPathSegment:
    case kPathRay:
    case kPathLine: return objectClass == kStraightObjectClass || objectClass == kAxisClass;
    case kPathPolygon: return objectClass == kPolygonInteriorClass;
    case kPathCircle: return objectClass == kCircleClass || objectClass == kCircleInteriorClass;
    case kPathLocus: return objectClass == kCurveClass;
    case kPathArc: return objectClass == kArcClass || objectClass == kArcInteriorClass;
    default: return false;
  }
}

}  // namespace

const PathInterfaceRow* PathRowOfObject(const ObjectRecord* path) {
  if (!IsCategory(path->category)) return nullptr;
  const std::int32_t kind = ObjectCategoryTable[path->category].pathRow;
  return ClassServesPathKind(path->objectClass, kind) ? PathRowOfKind(kind) : nullptr;
}

// Only the category is consulted, not the class, since a stored record has no path object to ask.
// With an object as source it is the category of the point's first parent; otherwise it is read
// from the record, and the block then goes unchanged to that row's slot.
[[nodiscard]] ResultCode TransferPointOnPathRecord(TransferBlock* block) {
  const TransferSide& source = block->source;
  std::int32_t category;
  if (source.kind == kTransferSideObject) {
    const auto* path = static_cast<const ObjectRecord*>(PointerListAt(source.object->parents, 0));
    category = path != nullptr ? path->category : kUnknownCategory;
  } else {
    // The category sits in byte 2 of the record's prefix, in every form of it.
    if (source.kind == kTransferSideStream && source.length >= 0 && source.length < 4) return kStoredRecordDamaged;
    // Memory records hold the category in 16 bits, low byte first, the others in one byte. Bytes 2
    // and 3 of 0x05 and 0x01 give 261 in memory but 5 in a stream.
    const std::uint32_t code = static_cast<std::uint32_t>(source.cursor[2]) |
                               (source.kind == kTransferSideMemory ? static_cast<std::uint32_t>(source.cursor[3]) << 8 : 0);
    // Streams number categories in their own way, so their code is translated, while a memory
    // record's code is used as it is.
    category = source.kind == kTransferSideStream ? StoredCategoryToCategory(code) : static_cast<std::int32_t>(code);
  }
  // A point without a path arrives here as kUnknownCategory and is turned away before either table
  // is indexed.
  if (!IsCategory(category) || ObjectCategoryTable[category].pathRow >= kPathKindCount) return kStoredObjectNotRead;
  return kPathInterfaceTable[ObjectCategoryTable[category].pathRow].slots.transferParameter(block);
}

// The pointer leads to the point's own storage, so writing through it changes the stored
// parameter. A missing list and an empty one both give null.
void* PathStoredParameter(ObjectRecord* point) {
  if (point->data == 0 || PointerListLength(point->data) == 0) return nullptr;
  return PointerListData(point->data);
}

// Only the first double is read, which fits the kinds with a one-number parameter; circles and
// polygons have their own routine in this slot. The bounds are left alone, and PointOnPath
// refreshes them afterwards.
void PathPointAtStoredParameter(ObjectRecord* path, ObjectRecord* point) {
  const PathInterfaceRow* row = PathRowOfObject(path);
  const auto* stored = static_cast<const double*>(PathStoredParameter(point));
  if (row == nullptr || stored == nullptr) {
    point->defined = 0;
    return;
  }
  RealPoint position;
  std::int32_t defined;
  row->slots.pointAtParameter(path, *stored, &position, &defined);
  ObjectClassData<PointData>(point)->position = position;
  point->defined = static_cast<std::uint8_t>(defined);
}

void PathUnitRange(ObjectRecord*, const ShortRect*, PathInterval* interval) { *interval = PathInterval{0, 1}; }

void PathFullTurnRange(ObjectRecord*, const ShortRect*, PathInterval* interval) {
  *interval = PathInterval{0, kFullTurn};
}

void CopyPathParameter(ObjectRecord*, double parameter, void* stored) { *static_cast<double*>(stored) = parameter; }

// Sorts the two parameters, measures between them, then widens the interval to the part of the
// path that the end kind allows. The path must have a row, since the lookup is not tested here.
// Equal parameters count as backward.
std::int32_t PathSpanBetween(ObjectRecord* path, double first, double second, PathInterval* interval, double* length,
                             std::int32_t* forward) {
  const PathInterfaceRow* row = PathRowOfObject(path);
  const std::int32_t ends = row->slots.endKind(path);
  *forward = second > first ? 1 : 0;
  *interval = *forward ? PathInterval{first, second} : PathInterval{second, first};
  // The length has to be taken before the interval is widened below; afterwards a closed or
  // two-ended path would report its whole length.
  row->slots.spanLength(path, interval, length);
  if (ends == kPathClosed || ends == kPathTwoEnds) {
    *interval = PathInterval{0, 1};
  } else if (ends == kPathOneEnd) {
    // On a ray the interval reaches back to the start: 2 to 5 becomes 0 to 5, while the length
    // still covers 2 to 5. On a line it stays 2 to 5.
    interval->low = 0;
  }
  if (ends == kPathClosed) {
    // The shorter way round.
    double total;
    const PathInterval whole{0, 1};
    row->slots.spanLength(path, &whole, &total);
    // If the span measures 80 of a total of 100, the other way measures 20, so the length becomes
    // 20 and the direction flips. At exactly half the direction stays.
    if (total - *length < *length) {
      *length = total - *length;
      *forward = *forward ? 0 : 1;
    }
  }
  return 1;
}
