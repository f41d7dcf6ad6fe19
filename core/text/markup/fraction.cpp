// Fractions (/): a numerator over a denominator, the rule on the fraction's baseline, which a
// sequence raises to the math axis of the text beside it.
#include <algorithm>

#include "core/model/sketch/display_metrics.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/script_level_font_size.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/structures.h"
#include "core/text/markup/text_run.h"

namespace {

// Valid only for a node of the fraction kind, since the cast checks nothing.
FractionNode* Fraction(MarkupNode* node) { return MarkupPrivate<FractionNode>(node); }

// A missing part counts as zero positions, so the position arithmetic below also works for a
// fraction still lacking one.
std::int32_t Positions(const MarkupNode* part) { return part != nullptr ? part->metrics.positions : 0; }

// The removed part of a fraction's part, or a "?" placeholder when nothing was removed from it.
bool PlaceholderWhenEmpty(MarkupNode* collected) {
  if (collected->firstChild != nullptr) return true;
  // A null answer means that no placeholder could be made; FractionWalkRange then gives up the
  // removal.
  return RunPlaceholder(collected) != nullptr;
}

}  // namespace

// Needs both parts measured beforehand, because it reads only their stored metrics. Answers 1 when
// the fraction's metrics changed and 0 when they stayed the same.
std::int32_t FractionMeasure(MarkupNode* node, TextDrawContext* context) {
  const MarkupMetrics old = node->metrics;
  FractionNode* fraction = Fraction(node);
  MarkupNode* numerator = node->firstChild;
  MarkupNode* denominator = numerator != nullptr ? numerator->next : nullptr;
  const MarkupMetrics n = numerator != nullptr ? numerator->metrics : MarkupMetrics{};
  const MarkupMetrics d = denominator != nullptr ? denominator->metrics : MarkupMetrics{};
  const DisplayMetricsRecord& gaps = DisplayMetrics;
  const std::int32_t size = ScriptLevelFontSize(&context->style);
  // Integer division: size 24 still gets the thin line, 25 gives 2 and 36 gives 3.
  const std::int32_t r = size < 25 ? gaps.markupThinLine : size / 12;
  fraction->ruleThickness = r;
  MarkupMetrics& metrics = node->metrics;
  // The baseline runs through the rule, with r / 2 above it and (r + 1) / 2 below, so an odd
  // thickness loses nothing: 3 splits into 1 and 2. FractionDraw and the offsets below rely on the
  // same split.
  metrics.ascent = n.descent + r / 2 + n.ascent + gaps.markupGap;
  metrics.textAscent = metrics.ascent;
  metrics.descent = d.descent + (r + 1) / 2 + d.ascent + gaps.markupGap;
  const std::int32_t widest = std::max(n.width + n.overhang, d.width + d.overhang);
  // The rule reaches past its parts by a share of their width, up to four times the font size:
  // a share without a bound would make fractions nested in the numerator grow geometrically.
  fraction->ruleExtension = std::max(2, std::min(widest / 32, 4 * std::max(size, 1)));
  // With size 12 and a widest part of 320 the extension is 10 on each side, giving 340 plus the
  // two small gaps. At 2000 the share would be 62, but the bound holds it to 48.
  metrics.width = widest + 2 * gaps.markupSmallGap + 2 * fraction->ruleExtension;
  metrics.overhang = 0;
  // The three extra positions are the steps into the numerator, across the rule and out of the
  // denominator. With n = 2 and d = 1 the numerator spans 1 to 3, the denominator 4 to 5, and the
  // fraction ends at 6.
  metrics.positions = n.positions + d.positions + 3;
  if (numerator != nullptr) {
    numerator->offsetH = static_cast<std::int16_t>((metrics.width - n.width) / 2);
    numerator->offsetV = static_cast<std::int16_t>(-(n.descent + r / 2 + gaps.markupGap));
  }
  if (denominator != nullptr) {
    denominator->offsetH = static_cast<std::int16_t>((metrics.width - d.width) / 2);
    denominator->offsetV = static_cast<std::int16_t>((r + 1) / 2 + d.ascent + gaps.markupGap);
  }
  return MetricsDiffer(&old, &metrics) ? 1 : 0;
}

