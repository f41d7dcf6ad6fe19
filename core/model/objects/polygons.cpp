/*
 * Keeps a closed polygon's vertices in real and screen coordinates and answers hit tests and path
 * questions from them, such as the point at a perimeter fraction or the boundary point nearest a
 * probe. InitPolygon must run first, because it fixes the vertex count for which the blocks are
 * allocated. New vertices come from parent points, from a mapping or from a transfer, and then
 * pass through PolygonScreenGeometry, which renews the screen copy and the defined flag and makes
 * the edge table stale. PolygonEdgeLengths rebuilds that table when a path question next needs it.
 * Categories follow the corner count and spread from a polygon to its images.
 */
#include "core/model/objects/polygons.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/foundation/growing_array.h"
#include "core/foundation/memory.h"
#include "core/foundation/pointer_list.h"
#include "core/foundation/random.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_data_transfer.h"
#include "core/model/objects/points.h"
#include "core/model/sketch/label_hooks.h"
#include "core/model/sketch/object_record.h"
#include "core/model/transfer/class_data_transfer.h"
#include "core/foundation/records.h"

namespace {

constexpr std::int32_t kPolygonInteriorConstruction = PolygonInteriorConstruction;

// The index check comes first because it guards the table lookup; an index that names no
// construction counts as no transformation.
bool IsTransformation(std::int32_t index) {
  return IsConstructionIndex(index) && ConstructionDescriptorTable[index].transformKind != kNotATransformation;
}

PolygonData* Polygon(ObjectRecord* object) { return ObjectClassData<PolygonData>(object); }

// Edge i runs from vertex i to this vertex. The wrap closes the polygon: with four vertices, edge
// 3 leads back to vertex 0.
std::uint32_t NextVertex(std::uint32_t i, std::uint32_t n) { return i + 1 < n ? i + 1 : 0; }

// The fraction is not clamped, so a value below 0 or above 1 gives a point on the same line
// outside the segment.
RealPoint Along(RealPoint a, RealPoint b, double fraction) {
  return RealPoint{a.h + fraction * (b.h - a.h), a.v + fraction * (b.v - a.v)};
}

// Each cumulative value is the perimeter fraction at the end of its edge, so an edge starts where
// the one before it ends.
double CumulativeBefore(const PolygonEdge* edges, std::uint32_t i) { return i == 0 ? 0.0 : edges[i - 1].cumulative; }

// Whether an edge covers any of the perimeter fraction; edges without length are stepped over.
bool EdgeHasSpan(const PolygonEdge* edges, std::uint32_t i) { return edges[i].cumulative > CumulativeBefore(edges, i); }

// The edge holding the perimeter fraction u: the first edge with a span whose cumulative
// fraction reaches u, the last edge with a span past the end (edge 0 when none has one).
std::uint32_t EdgeOfFraction(const PolygonEdge* edges, std::uint32_t n, double u) {
  // With edges of length 3, 4 and 5 the cumulative fractions are 0.25, about 0.583 and 1. A
  // fraction of 0.25 stays on edge 0, at its far end, while 0.3 falls on edge 1.
  std::uint32_t last = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!EdgeHasSpan(edges, i)) continue;
    if (edges[i].cumulative >= u) return i;
    last = i;
  }
  return last;
}

// Where u lies along edge i, 0 at its first vertex and 1 at the next; 0 on an edge without span.
double FractionAlongEdge(const PolygonEdge* edges, std::uint32_t i, double u) {
  // On edges of length 3, 4 and 5, u = 0.5 lies on edge 1: (0.5 - 0.25) / 0.333 gives 0.75, which
  // is 3 units along the edge of length 4.
  const double before = CumulativeBefore(edges, i);
  const double span = edges[i].cumulative - before;
  return span > 0 ? (u - before) / span : 0.0;
}

}  // namespace

