#include "core/model/objects/caption_placement.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/foundation/core_allocator.h"
#include "core/foundation/core_state_registry.h"
#include "core/foundation/memory.h"
#include "core/geometry/geometry_math.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

// CaptionPlacementRows, one row per placement kind.
//                  start h  start v  gap  width  height
constexpr CaptionPlacementRow CaptionPlacementRows[] = {
    /* 0 */ {10, 5, 1, 60, 15},  // text objects, measurements, calculations, tables
    /* 1 */ {10, 5, 3, 50, 15},  // action buttons, pictures
};
static_assert(std::size(CaptionPlacementRows) == 2);

namespace {

// No walk over a sketch's objects needs more steps than this to settle.
constexpr int kMostPlacementSteps = 100000;

std::int32_t PlacementRowOf(std::int32_t objectClass) {
  return IsObjectClass(objectClass) ? ObjectClassTable[objectClass].captionRow : kNeverPlaced;
}

std::int16_t Short(std::int32_t value) { return static_cast<std::int16_t>(ToShortCoordinate(value)); }

ShortRect BoxAt(ShortPoint position, const CaptionPlacementRow& row) {
  return ShortRect{position.h, position.v, Short(position.h + row.width), Short(position.v + row.height)};
}

bool IsPlacedObstacle(const ObjectRecord* object) {
  const std::int32_t row = PlacementRowOf(object->objectClass);
  return object->hidden == kShown && row != kNeverPlaced;
}

bool HasWindow(const SketchRecord* sketch) { return sketch != nullptr && !ShortRectIsEmpty(&sketch->windowRect); }

bool SameRect(const ShortRect& a, const ShortRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The index's tables live on the core's allocator, without the cushion, so that a request it
// refuses reaches the placement as bad_alloc.
template <typename T>
using IndexVector = CoreVector<T, kMemoryNoCushion>;

// The shown placed objects of a sketch, in list order, on a grid of cells over the window: each
// cell lists the obstacles whose bounds meet it, oldest first, by their place in the list of
// obstacles (which is their order in the object list). Bounds beyond the window fall in its edge
// cells, so a box meets every cell of every obstacle it overlaps. A search step looks only in the
// cells its box meets, and of all the obstacles there that overlap the box takes the newest, as a
// walk of the object list from its end takes the first. A cell drops an obstacle whose part in
// the cell lies within a newer one's part there: where a box overlaps the older one inside that
// cell it overlaps the newer one too, so the older one is never the newest found there. Value
// texts stacked at the corner of a full window, whatever their widths, so leave a cell no longer
// than the few distinct edges its area holds. Objects appended to the list since the
// index last saw it join it at the next placement, with the bounds they have by then.
struct PlacementIndex {
  bool built = false;
  SketchRecord* sketch = nullptr;
  ShortRect window{0, 0, 0, 0};
  const ObjectRecord* lastSeen = nullptr;  // the list's last object when the index last saw it
  std::int32_t cellWidth = 1;
  std::int32_t cellHeight = 1;
  std::int32_t columns = 1;
  std::int32_t rows = 1;
  IndexVector<const ObjectRecord*> obstacles;  // list order
  IndexVector<ShortRect> bounds;               // each obstacle's bounds as the index took them
  IndexVector<IndexVector<std::uint32_t>> cells;
  // Every shown placed object the index holds, empty bounds included, by its place in obstacles:
  // kept only by an index that lives across placements, to tell when one is updated.
  bool tracksUpdates = false;
  CoreHashMap<const ObjectRecord*, std::uint32_t, kMemoryNoCushion> places;
  // Per placement row, the newest shown object of the row whose bounds overlap the window.
  const ObjectRecord* latestInWindow[2] = {nullptr, nullptr};
};

// The index kept across the placements of a scope; it stands while stale is false.
struct KeptPlacementIndex {
  std::int32_t scopes = 0;
  bool stale = true;
  PlacementIndex index;
};
KeptPlacementIndex Kept;
CORE_STATE(Kept);

// Cells at least a box's height and about two per box width, and no more than 64 each way.
constexpr std::int32_t kLeastCellWidth = 32;
constexpr std::int32_t kLeastCellHeight = 16;
constexpr std::int32_t kMostCellsEachWay = 64;
// The newest entries of a cell that a new obstacle looks at for those it holds.
constexpr std::size_t kDominatedLookedAt = 64;

std::int32_t CellOf(std::int32_t coordinate, std::int32_t origin, std::int32_t size, std::int32_t count) {
  const std::int32_t cell = (coordinate - origin) / size;
  return cell < 0 ? 0 : (cell >= count ? count - 1 : cell);
}

// The part of the bounds inside the cell, whose edge cells reach past the window.
ShortRect PartInCell(const PlacementIndex& index, const ShortRect& r, std::int32_t h, std::int32_t v) {
  const std::int32_t left = h == 0 ? INT16_MIN : index.window.left + h * index.cellWidth;
  const std::int32_t right = h == index.columns - 1 ? INT16_MAX : index.window.left + (h + 1) * index.cellWidth;
  const std::int32_t top = v == 0 ? INT16_MIN : index.window.top + v * index.cellHeight;
  const std::int32_t bottom = v == index.rows - 1 ? INT16_MAX : index.window.top + (v + 1) * index.cellHeight;
  return ShortRect{Short(std::max<std::int32_t>(r.left, left)), Short(std::max<std::int32_t>(r.top, top)),
                   Short(std::min<std::int32_t>(r.right, right)), Short(std::min<std::int32_t>(r.bottom, bottom))};
}

bool Within(const ShortRect& inner, const ShortRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

void AddObject(PlacementIndex* index, const ObjectRecord* object) {
  if (!IsPlacedObstacle(object)) return;
  const auto place = static_cast<std::uint32_t>(index->obstacles.size());
  index->obstacles.push_back(object);
  index->bounds.push_back(object->bounds);
  if (index->tracksUpdates) index->places[object] = place;
  const ShortRect& r = object->bounds;
  const std::int32_t row = PlacementRowOf(object->objectClass);
  if ((row == 0 || row == 1) && ShortRectsOverlap(&r, &index->window)) index->latestInWindow[row] = object;
  if (r.right <= r.left || r.bottom <= r.top) return;  // overlaps nothing
  const std::int32_t left = CellOf(r.left, index->window.left, index->cellWidth, index->columns);
  const std::int32_t right = CellOf(r.right - 1, index->window.left, index->cellWidth, index->columns);
  const std::int32_t top = CellOf(r.top, index->window.top, index->cellHeight, index->rows);
  const std::int32_t bottom = CellOf(r.bottom - 1, index->window.top, index->cellHeight, index->rows);
  for (std::int32_t v = top; v <= bottom; ++v) {
    for (std::int32_t h = left; h <= right; ++h) {
      IndexVector<std::uint32_t>& cell = index->cells[static_cast<std::size_t>(v * index->columns + h)];
      // The newest entries that the new part may hold, kept in order by one pass over them, with
      // no erasing from the middle; a cell longer than this (obstacles laid out anyhow in an
      // edge cell) keeps its older entries as they are.
      const ShortRect part = PartInCell(*index, r, h, v);
      const std::size_t oldestLookedAt = cell.size() - std::min(cell.size(), kDominatedLookedAt);
      std::size_t kept = oldestLookedAt;
      for (std::size_t at = oldestLookedAt; at < cell.size(); ++at) {
        if (!Within(PartInCell(*index, index->bounds[cell[at]], h, v), part)) cell[kept++] = cell[at];
      }
      cell.resize(kept);
      cell.push_back(place);
    }
  }
}

// Takes in the objects appended since the index last saw the list.
void CatchUp(PlacementIndex* index) {
  SketchRecord* sketch = index->sketch;
  if (sketch == nullptr) return;
  const ObjectRecord* object = index->lastSeen != nullptr ? index->lastSeen->next : sketch->firstObject;
  for (; object != nullptr; object = object->next) {
    AddObject(index, object);
    index->lastSeen = object;
  }
}

void Build(PlacementIndex* index, const ShortRect& window, bool tracksUpdates) {
  *index = PlacementIndex{};
  index->built = true;
  index->tracksUpdates = tracksUpdates;
  index->sketch = CurrentSketch;
  index->window = window;
  const std::int32_t width = std::max(1, window.right - window.left);
  const std::int32_t height = std::max(1, window.bottom - window.top);
  index->cellWidth = std::max(kLeastCellWidth, (width + kMostCellsEachWay - 1) / kMostCellsEachWay);
  index->cellHeight = std::max(kLeastCellHeight, (height + kMostCellsEachWay - 1) / kMostCellsEachWay);
  index->columns = (width + index->cellWidth - 1) / index->cellWidth;
  index->rows = (height + index->cellHeight - 1) / index->cellHeight;
  index->cells.resize(static_cast<std::size_t>(index->columns) * static_cast<std::size_t>(index->rows));
  CatchUp(index);
}

// The newest obstacle whose bounds overlap the box, or null.
const ObjectRecord* NewestObstacle(const PlacementIndex& index, const ShortRect& box) {
  if (box.right <= box.left || box.bottom <= box.top) return nullptr;
  const std::int32_t left = CellOf(box.left, index.window.left, index.cellWidth, index.columns);
  const std::int32_t right = CellOf(box.right - 1, index.window.left, index.cellWidth, index.columns);
  const std::int32_t top = CellOf(box.top, index.window.top, index.cellHeight, index.rows);
  const std::int32_t bottom = CellOf(box.bottom - 1, index.window.top, index.cellHeight, index.rows);
  bool found = false;
  std::uint32_t newest = 0;
  for (std::int32_t v = top; v <= bottom; ++v) {
    for (std::int32_t h = left; h <= right; ++h) {
      const IndexVector<std::uint32_t>& cell = index.cells[static_cast<std::size_t>(v * index.columns + h)];
      for (auto at = cell.rbegin(); at != cell.rend(); ++at) {
        if (found && *at <= newest) break;  // older than one found already
        if (ShortRectsOverlap(&index.bounds[*at], &box)) {
          found = true;
          newest = *at;
          break;
        }
      }
    }
  }
  return found ? index.obstacles[newest] : nullptr;
}

bool KeptIndexStands(const ShortRect& window) {
  return !Kept.stale && Kept.index.built && Kept.index.sketch == CurrentSketch && SameRect(Kept.index.window, window);
}

// The index to place by: inside a scope the kept one, brought up to date or made again; outside
// one, the local index made for this placement.
PlacementIndex* IndexFor(const ShortRect& window, PlacementIndex* local) {
  if (Kept.scopes > 0) {
    if (KeptIndexStands(window)) {
      CatchUp(&Kept.index);
    } else {
      Build(&Kept.index, window, true);
      Kept.stale = false;
    }
    return &Kept.index;
  }
  Build(local, window, false);
  return local;
}

// The newest shown placed object whose bounds overlap the box, by a walk of the list from its
// end: what the index answers, for a placement that could not have its index.
const ObjectRecord* NewestObstacleByWalk(const SketchRecord* sketch, const ShortRect& box) {
  for (const ObjectRecord* object = sketch->lastObject; object != nullptr; object = object->previous) {
    if (IsPlacedObstacle(object) && ShortRectsOverlap(&object->bounds, &box)) return object;
  }
  return nullptr;
}

const ObjectRecord* LatestInWindowByWalk(const SketchRecord* sketch, const ShortRect& window, std::int32_t rowIndex) {
  for (const ObjectRecord* object = sketch->lastObject; object != nullptr; object = object->previous) {
    if (object->hidden == kShown && PlacementRowOf(object->objectClass) == rowIndex &&
        ShortRectsOverlap(&object->bounds, &window))
      return object;
  }
  return nullptr;
}

// Moves position down (and into further columns) until a box of the row's size there meets no
// shown object, the newest of those a box overlaps coming from newestObstacle; false when the
// window has no room left.
template <typename NewestObstacleOf>
bool FindFreeSpot(const NewestObstacleOf& newestObstacle, ShortPoint* position, std::int32_t rowIndex,
                  const ShortRect* window) {
  const CaptionPlacementRow& row = CaptionPlacementRows[rowIndex];
  const std::int32_t columnStep = (window->right - window->left) / 5;
  for (int step = 0; step < kMostPlacementSteps; ++step) {
    ShortRect box = BoxAt(*position, row);
    if (box.bottom > window->bottom) {
      const std::int32_t h = position->h + columnStep;
      if (columnStep <= 0 || h >= window->right) return false;
      *position = ShortPoint{Short(h), Short(window->top + row.startV)};
      continue;
    }
    const ObjectRecord* obstacle = newestObstacle(box);
    if (obstacle == nullptr) return true;
    const std::int16_t h = obstacle->bounds.left > position->h ? obstacle->bounds.left : position->h;
    *position = ShortPoint{h, Short(obstacle->bounds.bottom + row.gap)};
  }
  return false;
}

}  // namespace

CaptionPlacementScope::CaptionPlacementScope() { ++Kept.scopes; }

CaptionPlacementScope::~CaptionPlacementScope() {
  if (--Kept.scopes == 0) {
    Kept.index = PlacementIndex{};
    Kept.stale = true;
  }
}

void NoteCaptionPlacesChanged() {
  if (Kept.scopes > 0) Kept.stale = true;
}

void NoteCaptionObjectShownOrHidden(const ObjectRecord* object) {
  if (PlacementRowOf(object->objectClass) != kNeverPlaced) NoteCaptionPlacesChanged();
}

void NoteCaptionObstacleUpdated(const ObjectRecord* object) {
  if (Kept.scopes == 0 || Kept.stale || !Kept.index.built) return;
  const auto found = Kept.index.places.find(object);
  if (found != Kept.index.places.end() && !SameRect(Kept.index.bounds[found->second], object->bounds))
    Kept.stale = true;
}

void PlaceNewCaption(ShortPoint* position, std::int32_t objectClass) {
  std::int32_t rowIndex = PlacementRowOf(objectClass);
  if (rowIndex == kNeverPlaced) rowIndex = 0;
  const CaptionPlacementRow& row = CaptionPlacementRows[rowIndex];
  SketchRecord* sketch = CurrentSketch;
  const ShortPoint start{Short(row.startH), Short(row.startV)};
  if (!HasWindow(sketch)) {
    *position = start;
    return;
  }
  const ShortRect window = sketch->windowRect;
  const auto place = [&](const auto& newestObstacle, const ObjectRecord* latest) {
    if (latest != nullptr) {
      *position = ShortPoint{latest->bounds.left, Short(latest->bounds.bottom + row.gap)};
      if (FindFreeSpot(newestObstacle, position, rowIndex, &window)) return;
    }
    const ShortPoint inWindow{Short(window.left + row.startH), Short(window.top + row.startV)};
    *position = inWindow;
    if (!FindFreeSpot(newestObstacle, position, rowIndex, &window)) *position = inWindow;
  };
  try {
    PlacementIndex local;
    const PlacementIndex& index = *IndexFor(window, &local);
    place([&index](const ShortRect& box) { return NewestObstacle(index, box); }, index.latestInWindow[rowIndex]);
    return;
  } catch (const std::bad_alloc&) {
    // The part made of the index goes; the next placement tries to make it again.
    Kept.index = PlacementIndex{};
    Kept.stale = true;
  }
  // Without its index the placement walks the list at every step, needing no memory, and gives
  // the same place.
  place([sketch](const ShortRect& box) { return NewestObstacleByWalk(sketch, box); },
        LatestInWindowByWalk(sketch, window, rowIndex));
}
