// Picture objects: an image shown in the sketch, free, hanging from a point by its top-left
// corner, or stretched between two points. This file holds the class data, the class routines,
// the two placements' bounds and the resize handles; its image is in picture_images.h.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/foundation/short_geometry.h"
#include "core/model/sketch/object_record.h"

struct TransferBlock;

struct PictureData {
  std::int16_t width;          // displayed size in pixels
  std::int16_t height;
  std::int16_t naturalWidth;   // the image's own size, for keeping its aspect
  std::int16_t naturalHeight;
  void* image[2];              // its metafile and bitmap (picture_images.h); empty until attached
};

// The attribute record of the init routine.
struct PictureSizes {
  std::int16_t width;
  std::int16_t height;
  std::int16_t naturalWidth;
  std::int16_t naturalHeight;
};

inline PictureData* Picture(ObjectRecord* picture) { return ObjectClassData<PictureData>(picture); }
inline const PictureData* Picture(const ObjectRecord* picture) { return ObjectClassData<PictureData>(picture); }

bool InitPicture(ObjectRecord* picture, void* sizes);
void DestroyPicture(ObjectRecord* picture);
// The stream record: width, height, natural width and height (i16 each), then the two image
// words, which a reader ignores; streams older than version 3 hold only the four sizes. Reading:
// 35 below the four sizes, 4 beyond the 16 bytes.
[[nodiscard]] ResultCode TransferPictureRecord(TransferBlock* block);

// Bounds of a picture on one point and between two points.
void PictureOnPointBounds(ObjectRecord* picture, ObjectRecord** parents);
void PictureOnTwoPointsBounds(ObjectRecord* picture, ObjectRecord** parents);

// The resize handles: 3 by 3 squares inside the corners, clipped to the picture. False when the
// picture has no such handle.
enum PictureHandle : std::int32_t { kPictureTopLeft = 0, kPictureBottomRight = 1 };
bool PictureTopLeftHandle(const ObjectRecord* picture, ShortRect* handle);
bool PictureBottomRightHandle(const ObjectRecord* picture, ShortRect* handle);
bool HitPictureHandle(const ObjectRecord* picture, ShortPoint point, std::int32_t which);
// For a selected picture: which handle holds the point (top-left first).
bool PictureHandlesHit(const ObjectRecord* picture, ShortPoint point, std::int32_t* which);
