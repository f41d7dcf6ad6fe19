// The clipboard's image as a packed bitmap: 32 bits a pixel, bottom-up, with a 40-byte header.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>

#include "core/foundation/little_endian.h"
#include "core/model/objects/picture_images.h"
#include "core/services/picture_clipboard.h"

namespace {

constexpr std::uint32_t kHeaderSize = 40;
constexpr int kLargestSide = 30000;

}  // namespace

bool ReadPictureFromClipboard(void* image[2]) {
  image[0] = image[1] = nullptr;
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
  if (data == nullptr || !data->hasImage()) return false;
  const QImage taken = qvariant_cast<QImage>(data->imageData());
  if (taken.isNull() || taken.width() > kLargestSide || taken.height() > kLargestSide) return false;
  const QImage pixels = taken.convertToFormat(QImage::Format_RGB32);
  const auto width = static_cast<std::uint32_t>(pixels.width());
  const auto height = static_cast<std::uint32_t>(pixels.height());
  const std::uint32_t rowBytes = width * 4;
  PictureBits* dib = NewPictureBits(nullptr, kHeaderSize + rowBytes * height);
  if (dib == nullptr) return false;
  std::uint8_t* bytes = PictureBitsData(dib);
  std::memset(bytes, 0, kHeaderSize);
  PutLittleU32(bytes, kHeaderSize);
  PutLittleU32(bytes + 4, width);
  PutLittleU32(bytes + 8, height);
  PutLittleU16(bytes + 12, 1);
  PutLittleU16(bytes + 14, 32);
  PutLittleU32(bytes + 20, rowBytes * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // The rows go bottom-up; each pixel as blue, green, red and a zero byte.
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(static_cast<int>(height - 1 - y)));
    std::uint8_t* out = bytes + kHeaderSize + y * rowBytes;
    for (std::uint32_t x = 0; x < width; ++x) {
      out[4 * x] = static_cast<std::uint8_t>(qBlue(row[x]));
      out[4 * x + 1] = static_cast<std::uint8_t>(qGreen(row[x]));
      out[4 * x + 2] = static_cast<std::uint8_t>(qRed(row[x]));
      out[4 * x + 3] = 0;
    }
  }
  image[kPictureDibWord] = dib;
  return true;
}
