#include "platform/clipboard/picture_forms.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStringList>

#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "core/foundation/little_endian.h"
#include "core/model/objects/picture_images.h"
#include "core/model/sketch/core_messages.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/clipboard/placeable_header.h"
#include "platform/clipboard/sketch_pictures.h"
#include "platform/ports/drawing_ports.h"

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

QByteArray EnhancedMetafileOf(const ShortRect& area, winapi::MetafileFailure* failure) {
  const winapi::HENHMETAFILE metafile = CreateSketchEnhMetafile(area, nullptr, failure);
  if (metafile == nullptr) return QByteArray();
  QByteArray bytes(static_cast<qsizetype>(winapi::GetEnhMetaFileBits(metafile, 0, nullptr)), '\0');
  winapi::GetEnhMetaFileBits(metafile, static_cast<unsigned>(bytes.size()),
                             reinterpret_cast<std::uint8_t*>(bytes.data()));
  winapi::DeleteEnhMetaFile(metafile);
  return bytes;
}

// The Windows metafile behind a placeable header, as other programs take it from a clipboard.
QByteArray PlaceableMetafileOf(const ShortRect& area, winapi::MetafileFailure* failure) {
  SketchPictureFrame frame{};
  if (!PrepareSketchMetafileFrame(area, nullptr, &frame)) return QByteArray();
  const winapi::HMETAFILE metafile = SketchToWindowsMetafile(area, nullptr, failure);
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

// What the pictures of a sketch area are drawn from. Anything that changes them changes one of
// these: the objects or their parents (structure), the selection, an undoable change (the undo
// and redo heads), a motion, drag, trace or caret step (the tick count), the picture scale or
// resolution, and the port the pictures are drawn through.
struct PictureSource {
  SketchRecord* sketch = nullptr;
  std::uint32_t serial = 0;
  std::uint32_t structure = 0;
  std::uint32_t selection = 0;
  std::uint32_t ticks = 0;
  const UndoRecord* undo = nullptr;
  const UndoRecord* redo = nullptr;
  const DrawingPort* port = nullptr;
  std::int32_t scale = 0;
  std::int32_t resolution = 0;

  friend bool operator==(const PictureSource&, const PictureSource&) = default;
};

PictureSource SourceNow(SketchRecord* sketch) {
  PictureSource source;
  source.sketch = sketch;
  source.port = RegisteredSketchPort(sketch);
  source.scale = Preferences.clipboardImageScale;
  source.resolution = Preferences.screenResolution;
  // A sketch without a port is not read: it may be gone. One with a port is a view's, alive.
  if (sketch == nullptr || source.port == nullptr) return source;
  source.serial = sketch->serial;
  source.structure = sketch->structureCounter;
  source.selection = sketch->selectionCounter;
  source.ticks = sketch->tick.tickCount;
  source.undo = sketch->undoHead;
  source.redo = sketch->redoHead;
  return source;
}

// The picture forms in the order they are offered.
const std::array<QString, 3>& SketchPictureTypes() {
  static const std::array<QString, 3> types{kEnhancedMetafileType, kWindowsMetafileType, kPngType};
  return types;
}

QByteArray DrawnFormBytes(std::size_t form, const ShortRect& area, winapi::MetafileFailure* failure) {
  switch (form) {
    case 0:
      return EnhancedMetafileOf(area, failure);
    case 1:
      return PlaceableMetafileOf(area, failure);
    default:
      return PngOf(ImageOf(area));
  }
}

// Another program asks for a form in the middle of whatever this one is doing: a form that
// memory runs out for is not offered, and the person is told once the program is idle.
QByteArray DrawnForm(std::size_t form, const ShortRect& area) {
  winapi::MetafileFailure failure = winapi::MetafileFailure::kNone;
  QByteArray bytes;
  try {
    bytes = DrawnFormBytes(form, area, &failure);
  } catch (const std::bad_alloc&) {
    failure = winapi::MetafileFailure::kOutOfMemory;
  }
  if (failure != winapi::MetafileFailure::kOutOfMemory) return bytes;
  AlertByCodeAtIdle(kResultOutOfMemory);
  return QByteArray();
}

// The data of a copy of a sketch area: the picture forms are drawn when first asked for, with the
// copied sketch current, while it is as it was copied; the other forms are QMimeData's own.
class SketchPictureData : public QMimeData {
 public:
  SketchPictureData(SketchRecord* sketch, const ShortRect& area, bool bitmap)
      : area_(area), source_(SourceNow(sketch)), bitmap_(bitmap) {}

  QStringList formats() const override {
    QStringList list;
    for (std::size_t form = 0; form < SketchPictureTypes().size(); ++form) {
      if (Offers(form)) list.append(SketchPictureTypes()[form]);
    }
    return list + QMimeData::formats();
  }

  bool hasFormat(const QString& type) const override { return formats().contains(type); }

  // Draws every form not yet drawn while the sketch is unchanged; the data then holds no
  // reference to it.
  void Fix(SketchRecord* sketch) {
    if (sketch != source_.sketch) return;
    for (std::size_t form = 0; form < SketchPictureTypes().size(); ++form) (void)Form(form);
    source_.sketch = nullptr;
  }

 protected:
  QVariant retrieveData(const QString& type, QMetaType wanted) const override {
    for (std::size_t form = 0; form < SketchPictureTypes().size(); ++form) {
      if (type == SketchPictureTypes()[form]) {
        const QByteArray bytes = Form(form);
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
      }
    }
    return QMimeData::retrieveData(type, wanted);
  }

 private:
  // Drawn, or still drawable, and not known to be empty.
  bool Offers(std::size_t form) const {
    if (form == 2 && !bitmap_) return false;
    if (drawn_[form]) return !forms_[form].isEmpty();
    return source_.sketch != nullptr && SourceNow(source_.sketch) == source_;
  }

  const QByteArray& Form(std::size_t form) const {
    if (!drawn_[form] && Offers(form)) {
      CurrentSketchScope scope(source_.sketch);
      forms_[form] = DrawnForm(form, area_);
      drawn_[form] = true;
    }
    return forms_[form];
  }

  ShortRect area_;
  PictureSource source_;
  bool bitmap_;
  mutable std::array<QByteArray, 3> forms_;
  mutable std::array<bool, 3> drawn_{};
};

void FixClipboardPictures(SketchRecord* sketch) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (auto* data = clipboard != nullptr ? dynamic_cast<const SketchPictureData*>(clipboard->mimeData()) : nullptr) {
    const_cast<SketchPictureData*>(data)->Fix(sketch);
  }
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

QMimeData* NewClipboardData(const ShortRect* area, ObjectRecord* picture, bool* pictured) {
  *pictured = false;
  if (picture != nullptr) {
    auto* data = new QMimeData;
    if (const PictureBits* metafile = PictureMetafile(picture)) {
      data->setData(kEnhancedMetafileType, BytesOf(metafile));
      *pictured = true;
      return data;
    }
    const PictureBits* dib = PictureDib(picture);
    const QByteArray file = dib != nullptr ? BitmapFileOf(BytesOf(dib)) : QByteArray();
    if (!file.isEmpty()) {
      data->setData(kBmpType, file);
      const QByteArray png = PngOf(QImage::fromData(file, "BMP"));
      if (!png.isEmpty()) data->setData(kPngType, png);
      *pictured = true;
    }
    return data;
  }
  SketchPictureFrame frame{};
  if (area == nullptr || CurrentSketch == nullptr || !PrepareSketchMetafileFrame(*area, nullptr, &frame)) {
    return new QMimeData;
  }
  // The forms are drawn through the copied sketch's port, and drawn again before it leaves.
  SetSketchPortLeavingHook(FixClipboardPictures);
  const bool bitmap = std::int64_t{frame.size.cx} * frame.size.cy <= kMostBitmapPixels;
  *pictured = true;
  return new SketchPictureData(CurrentSketch, *area, bitmap);
}
