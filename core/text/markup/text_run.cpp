/*
 * Keeps the text leaves of a markup tree and does for them what the tree asks of a leaf: storing,
 * measuring, drawing, hit testing, walking, line breaking, parsing and writing. The setters that
 * replace a text meet in WriteRunText, which chooses between the buffer in hand, the node's inline
 * bytes and a new heap buffer, and marks the node dirty so that a later RunMeasure refreshes its
 * metrics. Parsing, cutting and breaking build their runs through NewTextRun. Text, length and
 * capacity have to change together, with a NUL kept at text[length]. Positions are byte offsets
 * into the text, and drawing and highlighting use the metrics of the last measuring, so layout
 * comes first.
 */
#include "core/text/markup/text_run.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/memory.h"
#include "core/text/markup/markup_element_class.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_text.h"
#include "core/text/markup/overline_marks.h"

namespace {

// Covers the closing NUL and 16 bytes to grow: a new text of 20 characters gets 37 bytes, so a
// rewrite of up to 36 stays in place.
constexpr std::int32_t kRunSlack = 17;

TextRunNode* Run(MarkupNode* node) { return MarkupPrivate<TextRunNode>(node); }
const TextRunNode* Run(const MarkupNode* node) { return MarkupPrivate<TextRunNode>(node); }

bool IsSpace(char c) { return c == ' '; }

// The inline bytes are part of the node and must not reach FreeCoreMemory. run->text is left
// pointing at the released block, so the caller has to set it anew at once.
void ReleaseRunBuffer(TextRunNode* run) {
  if (run->text != run->inlineText) FreeCoreMemory(run->text);
}

// A count of 0 is answered without touching the text, which lets the caret walk ask for position 0
// of a run whose text is null.
std::int32_t PrefixWidth(TextDrawContext* context, const TextRunNode* run, std::int32_t count) {
  if (count <= 0) return 0;
  std::int32_t width = 0;
  MeasureTextRun(context, run->text, count, &width);
  return width;
}

// Replaces the run by a sequence of the first `cut` characters and a new run of the rest;
// the new run, or null when memory is short (nothing changed then).
MarkupNode* CutRun(MarkupNode* node, std::int32_t cut) {
  TextRunNode* run = Run(node);
  // The rest is copied out and both new nodes are made before the run is shortened, so a failed
  // allocation leaves the text as it was.
  MarkupNode* rest = NewTextRun(run->text + cut, run->length - cut, nullptr);
  if (rest == nullptr) return nullptr;
  MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (sequence == nullptr) {
    // Nothing owns the new run yet, so it has to be freed here.
    MarkupNodeFree(rest);
    return nullptr;
  }
  run->length = cut;
  run->text[cut] = '\0';
  MarkupMarkDirty(node);
  // The wrap comes before the append so that the old run is the first child and the rest follows
  // it: "12+3" cut at 2 becomes a sequence of "12" and "+3".
  MarkupWrapNode(node, sequence);
  MarkupAppendChild(sequence, rest);
  return rest;
}

void WalkRunInsert(MarkupNode* node, MarkupWalker* walker, std::int32_t at) {
  const TextRunNode* run = Run(node);
  MarkupNode* after = node;
  // Only a position strictly inside the text needs a cut. At 0 or at the end the run stays whole
  // and the element goes beside it.
  if (at > 0 && at < run->length) {
    after = CutRun(node, at);
    if (after == nullptr) {
      walker->failed = true;
      walker->stop = true;
      return;
    }
  }
  // The flag chooses the side before the given node. After a cut that node is the right-hand run,
  // so the element lands between the halves; at the end of an uncut run the flag is false and the
  // element follows it.
  PlaceBesideElement(node == after ? node : after, walker, at == 0 || node != after);
}

// Sets the walker's word around offset j. On a space lookBefore decides which neighbour counts: in
// "ab cd" with j at 2 it gives 3 to 5, "cd", when set and 0 to 2, "ab", when not. Elsewhere the
// word grows both ways to the nearest spaces or the ends of the run, so a word never reaches into
// a neighbouring run.
void WalkRunWord(MarkupNode* node, MarkupWalker* walker, std::int32_t j) {
  const TextRunNode* run = Run(node);
  std::int32_t left = j;
  std::int32_t right = j;
  walker->leaf = node;
  if (j < run->length && IsSpace(run->text[j])) {
    if (walker->lookBefore) {
      left = j + 1;
      right = left;
      while (right < run->length && !IsSpace(run->text[right])) ++right;
    } else {
      while (left > 0 && !IsSpace(run->text[left - 1])) --left;
    }
  } else {
    while (left > 0 && !IsSpace(run->text[left - 1])) --left;
    while (right < run->length && !IsSpace(run->text[right])) ++right;
  }
  // Offsets within the run become tree positions by adding the position at which the run starts.
  walker->wordStart = walker->position + left;
  walker->wordEnd = walker->position + right;
  walker->stop = true;
}

}  // namespace

