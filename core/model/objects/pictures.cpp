/*
 * Runs the class routines of picture objects: setting up and releasing their data, moving their
 * sizes in and out of stored records, placing them from parent points and finding their resize
 * handles. The displayed width and height in the class data are the shared state: a picture on one
 * point derives its bounds from them, while a picture between two points derives them from its
 * bounds. The image blocks are released here but never written to the record. Handles are computed
 * from the current bounds on each request, so the bounds have to be up to date before a hit test.
 */
#include "core/model/objects/pictures.h"

#include <cstring>
#include <initializer_list>

#include "core/foundation/little_endian.h"
#include "core/geometry/geometry_math.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/picture_images.h"
#include "core/model/objects/points.h"
#include "core/model/objects/object_classes.h"
#include "core/model/transfer/class_data_records.h"
#include "core/model/transfer/class_data_transfer.h"

namespace {

// Four 16-bit sizes make 8 bytes; the full record adds two 32-bit words.
constexpr std::uint32_t kPictureSizesPart = 8;
constexpr std::uint32_t kPictureRecord = 16;
constexpr std::uint32_t kPictureRecordTag = kClassDataTagBase + kPictureClass;
constexpr std::int32_t kFirstFullRecordVersion = 3;
constexpr std::int16_t kHandleInset = 1;
constexpr std::int16_t kHandleSize = 3;

// The record is written bare, as its 16 bytes; one framed by a class-data header is read too. A
// bare record keeps zeros where a header keeps its fixed length, so the two are not confused.
bool IsFramedPictureRecord(const std::uint8_t* record, std::uint32_t available) {
  // A bare record starts with width and height, which could happen to equal the tag, so the length
  // at byte 8 has to agree too. The size test comes first because those bytes may not exist.
  if (available < kClassDataHeaderSize || GetLittleU32(record) != kPictureRecordTag) return false;
  const std::uint32_t fixed = GetLittleU32(record + 8);
  return fixed == kPictureSizesPart || fixed == kPictureRecord;
}

// The version counts only for streams; a record in memory has the layout of PictureSizes whatever
// the version.
bool StreamHoldsSizesOnly(const TransferSide& side) {
  return side.kind == kTransferSideStream && side.sectionVersion < kFirstFullRecordVersion;
}

std::int16_t Anchor(double value) { return ToShortCoordinate(value); }

// Pulls each edge of the handle that lies outside the picture to the picture's edge; a handle
// squeezed to nothing sits halfway between the picture's edge and its own far edge.
void ClipHandle(const ShortRect& bounds, ShortRect* handle, bool topLeft) {
  // A picture from 10 to 12 has its top-left handle at 11 to 14, which is cut to 11 to 12. A
  // picture from 10 to 13 has its bottom-right handle at 9 to 12, which is cut to 10 to 12.
  if (handle->left < bounds.left) handle->left = bounds.left;
  if (handle->top < bounds.top) handle->top = bounds.top;
  if (handle->right > bounds.right) handle->right = bounds.right;
  if (handle->bottom > bounds.bottom) handle->bottom = bounds.bottom;
  if (handle->left >= handle->right) {
    if (topLeft) {
      handle->right = static_cast<std::int16_t>((bounds.left + handle->right) / 2);
    } else {
      handle->left = static_cast<std::int16_t>((bounds.right + handle->left) / 2);
    }
  }
  if (handle->top >= handle->bottom) {
    if (topLeft) {
      handle->bottom = static_cast<std::int16_t>((bounds.top + handle->bottom) / 2);
    } else {
      handle->top = static_cast<std::int16_t>((bounds.bottom + handle->top) / 2);
    }
  }
}

}  // namespace

// The reset overwrites the image words without freeing them, so this is for a new object, not for
// one that already holds an image. Without sizes the four of them stay zero, and a null picture
// counts as success.
bool InitPicture(ObjectRecord* picture, void* sizes) {
  if (picture == nullptr) return true;
  PictureData* data = Picture(picture);
  *data = PictureData{};
  if (sizes != nullptr) {
    const auto* given = static_cast<const PictureSizes*>(sizes);
    data->width = given->width;
    data->height = given->height;
    data->naturalWidth = given->naturalWidth;
    data->naturalHeight = given->naturalHeight;
  }
  return true;
}