void FractionDraw(MarkupNode* node, TextDrawContext* context) {
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) DrawChildAtOffset(child, context);
  const DisplayMetricsRecord& gaps = DisplayMetrics;
  const std::int32_t r = Fraction(node)->ruleThickness;
  // The rule thickness comes from FractionMeasure, which must have run first. The small gaps at
  // both ends stay blank, which leaves the rule as wide as the widest part plus both extensions.
  const std::int32_t top = context->baselineV - r / 2;
  const ShortRect rule{static_cast<std::int16_t>(context->penH + gaps.markupSmallGap), static_cast<std::int16_t>(top),
                       static_cast<std::int16_t>(context->penH + node->metrics.width - gaps.markupSmallGap),
                       static_cast<std::int16_t>(top + r)};
  BeginOutlineDrawing(context);
  FillRectWithOutlineColor(context, &rule);
  EndOutlineDrawing(context);
}

std::int32_t FractionHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                                 std::int32_t* pastMiddle) {
  MarkupNode* fraction = *node;
  MarkupNode* numerator = fraction->firstChild;
  MarkupNode* denominator = numerator != nullptr ? numerator->next : nullptr;
  const std::int32_t n = Positions(numerator);
  // Points this close to the baseline count as hits on the rule, not on a part. For thickness 3
  // and gap 2 the band runs from -3 to 3.
  const std::int32_t band = Fraction(fraction)->ruleThickness / 2 + DisplayMetrics.markupGap;
  *pastMiddle = 0;
  // On the rule only the height decides: the upper half answers the end of the numerator, the
  // lower half the start of the denominator. The node stays the fraction itself.
  if (v >= -band && v <= band) return v <= 0 ? n + 1 : n + 2;
  MarkupNode* part = v < 0 ? numerator : denominator;
  if (part == nullptr) return v < 0 ? 0 : fraction->metrics.positions;
  *node = part;
  // Subtracting the offsets makes the point relative to the part's own left edge and baseline.
  return HitChildClamped(node, context, h - part->offsetH, v - part->offsetV, pastMiddle);
}

std::int32_t FractionChildPosition(MarkupNode* node, MarkupNode* child) {
  return child == node->firstChild ? 1 : Positions(node->firstChild) + 2;
}

