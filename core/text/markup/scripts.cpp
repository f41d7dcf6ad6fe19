// Superscripts (+) and subscripts (-): a base plus a script, the script a level deeper
// and shifted up or down relative to the base.
#include <algorithm>

#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/structures.h"

namespace {

// A missing part counts as no positions, so callers need not test for a subscript without its
// script.
std::int32_t Positions(const MarkupNode* part) { return part != nullptr ? part->metrics.positions : 0; }

// The change holds only a script level of 1; merging it over the current style is what takes
// nested scripts deeper.
void ScriptStyle(TextStyle* change) {
  TextStyleInit(change, 0);
  change->fields[kStyleScriptLevel] = 1;
}

// Walks the script part one level deeper.
void WalkScriptPart(MarkupWalker* walker, MarkupNode* script, std::int32_t start) {
  const TextStyle saved = walker->context.style;
  TextStyle change;
  ScriptStyle(&change);
  TextStyleMerge(&walker->context.style, &change, &saved);
  SelectTextStyle(&walker->context);
  WalkChild(walker, script, start);
  // The walk reads the style from the walker's context, so the deeper style must be selected
  // before it and the saved one put back after it, or what follows the script would be walked a
  // level too deep.
  walker->context.style = saved;
  SelectTextStyle(&walker->context);
}

}  // namespace

// Only the base is asked, for either side: a script does not change how the element lines up with
// its neighbours in a sequence. An element without a base answers as text of no height.
std::int32_t ScriptEdgeSpacing(MarkupNode* node, std::int32_t side, std::int32_t* offset, std::int32_t* textAscent) {
  MarkupNode* base = node->firstChild;
  if (base == nullptr) {
    *textAscent = 0;
    return 1;
  }
  return MarkupClassOf(base)->edgeSpacing(base, side, offset, textAscent);
}

void ScriptChildStyle(MarkupNode* node, MarkupNode* child, const TextStyle*, TextStyle* change) {
  if (child != node->firstChild) {
    ScriptStyle(change);
  } else {
    // The base gets an empty change, so it keeps the style around the element.
    TextStyleInit(change, 0);
  }
}

// Finds k, the distance the script is raised, from the metrics of both parts, which must be
// measured already. Absent parts count as zero metrics. The answer is 1 when the element's own
// metrics changed, so that a caller can tell whether its surroundings are affected.
std::int32_t ScriptMeasure(MarkupNode* node, TextDrawContext*) {
  const MarkupMetrics old = node->metrics;
  MarkupNode* base = node->firstChild;
  MarkupNode* script = base != nullptr ? base->next : nullptr;
  const MarkupMetrics b = base != nullptr ? base->metrics : MarkupMetrics{};
  const MarkupMetrics s = script != nullptr ? script->metrics : MarkupMetrics{};
  std::int32_t k = 0;
  if (node->kind == kMarkupSuperscript) {
    k = b.ascent / 5;
    if (s.ascent + k < b.ascent) k = b.ascent - s.ascent;
    // With base ascent 10 and descent 4 and script ascent 8 and descent 3, k starts at 2; the
    // script's bottom at -1 is below 3, so k becomes 6 / 5 + 3 = 4 and the element's ascent 12.
    if (k - s.descent < (b.ascent - b.descent) / 2) k = (b.ascent - b.descent) / 5 + s.descent;
  } else {
    k = b.ascent - s.ascent;
    if (k - s.descent > -b.descent) k = s.descent - b.descent;
    // With the same numbers k goes from 2 to -1, and as the script's top at 7 is above 3, it
    // becomes 4 - 8 = -4: the script drops by 4 and the element's descent is 7.
    if (s.ascent + k > (b.ascent - b.descent) / 2) k = 3 * (b.ascent - b.descent) / 4 - s.ascent;
  }
  MarkupMetrics& metrics = node->metrics;
  metrics.ascent = std::max(s.ascent + k, b.ascent);
  metrics.textAscent = metrics.ascent;
  metrics.descent = std::max(b.descent, s.descent - k);
  metrics.width = b.width + b.overhang + s.width + s.overhang;
  metrics.overhang = 0;
  // The two extra positions are the step from base to script and the step out of the script. A
  // base of 3 and a script of 1 take 0 to 3 and 4 to 5, and 6 is after the element.
  metrics.positions = b.positions + s.positions + 2;
  if (base != nullptr) {
    base->offsetH = 0;
    base->offsetV = 0;
  }
  if (script != nullptr) {
    script->offsetH = static_cast<std::int16_t>(b.width + b.overhang);
    // Offsets grow downwards while k grows upwards, hence the sign.
    script->offsetV = static_cast<std::int16_t>(-k);
  }
  return MetricsDiffer(&old, &metrics) ? 1 : 0;
}

