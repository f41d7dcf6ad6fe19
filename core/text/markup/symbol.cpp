/*
 * Handles elements that stand for one character given by a numeric code. The code is read as hex,
 * kept in the node, and used from there to measure, draw, copy and write the symbol. Plain text
 * shows a name looked up in a string group instead of the code.
 */
#include "core/text/markup/symbol.h"

#include <cstdio>
#include <cstring>

#include "core/strings/indexed_strings.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/overline_marks.h"

namespace {

constexpr std::int32_t kSymbolNameGroup = 20;

SymbolNode* Symbol(MarkupNode* node) { return MarkupPrivate<SymbolNode>(node); }
const SymbolNode* Symbol(const MarkupNode* node) { return MarkupPrivate<SymbolNode>(node); }

}  // namespace

MarkupNode* NewSymbol(std::int32_t code, MarkupNode* parent) {
  MarkupNode* symbol = MarkupNodeNew(kMarkupSymbol, parent, 0);
  if (symbol != nullptr) Symbol(symbol)->code = code;
  return symbol;
}

// The code is compared as decimal text against every second string: 176 is looked for as "176" at
// items 0, 2, 4 and so on, and its name is the item after the match.
std::int32_t SymbolPlainText(std::int32_t code, char** cursor) {
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, "%i", static_cast<int>(code));
  char item[256];
  std::int32_t index = 0;
  // Pairs of code and name; the first empty item ends them, and the item after it names the rest.
  while (GetIndexedString256(kSymbolNameGroup, index, item) != 0 && std::strcmp(item, wanted) != 0) index += 2;
  const std::int32_t length = GetIndexedString256(kSymbolNameGroup, index + 1, item);
  if (cursor != nullptr && *cursor != nullptr) {
    // Only the name's bytes are copied, with no terminating null, and the caller must provide the
    // room.
    std::memcpy(*cursor, item, static_cast<std::size_t>(length));
    *cursor += length;
  }
  return length;
}

std::int32_t SymbolMeasure(MarkupNode* node, TextDrawContext* context) {
  const MarkupMetrics old = node->metrics;
  MarkupMetrics& metrics = node->metrics;
  MeasureFontLine(context, &metrics);
  // The plain font ascent is kept because width and slant depend on it, while metrics.ascent later
  // grows by the overline mark. An italic ascent of 16 gives an overhang of 16 / 8 + 1 = 3.
  const std::int32_t ascent = metrics.ascent;
  metrics.width = SymbolCharWidth(context, Symbol(node)->code, ascent);
  metrics.overhang = context->style.fields[kStyleItalic] >= kStyleOn ? ascent / 8 + 1 : 0;
  metrics.positions = 1;
  metrics.ascent = ascent + OverlineMarkHeight(metrics.width, context);
  return MetricsDiffer(&old, &metrics) ? 1 : 0;
}

void SymbolDraw(MarkupNode* node, TextDrawContext* context) {
  // Uses textAscent because metrics.ascent also includes the height of the overline mark.
  DrawSymbolChar(context, Symbol(node)->code, node->metrics.textAscent);
  if (context->style.fields[kStyleOverline] >= kOverlineBar) DrawOverlineMark(node, context);
}

[[nodiscard]] ResultCode SymbolParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent) {
  // The code is read before the node exists, so the cursor has moved past it even when creation
  // fails.
  const std::uint32_t code = MarkupReadHex(&parser->cursor);
  const ResultCode created = MarkupParseCreate(kind, node, parent);
  if (created == kMarkupParseOk) Symbol(*node)->code = static_cast<std::int32_t>(code);
  return created;
}

void SymbolWriteAttributes(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t) {
  if (phase == kMarkupWriteOpen) MarkupWriterPutHex(writer, static_cast<std::uint32_t>(Symbol(node)->code));
}

void SymbolWritePlainText(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t) {
  if (phase != kMarkupWriteOpen) return;
  char* cursor = writer->out;
  // Without an output buffer only the length is counted, so a first pass can find the size needed.
  const std::int32_t length = SymbolPlainText(Symbol(node)->code, writer->out != nullptr ? &cursor : nullptr);
  if (writer->out != nullptr) writer->out = cursor;
  writer->count += length;
}

std::int32_t SymbolCopy(MarkupNode* copy, const MarkupNode* source) {
  Symbol(copy)->code = Symbol(source)->code;
  return 1;
}

// The question mark, degree and angle signs answer 0; any other code answers 1.
std::int32_t SymbolNeedsGrouping(MarkupNode* node) {
  const std::int32_t code = Symbol(node)->code;
  return code == '?' || code == kSymbolDegree || code == kSymbolAngle ? 0 : 1;
}
