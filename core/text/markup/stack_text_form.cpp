// The text form of a vertical stack: its alignment letter, its lines and the line-break records
// that keep the breaks of a wrapped stack, nested one in the other, smallest value first.
#include <algorithm>
#include <cstring>

#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/stack.h"

namespace {

StackNode* Stack(MarkupNode* node) { return MarkupPrivate<StackNode>(node); }
const StackNode* Stack(const MarkupNode* node) { return MarkupPrivate<StackNode>(node); }

// The line-break records a stack writes: one for each distinct nonzero break value, in order.
// A stack that wraps writes at least one record, since the records carry its wrap width: a stack
// of one line, or one whose lines all end in hard breaks, writes a record of soft breaks that
// marks no line, so that it reads back as the wrapping stack it is.
std::int32_t DistinctBreakValues(const MarkupNode* node, std::uint8_t* values) {
  const StackNode* stack = Stack(node);
  if (stack->wrapWidth == 0) return 0;
  const std::int32_t lines = MarkupChildCount(node);
  bool seen[256] = {};
  for (std::int32_t line = 0; line < lines - 1; ++line) seen[LineBreakValue(node, line)] = true;
  std::int32_t count = 0;
  for (std::int32_t value = 1; value < 256; ++value) {
    if (seen[value]) values[count++] = static_cast<std::uint8_t>(value);
  }
  if (count == 0) values[count++] = static_cast<std::uint8_t>(kSoftBreak);
  return count;
}

}  // namespace

[[nodiscard]] ResultCode StackParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent) {
  const char letter = *parser->cursor;
  if (letter == '\0') return kMarkupParseSyntaxError;
  ++parser->cursor;
  ResultCode worst = kMarkupParseOk;
  std::int32_t alignment = kAlignCentre;
  if (letter == 'L') {
    alignment = kAlignLeft;
  } else if (letter == 'R') {
    alignment = kAlignRight;
  } else if (letter != 'C') {
    worst = kMarkupParseWarning;
  }
  const ResultCode created = MarkupParseCreate(kind, node, parent);
  if (created != kMarkupParseOk) return created;
  Stack(*node)->alignment = alignment;
  bool tableMade = false;
  // Lines are read as roots and linked at the tail, so that many lines read in linear time.
  MarkupNode* tail = nullptr;
  while (*parser->cursor == '<') {
    ResultCode result;
    if (std::strncmp(parser->cursor, "<F1", 3) == 0) {
      result = ParseLineBreakRecords(*node, parser, &tableMade);
    } else {
      MarkupNode* line = nullptr;
      const bool reference = parser->cursor[1] == MarkupClass(kMarkupReference)->tag;
      result = MarkupParseElement(&line, parser, reference ? *node : nullptr);
      if (result <= kMarkupParseWarning && !reference && line != nullptr) {
        line->parent = *node;
        if (tail != nullptr) {
          tail->next = line;
        } else {
          (*node)->firstChild = line;
        }
        tail = line;
      } else {
        tail = MarkupLastChild(*node);
      }
    }
    if (result > kMarkupParseWarning) {
      MarkupNodeFree(*node);
      *node = nullptr;
      return result;
    }
    worst = std::max(worst, result);
  }
  // A record gives the stack its wrap width even when it sets no break between two lines (a
  // stack of one line): such a stack stays a stack when normalized, and its text keeps a record.
  return worst;
}

