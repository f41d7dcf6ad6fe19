// The clipboard's image as a picture object's data: an enhanced metafile is kept as its bytes,
// with a bitmap beside it when the clipboard also offers one; any other image becomes a packed
// bitmap of 32 bits a pixel, bottom-up, with a 40-byte header. An image that is damaged or too
// large to hold is refused with a message, and nothing is pasted.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <cstring>

#include "core/foundation/little_endian.h"
#include "core/model/objects/picture_images.h"
#include "core/model/sketch/preferences.h"
#include "core/services/alerts.h"
#include "core/services/picture_clipboard.h"
#include "platform/winapi/metafile_checks.h"
#include "platform/clipboard/picture_forms.h"
#include "resources/string_groups.h"

namespace {

constexpr std::uint32_t kHeaderSize = 40;
constexpr int kLargestSide = 30000;
// A bitmap of more pixels than this (64 MB at 32 bits) is not taken.
constexpr std::int64_t kMostPixels = 16 * 1024 * 1024;
constexpr qsizetype kLargestMetafile = 64 * 1024 * 1024;
constexpr std::uint16_t kUnreadablePictureMessage = 1427;

enum class Taken { kNothing, kPicture, kUnreadable };

const QMimeData* ClipboardData() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? clipboard->mimeData() : nullptr;
}

bool FitsInPicture(const QSize& size) {
  return size.width() > 0 && size.height() > 0 && size.width() <= kLargestSide && size.height() <= kLargestSide &&
         std::int64_t{size.width()} * size.height() <= kMostPixels;
}

PictureBits* DibOf(const QImage& taken) {
  const QImage pixels = taken.convertToFormat(QImage::Format_RGB32);
  if (pixels.isNull()) return nullptr;
  const auto width = static_cast<std::uint32_t>(pixels.width());
  const auto height = static_cast<std::uint32_t>(pixels.height());
  const std::uint32_t rowBytes = width * 4;
  PictureBits* dib = NewPictureBits(nullptr, kHeaderSize + rowBytes * height);
  if (dib == nullptr) return nullptr;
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
  return dib;
}

// An encoded image, read only when its header tells a size that fits.
Taken DibFromEncoded(const QByteArray& bytes, const char* format, void* image[2]) {
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return Taken::kUnreadable;
  QImageReader reader(&buffer, format);
  if (!FitsInPicture(reader.size())) return Taken::kUnreadable;
  const QImage decoded = reader.read();
  if (decoded.isNull() || !FitsInPicture(decoded.size())) return Taken::kUnreadable;
  image[kPictureDibWord] = DibOf(decoded);
  return image[kPictureDibWord] != nullptr ? Taken::kPicture : Taken::kUnreadable;
}

Taken DibFromClipboard(const QMimeData* data, void* image[2]) {
  if (data->hasFormat(kPngType)) return DibFromEncoded(data->data(kPngType), "PNG", image);
  if (data->hasFormat(kBmpType)) return DibFromEncoded(data->data(kBmpType), "BMP", image);
  if (!data->hasImage()) return Taken::kNothing;
  const QImage taken = qvariant_cast<QImage>(data->imageData());
  if (taken.isNull() || !FitsInPicture(taken.size())) return Taken::kUnreadable;
  image[kPictureDibWord] = DibOf(taken);
  return image[kPictureDibWord] != nullptr ? Taken::kPicture : Taken::kUnreadable;
}

Taken MetafileFromClipboard(const QMimeData* data, void* image[2]) {
  const QByteArray bytes = data->data(kEnhancedMetafileType);
  winapi::MetafileFrameSize frame{};
  const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  if (bytes.size() > kLargestMetafile || !winapi::CheckEnhancedMetafile(at, static_cast<std::size_t>(bytes.size()), &frame)) {
    return Taken::kUnreadable;
  }
  // The frame at the screen's resolution is the picture's size.
  const std::int64_t resolution = Preferences.screenResolution > 0 ? Preferences.screenResolution : kDefaultScreenResolution;
  if (frame.width * resolution / 2540 > kLargestSide || frame.height * resolution / 2540 > kLargestSide) {
    return Taken::kUnreadable;
  }
  image[kPictureMetafileWord] = NewPictureBits(at, static_cast<std::uint32_t>(bytes.size()));
  if (image[kPictureMetafileWord] == nullptr) return Taken::kUnreadable;
  // A bitmap offered beside it is what the picture shows; one that cannot be read is left out.
  if (DibFromClipboard(data, image) != Taken::kPicture) image[kPictureDibWord] = nullptr;
  return Taken::kPicture;
}

}  // namespace

bool ClipboardHasPicture() {
  const QMimeData* data = ClipboardData();
  return data != nullptr && (data->hasFormat(kEnhancedMetafileType) || data->hasFormat(kPngType) ||
                             data->hasFormat(kBmpType) || data->hasImage());
}

bool ReadPictureFromClipboard(void* image[2]) {
  image[0] = image[1] = nullptr;
  const QMimeData* data = ClipboardData();
  if (data == nullptr) return false;
  const Taken taken = data->hasFormat(kEnhancedMetafileType) ? MetafileFromClipboard(data, image)
                                                              : DibFromClipboard(data, image);
  if (taken == Taken::kPicture) return true;
  FreePictureData(image);
  if (taken == Taken::kUnreadable) {
    (void)ShowCoreAlert("", FindResourceString(kUnreadablePictureMessage), 0, 0, false, true);  // OK alone
  }
  return false;
}
