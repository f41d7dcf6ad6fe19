// Enclosures ( [ { | and the radical R: one child between delimiters that are font characters
// around a single line of plain text, tall symbol-face glyphs around anything taller, or drawn
// strokes (bars and the radical sign).
#include <algorithm>

#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_positions.h"
#include "core/text/markup/stack.h"
#include "core/text/markup/structures.h"

namespace {

EnclosureNode* Enclosure(MarkupNode* node) { return MarkupPrivate<EnclosureNode>(node); }

// EnclosureDelimiters, by kind from parentheses to bars: opening and closing characters.
constexpr char kDelimiters[][2] = {
    /* 2 ( */ {'(', ')'},
    /* 3 [ */ {'[', ']'},
    /* 4 { */ {'{', '}'},
    /* 5 | */ {'|', '|'},
};

// The table has no row for the radical. Callers must keep that kind out: it is measured and drawn
// as strokes, and its plain text is written before these are reached.
char Opening(const MarkupNode* node) { return kDelimiters[node->kind - kMarkupParentheses][0]; }
char Closing(const MarkupNode* node) { return kDelimiters[node->kind - kMarkupParentheses][1]; }

// The width from the element's left edge to its child. For strokes it includes the margins on both
// sides of the bar or sign; for glyphs the delimiter's width is all. It reads the mode and sizes
// that EnclosureMeasure stores, so it is valid only after those are set.
std::int32_t OpeningSlot(MarkupNode* node) {
  const EnclosureNode* e = Enclosure(node);
  if (e->mode != kEnclosureStrokes) return e->delimiterWidth;
  return e->delimiterWidth + e->innerMargin + e->outerMargin;
}

// A radical has no closing delimiter, only the margins after its child; the other kinds are
// symmetric.
std::int32_t ClosingSlot(MarkupNode* node) {
  const EnclosureNode* e = Enclosure(node);
  if (node->kind == kMarkupRadical) return e->innerMargin + e->outerMargin;
  return OpeningSlot(node);
}

ShortRect Box(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(right),
          static_cast<std::int16_t>(bottom)};
}

}  // namespace