void FractionWalkRange(MarkupNode* node, MarkupWalker* walker) {
  MarkupNode* numerator = node->firstChild;
  MarkupNode* denominator = numerator != nullptr ? numerator->next : nullptr;
  if (denominator == nullptr) return;
  const std::int32_t p = walker->position;
  const std::int32_t n = Positions(numerator);
  const std::int32_t d = Positions(denominator);
  const std::int32_t numeratorEnd = p + n + 1;
  const std::int32_t denominatorEnd = p + n + d + 2;
  // True when the range covers the step from the numerator's end to the denominator's start. For p
  // = 10 and n = 2 that means starting at 13 or before and ending at 14 or after.
  const bool crossesMiddle = walker->start <= numeratorEnd && walker->end >= numeratorEnd + 1;
  const bool at = walker->start == walker->end;
  switch (walker->mode) {
    case kWalkHighlight:
      if (crossesMiddle) {
        const DisplayMetricsRecord& gaps = DisplayMetrics;
        const std::int32_t r = Fraction(node)->ruleThickness;
        // Fills exactly the strip between the numerator's bottom and the denominator's top; the
        // parts themselves are highlighted by the child walks at the end.
        InvertWalkerBox(walker, walker->context.penH, walker->context.penH + node->metrics.width, r / 2 + gaps.markupGap,
                        r - r / 2 + gaps.markupGap);
      }
      break;
    case kWalkRemove: {
      if (!crossesMiddle) break;
      MarkupNode* top = WalkPartCollecting(walker, numerator, p + 1);
      MarkupNode* bottom = top != nullptr ? WalkPartCollecting(walker, denominator, p + n + 2) : nullptr;
      // Each piece is made only if the one before it succeeded, so a non-null remaining proves
      // that all four exist.
      MarkupNode* removedFraction = bottom != nullptr ? MarkupNodeNew(kMarkupFraction, nullptr, 0) : nullptr;
      MarkupNode* remaining = removedFraction != nullptr ? MarkupNodeNew(kMarkupSequence, nullptr, 0) : nullptr;
      if (remaining == nullptr || walker->failed || !PlaceholderWhenEmpty(top) || !PlaceholderWhenEmpty(bottom)) {
        MarkupNodeFree(top);
        MarkupNodeFree(bottom);
        MarkupNodeFree(removedFraction);
        MarkupNodeFree(remaining);
        walker->failed = true;
        walker->stop = true;
        return;
      }
      // What is left of both parts stays side by side; the removed parts form a fraction.
      MarkupNode* parent = node->parent;
      // The children are read again because a walk in this mode can replace a node, as this branch
      // does with its own fraction. Both must be detached before the fraction is freed, or they
      // would go with it.
      MarkupNode* numeratorNow = node->firstChild;
      MarkupNode* denominatorNow = numeratorNow->next;
      MarkupReplaceChild(node, numeratorNow, nullptr);
      MarkupReplaceChild(node, denominatorNow, nullptr);
      MarkupAppendChild(remaining, numeratorNow);
      MarkupAppendChild(remaining, denominatorNow);
      MarkupReplaceChild(parent, node, remaining);
      MarkupNodeFree(node);
      MarkupAppendChild(removedFraction, top);
      MarkupAppendChild(removedFraction, bottom);
      MarkupAppendChild(walker->removed, removedFraction);
      // Counts only a range that begins inside the fraction: with p = 10, a start of 12 counts and
      // a start of 10 does not.
      if (p < walker->start) ++walker->removedBoundaries;
      return;
    }
    default:
      if (at && walker->start == p) {
        WalkAtStructureStart(node, walker, node->metrics.ascent, node->metrics.descent);
        return;
      }
      if (at && (walker->start == numeratorEnd || walker->start == denominatorEnd)) {
        MarkupNode* part = walker->start == numeratorEnd ? numerator : denominator;
        if (WalkAtPartEnd(node, walker, part, kAlignCentre)) return;
      }
      if (walker->mode == kWalkLineBreak) {
        // Only one part is broken, and the return keeps the ordinary child walk below from
        // visiting it again.
        if (WalkEntersChild(walker, p + 1, n)) {
          WalkPartForLineBreak(node, walker, numerator, p + 1, kAlignCentre);
        } else if (WalkEntersChild(walker, p + n + 2, d)) {
          WalkPartForLineBreak(node, walker, denominator, p + n + 2, kAlignCentre);
        }
        return;
      }
      break;
  }
  if (WalkEntersChild(walker, p + 1, n)) {
    WalkChild(walker, numerator, p + 1);
    // The denominator must stay untouched once the numerator's walk has ended or failed.
    if (walker->stop) return;
  }
  if (WalkEntersChild(walker, p + n + 2, d)) WalkChild(walker, denominator, p + n + 2);
}

void FractionWritePlainText(const MarkupNode*, MarkupWriter* writer, std::int32_t phase, std::int32_t) {
  // The brackets keep nesting readable in plain text: a fraction over c comes out as ((a/b)/c).
  if (phase == kMarkupWriteOpen) MarkupWriterPutChar(writer, '(');
  if (phase == kMarkupWriteBetween) MarkupWriterPutChar(writer, '/');
  if (phase == kMarkupWriteClose) MarkupWriterPutChar(writer, ')');
}

std::int32_t FractionCountPositions(MarkupNode* node) {
  MarkupNode* numerator = node->firstChild;
  // Keeps the count in step with FractionMeasure without measuring; the parts' own counts must
  // already be current.
  node->metrics.positions = Positions(numerator) + Positions(numerator != nullptr ? numerator->next : nullptr) + 3;
  return node->metrics.positions;
}
