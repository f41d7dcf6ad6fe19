#include "core/text/markup/markup_text.h"

#include <cstring>

#include "core/foundation/memory.h"
#include "core/text/markup/choice.h"
#include "core/text/markup/markup_element_class.h"
#include "core/text/markup/text_run.h"

std::int32_t MarkupWriteHex(char** cursor, std::uint32_t value) {
  char digits[8];
  std::int32_t count = 0;
  for (; value != 0; value >>= 4) digits[count++] = "0123456789ABCDEF"[value & 0xF];
  if (cursor != nullptr && *cursor != nullptr) {
    for (std::int32_t i = count - 1; i >= 0; --i) *(*cursor)++ = digits[i];
  }
  return count;
}

std::int32_t MarkupHexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::uint32_t MarkupReadHex(const char** cursor) {
  std::uint32_t value = 0;
  for (std::int32_t digit; (digit = MarkupHexDigitValue(**cursor)) >= 0; ++*cursor) {
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

void MarkupWriterPut(MarkupWriter* writer, const char* bytes, std::int32_t length) {
  if (length <= 0) return;
  if (writer->out != nullptr) {
    std::memcpy(writer->out, bytes, static_cast<std::size_t>(length));
    writer->out += length;
  }
  writer->count += length;
}

void MarkupWriterPutChar(MarkupWriter* writer, char character) { MarkupWriterPut(writer, &character, 1); }

void MarkupWriterPutHex(MarkupWriter* writer, std::uint32_t value) {
  writer->count += MarkupWriteHex(writer->out != nullptr ? &writer->out : nullptr, value);
}

bool MarkupTextHasBytes(const char* cursor, std::uint32_t length) {
  return std::memchr(cursor, '\0', length) == nullptr;
}

[[nodiscard]] ResultCode MarkupParseCreate(std::int32_t kind, MarkupNode** node, MarkupNode* parent) {
  *node = MarkupNodeNew(kind, parent, 0);
  return *node != nullptr ? kMarkupParseOk : kMarkupParseOutOfMemory;
}

[[nodiscard]] ResultCode MarkupParseChildren(MarkupParser* parser, MarkupNode* node) {
  ResultCode worst = kMarkupParseOk;
  // Children are read as roots and linked at the tail, so that long sequences read in linear
  // time; references are expanded under the node itself, as their expander appends there.
  MarkupNode* tail = MarkupLastChild(node);
  while (*parser->cursor == '<') {
    const bool reference = parser->cursor[1] == MarkupClass(kMarkupReference)->tag;
    MarkupNode* child = nullptr;
    const ResultCode result = MarkupParseElement(&child, parser, reference ? node : nullptr);
    if (result > kMarkupParseWarning) return result;
    if (result > worst) worst = result;
    if (reference || child == nullptr) {
      tail = MarkupLastChild(node);
      continue;
    }
    child->parent = node;
    if (tail != nullptr) {
      tail->next = child;
    } else {
      node->firstChild = child;
    }
    tail = child;
  }
  MarkupMarkForNormalize(node);
  MarkupMarkDirty(node);
  return worst;
}

[[nodiscard]] ResultCode MarkupParseElement(MarkupNode** node, MarkupParser* parser, MarkupNode* parent) {
  *node = nullptr;
  if (*parser->cursor != '<') return kMarkupParseSyntaxError;
  ++parser->cursor;
  const std::int32_t kind = MarkupKindOfTag(*parser->cursor);
  if (kind < 0 || MarkupClass(kind)->parse == nullptr) return kMarkupParseSyntaxError;
  if (parser->depth >= kMarkupMaxDepth) return kMarkupParseSyntaxError;
  ++parser->cursor;
  ++parser->depth;
  const ResultCode result = MarkupClass(kind)->parse(kind, node, parser, parent);
  --parser->depth;
  if (result > kMarkupParseWarning) {
    *node = nullptr;
    return result;
  }
  if (*parser->cursor != '>') {
    if (parent == nullptr) MarkupNodeFree(*node);
    *node = nullptr;
    return kMarkupParseSyntaxError;
  }
  ++parser->cursor;
  return result;
}

[[nodiscard]] ResultCode MarkupParse(MarkupNode** root, const char* text, MarkupExpandContext* context) {
  *root = nullptr;
  if (text == nullptr) return kMarkupParseSyntaxError;
  MarkupParser parser{text, 0, context};
  MarkupNode* node = nullptr;
  const ResultCode result = MarkupParseElement(&node, &parser, nullptr);
  if (result > kMarkupParseWarning) return result;
  // The text nests no deeper than the limit, but what references expand to is built elsewhere.
  *root = MarkupFlattenBeyondDepth(node);
  return result;
}

namespace {

// The plain text of what node shows, as one run (line breaks become spaces); null when memory is
// short.
MarkupNode* PlainTextRunOf(const MarkupNode* node) {
  const MarkupWriteOptions options{nullptr, nullptr, kMarkupWritePlainText};
  const std::int32_t count = MarkupSerialize(node, nullptr, &options);
  if (count <= 0) return MarkupNodeNew(kMarkupEmpty, nullptr, 0);
  auto* text = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(count) + 1, 0));
  if (text == nullptr) return nullptr;
  MarkupSerialize(node, text, &options);
  MarkupNode* run = MarkupFromPlainText(text, count, false);
  FreeCoreMemory(text);
  return run;
}

// Whether node, at depth in its tree, would pass the limit: an element with parts at the
// deepest level, or a choice showing a tree too deep for where the choice stands.
bool PassesDepthLimit(const MarkupNode* node, std::int32_t depth, std::int32_t limit) {
  if (node->kind != kMarkupChoice) return depth >= limit && node->firstChild != nullptr;
  for (std::int32_t i = 1; i <= ChoiceCount(node); ++i) {
    const MarkupNode* tree = ChoiceAlternativeAt(node, i);
    if (tree != nullptr && depth + MarkupTreeHeight(tree, limit - depth) > limit) return true;
  }
  return false;
}

}  // namespace

