/*
 * Resizes a picture by dragging its top-left or bottom-right corner, and chooses the anchors for a
 * pasted one. BeginPictureResize commits an undo record with the starting corners and fills the
 * shared Resize state; DragPictureResize then changes the bounds directly until EndPictureResize
 * clears that state. ReplayPictureResize exchanges the recorded corners with the current ones.
 * RegisterPictureResizeUndo ties that replay to its chunk type.
 */
#include "core/tools/pictures/picture_resize.h"

#include <cstring>

#include "core/foundation/core_state_registry.h"
#include "core/model/graph/sketches.h"
#include "core/model/graph/undo_log.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/pictures.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"

namespace {

// The resize in progress; a null picture means there is none, and drags then do nothing.
struct ResizeState {
  ObjectRecord* picture = nullptr;
  std::int32_t heldCorner = kPictureTopLeft;
  std::int16_t gripH = 0;  // corner minus mouse
  std::int16_t gripV = 0;
};
ResizeState Resize;
CORE_STATE(Resize);

constexpr std::size_t kCornersSize = 4 * sizeof(std::int16_t);
// The payload is the picture pointer followed by left, top, right and bottom, unaligned, hence the
// memcpy calls.
constexpr std::size_t kChunkSize = sizeof(ObjectRecord*) + kCornersSize;

void PutCorners(std::uint8_t* at, const ShortRect& rect) {
  const std::int16_t corners[4] = {rect.left, rect.top, rect.right, rect.bottom};
  std::memcpy(at, corners, sizeof corners);
}

// Invalidates before and after the change, so that both the old and the new area are redrawn. The
// stored width and height must follow the bounds, and a picture with either at zero becomes
// undefined.
void SetPictureCorners(ObjectRecord* picture, const ShortRect& rect) {
  InvalidateObject(picture);
  picture->bounds = rect;
  PictureData* data = Picture(picture);
  data->width = static_cast<std::int16_t>(rect.right - rect.left);
  data->height = static_cast<std::int16_t>(rect.bottom - rect.top);
  picture->defined = data->width != 0 && data->height != 0 ? 1 : 0;
  InvalidateObject(picture);
}

// Keeps a 32-bit coordinate within what the 16-bit rectangle can hold, so the cast cannot wrap
// round.
std::int16_t Clamp(std::int32_t value) {
  return static_cast<std::int16_t>(value < -30000 ? -30000 : value > 30000 ? 30000 : value);
}

}  // namespace

[[nodiscard]] ResultCode ReplayPictureResize(bool, std::uint32_t length, std::uint8_t* data) {
  if (length < kChunkSize) return kResultDamagedUndoRecord;
  ObjectRecord* picture = nullptr;
  std::memcpy(&picture, data, sizeof picture);
  std::int16_t corners[4];
  std::memcpy(corners, data + sizeof picture, sizeof corners);
  // The current corners go into the record before the recorded ones are applied. Each replay is
  // thus a swap, which serves undo and redo alike, so the direction is ignored.
  PutCorners(data + sizeof picture, picture->bounds);
  SetPictureCorners(picture, ShortRect{corners[0], corners[1], corners[2], corners[3]});
  return kResultSuccess;
}

void RegisterPictureResizeUndo() { RegisterUndoChunkType(kUndoPictureResize, ReplayPictureResize, nullptr); }

[[nodiscard]] ResultCode BeginPictureResize(ObjectRecord* picture, ShortPoint point) {
  std::int32_t which = kPictureTopLeft;
  // The top-left handle is tried first and wins where both would be hit. A miss on both returns
  // before anything is recorded.
  if (!HitPictureHandle(picture, point, kPictureTopLeft)) {
    if (!HitPictureHandle(picture, point, kPictureBottomRight)) return kResultAbandoned;
    which = kPictureBottomRight;
  }
  const UndoNameSpec name{kUndoNameResizePicture, kUndoVariantNone, false, nullptr};
  std::uint8_t* cursor = nullptr;
  UndoRecord* record = NewUndoRecord(&name, 1, kChunkSize, &cursor);
  if (record == nullptr) return kResultOutOfMemory;  // no resize begins without its step
  cursor = PutUndoChunkHeader(cursor, kUndoPictureResize, kChunkSize);
  std::memcpy(cursor, &picture, sizeof picture);
  PutCorners(cursor + sizeof picture, picture->bounds);
  // Committed before the first drag, the record holds the original corners, so one undo step
  // covers the whole drag however many moves it has.
  CommitUndoRecord(record);
  Resize.picture = picture;
  Resize.heldCorner = which;
  const ShortRect& b = picture->bounds;
  // Keeps the corner from jumping to the mouse: a corner at 100 grabbed at 97 gives a grip of 3,
  // and moving the mouse to 110 puts the corner at 113.
  Resize.gripH = static_cast<std::int16_t>((which == kPictureTopLeft ? b.left : b.right) - point.h);
  Resize.gripV = static_cast<std::int16_t>((which == kPictureTopLeft ? b.top : b.bottom) - point.v);
  return kResultSuccess;
}

