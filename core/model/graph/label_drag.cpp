/*
 * Moves one label with the mouse: Drag keeps the object and the grab offset from BeginLabelDrag
 * until EndLabelDrag, and moves without an object do nothing.
 */
#include "core/model/graph/label_drag.h"

#include "core/foundation/core_state_registry.h"
#include "core/model/graph/label_placement.h"
#include "core/model/graph/object_labels.h"
#include "core/model/graph/sketches.h"
#include "core/model/sketch/object_record.h"

namespace {

struct LabelDragState {
  ObjectRecord* object = nullptr;
  ShortPoint grab{0, 0};  // from the box's corner to the point where it was grabbed
};
LabelDragState Drag;
CORE_STATE(Drag);

}  // namespace

void BeginLabelDrag(ObjectRecord* object, ShortPoint point) {
  ShortRect box{};
  // Without a box the point itself serves as an empty one, so the grab offset is zero.
  if (!GetLabelRect(object, &box)) box = ShortRect{point.h, point.v, point.h, point.v};
  Drag.object = object;
  // A box at (40, 20) grabbed at (45, 23) gives (5, 3); a move to (60, 30) then asks for the
  // corner (55, 27).
  Drag.grab = ShortPoint{static_cast<std::int16_t>(point.h - box.left), static_cast<std::int16_t>(point.v - box.top)};
}

void DragLabel(ShortPoint point) {
  ObjectRecord* object = Drag.object;
  if (object == nullptr) return;
  InvalidateLabel(object);
  SetLabelOffsetFromPoint(object, ShortPoint{static_cast<std::int16_t>(point.h - Drag.grab.h),
                                             static_cast<std::int16_t>(point.v - Drag.grab.v)});
  InvalidateLabel(object);
}

void EndLabelDrag(ShortPoint point) {
  DragLabel(point);
  Drag = LabelDragState{};
}

ObjectRecord* DraggedLabelObject() { return Drag.object; }
