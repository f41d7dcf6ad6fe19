/*
 * Lays a style change over the inherited style for everything inside a span. Drawing, hit testing,
 * break searches and some walks merge that change into the context, work on the children, then put
 * the saved style back. Normalization brings a span down to one child, folds directly nested spans
 * together and drops spans that change nothing; measuring and break searches look only at the
 * first child and so count on that form. When content is split or removed, the pieces are wrapped
 * in copies of the span so that they keep their look.
 */
#include "core/text/markup/style_span.h"

#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/markup_layout.h"
#include "core/text/markup/markup_positions.h"

namespace {

StyleSpanNode* Span(MarkupNode* node) { return MarkupPrivate<StyleSpanNode>(node); }
const StyleSpanNode* Span(const MarkupNode* node) { return MarkupPrivate<StyleSpanNode>(node); }

// Wraps a half in a copy of the span unless it is an empty element; false when memory is short.
bool WrapHalf(MarkupNode* span, MarkupNode** half) {
  if (*half == nullptr || (*half)->kind == kMarkupEmpty) return true;
  MarkupNode* wrapper = WrapInStyleSpan(*half, &Span(span)->style);
  // The half is still in its old pointer here, so the caller's failure path can reach it.
  if (wrapper == nullptr) return false;
  *half = wrapper;
  return true;
}

}  // namespace

MarkupNode* WrapInStyleSpan(MarkupNode* node, const TextStyle* style) {
  MarkupNode* span = MarkupNodeNew(kMarkupSpan, nullptr, 0);
  // The span is created before the tree is touched, so a failure leaves node in its place.
  if (span == nullptr) return nullptr;
  Span(span)->style = *style;
  MarkupWrapNode(node, span);
  return span;
}

void SpanChildStyle(MarkupNode* node, MarkupNode*, const TextStyle*, TextStyle* change) { *change = Span(node)->style; }

// The span adds no extent of its own and takes over its first child's metrics, which must be up to
// date by now. Answers 1 only when the result differs from the previous metrics.
std::int32_t SpanMeasure(MarkupNode* node, TextDrawContext*) {
  const MarkupMetrics old = node->metrics;
  MarkupNode* child = node->firstChild;
  if (child != nullptr) {
    node->metrics = child->metrics;
    child->offsetH = 0;
    child->offsetV = 0;
  } else {
    node->metrics = MarkupMetrics{};
  }
  return MetricsDiffer(&old, &node->metrics) ? 1 : 0;
}

void SpanDraw(MarkupNode* node, TextDrawContext* context) {
  const TextStyle saved = context->style;
  // The merge writes into the context's style while it reads the inherited one, so the inherited
  // style comes from the saved copy.
  TextStyleMerge(&context->style, &Span(node)->style, &saved);
  SelectTextStyle(context);
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) DrawChildAtOffset(child, context);
  context->style = saved;
  SelectTextStyle(context);
}

namespace {

// What a removal takes out of a span keeps the span's style: the pieces go into a copy of the
// span, which joins the removed part when it got any.
void RemoveWithinSpan(MarkupNode* node, MarkupWalker* walker) {
  MarkupNode* outer = walker->removed;
  MarkupNode* collector = MarkupNodeNew(kMarkupSpan, nullptr, 0);
  if (collector == nullptr) {
    walker->failed = true;
    walker->stop = true;
    return;
  }
  Span(collector)->style = Span(node)->style;
  walker->removed = collector;
  WalkChildrenInSequence(node, walker, walker->position);
  walker->removed = outer;
  // The collector is kept only if it received something and an outer collector wants it; otherwise
  // it is freed here along with whatever it holds.
  if (collector->firstChild != nullptr && outer != nullptr) {
    MarkupAppendChild(outer, collector);
  } else {
    MarkupNodeFree(collector);
  }
}

}  // namespace

void SpanWalkRange(MarkupNode* node, MarkupWalker* walker) {
  const std::int32_t mode = walker->mode;
  // Only these modes see the span's style in the walker's context. The other modes walk the
  // children under the inherited style.
  const bool merges = mode == kWalkHighlight || mode == kWalkCaret || mode == kWalkLeaves || mode == kWalkRemove;
  const TextStyle saved = walker->context.style;
  if (merges) TextStyleMerge(&walker->context.style, &Span(node)->style, &saved);
  // Highlighting is the one mode that also selects the merged style, which is why only that mode
  // selects the restored one after the children.
  if (mode == kWalkHighlight) SelectTextStyle(&walker->context);
  if (mode == kWalkRemove) {
    RemoveWithinSpan(node, walker);
    walker->context.style = saved;
    return;
  }
  MarkupNode* holder = WalkChildrenInSequence(node, walker, walker->position);
  walker->context.style = saved;
  if (mode == kWalkHighlight) SelectTextStyle(&walker->context);
  if (mode != kWalkLineBreak || walker->stop) return;
  // With several children the break falls inside one of them, so the halves must be gathered with
  // its siblings before they are wrapped.
  if (node->firstChild != nullptr && node->firstChild->next != nullptr) SequenceGatherHalves(node, walker, holder);
  if (walker->stop) return;
  if (!WrapHalf(node, &walker->firstHalf) || !WrapHalf(node, &walker->secondHalf)) FailWalkWithHalves(walker);
}