void DragPictureResize(ShortPoint point, bool keepAspect) {
  ObjectRecord* picture = Resize.picture;
  if (picture == nullptr || picture->defined == 0) return;
  const PictureData* data = Picture(picture);
  ShortRect rect = picture->bounds;
  const bool topLeft = Resize.heldCorner == kPictureTopLeft;
  std::int32_t h = point.h + Resize.gripH;
  std::int32_t v = point.v + Resize.gripV;
  if (topLeft) {
    // The dragged corner stops short of the fixed one instead of crossing it: with right at 100, h
    // goes no higher than 88.
    if (h > rect.right - kPictureLeastSize) h = rect.right - kPictureLeastSize;
    if (v > rect.bottom - kPictureLeastSize) v = rect.bottom - kPictureLeastSize;
  } else {
    if (h < rect.left + kPictureLeastSize) h = rect.left + kPictureLeastSize;
    if (v < rect.top + kPictureLeastSize) v = rect.top + kPictureLeastSize;
  }
  std::int32_t width = topLeft ? rect.right - h : h - rect.left;
  std::int32_t height = topLeft ? rect.bottom - v : v - rect.top;
  // A damaged picture may not know its own size: then only the width snaps.
  if (keepAspect && data->naturalWidth > 0) {
    // With a natural width of 100, any width from 94 to 106 becomes 100.
    if (width - data->naturalWidth <= kPictureAspectSnap && data->naturalWidth - width <= kPictureAspectSnap) {
      width = data->naturalWidth;
    }
    // The height comes from the width alone, so vertical mouse movement has no effect here. A
    // natural 200 by 100 at width 150 gives 75.
    height = width * data->naturalHeight / data->naturalWidth;
  }
  if (topLeft) {
    // Only the held corner's sides are written; the opposite corner stays fixed.
    rect.left = Clamp(rect.right - width);
    rect.top = Clamp(rect.bottom - height);
  } else {
    rect.right = Clamp(rect.left + width);
    rect.bottom = Clamp(rect.top + height);
  }
  SetPictureCorners(picture, rect);
}

void EndPictureResize() { Resize = ResizeState{}; }

ObjectRecord* PictureBeingResized() { return Resize.picture; }

// Walks the selection from its newest object through selectionLink. Anything but exactly one or
// two selected points, including an empty selection or no sketch, leaves both anchors null and the
// picture independent.
std::int32_t PastedPictureAnchors(ObjectRecord* anchors[2]) {
  anchors[0] = anchors[1] = nullptr;
  SketchRecord* sketch = CurrentSketch;
  if (sketch == nullptr) return IndependentObjectConstruction;
  ObjectRecord* newest = sketch->selectionHead;
  ObjectRecord* older = newest != nullptr ? newest->selectionLink : nullptr;
  const bool more = older != nullptr && older->selectionLink != nullptr;
  const auto isPoint = [](const ObjectRecord* object) { return object != nullptr && object->objectClass == kPointClass; };
  if (isPoint(newest) && older == nullptr) {
    anchors[0] = newest;
    return PictureOnPointConstruction;
  }
  if (isPoint(newest) && isPoint(older) && !more) {
    // The list runs newest first, so the two are turned round here: the point selected first
    // becomes the first parent.
    anchors[0] = older;
    anchors[1] = newest;
    return PictureBetweenPointsConstruction;
  }
  return IndependentObjectConstruction;
}