MarkupNode* MarkupFlattenBeyondDepth(MarkupNode* root, std::int32_t limit) {
  if (limit > kMarkupMaxDepth) limit = kMarkupMaxDepth;
  if (limit < 1) limit = 1;
  if (root == nullptr || MarkupTreeHeight(root, limit) <= limit) return root;
  MarkupNode* current = root;
  std::int32_t depth = 1;
  while (true) {
    if (PassesDepthLimit(current, depth, limit)) {
      MarkupNode* run = PlainTextRunOf(current);
      if (run == nullptr) run = MarkupNodeNew(kMarkupEmpty, nullptr, 0);
      if (run == nullptr) {
        // Without memory for even an empty element the element loses its parts, which frees
        // memory and needs none: nothing may stay too deep.
        while (current->firstChild != nullptr) MarkupNodeFree(current->firstChild);
        while (current->kind == kMarkupChoice && ChoiceCount(current) > 0) ChoiceRemoveAlternative(current, 1);
      } else if (current == root) {
        MarkupNodeFree(root);
        return run;
      } else {
        MarkupReplaceChild(current->parent, current, run);
        MarkupNodeFree(current);
        current = run;
      }
    } else if (current->firstChild != nullptr) {
      current = current->firstChild;
      ++depth;
      continue;
    }
    while (current != root && current->next == nullptr) {
      current = current->parent;
      --depth;
    }
    if (current == root) return root;
    current = current->next;
  }
}

namespace {

// How the serializer treats a node under the write options.
enum class WrittenAs { kElement, kTransparent, kAsSequence, kEmptyChoice };

struct ChoiceFrame {
  const MarkupNode* choice;
  std::int32_t index;
};

class TreeWriter {
 public:
  TreeWriter(const MarkupNode* root, MarkupWriter* writer) : root_(root), writer_(writer) {
    flags_ = writer->options != nullptr ? writer->options->flags : 0;
    plain_ = (flags_ & kMarkupWritePlainText) != 0;
  }

  void Run() {
    const MarkupNode* node = root_;
    while (node != nullptr && !writer_->refused) node = Enter(node);
  }