// Answers false only when memory runs out; a null polygon and a polygon without vertices both
// count as success.
bool InitPolygon(ObjectRecord* polygon, void*) {
  if (polygon == nullptr) return true;
  ObjectRecord* first = ObjectParent(polygon, 0);
  // An image of a polygon interior takes its count from that polygon, since its parent list does
  // not name the corners. A polygon built from points, or one whose first parent is no polygon
  // interior, has one vertex per parent.
  const std::uint32_t n = polygon->constructionIndex == kPolygonInteriorConstruction || first == nullptr ||
                                  first->objectClass != kPolygonInteriorClass
                              ? PointerListLength(polygon->parents)
                              : Polygon(first)->vertexCount;
  PolygonData* data = Polygon(polygon);
  // The count stays 0 until all three blocks exist, so no loop over the vertices can run on a
  // half-built polygon.
  data->vertexCount = 0;
  data->cacheStamp = 0;
  data->perimeter = 0;
  if (n == 0) {
    data->vertices = nullptr;
    data->screenVertices = nullptr;
    data->edges = nullptr;
    return true;
  }
  data->vertices = AllocCoreRecords<RealPoint>(n, kMemoryZeroFill);
  data->screenVertices = AllocCoreRecords<ShortPoint>(n, kMemoryZeroFill);
  data->edges = AllocCoreRecords<PolygonEdge>(n, kMemoryZeroFill);
  if (data->vertices == nullptr || data->screenVertices == nullptr || data->edges == nullptr) {
    DestroyPolygon(polygon);
    return false;
  }
  // The count must be set before the category is chosen, because UpdatePolygonCategory falls back
  // on it when it finds no source polygon built from points.
  data->vertexCount = n;
  UpdatePolygonCategory(polygon);
  return true;
}

// Clearing the count along with the pointers makes the vertex loops run zero times, so a hit test
// on a destroyed polygon answers false instead of reading freed blocks. InitPolygon also relies on
// this when only some of its allocations succeed.
void DestroyPolygon(ObjectRecord* polygon) {
  PolygonData* data = Polygon(polygon);
  FreeCoreMemory(data->vertices);
  FreeCoreMemory(data->screenVertices);
  FreeCoreMemory(data->edges);
  data->vertices = nullptr;
  data->screenVertices = nullptr;
  data->edges = nullptr;
  data->vertexCount = 0;
}

void PolygonFromPoints(ObjectRecord* polygon, ObjectRecord** parents) {
  PolygonData* data = Polygon(polygon);
  // The vertex block holds the count the polygon was made with; never write past it.
  const std::uint32_t n = std::min<std::uint32_t>(data->vertexCount, PointerListLength(polygon->parents));
  // The check covers every parent before the first write, so a polygon that becomes undefined here
  // keeps its earlier vertices, bounds and edge table.
  if (!ParentsArePoints(parents, n)) {
    polygon->defined = 0;
    return;
  }
  for (std::uint32_t i = 0; i < n; ++i) data->vertices[i] = PointPosition(parents[i]);
  PolygonScreenGeometry(polygon);
}

// Must run after every change to the vertices, since the hit tests read only the screen copy made
// here.
void PolygonScreenGeometry(ObjectRecord* polygon) {
  PolygonData* data = Polygon(polygon);
  const std::uint32_t n = data->vertexCount;
  ShortRect box = kEmptyShortRect;
  // One vertex that differs from the first is enough to make the polygon defined, so corners on a
  // single line still count. With no vertices, or with all of them equal, it is undefined.
  bool distinct = false;
  for (std::uint32_t i = 0; i < n; ++i) {
    const ShortPoint s = ToShortPoint(data->vertices[i]);
    data->screenVertices[i] = s;
    box.left = std::min(box.left, s.h);
    box.top = std::min(box.top, s.v);
    box.right = std::max(box.right, s.h);
    box.bottom = std::max(box.bottom, s.v);
    if (!RealPointsEqual(data->vertices[i], data->vertices[0])) distinct = true;
  }
  polygon->defined = distinct ? 1 : 0;
  // A stamp one below the current one cannot match it, so the next PolygonEdgeLengths call
  // recomputes the table even if the object's change stamp has not moved since the last
  // computation.
  data->cacheStamp = polygon->changeStamp - 1;
  // An undefined polygon keeps the bounds it had before.
  if (distinct) {
    ShortRectInset(&box, -2, -2);
    polygon->bounds = box;
  }
}

