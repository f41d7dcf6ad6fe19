// Fuzz target: styled text in its markup form, as documents, the clipboard and pasted text carry
// it. What parses is written again; the written text parses, and writes the same text again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/foundation/memory.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "tests/fuzz/fuzz_start.h"

namespace {

const MarkupWriteOptions kOptions{nullptr, nullptr, 0};

// The tree's text, or false when it is refused.
bool Written(const MarkupNode* root, std::string* text) {
  const std::int32_t length = MarkupSerialize(root, nullptr, &kOptions);
  if (length == kMarkupSerializeRefused) return false;
  text->assign(static_cast<std::size_t>(length), '\0');
  if (MarkupSerialize(root, text->data(), &kOptions) != length) __builtin_trap();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartFuzzedCore();
  const std::string text(reinterpret_cast<const char*>(data), size);
  MarkupNode* root = nullptr;
  if (MarkupParse(&root, text.c_str(), nullptr) <= kMarkupParseWarning && root != nullptr) {
    std::string first;
    if (Written(root, &first)) {
      MarkupNode* again = nullptr;
      if (MarkupParse(&again, first.c_str(), nullptr) > kMarkupParseWarning || again == nullptr) __builtin_trap();
      std::string second;
      if (!Written(again, &second) || second != first) __builtin_trap();
      MarkupNodeFree(again);
    }
  }
  if (root != nullptr) MarkupNodeFree(root);
  // Plain text pasted into a caption becomes markup too.
  MarkupNode* plain = MarkupFromPlainText(text.c_str(), static_cast<std::int32_t>(text.size() & 0x7FFFFFFF), true);
  if (plain != nullptr) {
    std::string written;
    (void)Written(plain, &written);
    MarkupNodeFree(plain);
  }
  return 0;
}