void ScriptDraw(MarkupNode* node, TextDrawContext* context) {
  MarkupNode* base = node->firstChild;
  if (base == nullptr) return;
  DrawChildAtOffset(base, context);
  MarkupNode* script = base->next;
  if (script == nullptr) return;
  // The script is drawn with the same merged style it is walked with, and the saved style is
  // selected again so that the next sibling is not drawn small.
  const TextStyle saved = context->style;
  TextStyle change;
  ScriptStyle(&change);
  TextStyleMerge(&context->style, &change, &saved);
  SelectTextStyle(context);
  DrawChildAtOffset(script, context);
  context->style = saved;
  SelectTextStyle(context);
}

// Turns a point into a position. When it goes into a part, *node becomes that part and the answer
// counts from the part's start; otherwise *node stays the element and the answer counts from the
// element's start.
std::int32_t ScriptHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                               std::int32_t* pastMiddle) {
  MarkupNode* element = *node;
  MarkupNode* base = element->firstChild;
  MarkupNode* script = base != nullptr ? base->next : nullptr;
  *pastMiddle = 0;
  if (base == nullptr) return 0;
  const std::int32_t b = Positions(base);
  const std::int32_t column = base->metrics.width + base->metrics.overhang;
  if (h < column || script == nullptr) {
    // A point above or below the base does not enter it but goes to the nearer side: position 0,
    // or b + 1, where the script starts.
    if (v > base->metrics.descent || v < -base->metrics.ascent) {
      *pastMiddle = 2 * h > column ? 1 : 0;
      return *pastMiddle != 0 ? b + 1 : 0;
    }
    *node = base;
    return HitChildClamped(node, context, h, v, pastMiddle);
  }
  if (h >= element->metrics.width) return element->metrics.positions;
  const MarkupMetrics& s = script->metrics;
  if (v >= s.ascent + s.descent - element->metrics.ascent) {
    return 2 * (h - column) < s.width ? b : element->metrics.positions;
  }
  TextStyle change;
  ScriptStyle(&change);
  const TextStyle saved = context->style;
  TextStyleMerge(&context->style, &change, &saved);
  SelectTextStyle(context);
  *node = script;
  // The point is made relative to the script, and the deeper style must be selected while the
  // script measures its text against it.
  const std::int32_t position = HitChildClamped(node, context, h - script->offsetH, v - script->offsetV, pastMiddle);
  context->style = saved;
  SelectTextStyle(context);
  return position;
}

// The script starts one past the base's last position, in step with the count made in
// ScriptMeasure.
std::int32_t ScriptChildPosition(MarkupNode* node, MarkupNode* child) {
  return child == node->firstChild ? 0 : Positions(node->firstChild) + 1;
}