namespace {

// Out of line, so that the cached case costs the nearest-point search one comparison.
[[gnu::noinline]] void ComputeEdgeTable(ObjectRecord* polygon) {
  PolygonData* data = Polygon(polygon);
  // From here until the next change PolygonEdgeLengths returns the table without work. Code that
  // writes vertices without moving the change stamp or calling PolygonScreenGeometry would leave
  // stale lengths in use.
  data->cacheStamp = polygon->changeStamp;
  const std::uint32_t n = data->vertexCount;
  double perimeter = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const RealPoint a = data->vertices[i];
    const RealPoint b = data->vertices[NextVertex(i, n)];
    PolygonEdge& edge = data->edges[i];
    const double dh = b.h - a.h;
    const double dv = b.v - a.v;
    edge.length = std::hypot(dh, dv);
    // PolygonNearestParameter skips edges marked here. Their slope below is 0/0, so the projection
    // prepared from it has no meaning, whereas a vertical edge merely passes an infinite slope.
    edge.degenerate = dh == 0 && dv == 0;
    edge.projection = PrepareLineProjection(a, dh, dv, dv / dh);
    perimeter += edge.length;
  }
  data->perimeter = perimeter;
  // A second pass is needed because the fractions depend on the full perimeter. The lengths are
  // added in the same order as before, so the last fraction comes out as 1.
  double running = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    running += data->edges[i].length;
    // With a perimeter of 0 this is 0/0, which is not a number. Comparisons with it are false, so
    // EdgeOfFraction answers edge 0 and FractionAlongEdge answers 0.
    data->edges[i].cumulative = running / perimeter;
  }
}

}  // namespace

// The result points into the polygon's own block: it is not the caller's to free, and it ends with
// DestroyPolygon. Call this before reading any cumulative fraction or the perimeter.
const PolygonEdge* PolygonEdgeLengths(ObjectRecord* polygon) {
  PolygonData* data = Polygon(polygon);
  if (data->cacheStamp != polygon->changeStamp) ComputeEdgeTable(polygon);
  return data->edges;
}

namespace {

std::uint8_t CategoryOfVertexCount(int count) {
  // This relies on the categories for three to six corners having consecutive values: five corners
  // give kTriangleCategory + 2, while two or seven give the general polygon category.
  return static_cast<std::uint8_t>(count >= 3 && count <= 6 ? count + (kTriangleCategory - 3) : kPolygonInteriorCategory);
}

// A polygon interior, with the vertex count its category follows.
struct PolygonVisit {
  ObjectRecord* polygon;
  // The count of the object under which the polygon was found; an image takes it over, while a
  // polygon built from points is counted afresh.
  int count;
};

// Pushes the polygon interiors among an object's children, the last one first, so that they are
// taken in list order; false without memory.
bool PushChildPolygons(GrowingArray<PolygonVisit>* pending, ObjectRecord* object, int count) {
  std::uint32_t children = 0;
  void** items = PointerListItems(object->children, &children);
  for (std::uint32_t i = children; i-- > 0;) {
    auto* child = static_cast<ObjectRecord*>(items[i]);
    if (child->objectClass == kPolygonInteriorClass && !pending->Append({child, count})) return false;
  }
  return true;
}

// The polygon interiors below an object, each before its own, with an explicit stack: images of
// images of a polygon may be nested to any depth. Without memory the walk stops where it is.
void RefreshChildPolygons(ObjectRecord* object, int count) {
  GrowingArray<PolygonVisit> pending;
  if (!PushChildPolygons(&pending, object, count)) return;
  while (!pending.Empty()) {
    // The entry is copied out because the pop and the pushes below may reuse or move its place in
    // the array.
    const PolygonVisit visit = pending.Back();
    pending.Pop();
    ObjectRecord* child = visit.polygon;
    const int childCount = child->constructionIndex == kPolygonInteriorConstruction
                               ? PointerListCyclicDistinctCount(child->parents)
                               : visit.count;
    child->category = CategoryOfVertexCount(childCount);
    if (LabelHooks.refreshDependentLabels != nullptr) LabelHooks.refreshDependentLabels(child);
    if (!PushChildPolygons(&pending, child, childCount)) return;
  }
}

}  // namespace