// Passes the hit on to the first child and leaves that child in *node, so the position answered
// counts within the child and not the span. An empty span keeps *node and answers 0.
std::int32_t SpanHitPosition(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                             std::int32_t* pastMiddle) {
  MarkupNode* span = *node;
  MarkupNode* child = span->firstChild;
  if (child == nullptr) {
    *pastMiddle = 0;
    return 0;
  }
  const TextStyle saved = context->style;
  TextStyleMerge(&context->style, &Span(span)->style, &saved);
  SelectTextStyle(context);
  *node = child;
  const std::int32_t position = HitChildClamped(node, context, h - child->offsetH, v - child->offsetV, pastMiddle);
  context->style = saved;
  SelectTextStyle(context);
  return position;
}

// Each call makes one simplification and answers the node that now stands in the span's place.
// Cases that may allow a further step set needsNormalize on the node they answer.
MarkupNode* SpanNormalize(MarkupNode* node, const TextStyle* inherited) {
  MarkupNode* child = node->firstChild;
  if (child == nullptr) return node;
  if (child->next != nullptr) {
    // Several children: gather them in one sequence first.
    MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
    if (sequence == nullptr) return node;
    MarkupMoveChildren(node, node->firstChild, nullptr, sequence);
    MarkupAppendChild(node, sequence);
    node->needsNormalize = 1;
    return node;
  }
  if (child->kind == kMarkupSpan) {
    StyleSpanNode* inner = Span(child);
    // The outer style serves as the base and the inner one is laid over it, the same order in
    // which drawing would apply them.
    TextStyleMerge(&inner->style, &inner->style, &Span(node)->style);
    MarkupUnwrapNode(node);
    // The child's style has just changed and may now match the inherited style, so it needs
    // another pass.
    child->needsNormalize = 1;
    return child;
  }
  TextStyle reduced = Span(node)->style;
  // TextStyleDiff reduces the copy to what differs from the inherited style; when nothing is left,
  // or the content is empty, the span goes and its child stays.
  if (child->kind == kMarkupEmpty || TextStyleDiff(&reduced, inherited)) {
    MarkupUnwrapNode(node);
    return child;
  }
  Span(node)->style = reduced;
  return node;
}

[[nodiscard]] ResultCode SpanParse(std::int32_t kind, MarkupNode** node, MarkupParser* parser, MarkupNode* parent) {
  TextStyle read;
  TextStyleInit(&read, 0);
  // Attributes are pairs of a style letter and a hex value, up to the bracket that starts the
  // content or closes the tag. If a letter is repeated, the last value counts. Text that ends too
  // early is a syntax error.
  while (*parser->cursor != '<' && *parser->cursor != '>') {
    if (*parser->cursor == '\0') return kMarkupParseSyntaxError;
    const int index = StyleLetterIndex(*parser->cursor++);
    auto value = static_cast<std::int16_t>(MarkupReadHex(&parser->cursor));
    if (index == kStyleFont && parser->context != nullptr && parser->context->font != nullptr) {
      value = parser->context->font(value, parser->context);
    }
    if (index < kTextStyleFieldCount) read.fields[index] = value;
  }
  const ResultCode result = ContainerParse(kind, node, parser, parent);
  // A warning still leaves a usable node, so the style is stored for it as well.
  if (result <= kMarkupParseWarning) TextStyleMerge(&Span(*node)->style, &read, &Span(*node)->style);
  return result;
}

void SpanWriteAttributes(const MarkupNode* node, MarkupWriter* writer, std::int32_t phase, std::int32_t) {
  if (phase != kMarkupWriteOpen) return;
  const TextStyle& style = Span(node)->style;
  for (int i = 0; i < kTextStyleFieldCount; ++i) {
    std::int16_t value = style.fields[i];
    // Zero means the field is not changed, so it is left out.
    if (value == 0) continue;
    // A mapped font may come out as 0 (the first of a document's fonts), which is still written.
    if (i == kStyleFont && writer->options != nullptr && writer->options->font != nullptr) {
      value = writer->options->font(value, writer->options);
    }
    MarkupWriterPutChar(writer, StyleLetter(i));
    if (value == 0) {
      MarkupWriterPutChar(writer, '0');
      continue;
    }
    // Negative values are widened with their sign: -2 is written as FFFFFFFE, and the cast to 16
    // bits in SpanParse turns it back into -2.
    MarkupWriterPutHex(writer, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
  }
}

std::int32_t SpanCopy(MarkupNode* copy, const MarkupNode* source) {
  Span(copy)->style = Span(source)->style;
  return 1;
}

// The child measures its break under the merged style, which is restored whether or not a break
// was found. If a half can't be wrapped, the search is failed and answers 0, as if there were no
// break.
std::int32_t SpanFindBreak(MarkupNode* node, MarkupBreakFinder* finder) {
  MarkupNode* child = node->firstChild;
  if (child == nullptr || MarkupClassOf(child)->findBreak == nullptr) return 0;
  const TextStyle saved = finder->context.style;
  TextStyleMerge(&finder->context.style, &Span(node)->style, &saved);
  SelectTextStyle(&finder->context);
  const std::int32_t found = MarkupClassOf(child)->findBreak(child, finder);
  finder->context.style = saved;
  SelectTextStyle(&finder->context);
  if (found == 0) return 0;
  if (!WrapHalf(node, &finder->firstHalf) || !WrapHalf(node, &finder->secondHalf)) {
    FailBreakFinder(finder);
    return 0;
  }
  return 1;
}
