// Text runs (T): the characters of a markup tree, in a buffer the node owns. Two run kinds never
// own a buffer: the empty element (0) and the line-break record that was dropped (F).
#pragma once

#include <cstdint>

#include "core/text/markup/markup_node.h"

// Short texts (numbers, units, operators) are kept in the node itself.
inline constexpr std::int32_t kRunInlineBytes = 16;

struct TextRunNode {
  MarkupNode node;
  char* text;  // NUL-terminated: inlineText, a buffer the node owns, or null
  std::int32_t length;
  std::int32_t capacity;  // bytes at text
  char inlineText[kRunInlineBytes];
};

// 1; 0 for a node that is not a text run or when memory runs short, keeping the old text. Marks the
// run dirty when its text changed.
std::int32_t TextRunSetText(MarkupNode* run, const char* bytes, std::int32_t length);
std::int32_t TextRunSetString(MarkupNode* run, const char* text);
// As TextRunSetString, but a changed text marks the run alone, for a caller that lays it out at
// once and settles its containers itself.
std::int32_t TextRunRewrite(MarkupNode* run, const char* text);
std::int32_t TextRunAppend(MarkupNode* run, const char* bytes, std::int32_t length);
// The run's bytes; null and length 0 for an empty run.
const char* TextRunGetText(const MarkupNode* run, std::int32_t* length);
// Appends a "?" run to parent, the stand-in text a freshly made structure shows in its slots.
MarkupNode* RunPlaceholder(MarkupNode* parent);
// Whether the node is such a stand-in: a lone "?" run filling a slot of a structure.
bool IsRunPlaceholder(const MarkupNode* node);
// A new run holding the bytes, appended to parent when one is given; null when memory is short.
MarkupNode* NewTextRun(const char* bytes, std::int32_t length, MarkupNode* parent);

struct MarkupWriter;
struct MarkupWriteOptions;

// Writes the run with the subtree in place of the first occurrence of the marker (the text
// before it and the text after it as runs around the subtree), or the run itself when the
// marker is absent; the subtree stays the caller's. A node callback of the merged texts.
std::int32_t SerializeRunSplicing(const MarkupNode* run, const char* marker, MarkupNode* subtree,
                                  MarkupWriter* writer, const MarkupWriteOptions* options);