// The object's own category is left alone. The starting count of 0 matters only to direct children
// that are not built from points, which then get the general category.
void RefreshPolygonCategories(ObjectRecord* object) { RefreshChildPolygons(object, 0); }

void UpdatePolygonCategory(ObjectRecord* polygon) {
  // An image under a transformation looks up its source polygon.
  ObjectRecord* source = polygon;
  // Climbs through first parents, so an image of an image of a pentagon reaches the pentagon. The
  // climb also ends at an object that is no transformation image or has no parents, and then the
  // polygon's own vertex count decides.
  while (source->constructionIndex != kPolygonInteriorConstruction &&
         IsTransformation(source->constructionIndex) && PointerListLength(source->parents) > 0) {
    source = ObjectParent(source, 0);
  }
  const int count = source->constructionIndex == kPolygonInteriorConstruction
                        ? PointerListCyclicDistinctCount(source->parents)
                        : Polygon(polygon)->vertexCount;
  const std::uint8_t category = CategoryOfVertexCount(count);
  // Leaving early when nothing changed spares the label work below.
  if (category == polygon->category) return;
  polygon->category = category;
  // A label joined from the vertices may now be too long for one (seven vertices or more).
  if (LabelHooks.deriveLabelAgain != nullptr) LabelHooks.deriveLabelAgain(polygon);
  if (LabelHooks.refreshDependentLabels != nullptr) LabelHooks.refreshDependentLabels(polygon);
}

void MapPolygonPoints(const ObjectRecord* source, ObjectRecord* target,
                      void (*mapping)(const RealPoint* from, RealPoint* to, std::int32_t count, const void* context),
                      const void* context) {
  const PolygonData* from = ObjectClassData<PolygonData>(source);
  PolygonData* to = Polygon(target);
  // The smaller count keeps the mapping inside both vertex blocks; surplus vertices of the target
  // keep their positions.
  mapping(from->vertices, to->vertices, std::min(from->vertexCount, to->vertexCount), context);
  PolygonScreenGeometry(target);
}

namespace {

constexpr std::uint32_t kMemoryCountSize = 8;  // u32 count, 4 bytes not used
constexpr std::uint32_t kStreamCountSize = 4;  // u32 count
constexpr std::uint32_t kVertexSize = 16;
// The copier of 8-byte records takes at most this many a call (its count is 16 bits), so a
// polygon's vertices, two records each, go through it in runs.
constexpr std::uint32_t kRecordsPerCopy = 0xFFFF;

void CopyVertexRecords(void* destination, const void* source, std::uint32_t vertexCount) {
  auto* out = static_cast<std::uint8_t*>(destination);
  const auto* in = static_cast<const std::uint8_t*>(source);
  // The total is held in 64 bits because twice a 32-bit count may not fit in 32. For 40,000
  // vertices the 80,000 records go in two runs, of 65,535 and 14,465.
  for (std::uint64_t left = std::uint64_t{2} * vertexCount; left != 0;) {
    const auto run = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kRecordsPerCopy));
    const std::int32_t bytes = CopyEightByteRecords(out, in, static_cast<std::int32_t>(run));
    out += bytes;
    in += bytes;
    left -= run;
  }
}

// Builds the number from single bytes, lowest first, so neither the machine's byte order nor the
// cursor's alignment matters.
std::uint32_t ReadCount32(const std::uint8_t* cursor) {
  return static_cast<std::uint32_t>(cursor[0]) | static_cast<std::uint32_t>(cursor[1]) << 8 |
         static_cast<std::uint32_t>(cursor[2]) << 16 | static_cast<std::uint32_t>(cursor[3]) << 24;
}

