/*
 * Stores picture images as sized byte blocks and works out from their raw headers how large they
 * want to be shown. SetPictureObjectData takes ownership of a pair of blocks, asks
 * PictureImageSize for their size and fits the picture's bounds and class data to it. The metafile
 * is asked first and the bitmap only when that gives no size. The blocks belong to the picture
 * from then on, until FreePictureData releases them.
 */
#include "core/model/objects/picture_images.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/foundation/memory.h"
#include "core/model/objects/pictures.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"

namespace {

// Where an enhanced metafile's header keeps its frame: left, top, right, bottom (i32 each).
constexpr std::uint32_t kMetafileFrameAt = 24;
constexpr double kHundredthsOfMillimetrePerInch = 2540.0;
// This stays below 32767, the most a 16-bit bound can hold.
constexpr std::int32_t kLargestSide = 30000;

// Reading byte by byte needs no alignment. The top byte is shifted as unsigned because a value of
// 128 or more would overflow a signed shift.
std::int32_t Get32(const std::uint8_t* at) {
  return static_cast<std::int32_t>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24);
}

bool MetafileSize(const PictureBits* bits, std::int32_t* width, std::int32_t* height) {
  if (bits == nullptr || bits->size < kMetafileFrameAt + 16) return false;
  const std::uint8_t* frame = PictureBitsData(bits) + kMetafileFrameAt;
  const double r = Preferences.screenResolution;
  // The corners are subtracted as doubles, since the difference of two extreme 32-bit values would
  // not fit in 32 bits.
  const double across = static_cast<double>(Get32(frame + 8)) - Get32(frame);
  const double down = static_cast<double>(Get32(frame + 12)) - Get32(frame + 4);
  if (!(across > 0 && down > 0 && r > 0)) return false;
  // A frame smaller than a pixel still shows as one.
  const double w = std::max(1.0, std::round(r * across / kHundredthsOfMillimetrePerInch));
  // A frame 5080 units high at a resolution of 96 gives 96 * 5080 / 2540 = 192 pixels.
  const double h = std::max(1.0, std::round(r * down / kHundredthsOfMillimetrePerInch));
  if (!(w <= kLargestSide && h <= kLargestSide)) return false;
  *width = static_cast<std::int32_t>(w);
  *height = static_cast<std::int32_t>(h);
  return true;
}

bool DibSize(const PictureBits* bits, std::int32_t* width, std::int32_t* height) {
  if (bits == nullptr || bits->size < 12) return false;
  const std::uint8_t* header = PictureBitsData(bits);
  std::int64_t w = 0;
  std::int64_t h = 0;
  // The 12-byte header keeps its sides as unsigned 16-bit values; the longer ones keep them as
  // signed 32-bit values.
  if (Get32(header) == 12) {
    w = header[4] | header[5] << 8;
    h = header[6] | header[7] << 8;
  } else {
    if (bits->size < 40) return false;
    w = Get32(header + 4);
    h = Get32(header + 8);
  }
  // A negative height marks a bitmap stored from the top row down, so -480 means 480 rows. In 64
  // bits even the lowest 32-bit value can be negated.
  if (h < 0) h = -h;
  if (w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide) return false;
  *width = static_cast<std::int32_t>(w);
  *height = static_cast<std::int32_t>(h);
  return true;
}

}  // namespace

PictureBits* NewPictureBits(const void* bytes, std::uint32_t size) {
  auto* bits = static_cast<PictureBits*>(AllocCoreMemory(sizeof(PictureBits) + size, 0));
  if (bits == nullptr) return nullptr;
  bits->size = size;
  if (bytes != nullptr && size != 0) std::memcpy(PictureBitsData(bits), bytes, size);
  return bits;
}

PictureBits* PictureMetafile(const ObjectRecord* picture) {
  return static_cast<PictureBits*>(Picture(picture)->image[kPictureMetafileWord]);
}

PictureBits* PictureDib(const ObjectRecord* picture) {
  return static_cast<PictureBits*>(Picture(picture)->image[kPictureDibWord]);
}

bool PictureHasImage(const ObjectRecord* picture) {
  return PictureMetafile(picture) != nullptr || PictureDib(picture) != nullptr;
}

void FreePictureData(void* image[2]) {
  FreeCoreMemory(image[0]);
  FreeCoreMemory(image[1]);
  image[0] = nullptr;
  image[1] = nullptr;
}

bool PictureImageSize(void* const image[2], std::int32_t* width, std::int32_t* height) {
  return MetafileSize(static_cast<const PictureBits*>(image[kPictureMetafileWord]), width, height) ||
         DibSize(static_cast<const PictureBits*>(image[kPictureDibWord]), width, height);
}

// The caller must not pass the picture's own image words, because they are freed and emptied
// before they are read.
void SetPictureObjectData(ObjectRecord* picture, void* image[2]) {
  PictureData* data = Picture(picture);
  FreePictureData(data->image);
  data->image[0] = image[0];
  data->image[1] = image[1];
  image[0] = nullptr;
  image[1] = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // An image without a usable size is still kept; the bounds and sizes then stay as they were.
  if (!PictureImageSize(data->image, &width, &height)) return;
  // The cap applies to the edge, not the width: a left edge of 29000 and an image 2000 wide end at
  // 30000, and the width recorded below becomes 1000.
  picture->bounds.right = static_cast<std::int16_t>(std::min(picture->bounds.left + width, kLargestSide));
  picture->bounds.bottom = static_cast<std::int16_t>(std::min(picture->bounds.top + height, kLargestSide));
  data->width = data->naturalWidth = static_cast<std::int16_t>(picture->bounds.right - picture->bounds.left);
  data->height = data->naturalHeight = static_cast<std::int16_t>(picture->bounds.bottom - picture->bounds.top);
}