MarkupNode* NewTextRun(const char* bytes, std::int32_t length, MarkupNode* parent) {
  MarkupNode* run = MarkupNodeNew(kMarkupRun, nullptr, 0);
  if (run == nullptr) return nullptr;
  // The text is set before the run gets a parent, so a failure frees a loose node and leaves the
  // parent unchanged.
  if (TextRunSetText(run, bytes, length) == 0) {
    MarkupNodeFree(run);
    return nullptr;
  }
  MarkupAppendChild(parent, run);
  return run;
}

namespace {

// A run's text ends at its NUL wherever it is read or stored, so a NUL byte among the bytes given
// (plain texts of old documents hold them) is left out rather than cut the text there.
std::int32_t DropNulBytes(char* text, std::int32_t length) {
  const char* first = static_cast<const char*>(std::memchr(text, 0, static_cast<std::size_t>(length)));
  if (first == nullptr) return length;
  std::int32_t kept = static_cast<std::int32_t>(first - text);
  // Packs in place, which works because the write index stays behind the read index: the five
  // bytes a, NUL, b, NUL, c become "abc" and the answer is 3.
  for (std::int32_t i = kept + 1; i < length; ++i) {
    if (text[i] != 0) text[kept++] = text[i];
  }
  return kept;
}

// Marks the run dirty when its text changed: with its containers, or alone for a caller that
// settles them itself.
std::int32_t WriteRunText(MarkupNode* node, const char* bytes, std::int32_t length, bool markContainers) {
  if (node == nullptr || node->kind != kMarkupRun) return 0;
  if (length < 0) length = 0;
  TextRunNode* current = Run(node);
  auto changed = [node, markContainers] {
    if (markContainers) {
      MarkupMarkDirty(node);
    } else {
      // The containers keep their state. A layout that starts from a clean root will not find this
      // run, so the caller has to lay it out itself.
      node->dirty = kMarkupDirtySelf;
    }
  };
  // Values rewritten on every drag step mostly fit the buffer they had: write them in place,
  // and leave the layout alone when the text did not change.
  if (current->text != nullptr && length < current->capacity) {
    // Compared before anything is written, and no dirty mark is set on a match.
    if (current->length == length && std::memcmp(current->text, bytes, static_cast<std::size_t>(length)) == 0) return 1;
    std::memmove(current->text, bytes, static_cast<std::size_t>(length));
    length = DropNulBytes(current->text, length);
    current->text[length] = '\0';
    current->length = length;
    changed();
    return 1;
  }
  // At most 15 characters fit inline, the sixteenth byte being the NUL.
  const bool fitsInline = length < kRunInlineBytes;
  auto* buffer = fitsInline ? current->inlineText
                            : static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(length) + kRunSlack, 0));
  // Nothing of the old text has been touched yet, so the run keeps it when memory is short.
  if (buffer == nullptr) return 0;
  // The bytes may lie in the old buffer, which goes only once they are copied.
  if (length > 0) std::memmove(buffer, bytes, static_cast<std::size_t>(length));
  length = DropNulBytes(buffer, length);
  buffer[length] = '\0';
  ReleaseRunBuffer(current);
  current->text = buffer;
  current->length = length;
  // Counted from the length after NUL bytes were dropped, so it may be less than the block really
  // holds, but not more.
  current->capacity = fitsInline ? kRunInlineBytes : length + kRunSlack;
  changed();
  return 1;
}

}  // namespace

std::int32_t TextRunSetText(MarkupNode* node, const char* bytes, std::int32_t length) {
  return WriteRunText(node, bytes, length, true);
}

std::int32_t TextRunRewrite(MarkupNode* run, const char* text) {
  return WriteRunText(run, text, static_cast<std::int32_t>(std::strlen(text)), false);
}

std::int32_t TextRunSetString(MarkupNode* run, const char* text) {
  return TextRunSetText(run, text, static_cast<std::int32_t>(std::strlen(text)));
}