// A triangle takes 4 + 48 = 52 bytes in a stream and 56 in memory.
std::uint32_t FormSize(const TransferSide& side, std::uint32_t n) {
  return (side.kind == kTransferSideStream ? kStreamCountSize : kMemoryCountSize) + kVertexSize * n;
}

void PutCount(std::uint8_t* cursor, const TransferSide& side, std::uint32_t n) {
  // Clears the whole memory header so that its four unused bytes are zero. A stream header has no
  // such bytes; its vertices follow the count directly.
  if (side.kind != kTransferSideStream) std::memset(cursor, 0, kMemoryCountSize);
  for (int i = 0; i < 4; ++i) cursor[i] = static_cast<std::uint8_t>(n >> (8 * i));
}

}  // namespace

// Each side is an object, a stream or a memory block. The count is settled first, from whichever
// side is the source, because the size query, the check against the target object and the copy all
// depend on it.
[[nodiscard]] ResultCode TransferPolygonData(TransferBlock* block) {
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;
  std::uint32_t n;
  ResultCode result = kResultSuccess;
  if (source.kind == kTransferSideObject) {
    n = Polygon(source.object)->vertexCount;
  } else if (source.kind == kTransferSideStream) {
    if (source.length >= 0 && source.length < static_cast<std::int32_t>(kStreamCountSize)) return kStoredRecordDamaged;
    n = ReadCount32(source.cursor);
    if (source.length >= 0) {
      // A count that the record cannot hold is damage, whatever its size.
      if (n > (static_cast<std::uint32_t>(source.length) - kStreamCountSize) / kVertexSize) return kStoredRecordDamaged;
      // A longer record is still loaded, and the result only reports the surplus. For a triangle,
      // 51 bytes are damage, since they hold just two whole vertices, while 60 bytes load and
      // answer kStoredRecordLonger.
      if (static_cast<std::uint32_t>(source.length) > FormSize(source, n)) result = kStoredRecordLonger;
    }
  } else {
    n = ReadCount32(source.cursor);
  }
  // A size query is answered in the destination's form and moves neither cursor.
  if (block->operation == kTransferSizeQuery) {
    destination.length = static_cast<std::int32_t>(FormSize(destination, n));
    return kResultSuccess;
  }
  const std::uint32_t sourceHeader = source.kind == kTransferSideStream ? kStreamCountSize : kMemoryCountSize;
  if (destination.kind == kTransferSideObject) {
    // The blocks were sized for this object's vertex count: a record giving another count is
    // turned down, never copied beyond their end.
    ObjectRecord* polygon = destination.object;
    PolygonData* data = Polygon(polygon);
    if (n != data->vertexCount) return kStoredRecordDamaged;
    const std::uint8_t* vertices = source.cursor + sourceHeader;
    // The swap leaves the object's old vertices in the source block, so swapping again with the
    // same block restores them. The header needs no change because the counts are equal. The
    // copies go through memcpy, as the cursor need not be aligned for a RealPoint.
    if (block->operation == kTransferSwap) {
      for (std::uint32_t i = 0; i < n; ++i) {
        RealPoint saved;
        std::memcpy(&saved, vertices + kVertexSize * i, kVertexSize);
        std::memcpy(source.cursor + sourceHeader + kVertexSize * i, &data->vertices[i], kVertexSize);
        data->vertices[i] = saved;
      }
    } else if (source.kind == kTransferSideStream) {
      CopyVertexRecords(data->vertices, vertices, n);
    } else {
      // The memory form holds the vertices just as the object does, so a plain copy is enough;
      // stream vertices go through the record copier in both directions.
      std::memcpy(data->vertices, vertices, kVertexSize * n);
    }
    PolygonScreenGeometry(polygon);
  } else {
    const RealPoint* vertices = source.kind == kTransferSideObject
                                    ? Polygon(source.object)->vertices
                                    : reinterpret_cast<const RealPoint*>(source.cursor + sourceHeader);
    PutCount(destination.cursor, destination, n);
    std::uint8_t* out = destination.cursor + (destination.kind == kTransferSideStream ? kStreamCountSize : kMemoryCountSize);
    if (destination.kind == kTransferSideStream || source.kind == kTransferSideStream) {
      CopyVertexRecords(out, vertices, n);
    } else {
      std::memcpy(out, vertices, kVertexSize * n);
    }
  }
  if (block->advance != 0) {
    // The cursor moves by the size of the form, not by the record's length, so surplus bytes of a
    // longer record are not stepped over.
    if (source.kind != kTransferSideObject) source.cursor += FormSize(source, n);
    if (destination.kind != kTransferSideObject) destination.cursor += FormSize(destination, n);
  }
  return result;
}

