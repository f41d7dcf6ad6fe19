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
#include <limits>
#include <new>

#include "core/foundation/little_endian.h"
#include "core/foundation/memory.h"
#include "core/services/alerts.h"
#include "core/services/construction_clipboard.h"
#include "platform/clipboard/clipboard_types.h"
#include "platform/clipboard/picture_forms.h"
#include "platform/winapi/qt_text.h"
#include "resources/string_groups.h"

namespace {

constexpr std::uint32_t kLengthWordSize = 4;

// The messages of a copy that fails, by string id.
constexpr std::uint16_t kCannotOpenMessage = 1418;
constexpr std::uint16_t kCannotEmptyMessage = 1419;
constexpr std::uint16_t kEnhancedMetafileMessage = 1420;
constexpr std::uint16_t kWindowsMetafileMessage = 1421;
constexpr std::uint16_t kBitmapMessage = 1422;
constexpr std::uint16_t kScriptMessage = 1423;
constexpr std::uint16_t kTextMessage = 1424;
constexpr std::uint16_t kFormattedTextMessage = 1425;

void ClipboardMessage(std::uint16_t id) {
  (void)ShowCoreAlert("", FindResourceString(id), 0, 0, false, true);  // OK alone: nothing to read back
}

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
  if (clipboard == nullptr) {
    ClipboardMessage(kCannotOpenMessage);
    return false;
  }
  bool any = false;
  // The sketch's picture forms are drawn when a program asks for them; a picture object's own
  // forms are made now, and one that cannot be made is told while the other forms are offered.
  QMimeData* data = NewClipboardData(offer.pictureArea, offer.picture, &any);
  if (offer.picture != nullptr && !any) ClipboardMessage(kBitmapMessage);
  if (offer.picture == nullptr && offer.pictureArea != nullptr && !any) {
    // No picture of the area can be drawn at all: each form is told.
    ClipboardMessage(kEnhancedMetafileMessage);
    ClipboardMessage(kWindowsMetafileMessage);
    ClipboardMessage(kBitmapMessage);
  }
  if (offer.script != nullptr) {
    try {
      QByteArray block(static_cast<qsizetype>(kLengthWordSize + offer.headerLength + offer.scriptLength), '\0');
      auto* at = reinterpret_cast<std::uint8_t*>(block.data());
      PutLittleU32(at, offer.headerLength);
      if (offer.headerLength != 0) std::memcpy(at + kLengthWordSize, offer.header, offer.headerLength);
      std::memcpy(at + kLengthWordSize + offer.headerLength, offer.script, offer.scriptLength);
      data->setData(kConstructionType, block);
      any = true;
    } catch (const std::bad_alloc&) {
      ClipboardMessage(kScriptMessage);
    }
  }
  if (offer.text != nullptr) {
    try {
      data->setText(winapi::QStringFromCp1252(offer.text, static_cast<qsizetype>(offer.textLength)));
      any = true;
    } catch (const std::bad_alloc&) {
      ClipboardMessage(kTextMessage);
    }
  }
  if (offer.markup != nullptr) {
    try {
      data->setData(kMarkupType, QByteArray(offer.markup, static_cast<qsizetype>(offer.markupLength)));
      any = true;
    } catch (const std::bad_alloc&) {
      ClipboardMessage(kFormattedTextMessage);
    }
  }
  if (!any) {
    delete data;
    return false;
  }
  clipboard->setMimeData(data);
  // The clipboard keeps what it held when it could not take the new contents.
  if (clipboard->mimeData() != data) {
    ClipboardMessage(kCannotEmptyMessage);
    return false;
  }
  return true;
}

std::uint8_t* PasteScriptFromClipboard(std::uint32_t* length, std::uint8_t* header, std::uint32_t headerLength,
                                       ResultCode* failure) {
  *length = 0;
  *failure = kResultSuccess;
  const QMimeData* data = ClipboardData();
  if (data == nullptr || !data->hasFormat(kConstructionType)) return nullptr;
  // The clipboard's copy of the block is made here: without memory for it nothing is pasted,
  // and the person is told as for the core's own copy.
  QByteArray block;
  try {
    block = data->data(kConstructionType);
  } catch (const std::bad_alloc&) {
    *failure = kResultOutOfMemory;
    return nullptr;
  }
  const auto size = static_cast<std::uint64_t>(block.size());
  const auto* at = reinterpret_cast<const std::uint8_t*>(block.constData());
  // A block whose header is not of the agreed length is someone else's: nothing is pasted.
  if (size < kLengthWordSize || GetLittleU32(at) != headerLength || size - kLengthWordSize < headerLength)
    return nullptr;
  const std::uint64_t scriptLength = size - kLengthWordSize - headerLength;
  if (scriptLength == 0) return nullptr;
  auto* script = scriptLength <= std::numeric_limits<std::uint32_t>::max()
                     ? static_cast<std::uint8_t*>(AllocCoreMemory(static_cast<std::size_t>(scriptLength), 0))
                     : nullptr;
  if (script == nullptr) {
    *failure = kResultOutOfMemory;
    return nullptr;
  }
  if (headerLength != 0) std::memcpy(header, at + kLengthWordSize, headerLength);
  std::memcpy(script, at + kLengthWordSize + headerLength, static_cast<std::size_t>(scriptLength));
  *length = static_cast<std::uint32_t>(scriptLength);
  return script;
}

bool ClipboardHasScript() {
  const QMimeData* data = ClipboardData();
  return data != nullptr && data->hasFormat(kConstructionType);
}

char* ClipboardText(bool markup, std::uint32_t* length, ResultCode* failure) {
  *failure = kResultSuccess;
  const QMimeData* data = ClipboardData();
  if (data == nullptr || !(markup ? data->hasFormat(kMarkupType) : data->hasText())) return nullptr;
  const QByteArray bytes = markup ? data->data(kMarkupType) : winapi::Cp1252FromQString(data->text());
  char* copy = static_cast<std::uint64_t>(bytes.size()) < UINT32_MAX ? CoreCopy(bytes, length) : nullptr;
  if (copy == nullptr) *failure = kResultOutOfMemory;
  return copy;
}