// Picks the way the delimiters are drawn, stores the sizes EnclosureDraw and the slots need, and
// then derives the element's extent and the child's offset. The child must have been measured
// already, since its metrics are the input; a missing child counts as empty. The answer is 1 when
// the extent changed.
std::int32_t EnclosureMeasure(MarkupNode* node, TextDrawContext* context) {
  const MarkupMetrics old = node->metrics;
  EnclosureNode* e = Enclosure(node);
  MarkupNode* child = node->firstChild;
  const MarkupMetrics inner = child != nullptr ? child->metrics : MarkupMetrics{};
  const std::int32_t a = inner.ascent;
  const std::int32_t d = inner.descent;
  std::int32_t fontAscent = 0;
  std::int32_t fontDescent = 0;
  std::int32_t leading = 0;
  GetTextAscentDescent(context, &fontAscent, &fontDescent, &leading);
  MarkupMetrics& metrics = node->metrics;
  std::int32_t openingWidth = 0;
  std::int32_t closingWidth = 0;
  if (node->kind == kMarkupBars || node->kind == kMarkupRadical) {
    e->mode = kEnclosureStrokes;
  } else {
    // Exactly the font's ascent and descent is taken to mean one line of plain text, where
    // ordinary characters fit. Anything else, smaller or larger, gets tall glyphs.
    e->mode = a == fontAscent && d == fontDescent ? kEnclosureCharacters : kEnclosureTallGlyphs;
  }
  if (e->mode == kEnclosureCharacters) {
    openingWidth = SymbolCharWidth(context, static_cast<unsigned char>(Opening(node)), fontAscent);
    closingWidth = SymbolCharWidth(context, static_cast<unsigned char>(Closing(node)), fontAscent);
    e->delimiterWidth = std::max(openingWidth, closingWidth);
    metrics.ascent = a;
    metrics.descent = d;
  } else if (e->mode == kEnclosureTallGlyphs) {
    std::int32_t glyphAscent = 0;
    std::int32_t glyphDescent = 0;
    MeasureBigDelimiters(context, Opening(node), Closing(node), a + d, &openingWidth, &closingWidth, &glyphAscent,
                         &glyphDescent);
    e->delimiterWidth = std::max(openingWidth, closingWidth);
    // In this mode the two fields hold the glyphs' ascent and descent, not a stroke height and
    // unit; EnclosureDraw reads them the same way. Whoever uses them must check the mode first.
    e->innerHeight = glyphAscent;
    e->strokeUnit = glyphDescent;
    const std::int32_t extra = glyphAscent + glyphDescent - (a + d);
    // Excess glyph height is shared above and below the child, an odd unit going below: with
    // ascent 30, descent 10 and glyphs 47 high, the extra 7 gives 33 and 14.
    metrics.ascent = extra > 0 ? a + extra / 2 : a;
    metrics.descent = extra > 0 ? d + extra - extra / 2 : d;
  } else {
    // Stroke sizes grow with the child, rounded and never below 1. For ascent 30 and descent 10
    // the unit is 1, the height 42 and both thicknesses 1.
    const std::int32_t t = std::max(1, (a + d + 40) / 80);
    const std::int32_t height = 2 * t + a + d;
    e->strokeUnit = t;
    e->barThickness = std::max(1, (height + 20) / 40);
    e->topBarThickness = std::max(1, (height + 25) / 70);
    if (node->kind == kMarkupBars) {
      e->innerHeight = height;
      // The slot is the bar plus 4 units, with the bar in its middle. In the example above that is
      // 5 wide, and the element has ascent 32 and descent 12.
      e->delimiterWidth = e->barThickness;
      e->innerMargin = 2 * t;
      e->outerMargin = 2 * t;
      metrics.ascent = 2 * t + a;
      metrics.descent = 2 * t + d;
    } else {
      // The sign is half as wide as it is high, 21 for a height of 42. Room for the top bar is
      // added above only, so the descent stays the child's.
      e->delimiterWidth = height / 2;
      e->innerMargin = t;
      e->outerMargin = t;
      e->innerHeight = height + e->topBarThickness / 2;
      metrics.ascent = 2 * t + a + e->topBarThickness;
      metrics.descent = d;
    }
    // The slots can be asked only here, once the mode, widths and margins are stored.
    openingWidth = OpeningSlot(node);
    closingWidth = ClosingSlot(node);
  }
  metrics.textAscent = metrics.ascent;
  metrics.width = openingWidth + inner.width + inner.overhang + closingWidth;
  metrics.overhang = 0;
  // The opening and closing delimiters take one position each. A radical counts the second one
  // too, though nothing is drawn for it, so positions work alike for all kinds.
  metrics.positions = inner.positions + 2;
  if (child != nullptr) {
    child->offsetH = static_cast<std::int16_t>(OpeningSlot(node));
    child->offsetV = 0;
  }
  return MetricsDiffer(&old, &metrics) ? 1 : 0;
}

