// The image of a picture object: the two image words of its class data hold, each in a block of
// core memory with its byte count in front, the bits of an enhanced metafile (word 0) and a
// packed device-independent bitmap (word 1); a picture holds either, both or neither. Both are
// plain bytes, so documents and copies carry them without the window system.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;

inline constexpr int kPictureMetafileWord = 0;
inline constexpr int kPictureDibWord = 1;

struct PictureBits {
  std::uint32_t size;
  // size bytes follow
};

inline const std::uint8_t* PictureBitsData(const PictureBits* bits) { return reinterpret_cast<const std::uint8_t*>(bits + 1); }
inline std::uint8_t* PictureBitsData(PictureBits* bits) { return reinterpret_cast<std::uint8_t*>(bits + 1); }

// A block holding a copy of size bytes (uninitialised when bytes is null); null when out of memory.
PictureBits* NewPictureBits(const void* bytes, std::uint32_t size);

PictureBits* PictureMetafile(const ObjectRecord* picture);
PictureBits* PictureDib(const ObjectRecord* picture);
bool PictureHasImage(const ObjectRecord* picture);

// Frees both blocks of the words and empties them.
void FreePictureData(void* image[2]);

// The image taken over by the picture (the words are emptied): its bounds grow from the top-left
// corner to the image's size, which also becomes its natural and displayed size. A metafile's
// size is its frame (hundredths of a millimetre) at the screen resolution, a bitmap's its width
// and height.
void SetPictureObjectData(ObjectRecord* picture, void* image[2]);

// The displayed size an image asks for; false when it has no usable size.
bool PictureImageSize(void* const image[2], std::int32_t* width, std::int32_t* height);
