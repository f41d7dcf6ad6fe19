/*
 * Lays out a markup tree from the leaves up and draws it from the root down, leaving the work for
 * each kind of node to the functions in its element class. A dirty mark leads layout to a node,
 * and a child whose metrics changed makes its parent measure again. Styles pass through the shared
 * context, which is changed for one child at a time and then restored.
 */
#include "core/text/markup_layout.h"

#include "core/text/markup_element_class.h"

void MarkupChildContextStyle(MarkupNode* node, MarkupNode* child, const TextStyle* contextStyle, TextStyle* out) {
  const MarkupElementClass* elementClass = MarkupClassOf(node);
  if (elementClass->childStyle == nullptr) {
    *out = *contextStyle;
    return;
  }
  TextStyle change;
  TextStyleInit(&change, 0);
  elementClass->childStyle(node, child, contextStyle, &change);
  TextStyleMerge(out, &change, contextStyle);
}

std::int32_t LayoutNode(MarkupNode* node, TextDrawContext* context) {
  const MarkupElementClass* elementClass = MarkupClassOf(node);
  bool mustMeasure = node->dirty == kMarkupDirtySelf;
  // Such a class handles its children in its own measure function, so any dirty mark calls for it.
  if (elementClass->laysOutChildren != 0) {
    mustMeasure = node->dirty != kMarkupClean;
  } else {
    std::int32_t count = 0;
    const TextStyle saved = context->style;
    for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) {
      ++count;
      if (elementClass->childStyle != nullptr) {
        MarkupChildContextStyle(node, child, &saved, &context->style);
        SelectTextStyle(context);
      }
      // A clean child is skipped with all below it. A child that was laid out but kept its metrics
      // does not make this node measure again.
      if (child->dirty != kMarkupClean && LayoutNode(child, context) != 0) mustMeasure = true;
      // The next child must start from this node's own style, not from its sibling's.
      context->style = saved;
    }
    // The loop restores the style record only, so the node's style has to be selected again before
    // measuring.
    if (elementClass->childStyle != nullptr && count > 0) SelectTextStyle(context);
    // Catches children added or removed, even when those left are clean.
    if (count != node->childCount) {
      node->childCount = count;
      mustMeasure = true;
    }
  }
  if (!mustMeasure) {
    node->dirty = kMarkupClean;
    return 0;
  }
  const std::int32_t changed = elementClass->measure != nullptr ? elementClass->measure(node, context) : 0;
  node->dirty = kMarkupClean;
  return changed;
}

void MarkupLayout(MarkupNode* root, TextDrawContext* context) {
  if (root == nullptr) return;
  TextContextPushState(context);
  SelectTextStyle(context);
  if (root->dirty != kMarkupClean) LayoutNode(root, context);
  TextContextPopState(context);
}

void DrawChildAtOffset(MarkupNode* child, TextDrawContext* context) {
  const std::int16_t h = context->penH;
  const std::int16_t v = context->baselineV;
  context->penH = static_cast<std::int16_t>(h + child->offsetH);
  context->baselineV = static_cast<std::int16_t>(v + child->offsetV);
  const MarkupElementClass* elementClass = MarkupClassOf(child);
  if (elementClass->draw != nullptr) elementClass->draw(child, context);
  // Put back so that the next child's offsets count from the parent's origin.
  context->penH = h;
  context->baselineV = v;
}

void MarkupDraw(MarkupNode* root, TextDrawContext* context) {
  if (root == nullptr) return;
  if (root->dirty != kMarkupClean) MarkupLayout(root, context);
  // Drawing works on a copy, so the caller's pen and style stay as they were.
  TextDrawContext own = *context;
  BeginTextDrawing(&own);
  SelectTextStyle(&own);
  const MarkupElementClass* elementClass = MarkupClassOf(root);
  if (elementClass->draw != nullptr) elementClass->draw(root, &own);
  EndTextDrawing(&own);
}

void MarkupCountPositions(MarkupNode* node) {
  if (node == nullptr || node->dirty == kMarkupClean) return;
  // Children first, since a container may add up their counts. The dirty marks stay, so a real
  // layout still follows.
  for (MarkupNode* child = node->firstChild; child != nullptr; child = child->next) MarkupCountPositions(child);
  const MarkupElementClass* elementClass = MarkupClassOf(node);
  if (elementClass->countPositions != nullptr) elementClass->countPositions(node);
}