// Handles cases from special to general: a missing script, a removal over both parts, a break
// before the element, a range standing at the end of a part, a line break inside a part, and last
// the plain walk of base and script. Each earlier case returns, so the order decides which one
// wins.
void ScriptWalkRange(MarkupNode* node, MarkupWalker* walker) {
  MarkupNode* base = node->firstChild;
  MarkupNode* script = base != nullptr ? base->next : nullptr;
  if (script == nullptr) {
    // A subscript without its script: only the base can be walked, and the position where the
    // script would start stands at the end of the base.
    if (base == nullptr) return;
    const std::int32_t p = walker->position;
    const std::int32_t baseEnd = p + Positions(base);
    // Without a script, both the end of the base and the position where the script would start
    // count as the end of the base.
    const bool atEnd = walker->start == walker->end && (walker->start == baseEnd || walker->start == baseEnd + 1);
    if (atEnd && WalkAtPartEnd(node, walker, base, kAlignRight)) return;
    if (walker->mode != kWalkLineBreak && WalkEntersChild(walker, p, Positions(base))) WalkChild(walker, base, p);
    return;
  }
  const std::int32_t p = walker->position;
  const std::int32_t b = Positions(base);
  const std::int32_t s = Positions(script);
  const std::int32_t baseEnd = p + b;
  const std::int32_t scriptEnd = p + b + s + 1;
  const bool at = walker->start == walker->end;
  // Holds only when the range takes something from each part. With p = 0 and a base of 3, it must
  // start before 3 and end after 4; a range within one part goes on to the plain walk.
  if (walker->mode == kWalkRemove && walker->start < baseEnd && walker->end > baseEnd + 1) {
    // Parts of both: the removed parts form a new element of the same kind.
    MarkupNode* removedBase = WalkPartCollecting(walker, base, p);
    MarkupNode* removedScript = nullptr;
    if (removedBase != nullptr && !walker->failed) {
      const TextStyle saved = walker->context.style;
      TextStyle change;
      ScriptStyle(&change);
      TextStyleMerge(&walker->context.style, &change, &saved);
      removedScript = WalkPartCollecting(walker, script, baseEnd + 1);
      walker->context.style = saved;
    }
    MarkupNode* removedElement = removedScript != nullptr ? MarkupNodeNew(node->kind, nullptr, 0) : nullptr;
    // The collected parts have no owner yet, so a failure must free them here, and stopping the
    // walk keeps later nodes from being changed.
    if (removedElement == nullptr || walker->failed) {
      MarkupNodeFree(removedBase);
      MarkupNodeFree(removedScript);
      MarkupNodeFree(removedElement);
      walker->failed = true;
      walker->stop = true;
      return;
    }
    MarkupAppendChild(removedElement, removedBase);
    MarkupAppendChild(removedElement, removedScript);
    MarkupAppendChild(walker->removed, removedElement);
    return;
  }
  // A break right before the element does not cut it: it is handled as one indivisible leaf.
  if (at && walker->mode == kWalkLineBreak && walker->start == p) {
    WalkAtomicLeaf(node, walker);
    return;
  }
  if (at && (walker->start == baseEnd || walker->start == scriptEnd)) {
    MarkupNode* part = walker->start == baseEnd ? base : script;
    if (WalkAtPartEnd(node, walker, part, part == base ? kAlignRight : kAlignLeft)) return;
  }
  if (walker->mode == kWalkLineBreak) {
    // A line break goes into one part at most, the base being tried first, and the plain walk
    // below is never reached in this mode.
    if (WalkEntersChild(walker, p, b)) {
      WalkPartForLineBreak(node, walker, base, p, kAlignRight);
    } else if (WalkEntersChild(walker, baseEnd + 1, s)) {
      const TextStyle saved = walker->context.style;
      TextStyle change;
      ScriptStyle(&change);
      TextStyleMerge(&walker->context.style, &change, &saved);
      WalkPartForLineBreak(node, walker, script, baseEnd + 1, kAlignLeft);
      walker->context.style = saved;
    }
    return;
  }
  if (WalkEntersChild(walker, p, b)) {
    WalkChild(walker, base, p);
    // The base may have finished the walk; going on into the script would act a second time.
    if (walker->stop) return;
  }
  if (WalkEntersChild(walker, baseEnd + 1, s)) WalkScriptPart(walker, script, baseEnd + 1);
}

MarkupNode* ScriptNormalize(MarkupNode* node, const TextStyle*) {
  MarkupNode* hoisted = HoistStyleSpans(node);
  // A style shared by the parts has moved outside, so the new span is handed back in place of the
  // element and the rest waits for a later pass.
  if (hoisted != node) return hoisted;
  MarkupNode* base = node->firstChild;
  MarkupNode* script = base != nullptr ? base->next : nullptr;
  // An element whose script is empty gives way to its base. The script is freed first so that
  // unwrapping leaves the base alone, which is then normalized again among its new neighbours.
  if (script != nullptr && script->kind == kMarkupEmpty && script->next == nullptr) {
    MarkupNodeFree(script);
    MarkupUnwrapNode(node);
    base->needsNormalize = 1;
    return base;
  }
  return node;
}

// A base x with a script 2 comes out as (x^2) or x[2]. A subscript without its script gets no
// closing bracket.
void ScriptWritePlainText(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t) {
  const bool super = node->kind == kMarkupSuperscript;
  const bool hasScript = node->firstChild != nullptr && node->firstChild->next != nullptr;
  if (phase == kMarkupWriteOpen && super) MarkupWriterPutChar(writer, '(');
  if (phase == kMarkupWriteBetween) MarkupWriterPutChar(writer, super ? '^' : '[');
  if (phase == kMarkupWriteClose && (super || hasScript)) MarkupWriterPutChar(writer, super ? ')' : ']');
}

std::int32_t ScriptNeedsGrouping(MarkupNode* node) { return MarkupNeedsGrouping(node->firstChild); }

// Gives the same count as ScriptMeasure from the parts' counts alone, so positions can be
// refreshed without a layout.
std::int32_t ScriptCountPositions(MarkupNode* node) {
  MarkupNode* base = node->firstChild;
  node->metrics.positions = Positions(base) + Positions(base != nullptr ? base->next : nullptr) + 2;
  return node->metrics.positions;
}