void EnclosureDraw(MarkupNode* node, TextDrawContext* context) {
  EnclosureNode* e = Enclosure(node);
  MarkupNode* child = node->firstChild;
  // The child is drawn first, at the offset the last measure gave it. The pen and baseline that
  // the glyph branches move are put back afterwards.
  if (child != nullptr) DrawChildAtOffset(child, context);
  const MarkupMetrics inner = child != nullptr ? child->metrics : MarkupMetrics{};
  const std::int32_t left = context->penH;
  const std::int32_t top = context->baselineV - node->metrics.ascent;
  if (e->mode == kEnclosureCharacters) {
    const std::int16_t h = context->penH;
    DrawSymbolChar(context, static_cast<unsigned char>(Opening(node)), node->metrics.textAscent);
    context->penH = static_cast<std::int16_t>(h + e->delimiterWidth + inner.width + inner.overhang);
    DrawSymbolChar(context, static_cast<unsigned char>(Closing(node)), node->metrics.textAscent);
    context->penH = h;
  } else if (e->mode == kEnclosureTallGlyphs) {
    const std::int16_t v = context->baselineV;
    const std::int32_t height = node->metrics.ascent + node->metrics.descent;
    // Centres the glyph box in the element's height and sets the baseline by the glyphs' ascent.
    // Glyphs of ascent 28 and descent 20 in an element 48 high get a baseline 28 below its top,
    // which need not be the text's baseline.
    context->baselineV =
        static_cast<std::int16_t>(top + (height - e->innerHeight - e->strokeUnit) / 2 + e->innerHeight);
    DrawBigDelimiters(context, Opening(node), Closing(node), inner.ascent + inner.descent,
                      e->delimiterWidth + inner.width + inner.overhang);
    context->baselineV = v;
  } else if (node->kind == kMarkupBars) {
    const std::int32_t t = e->strokeUnit;
    const std::int32_t right = left + node->metrics.width;
    BeginOutlineDrawing(context);
    // Each bar stands 2 units in from its outer edge and 1 unit below the top, matching the
    // margins set in EnclosureMeasure.
    const ShortRect first = Box(left + 2 * t, top + t, left + 2 * t + e->barThickness, top + t + e->innerHeight);
    const ShortRect second = Box(right - 2 * t - e->barThickness, top + t, right - 2 * t, top + t + e->innerHeight);
    FillRectWithOutlineColor(context, &first);
    FillRectWithOutlineColor(context, &second);
    EndOutlineDrawing(context);
  } else {
    const std::int32_t t = e->strokeUnit;
    const std::int32_t x = left + t;
    const std::int32_t strokeTop = top + t;
    const std::int32_t bottom = strokeTop + e->innerHeight;
    const std::int32_t sign = e->delimiterWidth;
    SelectTextStylePen(context, (node->metrics.ascent + node->metrics.descent) / 50 + 1, 1);
    // One continuous line: a short tick a third of the way up, down to the foot at half the sign's
    // width, up to the top, then along over the child. The pen goes back to 1 by 1 at the end, as
    // later drawing shares the context.
    TextContextMoveTo(context, x, bottom - e->innerHeight / 3);
    TextContextLineTo(context, x + sign / 4, bottom - e->innerHeight / 3);
    TextContextLineTo(context, x + sign / 2, bottom);
    TextContextLineTo(context, x + sign, strokeTop);
    TextContextLineTo(context, left + node->metrics.width - t, strokeTop);
    SelectTextStylePen(context, 1, 1);
  }
}

// Answers one of the four positions beside the delimiters, split at the middle of the element and
// then at the middle of a delimiter. With width 100, delimiters 10 wide as characters and 3 child
// positions, h of 4, 6, 93 and 97 give 0, 1, 4 and 5.
std::int32_t EnclosureHitPosition(MarkupNode** node, TextDrawContext*, std::int32_t h, std::int32_t,
                                  std::int32_t* pastMiddle) {
  MarkupNode* element = *node;
  const EnclosureNode* e = Enclosure(element);
  const std::int32_t width = element->metrics.width;
  const std::int32_t childPositions = element->firstChild != nullptr ? element->firstChild->metrics.positions : 0;
  // The inner max keeps the upper bound from falling below 0 for an element without width, which
  // std::clamp does not allow.
  const std::int32_t x = std::clamp(h, 0, std::max(0, width - 1));
  const std::int32_t dw = e->delimiterWidth;
  std::int32_t position = 0;
  if (2 * x <= width) {
    position = x > dw / 2 ? 1 : 0;
  } else {
    const std::int32_t mirrored = x + dw + (e->mode == kEnclosureStrokes ? 2 * e->strokeUnit : 0) - width;
    position = mirrored > dw / 2 ? childPositions + 2 : childPositions + 1;
  }
  *pastMiddle = position == 1 || position == childPositions + 2 ? 1 : 0;
  return position;
}

std::int32_t EnclosureChildPosition(MarkupNode*, MarkupNode*) { return 1; }

