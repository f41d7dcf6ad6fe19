// References "<%...>": codes in markup templates that the parse context's expansion callback
// turns into nodes while the text is read. They exist only in the text form.
#include <cstring>

#include "core/text/markup/markup_kinds.h"

// The code handed to the callback is a stretch of the template text given by pointer and length,
// not a terminated string. The parser's cursor moves only on success and then stands after the
// code, with a closing '>' still unread.
[[nodiscard]] ResultCode ReferenceParse(std::int32_t, MarkupNode** node, MarkupParser* parser, MarkupNode* parent) {
  const char* cursor = parser->cursor;
  const char* code = cursor;
  std::int32_t length = 0;
  const char* after = cursor;
  if (*cursor == '\'' || *cursor == '"' || *cursor == '[') {
    const char close = *cursor == '[' ? ']' : *cursor;
    code = cursor + 1;
    const char* end = std::strchr(code, close);
    if (end == nullptr) return kMarkupParseSyntaxError;
    length = static_cast<std::int32_t>(end - code);
    after = end + 1;
  } else if (*cursor == '>') {
    length = 0;
  } else if (*cursor != '\0' && cursor[1] == '>') {
    // Tested before the hex count, so "5>" is the one-character code 5.
    length = 1;
    after = cursor + 1;
  } else {
    const std::uint32_t count = MarkupReadHex(&cursor);
    if (*cursor != 'x') return kMarkupParseSyntaxError;
    code = cursor + 1;
    // The count must fit the signed length and the bytes must be there before code + count is
    // formed; "3xabc" gives the code abc.
    if (count > 0x7FFFFFF0u || !MarkupTextHasBytes(code, count)) return kMarkupParseSyntaxError;
    length = static_cast<std::int32_t>(count);
    after = code + count;
  }
  ResultCode result = kMarkupParseWarning;
  if (parser->context != nullptr && parser->context->expand != nullptr) {
    result = parser->context->expand(node, code, length, parent, parser->context);
    if (result > kMarkupParseWarning) return result;
  } else {
    const ResultCode created = MarkupParseCreate(kMarkupEmpty, node, parent);
    if (created != kMarkupParseOk) return created;
  }
  parser->cursor = after;
  return result;
}
