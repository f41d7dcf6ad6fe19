// MarkupText, the character form of a markup tree that documents, the clipboard and the string
// templates use: "<" tag attributes children ">", numbers in hexadecimal. The parser expands
// "<%...>" references through a callback; the serializer walks the tree without recursion and
// without allocating, once to count and once to write. Also: the plain-text form of a tree and
// trees made from plain text.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"
#include "core/text/markup/markup_node.h"

// Parse flags.
inline constexpr std::uint16_t kMarkupKeepWrapWidth = 1;
inline constexpr std::uint16_t kMarkupIgnoreLineBreaks = 2;

// Write flags.
inline constexpr std::uint16_t kMarkupWritePlainText = 1;
inline constexpr std::uint16_t kMarkupWriteOmitSpans = 2;
inline constexpr std::uint16_t kMarkupWriteOneLine = 4;
inline constexpr std::uint16_t kMarkupWriteChosenOnly = 8;

struct MarkupExpandContext;
struct MarkupWriteOptions;

// Builds and links under parent the nodes a reference code stands for; *node receives the
// (first) node made. Returns a parse result.
using MarkupExpandCallback = ResultCode (*)(MarkupNode** node, const char* code, std::int32_t length,
                                            MarkupNode* parent, MarkupExpandContext* context);
using MarkupReadFontCallback = std::int16_t (*)(std::int16_t value, MarkupExpandContext* context);

struct MarkupExpandContext {
  MarkupExpandCallback expand;
  MarkupReadFontCallback font;
  std::uint16_t flags;
};

// The output of the serializer: counts always, writes when out is not null. refused is set
// when the tree cannot be written whole.
struct MarkupWriter {
  char* out;
  std::int32_t count;
  const MarkupWriteOptions* options;
  bool refused = false;
};

using MarkupWriteFontCallback = std::int16_t (*)(std::int16_t value, const MarkupWriteOptions* options);
// Asked before every node is written; nonzero when it wrote the node itself, children included.
using MarkupNodeWriteCallback = std::int32_t (*)(const MarkupNode* node, MarkupWriter* writer,
                                                 const MarkupWriteOptions* options);

struct MarkupWriteOptions {
  MarkupWriteFontCallback font;
  MarkupNodeWriteCallback node;
  std::uint16_t flags;
};

// The parser's state: the cursor into a NUL-terminated text, the nesting depth reached and the
// optional expansion context.
struct MarkupParser {
  const char* cursor;
  std::int32_t depth;
  MarkupExpandContext* context;
};

// On a result above 1 *root is null and nothing is left allocated.
[[nodiscard]] ResultCode MarkupParse(MarkupNode** root, const char* text, MarkupExpandContext* context);
[[nodiscard]] ResultCode MarkupParseElement(MarkupNode** node, MarkupParser* parser, MarkupNode* parent);
// Characters of the text form; with a null buffer only counts. No terminating NUL is written.
// A tree whose choices nest deeper than kMarkupMaxDepth is refused, never cut: the answer is then
// kMarkupSerializeRefused and what the buffer holds is no text.
inline constexpr std::int32_t kMarkupSerializeRefused = -1;
std::int32_t MarkupSerialize(const MarkupNode* root, char* buffer, const MarkupWriteOptions* options);

// A tree deeper than `limit` (at most kMarkupMaxDepth, the levels left where it is to go) keeps
// its shape down to the deepest level allowed; there, each element with parts, and each choice
// whose alternatives reach deeper, gives way to a run of the plain text it shows. Answers the
// root (itself replaced when it is such a choice). The parser runs it on what it reads, since
// references expand to trees built elsewhere; builders that link trees of their own run it on
// what they built.
MarkupNode* MarkupFlattenBeyondDepth(MarkupNode* root, std::int32_t limit = kMarkupMaxDepth);

// Null when memory is short.
MarkupNode* MarkupFromPlainText(const char* text, std::int32_t length, bool multiLine);

// Hexadecimal numbers: upper-case digits, no leading zeros, nothing at all for 0.
std::int32_t MarkupWriteHex(char** cursor, std::uint32_t value);
std::uint32_t MarkupReadHex(const char** cursor);
// The value of one hexadecimal digit, -1 for any other character.
std::int32_t MarkupHexDigitValue(char c);

// Pieces the kinds' parse and write operations share.
void MarkupWriterPut(MarkupWriter* writer, const char* bytes, std::int32_t length);
void MarkupWriterPutChar(MarkupWriter* writer, char character);
void MarkupWriterPutHex(MarkupWriter* writer, std::uint32_t value);
// Parses child elements while the next character is "<"; results as for containers.
[[nodiscard]] ResultCode MarkupParseChildren(MarkupParser* parser, MarkupNode* node);
// Creates the node under parent; 2 when memory is short.
[[nodiscard]] ResultCode MarkupParseCreate(std::int32_t kind, MarkupNode** node, MarkupNode* parent);
// The run of bytes that starts at the cursor and is `length` long, or false when the text ends
// (a NUL) before.
bool MarkupTextHasBytes(const char* cursor, std::uint32_t length);