// Only the image blocks are released; the object record that holds the words stays with the
// caller.
void DestroyPicture(ObjectRecord* picture) {
  FreePictureData(Picture(picture)->image);
}

// A size query answers with the length the destination needs. A copy either writes an object's
// sizes to a stream or reads a stream into an attribute record; other operations and pairings
// succeed without doing anything.
ResultCode TransferPictureRecord(TransferBlock* block) {
  TransferSide& source = block->source;
  TransferSide& destination = block->destination;
  if (block->operation == kTransferSizeQuery) {
    destination.length = static_cast<std::int32_t>(
        destination.kind == kTransferSideStream ? (StreamHoldsSizesOnly(destination) ? kPictureSizesPart : kPictureRecord)
                                                : sizeof(PictureSizes));
    return kResultSuccess;
  }
  if (block->operation != kTransferCopy) return kResultSuccess;
  if (source.kind == kTransferSideObject && destination.kind == kTransferSideStream) {
    const PictureData* data = Picture(source.object);
    const std::uint32_t size = StreamHoldsSizesOnly(destination) ? kPictureSizesPart : kPictureRecord;
    // A negative length skips this test, so the caller then has to provide enough room itself.
    if (destination.length >= 0 && static_cast<std::uint32_t>(destination.length) < size) return kStoredRecordDamaged;
    std::uint8_t* at = destination.cursor;
    PutLittleU16(at, static_cast<std::uint16_t>(data->width));
    PutLittleU16(at + 2, static_cast<std::uint16_t>(data->height));
    PutLittleU16(at + 4, static_cast<std::uint16_t>(data->naturalWidth));
    PutLittleU16(at + 6, static_cast<std::uint16_t>(data->naturalHeight));
    // The image words mean nothing outside this process: the image has chunks of its own.
    if (size == kPictureRecord) std::memset(at + kPictureSizesPart, 0, kPictureRecord - kPictureSizesPart);
    return kResultSuccess;
  }
  // The destination may offer no place for an attribute record; the null is tested below, and
  // nothing is read in that case.
  std::uint8_t* sizesAt = AttributeRecordDestination(&destination);
  if (source.kind == kTransferSideStream && sizesAt != nullptr) {
    const std::uint8_t* at = source.cursor;
    std::uint32_t available = StreamSourceRemaining(&source);
    if (IsFramedPictureRecord(at, available)) {
      // A record framed by a class-data header: its fixed part holds the sizes.
      const ResultCode parts = GetChunkParts(at, static_cast<std::int32_t>(available), kPictureRecordTag, true, &at,
                                             &available, nullptr, nullptr);
      // From here on the position and the available count describe the fixed part of the framed
      // record, so the checks below serve both forms.
      if (parts != kResultSuccess) return parts;
    }
    if (available < kPictureSizesPart) return kStoredRecordDamaged;
    if (destination.length >= 0 && static_cast<std::size_t>(destination.length) < sizeof(PictureSizes)) {
      return kStoredRecordDamaged;
    }
    PictureSizes sizes{static_cast<std::int16_t>(GetLittleU16(at)), static_cast<std::int16_t>(GetLittleU16(at + 2)),
                       static_cast<std::int16_t>(GetLittleU16(at + 4)), static_cast<std::int16_t>(GetLittleU16(at + 6))};
    // Copying bytes from a local record asks no alignment of the destination.
    std::memcpy(sizesAt, &sizes, sizeof sizes);
    // The sizes are already stored when this is reported. A bare record with 20 bytes left
    // delivers its sizes and returns kStoredRecordLonger, one with 16 returns success.
    return available > kPictureRecord ? kStoredRecordLonger : kResultSuccess;
  }
  return kResultSuccess;
}

// Hangs the picture's top-left corner on the point and keeps its displayed size: a point at 50, 40
// and a size of 120 by 80 give the bounds 50, 40, 170, 120. The first parent must be a point, as
// its data is read unchecked.
void PictureOnPointBounds(ObjectRecord* picture, ObjectRecord** parents) {
  const RealPoint at = ObjectClassData<PointData>(parents[0])->position;
  const PictureData* data = Picture(picture);
  picture->bounds.left = Anchor(at.h);
  picture->bounds.top = Anchor(at.v);
  picture->bounds.right = static_cast<std::int16_t>(picture->bounds.left + data->width);
  picture->bounds.bottom = static_cast<std::int16_t>(picture->bounds.top + data->height);
  picture->defined = 1;
}