// Applies the walker's mode to the delimiters and passes the rest to the child. With the element
// at position 10 and a child of 3 positions, the opening covers 10 to 11, the child 11 to 14 and
// the closing 14 to 15. Cases that return have dealt with the child themselves; those that break
// leave it to the last line.
void EnclosureWalkRange(MarkupNode* node, MarkupWalker* walker) {
  MarkupNode* child = node->firstChild;
  if (child == nullptr) return;
  const std::int32_t p = walker->position;
  const std::int32_t c = child->metrics.positions;
  const std::int32_t innerEnd = p + c + 1;
  const bool radical = node->kind == kMarkupRadical;
  const bool at = walker->start == walker->end;
  switch (walker->mode) {
    case kWalkHighlight: {
      const std::int32_t left = walker->context.penH;
      if (walker->start <= p && walker->end >= p + 1) {
        InvertWalkerBox(walker, left, left + OpeningSlot(node), node->metrics.ascent, node->metrics.descent);
        // The radical's sign reaches over its child, so the strip along the top bar is inverted
        // with it.
        if (radical) {
          const std::int32_t top = walker->context.baselineV - node->metrics.ascent;
          const ShortRect strip = Box(left + OpeningSlot(node), top, left + node->metrics.width,
                                      top + Enclosure(node)->barThickness + 2);
          InvertTextRect(&walker->context, &strip);
        }
      }
      if (!radical && walker->start <= innerEnd && walker->end >= innerEnd + 1) {
        const std::int32_t right = left + node->metrics.width;
        InvertWalkerBox(walker, right - ClosingSlot(node), right, node->metrics.ascent, node->metrics.descent);
      }
      break;
    }
    case kWalkRemove: {
      // Delimiters go as a pair: a range that takes either one removes both. With neither in range
      // the element stays and only its child is walked.
      const bool opening = walker->start <= p && walker->end >= p + 1;
      const bool closing = !radical && walker->start <= innerEnd && walker->end >= innerEnd + 1;
      if (!opening && !closing) break;
      MarkupNode* collected = WalkPartCollecting(walker, child, p + 1);
      if (collected == nullptr || walker->failed) {
        MarkupNodeFree(collected);
        return;
      }
      // The delimiters go to the removed piece around what was removed of the child; the child
      // stays in the text in the element's place.
      // The walk may have taken the whole child and left an empty element in its place.
      MarkupNode* parent = node->parent;
      // The order matters: the child is detached before it takes the element's place in the
      // parent, and only then is the emptied element filled with the removed part and handed to
      // the removed piece.
      MarkupNode* left = node->firstChild;
      MarkupReplaceChild(node, left, nullptr);
      MarkupReplaceChild(parent, node, left);
      MarkupAppendChild(node, collected);
      MarkupAppendChild(walker->removed, node);
      // The opening delimiter lay before the range but went with the closing one, so one more
      // position than the range held is gone ahead of its start. That is counted here.
      if (p < walker->start) ++walker->removedBoundaries;
      return;
    }
    default:
      // A caret-like range right before the element belongs to the structure as a whole, so it is
      // handled before the child is considered.
      if (at && walker->start == p) {
        WalkAtStructureStart(node, walker, child->metrics.ascent, child->metrics.descent);
        return;
      }
      if (at && walker->start == innerEnd && walker->mode == kWalkCaret) {
        // Just before the closing slot (a radical has none: its right edge minus the margins).
        const std::int32_t h = walker->context.penH + node->metrics.width - ClosingSlot(node);
        SetWalkerCaret(walker, h, child->metrics.ascent, child->metrics.descent, false);
        return;
      }
      // Reached at the child's end in modes other than the caret, which was answered above. If the
      // helper does not take it, the tests below still apply.
      if (at && walker->start == innerEnd && WalkAtPartEnd(node, walker, child, kAlignCentre)) return;
      if (walker->mode == kWalkLineBreak && WalkEntersChild(walker, p + 1, c)) {
        WalkPartForLineBreak(node, walker, child, p + 1, kAlignCentre);
        return;
      }
      break;
  }
  if (WalkEntersChild(walker, p + 1, c)) WalkChild(walker, child, p + 1);
}

void EnclosureWritePlainText(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t) {
  if (node->kind == kMarkupRadical) {
    if (phase == kMarkupWriteOpen) MarkupWriterPut(writer, "sqrt(", 5);
    if (phase == kMarkupWriteClose) MarkupWriterPutChar(writer, ')');
    return;
  }
  if (phase == kMarkupWriteOpen) MarkupWriterPutChar(writer, Opening(node));
  if (phase == kMarkupWriteClose) MarkupWriterPutChar(writer, Closing(node));
}

// The whole record is copied for its mode and sizes, then the copy's own node header is put back.
// Without that the copy would carry the source's links to its parent and children.
std::int32_t EnclosureCopy(MarkupNode* copy, const MarkupNode* source) {
  const EnclosureNode* from = MarkupPrivate<EnclosureNode>(source);
  EnclosureNode* to = Enclosure(copy);
  const MarkupNode header = to->node;
  *to = *from;
  to->node = header;
  return 1;
}

// Gives the same sum as EnclosureMeasure without needing a layout: 2 for an empty element, 5
// around a child of 3. The child's own count must be up to date first.
std::int32_t EnclosureCountPositions(MarkupNode* node) {
  node->metrics.positions = (node->firstChild != nullptr ? node->firstChild->metrics.positions : 0) + 2;
  return node->metrics.positions;
}
