// The string tables behind descriptions and script sentences: every step template is well-formed
// markup, and every description template uses only escapes the description expander knows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/objects/construction_tables.h"
#include "core/strings/indexed_strings.h"
#include "core/text/markup/markup_node.h"
#include "core/text/markup/markup_text.h"
#include "core/text/descriptions/object_descriptions.h"

namespace {

constexpr std::int32_t kLastConstructionTemplate = 105;

// Every reference stands for an empty element; only the markup's own form is checked.
[[nodiscard]] ResultCode AnyCode(MarkupNode** node, const char*, std::int32_t, MarkupNode* parent,
                                 MarkupExpandContext*) {
  *node = MarkupNodeNew(kMarkupEmpty, parent, 0);
  return *node != nullptr ? kMarkupParseOk : kMarkupParseOutOfMemory;
}

TEST(StepTemplates, EveryTemplateIsWellFormedMarkup) {
  MarkupExpandContext context{AnyCode, nullptr, 0};
  std::int32_t filled = 0;
  for (std::int32_t item = 0; item <= 128; ++item) {
    char text[256];
    // Items without text, or whose text does not begin as markup, are passed over and not counted.
    if (GetIndexedString256(kStepTemplateGroup, item, text) == 0 || text[0] != '<') continue;
    ++filled;
    MarkupNode* root = nullptr;
    EXPECT_LE(MarkupParse(&root, text, &context), kMarkupParseWarning) << item << ": " << text;
    if (root != nullptr) MarkupNodeFree(root);
  }
  // Guards against a loop that passes by skipping: at least 106 templates must really have been
  // parsed.
  EXPECT_GT(filled, kLastConstructionTemplate);
}

TEST(DescriptionTemplates, EveryConstructionHasATemplateWithKnownEscapes) {
  const std::string known = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789:;#";
  for (std::int32_t item = 0; item <= kLastConstructionTemplate; ++item) {
    char text[256];
    EXPECT_GT(GetIndexedString256(kDescriptionGroup, item, text), 0) << item;
    for (const char* caret = std::strchr(text, '^'); caret != nullptr; caret = std::strchr(caret + 1, '^')) {
      // A caret at the very end is caught as well, since the closing zero after it is not among
      // the known characters.
      EXPECT_NE(known.find(caret[1]), std::string::npos) << item << ": " << text;
    }
  }
  for (std::int32_t construction = 0; construction < kConstructionCount; ++construction) {
    const std::int32_t item = ConstructionDescriptorTable[construction].descriptionTemplate;
    char text[256];
    if (item <= kLastConstructionTemplate) {
      EXPECT_GT(GetIndexedString256(kDescriptionGroup, item, text), 0) << construction;
      EXPECT_GT(GetIndexedString256(kStepTemplateGroup, item, text), 0) << construction;
    }
  }
}

}  // namespace
