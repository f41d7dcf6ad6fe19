/*
 * Connects the model's text objects to the markup library by filling TextMarkupHooks; the read and
 * write hooks also turn the library's results into the codes the model uses.
 * InstallTextObjectMarkup must run before the hooks are called.
 */
#include "core/text/text_object_markup.h"

#include "core/model/objects/text_objects.h"
#include "core/text/markup_text.h"

namespace {

MarkupNode* NewEmptyText() { return MarkupNewEmptySequence(nullptr); }

std::int32_t WriteText(const MarkupNode* root, char* buffer, bool plain) {
  const MarkupWriteOptions options{nullptr, nullptr, plain ? kMarkupWritePlainText : std::uint16_t{0}};
  const std::int32_t length = MarkupSerialize(root, buffer, &options);
  if (length == kMarkupSerializeRefused) return -1;
  // The NUL is not counted in the returned length, so the buffer needs length + 1 bytes.
  if (buffer != nullptr) buffer[length] = '\0';
  return length;
}

ResultCode ReadText(MarkupNode** root, const char* text, std::int32_t length, bool plain) {
  *root = nullptr;
  if (plain) {
    *root = MarkupFromPlainText(text, length, true);
    return *root != nullptr ? kResultSuccess : kResultOutOfMemory;
  }
  const ResultCode parsed = MarkupParse(root, text, nullptr);
  // Tested first so that a memory failure is not reported as unrecognised text; warnings count as
  // success.
  if (parsed == kMarkupParseOutOfMemory) return kResultOutOfMemory;
  return parsed > kMarkupParseWarning ? kObjectsNotRecognised : kResultSuccess;
}

}  // namespace

void InstallTextObjectMarkup() {
  TextMarkupHooks.newEmpty = NewEmptyText;
  TextMarkupHooks.free = MarkupNodeFree;
  TextMarkupHooks.write = WriteText;
  TextMarkupHooks.read = ReadText;
}
