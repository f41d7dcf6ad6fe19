/*
 * Turns a picture's images into tagged stream chunks and back, and copies an image from one
 * picture to another by sending it through both directions. Writing puts out up to two chunks,
 * while reading handles a single chunk per call, so a caller loops for as long as the next tag is
 * a picture tag. The two directions meet in the picture's image words, where a read fills an empty
 * word and leaves a filled one alone.
 */
#include "core/files/picture_records.h"

#include <cstring>

#include "core/files/chunks.h"
#include "core/foundation/memory.h"
#include "core/model/objects/picture_images.h"
#include "core/model/objects/pictures.h"
#include "core/files/packed_dibs.h"

namespace {

constexpr std::uint32_t kCopyBlockSize = 4096;

// The most significant byte goes first on every platform: 0x20444942 is stored as 20 44 49 42.
void PutBig32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
std::uint32_t GetBig32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}
[[nodiscard]] ResultCode WriteDibRecord(StreamHandle stream, const PictureBits* dib) {
  const std::uint32_t length = kDibRecordHeaderSize + dib->size;
  auto* record = static_cast<std::uint8_t*>(AllocCoreMemory(length, 0));
  if (record == nullptr) return kResultOutOfMemory;
  PutBig32(record, kDibRecordMagic);
  PutBig32(record + 4, kDibRecordVersion);
  PutBig32(record + 8, dib->size);
  std::memcpy(record + kDibRecordHeaderSize, PictureBitsData(dib), dib->size);
  const ResultCode written = WriteChunk(stream, length, kTagPictureDib, record);
  FreeCoreMemory(record);
  return written;
}

// The bitmap of a DIB record, bottom-up, or null for a record of another kind or version, one
// whose count runs past its chunk, and one that is no whole bitmap (*damaged then).
PictureBits* ReadDibRecord(const std::uint8_t* data, std::uint32_t length, ResultCode* result) {
  // Checked first, because the header fields read below take twelve bytes.
  if (length < kDibRecordHeaderSize) {
    *result = kNewerDataIgnored;
    return nullptr;
  }
  const std::uint32_t size = GetBig32(data + 8);
  // These cases leave *result alone, so the caller carries on with a picture that has no bitmap.
  if (GetBig32(data) != kDibRecordMagic || GetBig32(data + 4) > kDibRecordVersion || size == 0) return nullptr;
  // The length is at least 12 here, so the subtraction cannot wrap: a chunk of 112 bytes allows a
  // size of up to 100.
  if (size > length - kDibRecordHeaderSize) {
    *result = kNewerDataIgnored;
    return nullptr;
  }
  PictureBits* bits = NewPictureBits(data + kDibRecordHeaderSize, size);
  if (bits == nullptr) {
    *result = kResultOutOfMemory;
    return nullptr;
  }
  const ResultCode turned = MakeDibBottomUp(PictureBitsData(bits), size);
  // Running out of memory keeps its own code; other failures count as damaged data and are
  // reported as ignored.
  if (turned != kResultSuccess) {
    FreeCoreMemory(bits);
    *result = turned == kResultOutOfMemory ? kResultOutOfMemory : kNewerDataIgnored;
    return nullptr;
  }
  return bits;
}

}  // namespace

[[nodiscard]] ResultCode WritePictureObjectData(StreamHandle stream, ObjectRecord* picture) {
  if (const PictureBits* metafile = PictureMetafile(picture)) {
    const ResultCode written = WriteChunk(stream, metafile->size, kTagPictureMetafile, PictureBitsData(metafile));
    if (written != kResultSuccess) return written;
  }
  if (const PictureBits* dib = PictureDib(picture)) return WriteDibRecord(stream, dib);
  return kResultSuccess;
}

[[nodiscard]] ResultCode ReadPictureObjectData(StreamHandle stream, ObjectRecord* picture) {
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  std::uint8_t* data = nullptr;
  const ResultCode read = ReadChunk(stream, &tag, &length, &data);
  if (read != kResultSuccess) return read;
  void** image = Picture(picture)->image;
  ResultCode result = kResultSuccess;
  if (tag == kTagPictureMetafile) {
    // The chunk has been read by now, so returning here skips it and leaves the stream at the next
    // one.
    if (image[kPictureMetafileWord] != nullptr || length == 0) return kResultSuccess;
    PictureBits* bits = NewPictureBits(data, length);
    if (bits == nullptr) return kResultOutOfMemory;
    image[kPictureMetafileWord] = bits;
  } else if (tag == kTagPictureDib) {
    if (image[kPictureDibWord] != nullptr) return kResultSuccess;
    image[kPictureDibWord] = ReadDibRecord(data, length, &result);
  } else {
    result = kNewerDataIgnored;
  }
  return result;
}

[[nodiscard]] ResultCode CopyPictureData(ObjectRecord* target, ObjectRecord* source) {
  if (target == source) return kResultSuccess;
  // The old image must go first, as a read fills empty words only; the test above keeps a picture
  // from freeing the image it is about to copy.
  FreePictureData(Picture(target)->image);
  StreamHandle stream = 0;
  ResultCode result = StreamOpenMemory(kCopyBlockSize, &stream);
  if (result != kResultSuccess) return result;
  result = WritePictureObjectData(stream, source);
  if (result == kResultSuccess) result = StreamSeekTo(stream, 0);
  while (result == kResultSuccess) {
    const std::uint32_t tag = PeekChunkTag(stream);
    if (tag != kTagPictureMetafile && tag != kTagPictureDib) break;
    result = ReadPictureObjectData(stream, target);
  }
  // A failed bitmap also takes away a metafile that was read before it.
  if (result != kResultSuccess) FreePictureData(Picture(target)->image);
  // Freeing fails only for an unknown handle, and this one was opened above.
  (void)StreamFree(stream);
  return result;
}