std::int32_t TextRunAppend(MarkupNode* node, const char* bytes, std::int32_t length) {
  if (node == nullptr || node->kind != kMarkupRun) return 0;
  TextRunNode* run = Run(node);
  if (length <= 0) return 1;
  if (run->text == nullptr) return TextRunSetText(node, bytes, length);
  // The added 1 is the closing NUL. Ten characters in the 16 inline bytes plus eight more need 19,
  // so the buffer grows to the larger of 18 + 17 and 2 * 16, which is 35.
  if (run->length + length + 1 > run->capacity) {
    // At least the rule's length + added + 17, doubling so that many appends stay linear.
    const std::int32_t capacity = std::max(run->length + length + kRunSlack, 2 * run->capacity);
    // Inline bytes lie inside the node and cannot be reallocated, so they are copied to a heap
    // block, with their NUL. Nothing has to be released afterwards.
    if (run->text == run->inlineText) {
      auto* moved = static_cast<char*>(AllocCoreMemory(static_cast<std::size_t>(capacity), 0));
      if (moved == nullptr) return 0;
      std::memcpy(moved, run->inlineText, static_cast<std::size_t>(run->length) + 1);
      run->text = moved;
    } else {
      void* block = run->text;
      // The block goes through a local pointer, and run->text and run->capacity are replaced only
      // after success.
      if (!ReallocCoreMemory(&block, static_cast<std::size_t>(capacity), true)) return 0;
      run->text = static_cast<char*>(block);
    }
    run->capacity = capacity;
  }
  std::memcpy(run->text + run->length, bytes, static_cast<std::size_t>(length));
  run->length += length;
  run->text[run->length] = '\0';
  MarkupMarkDirty(node);
  return 1;
}

const char* TextRunGetText(const MarkupNode* node, std::int32_t* length) {
  *length = 0;
  // A node of another kind answers like an empty run, with null and a length already set to 0.
  if (node == nullptr || node->kind != kMarkupRun) return nullptr;
  const TextRunNode* run = Run(node);
  *length = run->text != nullptr ? run->length : 0;
  return run->text;
}

MarkupNode* RunPlaceholder(MarkupNode* parent) { return NewTextRun("?", 1, parent); }

bool IsRunPlaceholder(const MarkupNode* node) {
  if (node == nullptr || node->kind != kMarkupRun || node->parent == nullptr) return false;
  // A "?" typed among other text lies in a run, a sequence or a span of its own.
  const std::int32_t holder = node->parent->kind;
  if (holder == kMarkupSequence || holder == kMarkupSpan || holder == kMarkupStack) return false;
  std::int32_t length = 0;
  const char* text = TextRunGetText(node, &length);
  // The length is tested first, which keeps a null text from being read.
  return length == 1 && text[0] == '?';
}

namespace {

// Writes a tree into the output of a writer already at work; a refusal refuses the whole.
void WriteNested(const MarkupNode* root, MarkupWriter* writer, const MarkupWriteOptions* options) {
  // The nested serializer starts at the writer's current output position. When out is null only
  // the count grows, so a counting pass and a writing pass take the same path.
  const std::int32_t count = MarkupSerialize(root, writer->out, options);
  if (count == kMarkupSerializeRefused) {
    writer->refused = true;
    return;
  }
  writer->count += count;
  if (writer->out != nullptr) writer->out += count;
}

}  // namespace

