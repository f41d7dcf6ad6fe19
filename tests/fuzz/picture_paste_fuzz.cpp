// Fuzz target: a picture another program put on the clipboard, as Paste takes it. The first byte
// chooses the form (0 PNG, 1 BMP, 2 an enhanced metafile, 3 a metafile with a PNG beside it,
// split in the middle); the rest are its bytes.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstddef>
#include <cstdint>

#include "core/model/objects/picture_images.h"
#include "core/services/picture_clipboard.h"
#include "platform/clipboard/picture_forms.h"
#include "tests/fuzz/platform_start.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartFuzzedPlatform();
  if (size < 1 || size > 0x7FFFFFFF) return 0;
  const auto* bytes = reinterpret_cast<const char*>(data + 1);
  const auto length = static_cast<qsizetype>(size - 1);
  auto* offered = new QMimeData;
  switch (data[0] % 4) {
    case 0: offered->setData(kPngType, QByteArray(bytes, length)); break;
    case 1: offered->setData(kBmpType, QByteArray(bytes, length)); break;
    case 2: offered->setData(kEnhancedMetafileType, QByteArray(bytes, length)); break;
    default:
      offered->setData(kEnhancedMetafileType, QByteArray(bytes, length / 2));
      offered->setData(kPngType, QByteArray(bytes + length / 2, length - length / 2));
      break;
  }
  QGuiApplication::clipboard()->setMimeData(offered);
  void* image[2] = {nullptr, nullptr};
  if (ClipboardHasPicture() && ReadPictureFromClipboard(image)) FreePictureData(image);
  QGuiApplication::clipboard()->clear();
  return 0;
}
