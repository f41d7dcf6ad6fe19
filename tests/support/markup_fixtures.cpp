#include "tests/support/markup_fixtures.h"

#include "core/text/markup/markup_normalize.h"

MarkupTree ParseMarkup(const char* text, ResultCode* result, MarkupExpandContext* context) {
  MarkupNode* root = nullptr;
  const ResultCode code = MarkupParse(&root, text, context);
  if (result != nullptr) *result = code;
  return MarkupTree(root);
}

MarkupTree ParseNormalized(const char* text) {
  MarkupTree tree = ParseMarkup(text);
  if (tree.get() == nullptr) return tree;
  return MarkupTree(MarkupNormalize(tree.release(), nullptr));
}

std::string SerializeMarkup(const MarkupNode* root, std::uint16_t flags) {
  const MarkupWriteOptions options{nullptr, nullptr, flags};
  const std::int32_t count = MarkupSerialize(root, nullptr, &options);
  if (count == kMarkupSerializeRefused) return "<refused>";
  std::string text(static_cast<std::size_t>(count), '\0');
  const std::int32_t written = MarkupSerialize(root, text.data(), &options);
  if (written != count) return "<count mismatch>";
  return text;
}

std::string PlainText(const MarkupNode* root, std::uint16_t flags) {
  return SerializeMarkup(root, static_cast<std::uint16_t>(flags | kMarkupWritePlainText));
}