std::int32_t SerializeRunSplicing(const MarkupNode* node, const char* marker, MarkupNode* subtree,
                                  MarkupWriter* writer, const MarkupWriteOptions* options) {
  const TextRunNode* run = Run(node);
  const char* found = run->text != nullptr && marker != nullptr && marker[0] != '\0' ? std::strstr(run->text, marker)
                                                                                       : nullptr;
  const std::int32_t before = writer->count;
  // The subtree must be loose, because it is hung into a temporary sequence. If the node callback
  // comes back here for the head or tail while the subtree hangs there, this test fails and that
  // run is written as it stands, so one marker at most is replaced.
  if (found != nullptr && subtree != nullptr && subtree->parent == nullptr) {
    const auto head = static_cast<std::int32_t>(found - run->text);
    const auto tailStart = head + static_cast<std::int32_t>(std::strlen(marker));
    MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    // With the marker "##" in "a##b" the head is "a" and the tail "b". An empty head or tail still
    // becomes a run, of length 0.
    if (sequence != nullptr && NewTextRun(run->text, head, sequence) != nullptr) {
      MarkupAppendChild(sequence, subtree);
      if (NewTextRun(run->text + tailStart, run->length - tailStart, sequence) != nullptr) {
        WriteNested(sequence, writer, options);
        // The subtree is taken out before the sequence is freed, or it would be freed along with
        // it although the caller still owns it.
        MarkupReplaceChild(sequence, subtree, nullptr);
        MarkupNodeFree(sequence);
        return writer->count - before;
      }
      MarkupReplaceChild(sequence, subtree, nullptr);
    }
    MarkupNodeFree(sequence);
  }
  MarkupWriteOptions plain = options != nullptr ? *options : MarkupWriteOptions{nullptr, nullptr, 0};
  // Without the node callback the serializer writes this run itself instead of calling back here
  // for the same node without end.
  plain.node = nullptr;
  WriteNested(node, writer, &plain);
  return writer->count - before;
}

std::int32_t RunEdgeSpacing(MarkupNode* node, std::int32_t, std::int32_t*, std::int32_t* textAscent) {
  *textAscent = node->metrics.textAscent;
  return 1;
}

// Measures font line, width, overhang and positions afresh and answers 1 only if the metrics
// differ from the old ones, which is what makes LayoutNode measure the container again. A run with
// null text keeps the font's height with width 0.
std::int32_t RunMeasure(MarkupNode* node, TextDrawContext* context) {
  const MarkupMetrics old = node->metrics;
  const TextRunNode* run = Run(node);
  MarkupMetrics& metrics = node->metrics;
  MeasureFontLine(context, &metrics);
  // Kept aside because the overline mark raises metrics.ascent below, while the italic overhang
  // follows the font alone: an ascent of 12 gives 12 / 8 + 1, or 2.
  const std::int32_t ascent = metrics.ascent;
  metrics.width = 0;
  metrics.overhang = 0;
  metrics.positions = 0;
  if (run->text != nullptr) {
    MeasureTextRun(context, run->text, run->length, &metrics.width);
    if (context->style.fields[kStyleItalic] >= kStyleOn) metrics.overhang = ascent / 8 + 1;
    // Needs the width, so it comes after the text is measured.
    metrics.ascent += OverlineMarkHeight(metrics.width, context);
    metrics.positions = run->length;
  }
  return MetricsDiffer(&old, &metrics) ? 1 : 0;
}

void MeasureFontLine(TextDrawContext* context, MarkupMetrics* metrics) {
  std::int32_t leading = 0;
  GetTextAscentDescent(context, &metrics->ascent, &metrics->descent, &leading);
  // A second copy of the font's ascent, which stays as it is when a mark above the text raises
  // ascent.
  metrics->textAscent = metrics->ascent;
}

void RunDraw(MarkupNode* node, TextDrawContext* context) {
  const TextRunNode* run = Run(node);
  if (run->text == nullptr) return;
  // Takes textAscent, not ascent, since the latter may include the height of the overline mark,
  // which is drawn separately.
  DrawTextRun(context, run->text, run->length, node->metrics.textAscent, node->metrics.descent);
  if (context->style.fields[kStyleOverline] >= kOverlineBar) DrawOverlineMark(node, context);
}

void RunFree(MarkupNode* node) {
  ReleaseRunBuffer(Run(node));
  // A null text with capacity 0 keeps the released block from being used again: a later write
  // takes the path for a new buffer.
  Run(node)->text = nullptr;
  Run(node)->capacity = 0;
}