 private:
  WrittenAs Classify(const MarkupNode* node) const {
    if (plain_) return node->kind == kMarkupChoice ? WrittenAs::kTransparent : WrittenAs::kElement;
    if ((flags_ & kMarkupWriteOmitSpans) != 0 && node->kind == kMarkupSpan) {
      // A span of one child gives way to it; any other span to a sequence of its children, so
      // that what is written stays one element the parser reads back.
      const bool single = node->firstChild != nullptr && node->firstChild->next == nullptr;
      return single ? WrittenAs::kTransparent : WrittenAs::kAsSequence;
    }
    if ((flags_ & kMarkupWriteChosenOnly) != 0 && node->kind == kMarkupChoice) {
      return ChoiceSelected(node, nullptr) != nullptr ? WrittenAs::kTransparent : WrittenAs::kEmptyChoice;
    }
    return WrittenAs::kElement;
  }

  // Writes the opening of node and answers the next node to enter (null when done).
  const MarkupNode* Enter(const MarkupNode* node) {
    const WrittenAs as = Classify(node);
    if (as == WrittenAs::kEmptyChoice) {
      MarkupWriterPut(writer_, "<0>", 3);
      return Advance(node);
    }
    if (as == WrittenAs::kElement && writer_->options != nullptr && writer_->options->node != nullptr &&
        writer_->options->node(node, writer_, writer_->options) != 0) {
      return Advance(node);
    }
    if (as == WrittenAs::kElement) Write(node, kMarkupWriteOpen, 0);
    if (as == WrittenAs::kElement && node->kind == kMarkupStack) {
      if (stackTop_ < kMarkupMaxDepth) lines_[stackTop_] = 0;
      ++stackTop_;
    }
    if (as == WrittenAs::kAsSequence) {
      MarkupWriterPutChar(writer_, '<');
      MarkupWriterPutChar(writer_, MarkupClass(kMarkupSequence)->tag);
    }
    const MarkupNode* first = FirstWrittenChild(node, as);
    if (writer_->refused) return nullptr;
    return first != nullptr ? first : Close(node);
  }

  const MarkupNode* FirstWrittenChild(const MarkupNode* node, WrittenAs as) {
    if (node->kind != kMarkupChoice) return node->firstChild;
    // Plain text and the chosen-only form show the selected alternative; the full form all.
    std::int32_t index = 1;
    if (as == WrittenAs::kTransparent) ChoiceSelected(node, &index);
    const MarkupNode* tree = ChoiceAlternativeAt(node, index);
    if (tree == nullptr) return nullptr;
    if (top_ == kMarkupMaxDepth) {
      writer_->refused = true;  // deeper than the frames hold: better no text than a cut one
      return nullptr;
    }
    choices_[top_++] = {node, index};
    return tree;
  }

  const MarkupNode* Close(const MarkupNode* node) {
    WriteClose(node);
    return Advance(node);
  }

  void WriteClose(const MarkupNode* node) {
    const WrittenAs as = Classify(node);
    if (as == WrittenAs::kElement) Write(node, kMarkupWriteClose, 0);
    if (as == WrittenAs::kElement && node->kind == kMarkupStack) --stackTop_;
    if (as == WrittenAs::kAsSequence) MarkupWriterPutChar(writer_, '>');
  }

  // The node after a finished one: its next sibling, the next alternative of its choice, or,
  // once the last child is done, the same for the parent it closes; going up a level at a time
  // in a loop, so that closing a deep tree needs no stack.
  const MarkupNode* Advance(const MarkupNode* node) {
    for (;;) {
      if (node == root_) return nullptr;
      const MarkupNode* closing = nullptr;
      if (node->parent == nullptr) {
        ChoiceFrame& frame = choices_[top_ - 1];
        const MarkupNode* choice = frame.choice;
        if (Classify(choice) == WrittenAs::kElement && frame.index < ChoiceCount(choice)) {
          ++frame.index;
          return ChoiceAlternativeAt(choice, frame.index);
        }
        --top_;
        closing = choice;
      } else {
        const MarkupNode* parent = node->parent;
        if (node->next != nullptr) {
          WriteBetween(parent, node);
          return node->next;
        }
        closing = parent;
      }
      WriteClose(closing);
      node = closing;
    }
  }

