/*
 * Builds images as byte vectors and hands them to picture objects. PackedDib and MetafileBits
 * start from zeroed buffers and write just the fields they need. Their results can go straight
 * into FreePictureWithImage, which constructs a picture and attaches whichever images are not
 * empty.
 */
#include "tests/support/picture_images.h"

#include "core/foundation/little_endian.h"
#include "core/model/graph/object_creation.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/picture_images.h"
#include "core/model/objects/pictures.h"
#include "core/model/sketch/object_record.h"

std::vector<std::uint8_t> PackedDib(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel) {
  const std::uint32_t colours = bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0;
  // Rows are padded to a multiple of four bytes: ten pixels at 24 bits are 240 bits, (240 + 31) /
  // 32 = 8 words, so 32 bytes.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * bitsPerPixel + 31) / 32 * 4;
  // A negative height marks a top-down bitmap; the header keeps the sign while the buffer needs
  // the magnitude.
  const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
  std::vector<std::uint8_t> dib(40 + 4 * colours + rowBytes * rows, 0);
  PutLittleU32(dib.data(), 40);
  PutLittleU32(dib.data() + 4, static_cast<std::uint32_t>(width));
  PutLittleU32(dib.data() + 8, static_cast<std::uint32_t>(height));
  PutLittleU16(dib.data() + 12, 1);
  PutLittleU16(dib.data() + 14, bitsPerPixel);
  PutLittleU32(dib.data() + 20, rowBytes * rows);
  for (std::uint32_t i = 0; i < colours; ++i) {
    // Spreads the greys evenly from 0 to 255: at 4 bits the step is 17, so entry 15 is 255.
    const auto grey = static_cast<std::uint8_t>(i * 255 / (colours - 1));
    dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = grey;
  }
  // The pattern covers row padding too and wraps at 256: without a colour table the first pixel
  // byte is 40 * 7 = 280, stored as 24.
  for (std::size_t i = 40 + 4 * colours; i < dib.size(); ++i) dib[i] = static_cast<std::uint8_t>(i * 7);
  return dib;
}

std::vector<std::uint8_t> MetafileBits(std::int32_t frameWidth, std::int32_t frameHeight) {
  std::vector<std::uint8_t> bits(88, 0);
  PutLittleU32(bits.data(), 1);    // the header record
  PutLittleU32(bits.data() + 4, 88);
  PutLittleU32(bits.data() + 32, static_cast<std::uint32_t>(frameWidth));
  PutLittleU32(bits.data() + 36, static_cast<std::uint32_t>(frameHeight));
  PutLittleU32(bits.data() + 40, 0x464D4520);  // " EMF"
  PutLittleU32(bits.data() + 48, 88);
  return bits;
}

ObjectRecord* FreePictureWithImage(std::int16_t left, std::int16_t top, const std::vector<std::uint8_t>& dib,
                                   const std::vector<std::uint8_t>& metafile) {
  ObjectTemplate picture{};
  picture.objectClass = kPictureClass;
  picture.category = kPictureCategory;
  picture.style = 1;
  PictureSizes sizes{};
  ObjectRecord* object = ConstructObjectFromTemplate(&picture, &sizes, 0, 0, nullptr, false).object;
  if (object == nullptr) return nullptr;
  object->bounds = ShortRect{left, top, left, top};
  object->selectable = 1;
  object->defined = 1;
  // Both entries start null, so an empty vector leaves its image absent.
  void* image[2] = {};
  if (!metafile.empty()) image[kPictureMetafileWord] = NewPictureBits(metafile.data(), static_cast<std::uint32_t>(metafile.size()));
  if (!dib.empty()) image[kPictureDibWord] = NewPictureBits(dib.data(), static_cast<std::uint32_t>(dib.size()));
  SetPictureObjectData(object, image);
  return object;
}