// Turns the walker's tree positions into offsets j and i in this run and acts by mode. For a run
// at position 10 and a walk from 13 to 40, "abcdef" gives j = 3 and i = 6. Highlight, word, caret
// and leaf modes leave the tree as it is, line break makes loose halves, and split and insert may
// cut the run.
void RunWalkRange(MarkupNode* node, MarkupWalker* walker) {
  const TextRunNode* run = Run(node);
  const std::int32_t length = run->text != nullptr ? run->length : 0;
  std::int32_t j = walker->start - walker->position;
  if (j < 0) j = 0;
  std::int32_t i = walker->end - walker->position;
  if (i > length) i = length;
  switch (walker->mode) {
    case kWalkHighlight:
      // The range may miss this run altogether, and then i is not beyond j and nothing is
      // inverted.
      if (i > j) {
        const std::int32_t left = walker->context.penH + PrefixWidth(&walker->context, run, j);
        std::int32_t width = 0;
        MeasureTextRun(&walker->context, run->text + j, i - j, &width);
        InvertWalkerBox(walker, left, left + width, node->metrics.ascent, node->metrics.descent);
      }
      return;
    case kWalkWord:
      WalkRunWord(node, walker, j);
      return;
    case kWalkCaret: {
      SelectTextStyle(&walker->context);
      const std::int32_t h = walker->context.penH + PrefixWidth(&walker->context, run, j);
      SetWalkerCaret(walker, h, node->metrics.textAscent, node->metrics.descent, true);
      return;
    }
    case kWalkSplit:
      walker->stop = true;
      // At either end no cut is made: the leaf is the whole run, and atStart tells which end was
      // meant.
      if (j == 0 || j >= length) {
        walker->leaf = node;
        walker->atStart = j == 0;
        return;
      }
      walker->leaf = CutRun(node, j);
      // The split point is now the start of the new right-hand run.
      walker->atStart = true;
      if (walker->leaf == nullptr) walker->failed = true;
      return;
    case kWalkInsert:
      WalkRunInsert(node, walker, j);
      return;
    case kWalkLeaves:
    case kWalkAlignment:
      walker->callback(walker, node);
      return;
    case kWalkLineBreak:
      if (j == 0 || j >= length) {
        WalkAtomicLeaf(node, walker);
        return;
      }
      // Both halves are copies without a parent, and the run itself stays in the tree unchanged.
      walker->firstHalf = NewTextRun(run->text, j, nullptr);
      walker->secondHalf = NewTextRun(run->text + j, length - j, nullptr);
      if (walker->firstHalf == nullptr || walker->secondHalf == nullptr) FailWalkWithHalves(walker);
      return;
    default:
      return;
  }
}

std::int32_t RunHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t,
                            std::int32_t* pastMiddle) {
  const TextRunNode* run = Run(*node);
  if (run->text == nullptr) {
    *pastMiddle = 0;
    return 0;
  }
  std::int32_t characters = 0;
  std::int32_t cut = 0;
  HitTestTextRun(run->text, run->length, context, h, &characters, &cut);
  *pastMiddle = cut == 0 && characters > 0 ? 1 : 0;
  return characters;
}

// Reads a text in one of two forms: between two equal quote marks, or as a hex count, an x and
// that many raw bytes, so that "3xabc" gives "abc". The counted form may hold either quote mark,
// while a quoted text ends at the first mark like its opening one.
[[nodiscard]] ResultCode RunParse(std::int32_t, MarkupNode** node, MarkupParser* parser, MarkupNode* parent) {
  const char* text = nullptr;
  std::uint32_t length = 0;
  const char quote = *parser->cursor;
  if (quote == '\'' || quote == '"') {
    text = ++parser->cursor;
    const char* close = std::strchr(text, quote);
    if (close == nullptr) return kMarkupParseSyntaxError;
    length = static_cast<std::uint32_t>(close - text);
    parser->cursor = close + 1;
  } else {
    length = MarkupReadHex(&parser->cursor);
    if (*parser->cursor != 'x') return kMarkupParseSyntaxError;
    text = ++parser->cursor;
    // The count is checked before the cursor moves by it, so a count beyond the text that is left
    // ends as a syntax error.
    if (length > 0x7FFFFFF0u || !MarkupTextHasBytes(text, length)) return kMarkupParseSyntaxError;
    parser->cursor += length;
  }
  *node = NewTextRun(text, static_cast<std::int32_t>(length), parent);
  return *node != nullptr ? kMarkupParseOk : kMarkupParseOutOfMemory;
}

[[nodiscard]] ResultCode EmptyParse(std::int32_t, MarkupNode** node, MarkupParser*, MarkupNode* parent) {
  return MarkupParseCreate(kMarkupEmpty, node, parent);
}