  void WriteBetween(const MarkupNode* parent, const MarkupNode* node) {
    if (Classify(parent) != WrittenAs::kElement) return;
    // Only stacks tell their lines apart: the innermost stack open is this parent.
    std::int32_t index = 0;
    if (parent->kind == kMarkupStack) {
      if (stackTop_ <= kMarkupMaxDepth) {
        index = lines_[stackTop_ - 1]++;
      } else {
        for (const MarkupNode* child = parent->firstChild; child != node; child = child->next) ++index;
      }
    }
    Write(parent, kMarkupWriteBetween, index);
  }

  void Write(const MarkupNode* node, std::int32_t phase, std::int32_t index) {
    const MarkupElementClass* elementClass = MarkupClassOf(node);
    if (plain_) {
      if (elementClass->writePlainText != nullptr) elementClass->writePlainText(node, writer_, phase, index);
      return;
    }
    if (phase == kMarkupWriteOpen) {
      MarkupWriterPutChar(writer_, '<');
      const bool oneLine = (flags_ & kMarkupWriteOneLine) != 0 && node->kind == kMarkupStack;
      MarkupWriterPutChar(writer_, oneLine ? MarkupClass(kMarkupSequence)->tag : elementClass->tag);
    }
    if (elementClass->writeAttributes != nullptr) elementClass->writeAttributes(node, writer_, phase, index);
    if (phase == kMarkupWriteClose) MarkupWriterPutChar(writer_, '>');
  }

  const MarkupNode* root_;
  MarkupWriter* writer_;
  std::uint16_t flags_ = 0;
  bool plain_ = false;
  ChoiceFrame choices_[kMarkupMaxDepth];
  std::int32_t top_ = 0;
  std::int32_t lines_[kMarkupMaxDepth];  // lines written so far by each open stack
  std::int32_t stackTop_ = 0;
};

}  // namespace

std::int32_t MarkupSerialize(const MarkupNode* root, char* buffer, const MarkupWriteOptions* options) {
  if (root == nullptr) return 0;
  MarkupWriter writer{buffer, 0, options};
  TreeWriter(root, &writer).Run();
  return writer.refused ? kMarkupSerializeRefused : writer.count;
}

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Length of the line break at text[i], 0 when none; a CR LF or LF CR pair is one break.
std::int32_t LineBreakLength(const char* text, std::int32_t i, std::int32_t length) {
  if (!IsLineBreak(text[i])) return 0;
  if (i + 1 < length && IsLineBreak(text[i + 1]) && text[i + 1] != text[i]) return 2;
  return 1;
}

}  // namespace

MarkupNode* MarkupFromPlainText(const char* text, std::int32_t length, bool multiLine) {
  if (text == nullptr || length < 0) length = 0;
  bool hasBreak = false;
  for (std::int32_t i = 0; i < length && !hasBreak; ++i) hasBreak = IsLineBreak(text[i]);
  if (!hasBreak || !multiLine) {
    MarkupNode* run = NewTextRun(text, length, nullptr);
    if (run == nullptr || !hasBreak) return run;
    // One line: every line break becomes one space.
    auto* data = MarkupPrivate<TextRunNode>(run);
    std::int32_t out = 0;
    for (std::int32_t i = 0; i < length;) {
      const std::int32_t breakLength = LineBreakLength(text, i, length);
      data->text[out++] = breakLength != 0 ? ' ' : text[i];
      i += breakLength != 0 ? breakLength : 1;
    }
    data->text[out] = '\0';
    data->length = out;
    return run;
  }
  MarkupNode* stack = MarkupNodeNew(kMarkupStack, nullptr, 0);
  if (stack == nullptr) return nullptr;
  std::int32_t lineStart = 0;
  for (std::int32_t i = 0; i <= length;) {
    const std::int32_t breakLength = i < length ? LineBreakLength(text, i, length) : 0;
    if (i < length && breakLength == 0) {
      ++i;
      continue;
    }
    if (i == length && lineStart == length && lineStart > 0) break;  // a final break adds no line
    MarkupNode* line = i > lineStart ? NewTextRun(text + lineStart, i - lineStart, stack)
                                     : MarkupNodeNew(kMarkupEmpty, stack, 0);
    if (line == nullptr) {
      MarkupNodeFree(stack);
      return nullptr;
    }
    if (i == length) break;
    i += breakLength;
    lineStart = i;
  }
  return stack;
}
