// Placement of a new caption, value text, button or picture that was given no position: under
// the latest such object in the window, or else the window's top-left corner; it steps down past
// anything in its way, and on reaching the bottom starts another column, shifted right by one
// fifth of the window's width.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

struct ObjectRecord;

// Placement rows (class word captionRow); kNeverPlaced classes are placed otherwise and are no
// obstacles.
inline constexpr std::int32_t kNeverPlaced = 3;

struct CaptionPlacementRow {
  std::int32_t startH;
  std::int32_t startV;
  std::int32_t gap;  // between one caption and the next below it
  std::int32_t width;
  std::int32_t height;
};
extern const CaptionPlacementRow CaptionPlacementRows[2];

// The position (top-left corner) for a new object of the class in the current sketch.
void PlaceNewCaption(ShortPoint* position, std::int32_t objectClass);

// While a scope is open, the placements keep one index of the obstacles across them, which takes
// in the objects appended to the list in between, so that placing a value text for each of many
// objects does not walk the whole list at every step. The graph drops the index whenever it could
// be stale: an object removed, inserted before the end, shown or hidden, the list reordered, or an
// object the index holds updated to other bounds; another sketch or window makes it again. Open
// one around a command that makes many objects, and move no object by hand inside it. Scopes nest.
class CaptionPlacementScope {
 public:
  CaptionPlacementScope();
  ~CaptionPlacementScope();
  CaptionPlacementScope(const CaptionPlacementScope&) = delete;
  CaptionPlacementScope& operator=(const CaptionPlacementScope&) = delete;
};
// The kept index could be stale; the next placement makes it again.
void NoteCaptionPlacesChanged();
// An object was shown or hidden: the kept index is dropped if it is of a placed class.
void NoteCaptionObjectShownOrHidden(const ObjectRecord* object);
// An object was updated: the kept index is dropped if it holds the object with other bounds.
void NoteCaptionObstacleUpdated(const ObjectRecord* object);
