/*
 * Keeps an in-memory clipboard with three independent formats: script with header, plain text and
 * markup. CopyToClipboard replaces the contents as a whole, and the paste calls hand out fresh
 * core-memory copies. The state is shared by all users of ClipboardDouble and is registered to be
 * reset with the other doubles.
 */
#include "tests/support/construction_clipboard_double.h"

#include <cstring>

#include "core/foundation/memory.h"
#include "core/services/construction_clipboard.h"
#include "tests/support/double_resets.h"

ClipboardDoubleContents& ClipboardDouble() {
  // Constructed on first use, so it is ready even when called during static initialization.
  static ClipboardDoubleContents contents;
  return contents;
}

void ResetClipboardDouble() { ClipboardDouble() = ClipboardDoubleContents{}; }

namespace {

const bool kResetRegistered = RegisterDoubleReset(ResetClipboardDouble);

char* CoreCopyOf(const std::string& bytes) {
  // The extra byte holds a closing NUL and makes the copy of an empty string non-null, so that
  // null means only that memory ran out.
  auto* copy = static_cast<char*>(AllocCoreMemory(static_cast<std::uint32_t>(bytes.size() + 1), 0));
  if (copy == nullptr) return nullptr;
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  copy[bytes.size()] = 0;
  return copy;
}

}  // namespace

bool CopyToClipboard(const ClipboardOffer& offer) {
  // A refused copy leaves the earlier contents in place.
  if (ClipboardDouble().refusesCopies) return false;
  ClipboardDoubleContents contents;
  if (offer.script != nullptr) {
    contents.hasScript = true;
    contents.header.assign(reinterpret_cast<const char*>(offer.header), offer.header != nullptr ? offer.headerLength : 0);
    contents.script.assign(reinterpret_cast<const char*>(offer.script), offer.scriptLength);
  }
  if (offer.text != nullptr) {
    contents.hasText = true;
    contents.text.assign(offer.text, offer.textLength);
  }
  if (offer.markup != nullptr) {
    contents.hasMarkup = true;
    contents.markup.assign(offer.markup, offer.markupLength);
  }
  // Assigned whole, so a format missing from this offer is gone even if an earlier copy had it.
  ClipboardDouble() = contents;
  return true;
}

std::uint8_t* PasteScriptFromClipboard(std::uint32_t* length, std::uint8_t* header, std::uint32_t headerLength,
                                       ResultCode* failure) {
  *length = 0;
  *failure = kResultSuccess;
  const ClipboardDoubleContents& contents = ClipboardDouble();
  // A header of another length counts as nothing to paste: null with kResultSuccess, not an error.
  // Content with a 4-byte header is not given to a caller asking for 8.
  if (!contents.hasScript || contents.header.size() != headerLength) return nullptr;
  if (headerLength != 0) std::memcpy(header, contents.header.data(), headerLength);
  char* script = CoreCopyOf(contents.script);
  // The length leaves out the closing NUL.
  if (script != nullptr) *length = static_cast<std::uint32_t>(contents.script.size());
  if (script == nullptr) *failure = kResultOutOfMemory;
  return reinterpret_cast<std::uint8_t*>(script);
}

bool ClipboardHasScript() { return ClipboardDouble().hasScript; }

char* ClipboardText(bool markup, std::uint32_t* length, ResultCode* failure) {
  const ClipboardDoubleContents& contents = ClipboardDouble();
  *length = 0;
  *failure = kResultSuccess;
  // Null with success means the format is absent. A format held but empty gives a non-null copy of
  // length 0, and only a failed allocation sets kResultOutOfMemory.
  if (markup ? !contents.hasMarkup : !contents.hasText) return nullptr;
  const std::string& bytes = markup ? contents.markup : contents.text;
  char* copy = CoreCopyOf(bytes);
  if (copy != nullptr) *length = static_cast<std::uint32_t>(bytes.size());
  if (copy == nullptr) *failure = kResultOutOfMemory;
  return copy;
}
