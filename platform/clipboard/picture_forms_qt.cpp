#include "platform/clipboard/picture_forms.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/objects/picture_images.h"
#include "platform/clipboard/placeable_header.h"
#include "platform/clipboard/sketch_pictures.h"

namespace {

constexpr int kFileHeaderSize = 14;
constexpr std::uint32_t kPackedBitmapHeaderSize = 40;
constexpr std::uint32_t kBitFields = 3;

QByteArray BytesOf(const PictureBits* bits) {
  return QByteArray(reinterpret_cast<const char*>(PictureBitsData(bits)), static_cast<qsizetype>(bits->size));
}

QByteArray PngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return QByteArray();
  return png;
}

QByteArray EnhancedMetafileOf(const ShortRect& area) {
  const winapi::HENHMETAFILE metafile = CreateSketchEnhMetafile(area, nullptr);
  if (metafile == nullptr) return QByteArray();
  QByteArray bytes(static_cast<qsizetype>(winapi::GetEnhMetaFileBits(metafile, 0, nullptr)), '\0');
  winapi::GetEnhMetaFileBits(metafile, static_cast<unsigned>(bytes.size()),
                             reinterpret_cast<std::uint8_t*>(bytes.data()));
  winapi::DeleteEnhMetaFile(metafile);
  return bytes;
}

// The Windows metafile behind a placeable header, as other programs take it from a clipboard.
QByteArray PlaceableMetafileOf(const ShortRect& area) {
  SketchPictureFrame frame{};
  if (!PrepareSketchMetafileFrame(area, nullptr, &frame)) return QByteArray();
  const winapi::HMETAFILE metafile = SketchToWindowsMetafile(area, nullptr);
  if (metafile == nullptr) return QByteArray();
  const auto size = static_cast<qsizetype>(winapi::GetMetaFileBitsEx(metafile, 0, nullptr));
  QByteArray bytes(kPlaceableHeaderSize + size, '\0');
  auto* at = reinterpret_cast<std::uint8_t*>(bytes.data());
  PutPlaceableHeader(frame.size.cx, frame.size.cy, winapi::GetDeviceCaps(nullptr, winapi::LOGPIXELSX), at);
  winapi::GetMetaFileBitsEx(metafile, static_cast<unsigned>(size), at + kPlaceableHeaderSize);
  winapi::DeleteMetaFile(metafile);
  return bytes;
}

QImage ImageOf(const ShortRect& area) {
  const winapi::HBITMAP bitmap = SketchToBitmap(area);
  if (!bitmap) return QImage();
  winapi::BITMAP info{};
  winapi::GetObject(bitmap, sizeof info, &info);
  QImage image(info.bmWidth, info.bmHeight, QImage::Format_RGB32);
  if (!image.isNull()) {
    // The bitmap's rows are 0xFFRRGGBB pixels, top row first, as the image keeps them.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.bmWidth) * static_cast<std::size_t>(info.bmHeight));
    winapi::GetBitmapBits(bitmap, static_cast<long>(pixels.size() * 4), pixels.data());
    for (int y = 0; y < info.bmHeight; ++y) {
      std::memcpy(image.scanLine(y), pixels.data() + static_cast<std::size_t>(y) * info.bmWidth,
                  static_cast<std::size_t>(info.bmWidth) * 4);
    }
  }
  winapi::DeleteObject(bitmap);
  return image;
}

}  // namespace

QByteArray BitmapFileOf(const QByteArray& packed) {
  const auto* dib = reinterpret_cast<const std::uint8_t*>(packed.constData());
  if (packed.size() < static_cast<qsizetype>(kPackedBitmapHeaderSize)) return QByteArray();
  const std::uint32_t headerSize = GetLittleU32(dib);
  const std::uint32_t depth = GetLittleU16(dib + 14);
  const std::uint32_t compression = GetLittleU32(dib + 16);
  const std::uint32_t used = GetLittleU32(dib + 32);
  if (headerSize < kPackedBitmapHeaderSize || headerSize > static_cast<std::uint32_t>(packed.size())) return QByteArray();
  std::uint64_t bitsAt = headerSize;
  if (depth <= 8) bitsAt += std::uint64_t{used != 0 ? used : 1u << depth} * 4;
  if (compression == kBitFields && headerSize == kPackedBitmapHeaderSize) bitsAt += 12;
  if (bitsAt > static_cast<std::uint64_t>(packed.size())) return QByteArray();
  QByteArray file(kFileHeaderSize, '\0');
  auto* at = reinterpret_cast<std::uint8_t*>(file.data());
  at[0] = 'B';
  at[1] = 'M';
  PutLittleU32(at + 2, static_cast<std::uint32_t>(kFileHeaderSize + packed.size()));
  PutLittleU32(at + 10, static_cast<std::uint32_t>(kFileHeaderSize + bitsAt));
  return file + packed;
}

bool AddPictureForms(QMimeData* data, const ShortRect* area, ObjectRecord* picture, unsigned* failed) {
  *failed = 0;
  if (picture != nullptr) {
    if (const PictureBits* metafile = PictureMetafile(picture)) {
      data->setData(kEnhancedMetafileType, BytesOf(metafile));
      return true;
    }
    const PictureBits* dib = PictureDib(picture);
    const QByteArray file = dib != nullptr ? BitmapFileOf(BytesOf(dib)) : QByteArray();
    if (file.isEmpty()) {
      *failed = kBitmapFailed;
      return false;
    }
    data->setData(kBmpType, file);
    const QByteArray png = PngOf(QImage::fromData(file, "BMP"));
    if (!png.isEmpty()) data->setData(kPngType, png);
    return true;
  }
  if (area == nullptr) return false;
  bool any = false;
  const auto add = [&](const QString& type, const QByteArray& bytes, unsigned form) {
    if (bytes.isEmpty()) {
      *failed |= form;
      return;
    }
    data->setData(type, bytes);
    any = true;
  };
  add(kEnhancedMetafileType, EnhancedMetafileOf(*area), kEnhancedMetafileFailed);
  add(kWindowsMetafileType, PlaceableMetafileOf(*area), kWindowsMetafileFailed);
  add(kPngType, PngOf(ImageOf(*area)), kBitmapFailed);
  return any;
}