[[nodiscard]] ResultCode ParseLineBreakRecords(MarkupNode* node, MarkupParser* parser, bool* tableMade) {
  StackNode* stack = Stack(node);
  const bool store = parser->context == nullptr || (parser->context->flags & kMarkupIgnoreLineBreaks) == 0;
  // Each further record is nested before the closing ">" of the one before: read the records
  // one after the other, then the closing characters of all of them.
  std::int32_t open = 0;
  while (std::strncmp(parser->cursor, "<F1", 3) == 0) {
    parser->cursor += 3;
    const std::uint32_t length = MarkupReadHex(&parser->cursor);
    if (*parser->cursor != 'x') return kMarkupParseSyntaxError;
    const char* payload = ++parser->cursor;
    if (length > 0x7FFFFFF0u || !MarkupTextHasBytes(payload, length + 1)) return kMarkupParseSyntaxError;
    if (payload[length] != '<' && payload[length] != '>') return kMarkupParseSyntaxError;
    MarkupReadHex(&parser->cursor);
    if (*parser->cursor++ != 'x') return kMarkupParseSyntaxError;
    const std::uint32_t width = MarkupReadHex(&parser->cursor);
    if (*parser->cursor++ != 'x' || width == 0) return kMarkupParseSyntaxError;
    const std::uint32_t value = MarkupReadHex(&parser->cursor);
    if (*parser->cursor++ != 'x') return kMarkupParseSyntaxError;
    if (store && !*tableMade) {
      if (!CreateBreakTable(node, MarkupChildCount(node))) return kMarkupParseOutOfMemory;
      const bool keep = parser->context != nullptr && (parser->context->flags & kMarkupKeepWrapWidth) != 0;
      stack->wrapWidth = keep ? static_cast<std::int32_t>(width) : -1;
      *tableMade = true;
    }
    // One digit per group of four lines: the digits are read one at a time, never as a number.
    for (std::int32_t group = 0; *parser->cursor != 'x'; ++group) {
      const std::int32_t bits = MarkupHexDigitValue(*parser->cursor++);
      if (bits < 0) return kMarkupParseSyntaxError;
      for (std::int32_t bit = 0; bit < 4 && store; ++bit) {
        if ((bits & (8 >> bit)) != 0 &&
            !SetLineBreakValue(node, group * 4 + bit, static_cast<std::int32_t>(value & 0xFF))) {
          return kMarkupParseOutOfMemory;
        }
      }
    }
    ++parser->cursor;
    if (parser->cursor != payload + length) return kMarkupParseSyntaxError;
    ++open;
  }
  for (; open > 0; --open) {
    if (*parser->cursor != '>') return kMarkupParseSyntaxError;
    ++parser->cursor;
  }
  return kMarkupParseOk;
}

namespace {

void WriteLineBreakRecords(const MarkupNode* node, MarkupWriter* writer) {
  std::uint8_t values[255];
  const std::int32_t count = DistinctBreakValues(node, values);
  const std::int32_t lines = MarkupChildCount(node);
  const std::int32_t groups = lines > 1 ? (lines - 1 + 3) / 4 : 0;
  const auto width = static_cast<std::uint32_t>(Stack(node)->wrapWidth);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t payload = 1 + MarkupWriteHex(nullptr, width) + 1 + MarkupWriteHex(nullptr, values[i]) + 1 +
                                 groups + 1;
    MarkupWriterPut(writer, "<F1", 3);
    MarkupWriterPutHex(writer, static_cast<std::uint32_t>(payload));
    MarkupWriterPut(writer, "xx", 2);
    MarkupWriterPutHex(writer, width);
    MarkupWriterPutChar(writer, 'x');
    MarkupWriterPutHex(writer, values[i]);
    MarkupWriterPutChar(writer, 'x');
    for (std::int32_t group = 0; group < groups; ++group) {
      std::int32_t bits = 0;
      for (std::int32_t bit = 0; bit < 4; ++bit) {
        const std::int32_t line = group * 4 + bit;
        if (line < lines - 1 && LineBreakValue(node, line) == values[i]) bits |= 8 >> bit;
      }
      MarkupWriterPutChar(writer, "0123456789ABCDEF"[bits]);
    }
    MarkupWriterPutChar(writer, 'x');
  }
  for (std::int32_t i = 0; i < count; ++i) MarkupWriterPutChar(writer, '>');
}

}  // namespace

void StackWriteAttributes(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t) {
  const bool oneLine = writer->options != nullptr && (writer->options->flags & kMarkupWriteOneLine) != 0;
  if (oneLine) {
    // Written as a sequence: no alignment letter and no records, which a sequence cannot hold.
    if (phase == kMarkupWriteBetween) MarkupWriterPut(writer, "<T1x >", 6);
    return;
  }
  if (phase == kMarkupWriteOpen) MarkupWriterPutChar(writer, "LCR"[std::clamp(Stack(node)->alignment, 0, 2)]);
  if (phase == kMarkupWriteClose) WriteLineBreakRecords(node, writer);
}

void StackWritePlainText(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t index) {
  if (phase != kMarkupWriteBetween) return;
  const std::int32_t value = LineBreakValue(node, index);
  if (Stack(node)->wrapWidth != 0 && value != kHardBreak) {
    if (value != kSoftBreak) MarkupWriterPutChar(writer, static_cast<char>(value));
    return;
  }
  if (writer->options != nullptr && (writer->options->flags & kMarkupWriteOneLine) != 0) {
    MarkupWriterPutChar(writer, ' ');
  } else {
    MarkupWriterPut(writer, "\r\n", 2);
  }
}
