// Wrapping of a vertical stack: words move across soft breaks from line to line until each line
// fits under the wrap width; spaces dropped at a break return when the lines are joined again.
#include <algorithm>

#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_normalize.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/text_run.h"

namespace {

StackNode* Stack(MarkupNode* node) { return MarkupPrivate<StackNode>(node); }

// Raw unlink and relink used while a line is normalized in place.
MarkupNode* NormalizeLine(MarkupNode* stack, MarkupNode* line, TextDrawContext* context) {
  MarkupNode* following = line->next;
  MarkupNode** link = &stack->firstChild;
  while (*link != line) link = &(*link)->next;
  line->parent = nullptr;
  line->next = nullptr;
  MarkupNode* result = MarkupNormalize(line, &context->style);
  result->parent = stack;
  result->next = following;
  *link = result;
  if (result->dirty != kMarkupClean) LayoutNode(result, context);
  return result;
}

// Puts a removed break character back at the end of a line.
bool PutCharacterBack(MarkupNode* line, std::int32_t value) {
  if (value < 2) return true;
  const char character = static_cast<char>(value);
  MarkupNode* leaf = MarkupDeepestLastLeaf(line);
  if (leaf->kind == kMarkupRun && MarkupPrivate<TextRunNode>(leaf)->text != nullptr) {
    return TextRunAppend(leaf, &character, 1) != 0;
  }
  MarkupNode* run = NewTextRun(&character, 1, nullptr);
  if (run == nullptr) return false;
  MarkupWalker walker{};
  walker.subtree = run;
  PlaceBesideElement(leaf, &walker, false);
  if (walker.failed) {
    MarkupNodeFree(run);
    return false;
  }
  return true;
}

// Appends content to a line, making it a sequence when it is not one.
bool AppendToLine(MarkupNode* line, MarkupNode* content) {
  if (line->kind == kMarkupSequence) {
    MarkupAppendChild(line, content);
    return true;
  }
  MarkupWalker walker{};
  walker.subtree = content;
  PlaceBesideElement(line, &walker, false);
  return !walker.failed;
}

void Unlink(MarkupNode* node) {
  if (node->parent != nullptr) MarkupReplaceChild(node->parent, node, nullptr);
}

// The effective style at the end of a line: the styles on the way down to its last leaf.
TextStyle StyleAtLineEnd(MarkupNode* line, const TextStyle* style) {
  TextStyle effective = *style;
  for (MarkupNode* node = line; node->firstChild != nullptr;) {
    MarkupNode* child = MarkupLastChild(node);
    MarkupChildContextStyle(node, child, &effective, &effective);
    node = child;
  }
  return effective;
}

std::int32_t BreakCharacterWidth(MarkupNode* line, std::int32_t value, TextDrawContext* context) {
  if (value < 2) return 0;
  TextDrawContext own = *context;
  own.style = StyleAtLineEnd(line, &context->style);
  SelectTextStyle(&own);
  const char character = static_cast<char>(value);
  std::int32_t width = 0;
  MeasureTextRun(&own, &character, 1, &width);
  SelectTextStyle(context);
  return width;
}

// A break search in a line; the halves normalized, or false.
bool FindLineBreak(MarkupNode* line, TextDrawContext* context, std::int32_t width, std::int32_t mode,
                   MarkupBreakFinder* finder) {
  *finder = MarkupBreakFinder{};
  finder->context = *context;
  finder->width = width;
  finder->mode = mode;
  const FindBreakOp find = MarkupClassOf(line)->findBreak;
  if (find == nullptr || find(line, finder) == 0) return false;
  finder->firstHalf = MarkupNormalize(finder->firstHalf, &context->style);
  finder->secondHalf = MarkupNormalize(finder->secondHalf, &context->style);
  SelectTextStyle(context);
  return true;
}

void ReplaceLine(MarkupNode* stack, MarkupNode* line, MarkupNode* replacement) {
  MarkupReplaceChild(stack, line, replacement);
  MarkupNodeFree(line);
}

// Joins as much of `line` as fits into the previous line p, which ends in a soft break.
// Answers the line that now follows p (null when none is left).
MarkupNode* PullIntoPrevious(MarkupNode* stack, MarkupNode** previous, MarkupNode* line, std::int32_t index,
                             std::int32_t wrap, TextDrawContext* context, bool* changed) {
  MarkupNode* p = *previous;
  while (line != nullptr && LineBreakValue(stack, index - 1) != kHardBreak) {
    const std::int32_t value = LineBreakValue(stack, index - 1);
    const std::int32_t c = BreakCharacterWidth(p, value, context);
    if (p->metrics.width + c + line->metrics.width < wrap) {
      MarkupNode* following = line->next;
      Unlink(line);
      if (!PutCharacterBack(p, value) || !AppendToLine(p, line)) {
        MarkupInsertChildBefore(stack, line, following);
        return line;
      }
      RemoveLineBreakValue(stack, index - 1);
      // The joined line may have become a new sequence in p's place.
      p = MarkupChildAt(stack, index - 1);
      p = NormalizeLine(stack, p, context);
      *previous = p;
      *changed = true;
      line = p->next;
      continue;
    }
    MarkupBreakFinder finder;
    if (!FindLineBreak(line, context, wrap - p->metrics.width - c, 1, &finder)) return line;
    // The break's value has its room before the lines change: a soft break kept as a hard one
    // would lose the character it stands for.
    if (!ReserveLineBreakValues(stack, index) || !PutCharacterBack(p, value) || !AppendToLine(p, finder.firstHalf)) {
      MarkupNodeFree(finder.firstHalf);
      MarkupNodeFree(finder.secondHalf);
      return line;
    }
    (void)SetLineBreakValue(stack, index - 1, finder.breakValue);  // within the room reserved
    ReplaceLine(stack, line, finder.secondHalf);
    p = NormalizeLine(stack, MarkupChildAt(stack, index - 1), context);
    *previous = p;
    line = NormalizeLine(stack, finder.secondHalf, context);
    *changed = true;
    return line;
  }
  return line;
}

// Breaks a line that is at least the wrap width; answers the line now in its place.
MarkupNode* BreakLongLine(MarkupNode* stack, MarkupNode* line, std::int32_t index, std::int32_t wrap,
                          TextDrawContext* context, bool* changed) {
  MarkupBreakFinder finder;
  if (!FindLineBreak(line, context, wrap, 1, &finder) && !FindLineBreak(line, context, wrap, 0, &finder)) return line;
  // Room for the new line's value and this one's before the lines change; without it the line
  // stays whole (drawn past the wrap width, nothing lost).
  if (!ReserveLineBreakValues(stack, std::max(LineBreakValueCount(stack), index + 1) + 1)) {
    MarkupNodeFree(finder.firstHalf);
    MarkupNodeFree(finder.secondHalf);
    return line;
  }
  MarkupNode* next = line->next;
  const std::int32_t oldValue = LineBreakValue(stack, index);
  const bool soft = oldValue != kHardBreak;
  ReplaceLine(stack, line, finder.firstHalf);
  // The rest joins the next line in front of the character the old soft break had removed.
  if (soft && next != nullptr && PutCharacterBack(finder.secondHalf, oldValue)) {
    finder.secondHalf = MarkupRoot(finder.secondHalf);
    MarkupNode* joined = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    if (joined != nullptr) {
      MarkupReplaceChild(stack, next, joined);
      MarkupAppendChild(joined, finder.secondHalf);
      MarkupAppendChild(joined, next);
      NormalizeLine(stack, joined, context);
    } else {
      MarkupInsertChildBefore(stack, finder.secondHalf, next);
      (void)InsertLineBreakValue(stack, index + 1, kHardBreak);  // within the room reserved
    }
  } else {
    MarkupInsertChildBefore(stack, finder.secondHalf, next);
    (void)InsertLineBreakValue(stack, index + 1, kHardBreak);  // within the room reserved
    NormalizeLine(stack, finder.secondHalf, context);
  }
  (void)SetLineBreakValue(stack, index, finder.breakValue);  // within the room reserved
  *changed = true;
  return NormalizeLine(stack, finder.firstHalf, context);
}

}  // namespace

void WrapStackLines(MarkupNode* node, TextDrawContext* context) {
  StackNode* stack = Stack(node);
  for (;;) {
    const std::int32_t wrap = stack->wrapWidth;
    bool changed = false;
    bool restart = false;
    MarkupNode* previous = nullptr;
    std::int32_t index = 0;
    for (MarkupNode* line = node->firstChild; line != nullptr; ++index) {
      if (line->dirty != kMarkupClean) {
        LayoutNode(line, context);
        changed = true;
      }
      if (changed) {
        if (previous != nullptr && LineBreakValue(node, index - 1) != kHardBreak) {
          line = PullIntoPrevious(node, &previous, line, index, wrap, context, &changed);
          if (line == nullptr) break;
        }
        if (line->metrics.width >= wrap) line = BreakLongLine(node, line, index, wrap, context, &changed);
        if (line->metrics.width >= wrap && stack->mayGrow != 0) {
          stack->wrapWidth = line->metrics.width + 1;
          for (MarkupNode* each = node->firstChild; each != nullptr; each = each->next) MarkupMarkDirty(each);
          restart = true;
          break;
        }
      }
      previous = line;
      line = line->next;
    }
    if (!restart) return;
  }
}