namespace {

// The fraction as an 8-byte record and the edge index as a little-endian u32; the last four
// bytes are not used and stay zero.
std::int32_t CopyPolygonParameter(void* destination, const void* source, std::int32_t length, std::int32_t towardsMemory) {
  auto* out = static_cast<std::uint8_t*>(destination);
  const auto* in = static_cast<const std::uint8_t*>(source);
  // The destination is cleared before the source is read, so the two must not overlap.
  std::memset(out, 0, static_cast<std::size_t>(length));
  // Fewer than 12 bytes cannot hold both the fraction and the edge, so the result is all zeros.
  if (length < 12) return length;
  CopyEightByteRecords(out, in, 1);
  if (towardsMemory != 0) {
    const std::uint32_t edge = static_cast<std::uint32_t>(in[8]) | static_cast<std::uint32_t>(in[9]) << 8 |
                               static_cast<std::uint32_t>(in[10]) << 16 | static_cast<std::uint32_t>(in[11]) << 24;
    std::memcpy(out + 8, &edge, sizeof edge);
  } else {
    std::uint32_t edge;
    std::memcpy(&edge, in + 8, sizeof edge);
    for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<std::uint8_t>(edge >> (8 * i));
  }
  return length;
}

}  // namespace

[[nodiscard]] ResultCode PolygonTransferParameter(TransferBlock* block) {
  return TransferObjectData(block, sizeof(PolygonStoredParameter), sizeof(PolygonStoredParameter),
                            kPrefixWithParentCategory, CopyPolygonParameter);
}

// Counts the edges that a horizontal ray from the probe crosses towards larger h; an odd number
// means inside. In a square from 0 to 10, a probe at (5, 5) crosses only the edge at h = 10.
bool PointInPolygon(ShortPoint probe, const ShortPoint* vertices, std::int32_t count) {
  bool inside = false;
  for (std::int32_t i = 0, j = count - 1; i < count; j = i++) {
    const std::int64_t vi = vertices[i].v;
    const std::int64_t vj = vertices[j].v;
    // Each edge includes its end with the smaller v and excludes the other, so a ray through a
    // corner between two edges running the same way counts it once. Horizontal edges meet neither
    // condition, which also keeps the division below from having a zero divisor.
    if ((vi <= probe.v && probe.v < vj) || (vj <= probe.v && probe.v < vi)) {
      // The product of two 16-bit differences can exceed 32 bits, hence the 64-bit arithmetic.
      // Multiplying before dividing keeps the precision; x is measured from vertex i.
      const std::int64_t x = (std::int64_t{vertices[j].h} - vertices[i].h) * (probe.v - vi) / (vj - vi);
      if (std::int64_t{probe.h} - vertices[i].h < x) inside = !inside;
    }
  }
  return inside;
}

bool PolygonInteriorHit(ShortPoint probe, ObjectRecord* polygon) {
  const PolygonData* data = Polygon(polygon);
  return PointInPolygon(probe, data->screenVertices, data->vertexCount);
}

// Only the edges are tested, so a rectangle lying wholly inside the polygon without touching an
// edge gives false.
bool PolygonInRect(const ShortRect* rect, ObjectRecord* polygon) {
  const PolygonData* data = Polygon(polygon);
  const std::uint32_t n = data->vertexCount;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (ShortSegmentHitsRect(rect, data->screenVertices[i], data->screenVertices[NextVertex(i, n)])) return true;
  }
  return false;
}

