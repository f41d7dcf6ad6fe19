// The core's copy and paste over the system clipboard. A construction travels under a MIME type
// of this program's own as one block: a 32-bit little-endian header length, the header, then the
// construction's bytes to the end of the block. Styled text travels as markup under a second type
// of our own, plain text as text/plain, and pictures under the image types (picture_forms.h), so
// that other programs can paste them.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/services/construction_clipboard.h"
#include "platform/clipboard/clipboard_types.h"
#include "platform/clipboard/picture_forms.h"
#include "platform/winapi/qt_text.h"

namespace {

constexpr std::uint32_t kLengthWordSize = 4;

const QMimeData* ClipboardData() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? clipboard->mimeData() : nullptr;
}

// A copy in core memory with a NUL after it, or null.
char* CoreCopy(const QByteArray& bytes, std::uint32_t* length) {
  auto* copy = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(bytes.size()) + 1, 0));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  copy[bytes.size()] = 0;
  if (length != nullptr) *length = static_cast<std::uint32_t>(bytes.size());
  return copy;
}

}  // namespace

bool CopyToClipboard(const ClipboardOffer& offer) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  bool any = false;
  QMimeData* data = NewClipboardData(offer.pictureArea, offer.picture, &any);
  if (offer.script != nullptr) {
    QByteArray block(static_cast<qsizetype>(kLengthWordSize + offer.headerLength + offer.scriptLength), '\0');
    auto* at = reinterpret_cast<std::uint8_t*>(block.data());
    PutLittleU32(at, offer.headerLength);
    if (offer.headerLength != 0) std::memcpy(at + kLengthWordSize, offer.header, offer.headerLength);
    std::memcpy(at + kLengthWordSize + offer.headerLength, offer.script, offer.scriptLength);
    data->setData(kConstructionType, block);
    any = true;
  }
  if (offer.text != nullptr) {
    data->setText(winapi::QStringFromCp1252(offer.text, static_cast<qsizetype>(offer.textLength)));
    any = true;
  }
  if (offer.markup != nullptr) {
    data->setData(kMarkupType, QByteArray(offer.markup, static_cast<qsizetype>(offer.markupLength)));
    any = true;
  }
  if (!any) {
    delete data;
    return false;
  }
  clipboard->setMimeData(data);
  return true;
}

std::uint8_t* PasteScriptFromClipboard(std::uint32_t* length, std::uint8_t* header, std::uint32_t headerLength) {
  *length = 0;
  const QMimeData* data = ClipboardData();
  if (data == nullptr || !data->hasFormat(kConstructionType)) return nullptr;
  const QByteArray block = data->data(kConstructionType);
  const auto size = static_cast<std::uint64_t>(block.size());
  const auto* at = reinterpret_cast<const std::uint8_t*>(block.constData());
  // A block whose header is not of the agreed length is someone else's: nothing is pasted.
  if (size < kLengthWordSize || GetLittleU32(at) != headerLength || size - kLengthWordSize < headerLength)
    return nullptr;
  const std::uint64_t scriptLength = size - kLengthWordSize - headerLength;
  if (scriptLength == 0) return nullptr;
  auto* script = static_cast<std::uint8_t*>(AllocCoreMemory(static_cast<std::size_t>(scriptLength), 0));
  if (script == nullptr) return nullptr;
  if (headerLength != 0) std::memcpy(header, at + kLengthWordSize, headerLength);
  std::memcpy(script, at + kLengthWordSize + headerLength, static_cast<std::size_t>(scriptLength));
  *length = static_cast<std::uint32_t>(scriptLength);
  return script;
}

bool ClipboardHasScript() {
  const QMimeData* data = ClipboardData();
  return data != nullptr && data->hasFormat(kConstructionType);
}

char* ClipboardText(bool markup, std::uint32_t* length) {
  const QMimeData* data = ClipboardData();
  if (data == nullptr) return nullptr;
  if (markup) return data->hasFormat(kMarkupType) ? CoreCopy(data->data(kMarkupType), length) : nullptr;
  return data->hasText() ? CoreCopy(winapi::Cp1252FromQString(data->text()), length) : nullptr;
}