// Reads over a record that is not kept and puts an empty element in its place. Success is answered
// as a warning, so the caller can tell that something was dropped.
[[nodiscard]] ResultCode LineBreakRecordParse(std::int32_t, MarkupNode** node, MarkupParser* parser, MarkupNode* parent) {
  if (*parser->cursor == '\0') return kMarkupParseSyntaxError;
  ++parser->cursor;
  const std::uint32_t length = MarkupReadHex(&parser->cursor);
  // Only a count other than zero is followed by a separator character and the counted bytes.
  if (length != 0) {
    if (*parser->cursor == '\0') return kMarkupParseSyntaxError;
    ++parser->cursor;
    if (length > 0x7FFFFFF0u || !MarkupTextHasBytes(parser->cursor, length)) return kMarkupParseSyntaxError;
    parser->cursor += length;
  }
  // The children are parsed only to move the parser past them. They gather under a temporary
  // sequence and are freed with it.
  MarkupNode* dropped = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (dropped == nullptr) return kMarkupParseOutOfMemory;
  const ResultCode result = MarkupParseChildren(parser, dropped);
  MarkupNodeFree(dropped);
  if (result > kMarkupParseWarning) return result;
  const ResultCode created = MarkupParseCreate(kMarkupEmpty, node, parent);
  return created != kMarkupParseOk ? created : kMarkupParseWarning;
}

void RunWriteAttributes(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t) {
  if (phase != kMarkupWriteOpen) return;
  const TextRunNode* run = Run(node);
  const std::int32_t length = run->text != nullptr ? run->length : 0;
  // The counted form that RunParse reads back, which needs no escaping whatever bytes the text
  // holds. A null text is written with count 0.
  MarkupWriterPutHex(writer, static_cast<std::uint32_t>(length));
  MarkupWriterPutChar(writer, 'x');
  MarkupWriterPut(writer, run->text, length);
}

void RunWritePlainText(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t) {
  const TextRunNode* run = Run(node);
  if (phase == kMarkupWriteOpen && run->text != nullptr) MarkupWriterPut(writer, run->text, run->length);
}

std::int32_t RunCopy(MarkupNode* copy, const MarkupNode* source) {
  const TextRunNode* run = Run(source);
  // A source without text leaves the copy as it is and still counts as success.
  if (run->text == nullptr) return 1;
  return TextRunSetText(copy, run->text, run->length);
}

std::int32_t RunNeedsGrouping(MarkupNode* node) {
  const TextRunNode* run = Run(node);
  for (std::int32_t i = 0; i < run->length; ++i) {
    // strchr also finds the closing NUL of its list, so a NUL character has to be ruled out
    // separately.
    if (std::strchr(" +-/*<>!", run->text[i]) != nullptr && run->text[i] != '\0') return 1;
  }
  return 0;
}

// Breaks the run at a space. With "ab cd ef", prefixes 20 wide at the first space and 50 at the
// second, and a limit of 40, mode 1 takes the last space that fits and gives "ab" and "cd ef"; the
// other modes take the first space at or past the limit and give "ab cd" and "ef". Answers 0 when
// no space qualifies.
std::int32_t RunFindBreak(MarkupNode* node, MarkupBreakFinder* finder) {
  const TextRunNode* run = Run(node);
  if (run->text == nullptr) return 0;
  SelectTextStyle(&finder->context);
  std::int32_t found = -1;
  for (std::int32_t i = 0; i < run->length; ++i) {
    if (!IsSpace(run->text[i])) continue;
    const std::int32_t width = PrefixWidth(&finder->context, run, i);
    if (finder->mode == 1) {
      // A longer prefix is never narrower: past the first space that does not fit, none will.
      if (width >= finder->width) break;
      found = i;
    } else if (width >= finder->width) {
      found = i;
      break;
    }
  }
  if (found < 0) return 0;
  // The space itself goes into neither half. A space at the start or end of the run leaves that
  // half without text, and an empty element stands for it.
  finder->firstHalf = found > 0 ? NewTextRun(run->text, found, nullptr) : MarkupNodeNew(kMarkupEmpty, nullptr, 0);
  finder->secondHalf = found + 1 < run->length ? NewTextRun(run->text + found + 1, run->length - found - 1, nullptr)
                                               : MarkupNodeNew(kMarkupEmpty, nullptr, 0);
  if (finder->firstHalf == nullptr || finder->secondHalf == nullptr) {
    FailBreakFinder(finder);
    return 0;
  }
  // Keeps the dropped space for the finder, read as unsigned.
  finder->breakValue = static_cast<unsigned char>(run->text[found]);
  return 1;
}

std::int32_t RunCountPositions(MarkupNode* node) {
  const TextRunNode* run = Run(node);
  // The same count RunMeasure stores, found without a drawing context.
  node->metrics.positions = run->text != nullptr ? run->length : 0;
  return node->metrics.positions;
}