bool PolygonEdgeHit(ShortPoint probe, ObjectRecord* polygon) {
  const PolygonData* data = Polygon(polygon);
  const std::uint32_t n = data->vertexCount;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (PointNearSegment(data->screenVertices[i], data->screenVertices[NextVertex(i, n)], probe)) return true;
  }
  return false;
}

void PolygonPointAtParameter(ObjectRecord* path, double parameter, RealPoint* point, std::int32_t* defined) {
  *defined = 1;
  const PolygonData* data = Polygon(path);
  const std::uint32_t n = data->vertexCount;
  if (n == 0) return;
  const PolygonEdge* edges = PolygonEdgeLengths(path);
  // The parameter is expected to lie between 0 and 1; a value of 1.1 would land past the end of
  // the last edge that has a span.
  const std::uint32_t i = EdgeOfFraction(edges, n, parameter);
  *point = Along(data->vertices[i], data->vertices[NextVertex(i, n)], FractionAlongEdge(edges, i, parameter));
}

// The edge a stored parameter names: the whole word. Documents written before kept the edge in
// its low 16 bits and may hold anything above them, so a word that names no edge of the polygon
// is read by its low half, as those documents were always read; on a polygon of up to 65,536
// edges every word reads as it did.
namespace {

std::uint32_t StoredEdge(const PolygonStoredParameter& stored, std::uint32_t edges) {
  // On a triangle the word 0x00030002 names no edge, so its low half gives edge 2. The low half
  // may still be too large, so the caller must check the result.
  return stored.edgeIndex < edges ? stored.edgeIndex : stored.edgeIndex & 0xFFFF;
}

}  // namespace

// Places the point from its edge and fraction alone, so it stays on the same edge at the same
// proportion while the polygon changes shape, and no edge table is needed. On success only the
// position is written; the defined flag is left as it was.
void PolygonPointAtStoredParameter(ObjectRecord* path, ObjectRecord* point) {
  const PolygonData* data = Polygon(path);
  const auto* stored = static_cast<const PolygonStoredParameter*>(PathStoredParameter(point));
  const std::uint32_t k = stored != nullptr ? StoredEdge(*stored, data->vertexCount) : 0;
  // An edge index from a damaged record must not reach past the vertex block.
  if (stored == nullptr || k >= data->vertexCount) {
    point->defined = 0;
    return;
  }
  ObjectClassData<PointData>(point)->position =
      Along(data->vertices[k], data->vertices[NextVertex(k, data->vertexCount)], stored->fraction);
}

void PolygonStoreParameter(ObjectRecord* path, double parameter, void* stored) {
  auto* out = static_cast<PolygonStoredParameter*>(stored);
  const PolygonData* data = Polygon(path);
  if (!path->defined || data->vertexCount == 0) {
    *out = PolygonStoredParameter{0.79, 1, 0};
    return;
  }
  const PolygonEdge* edges = PolygonEdgeLengths(path);
  const std::uint32_t i = EdgeOfFraction(edges, data->vertexCount, parameter);
  *out = PolygonStoredParameter{FractionAlongEdge(edges, i, parameter), i, 0};
}

void PolygonNearestParameter(ObjectRecord* path, RealPoint probe, RealPoint* foot, double* parameter, void* stored) {
  const PolygonData* data = Polygon(path);
  const std::uint32_t n = data->vertexCount;
  if (n == 0) {
    *foot = probe;
    if (stored != nullptr) *static_cast<PolygonStoredParameter*>(stored) = PolygonStoredParameter{0.333, 0, 0};
    if (parameter != nullptr) *parameter = 0;
    return;
  }
  const PolygonEdge* edges = PolygonEdgeLengths(path);
  double bestDistance = 0;
  double bestT = 0.333;
  std::uint32_t bestEdge = 0;
  // These starting values are the answer when every edge is degenerate: the foot is then the first
  // vertex.
  RealPoint bestFoot = data->vertices[0];
  bool found = false;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (edges[i].degenerate) continue;
    RealPoint f;
    const double t = ProjectPointOnPreparedLine(edges[i].projection, probe, &f, true, true);
    // Squared distances order the edges just as true distances would, without a square root.
    const double distance = (f.h - probe.h) * (f.h - probe.h) + (f.v - probe.v) * (f.v - probe.v);
    // A tie keeps the earlier edge.
    if (!found || distance < bestDistance) {
      found = true;
      bestDistance = distance;
      bestT = t;
      bestEdge = i;
      bestFoot = f;
    }
  }
  *foot = bestFoot;
  if (stored != nullptr) *static_cast<PolygonStoredParameter*>(stored) = PolygonStoredParameter{bestT, bestEdge, 0};
  if (parameter != nullptr) {
    // Reverses FractionAlongEdge: a place 0.75 along edge 1, which spans 0.25 to about 0.583,
    // gives 0.5.
    const double before = CumulativeBefore(edges, bestEdge);
    *parameter = before + (edges[bestEdge].cumulative - before) * bestT;
  }
}

