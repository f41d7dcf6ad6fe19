/*
 * Parses, normalizes and writes markup for tests, and generates random markup whose elements are
 * balanced. Trees are handed around in an owning handle, while the writers only borrow a root.
 */
#include "tests/support/markup_fixtures.h"

#include <cstring>

#include "core/text/markup/markup_normalize.h"

MarkupTree ParseMarkup(const char* text, ResultCode* result, MarkupExpandContext* context) {
  MarkupNode* root = nullptr;
  const ResultCode code = MarkupParse(&root, text, context);
  if (result != nullptr) *result = code;
  return MarkupTree(root);
}

MarkupTree ParseNormalized(const char* text) {
  MarkupTree tree = ParseMarkup(text);
  // A failed parse gives back the empty tree. Otherwise release hands the root to the normalizer,
  // and the root it returns gets a new owner.
  if (tree.get() == nullptr) return tree;
  return MarkupTree(MarkupNormalize(tree.release(), nullptr));
}

std::string SerializeMarkup(const MarkupNode* root, std::uint16_t flags) {
  const MarkupWriteOptions options{nullptr, nullptr, flags};
  const std::int32_t count = MarkupSerialize(root, nullptr, &options);
  if (count == kMarkupSerializeRefused) return "<refused>";
  std::string text(static_cast<std::size_t>(count), '\0');
  const std::int32_t written = MarkupSerialize(root, text.data(), &options);
  // The measuring pass and the writing pass must agree on the length; the marker text makes a
  // disagreement visible in a comparison.
  if (written != count) return "<count mismatch>";
  return text;
}

std::string PlainText(const MarkupNode* root, std::uint16_t flags) {
  return SerializeMarkup(root, static_cast<std::uint16_t>(flags | kMarkupWritePlainText));
}

std::string RandomMarkupText(const char* const* parts, std::size_t partCount, int maxParts, std::uint32_t* seed) {
  auto next = [seed] {
    *seed = *seed * 1103515245u + 12345u;
    return (*seed >> 16) & 0x7FFF;
  };
  std::string text;
  int open = 0;
  // The remainder runs from 0 to maxParts - 1, so maxParts of 5 gives 2 to 6 draws. A skipped
  // closing part still uses up a draw.
  const int length = 2 + static_cast<int>(next() % static_cast<std::uint32_t>(maxParts));
  for (int i = 0; i < length; ++i) {
    const char* part = parts[next() % partCount];
    if (part[0] == '>' && open == 0) continue;
    // A part such as "<H" opens an element, while one that begins with "<" and ends with ">" is
    // complete and leaves the count alone.
    if (part[0] == '<' && part[std::strlen(part) - 1] != '>') ++open;
    if (part[0] == '>') --open;
    text += part;
  }
  while (open-- > 0) text += ">";
  return text;
}