void PictureOnTwoPointsBounds(ObjectRecord* picture, ObjectRecord** parents) {
  const RealPoint a = ObjectClassData<PointData>(parents[0])->position;
  const RealPoint b = ObjectClassData<PointData>(parents[1])->position;
  const std::int16_t h1 = Anchor(a.h), h2 = Anchor(b.h), v1 = Anchor(a.v), v2 = Anchor(b.v);
  // Sorting the coordinates lets the points be any two opposite corners. Points at 90, 20 and 30,
  // 60 give the bounds 30, 20, 90, 60 and a size of 60 by 40.
  picture->bounds = ShortRect{h1 < h2 ? h1 : h2, v1 < v2 ? v1 : v2, h1 < h2 ? h2 : h1, v1 < v2 ? v2 : v1};
  PictureData* data = Picture(picture);
  // The displayed size follows the points, while the natural size is left alone so that the
  // image's own proportions are not lost.
  data->width = static_cast<std::int16_t>(picture->bounds.right - picture->bounds.left);
  data->height = static_cast<std::int16_t>(picture->bounds.bottom - picture->bounds.top);
  // Points that share a horizontal or vertical coordinate leave no area, so the picture is
  // undefined until they move apart.
  picture->defined = data->width != 0 && data->height != 0 ? 1 : 0;
}

bool PictureTopLeftHandle(const ObjectRecord* picture, ShortRect* handle) {
  // Only a free picture can move its top-left corner; in the other placements a parent point holds
  // it.
  if (picture->selectable == 0 || picture->constructionIndex != IndependentObjectConstruction) return false;
  const ShortRect& b = picture->bounds;
  *handle = ShortRect{static_cast<std::int16_t>(b.left + kHandleInset), static_cast<std::int16_t>(b.top + kHandleInset),
                      static_cast<std::int16_t>(b.left + kHandleInset + kHandleSize),
                      static_cast<std::int16_t>(b.top + kHandleInset + kHandleSize)};
  ClipHandle(b, handle, true);
  return true;
}

bool PictureBottomRightHandle(const ObjectRecord* picture, ShortRect* handle) {
  // A picture hanging from one point can still be resized here, but between two points both
  // corners are held. Bounds of 0, 0, 100, 50 put this handle at 96, 46, 99, 49.
  if (picture->selectable == 0 || picture->constructionIndex == PictureBetweenPointsConstruction) return false;
  const ShortRect& b = picture->bounds;
  *handle = ShortRect{static_cast<std::int16_t>(b.right - kHandleInset - kHandleSize),
                      static_cast<std::int16_t>(b.bottom - kHandleInset - kHandleSize),
                      static_cast<std::int16_t>(b.right - kHandleInset), static_cast<std::int16_t>(b.bottom - kHandleInset)};
  ClipHandle(b, handle, false);
  return true;
}

// Any value other than kPictureTopLeft is taken as the bottom-right handle.
bool HitPictureHandle(const ObjectRecord* picture, ShortPoint point, std::int32_t which) {
  ShortRect handle{};
  const bool exists = which == kPictureTopLeft ? PictureTopLeftHandle(picture, &handle)
                                               : PictureBottomRightHandle(picture, &handle);
  // A handle covers its left and top edges, not its right and bottom ones.
  return exists && handle.left <= point.h && point.h < handle.right && handle.top <= point.v && point.v < handle.bottom;
}

bool PictureHandlesHit(const ObjectRecord* picture, ShortPoint point, std::int32_t* which) {
  if (!IsSelected(picture)) return false;
  // The order decides where handles overlap: in a free picture of 5 by 5 both cover 1 to 4, and
  // the top-left one wins. The output is written only on a hit.
  for (std::int32_t handle : {kPictureTopLeft, kPictureBottomRight}) {
    if (HitPictureHandle(picture, point, handle)) {
      *which = handle;
      return true;
    }
  }
  return false;
}