void PolygonRandomPoint(ObjectRecord* path, bool preferVisible, const ShortRect* rect, void* stored, RealPoint* point) {
  // An undefined path leaves the point untouched and fills only the stored form, if the caller
  // asked for one.
  if (!path->defined) {
    if (stored != nullptr) {
      *static_cast<PolygonStoredParameter*>(stored) = PolygonStoredParameter{CoreRandom() / 32767.0, 0, 0};
    }
    return;
  }
  // Repeated tries make sense only if part of the path's bounds lies in the rectangle; otherwise
  // the first point is taken.
  int tries = preferVisible && rect != nullptr && ShortRectsOverlap(rect, &path->bounds) ? 10 : 1;
  RealPoint at{};
  for (;;) {
    std::int32_t defined;
    PolygonPointAtParameter(path, CoreRandom() / 32767.0, &at, &defined);
    --tries;
    // The last try is kept even when it lies outside the rectangle, so the loop always ends with a
    // point on the path.
    if (tries == 0 || (rect != nullptr && ShortRectContainsPoint(ToShortPoint(at), rect))) break;
  }
  // Exactly on the boundary, with its stored form.
  PolygonNearestParameter(path, at, point, nullptr, stored);
}

// Calls back exactly count times, starting at vertex 0. With fewer samples than vertices, it
// visits only the first count vertices.
void PolygonSamplePoints(ObjectRecord* path, std::int32_t count, const PathInterval*, PathSampleCallback callback,
                         void* datum) {
  const PolygonData* data = Polygon(path);
  const std::uint32_t n = data->vertexCount;
  if (n == 0 || count <= 0) return;
  const PolygonEdge* edges = PolygonEdgeLengths(path);
  const double step = 1.0 / count;
  double u = 0;
  std::uint32_t edge = 0;
  RealPoint point = data->vertices[0];
  for (std::int32_t s = 0; s < count; ++s) {
    callback(datum, u, point, 1);
    const double next = u + step;
    const std::int32_t toCome = count - 1 - s;
    const std::int32_t verticesAhead = static_cast<std::int32_t>(n) - 1 - static_cast<std::int32_t>(edge);
    // Jumps to the next vertex when a step would reach or pass it, or when the samples left are
    // just enough for the vertices left. Edges of length 3, 4 and 5 with four samples give 0,
    // 0.25, 0.5 and about 0.583. The test of edge comes first because edge equals n once the
    // closing edge is done.
    if (edge < n && (next >= edges[edge].cumulative || toCome <= verticesAhead)) {
      // Every vertex is sampled exactly.
      u = edges[edge].cumulative;
      point = data->vertices[NextVertex(edge, n)];
      ++edge;
    } else {
      u = next;
      std::int32_t defined;
      PolygonPointAtParameter(path, u, &point, &defined);
    }
  }
}

void PolygonSpanLength(ObjectRecord* path, const PathInterval* interval, double* length) {
  // Called for its effect: it brings the perimeter up to date before the next line reads it. On a
  // perimeter of 12, the interval from 0.25 to 0.75 has length 6.
  PolygonEdgeLengths(path);
  *length = (interval->high - interval->low) * Polygon(path)->perimeter;
}
