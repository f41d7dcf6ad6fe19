#include "core/model/objects/caption_placement.h"

#include <iterator>

#include "core/geometry/geometry_math.h"
#include "core/model/objects/object_classes.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/sketch_record.h"

// CaptionPlacementRows, one row per placement kind.
//                  start h  start v  gap  width  height
constexpr CaptionPlacementRow CaptionPlacementRows[] = {
    /* 0 */ {      10,       5,   1,    60,     15},  // text objects, measurements, calculations, tables
    /* 1 */ {      10,       5,   3,    50,     15},  // action buttons, pictures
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

}  // namespace

bool FindFreeCaptionSpot(ShortPoint* position, std::int32_t rowIndex, const ShortRect* window) {
  if (rowIndex < 0 || rowIndex >= static_cast<std::int32_t>(std::size(CaptionPlacementRows))) return false;
  const CaptionPlacementRow& row = CaptionPlacementRows[rowIndex];
  const std::int32_t columnStep = (window->right - window->left) / 5;
  SketchRecord* sketch = CurrentSketch;
  for (int step = 0; step < kMostPlacementSteps; ++step) {
    ShortRect box = BoxAt(*position, row);
    if (box.bottom > window->bottom) {
      const std::int32_t h = position->h + columnStep;
      if (columnStep <= 0 || h >= window->right) return false;
      *position = ShortPoint{Short(h), Short(window->top + row.startV)};
      continue;
    }
    const ObjectRecord* obstacle = nullptr;
    for (const ObjectRecord* object = sketch != nullptr ? sketch->lastObject : nullptr; object != nullptr;
         object = object->previous) {
      if (IsPlacedObstacle(object) && ShortRectsOverlap(&object->bounds, &box)) {
        obstacle = object;
        break;
      }
    }
    if (obstacle == nullptr) return true;
    const std::int16_t h = obstacle->bounds.left > position->h ? obstacle->bounds.left : position->h;
    *position = ShortPoint{h, Short(obstacle->bounds.bottom + row.gap)};
  }
  return false;
}

void PlaceNewCaption(ShortPoint* position, std::int32_t objectClass) {
  std::int32_t rowIndex = PlacementRowOf(objectClass);
  if (rowIndex == kNeverPlaced) rowIndex = 0;
  const CaptionPlacementRow& row = CaptionPlacementRows[rowIndex];
  SketchRecord* sketch = CurrentSketch;
  ShortRect window{0, 0, 0, 0};
  if (HasWindow(sketch)) {
    window = sketch->windowRect;
    for (const ObjectRecord* object = sketch->lastObject; object != nullptr; object = object->previous) {
      if (object->hidden != kShown || PlacementRowOf(object->objectClass) != rowIndex) continue;
      if (!ShortRectsOverlap(&object->bounds, &window)) continue;
      *position = ShortPoint{object->bounds.left, Short(object->bounds.bottom + row.gap)};
      if (FindFreeCaptionSpot(position, rowIndex, &window)) return;
      break;
    }
  }
  const ShortPoint start{Short(window.left + row.startH), Short(window.top + row.startV)};
  *position = start;
  if (HasWindow(sketch) && !FindFreeCaptionSpot(position, rowIndex, &window)) *position = start;
}
