#include "core/text/markup/markup_layout.h"

#include "core/text/markup/choice.h"
#include "core/text/markup/markup_element_class.h"
#include "core/text/markup/markup_kinds.h"
#include "core/text/markup/text_run.h"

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
      if (child->dirty != kMarkupClean && LayoutNode(child, context) != 0) mustMeasure = true;
      context->style = saved;
    }
    if (elementClass->childStyle != nullptr && count > 0) SelectTextStyle(context);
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
  // Laying out only measures, and a tree laid out inside another's layout (a choice's
  // alternative) needs only its font and colour put back.
  TextContextPushStyle(context);
  SelectTextStyle(context);
  if (root->dirty != kMarkupClean) LayoutNode(root, context);
  TextContextPopStyle(context);
}

namespace {

// The node that holds node's layout above it: its parent, or for the top of an alternative
// the choice showing it; null at the root or off the path.
MarkupNode* LayoutHolder(const MarkupNode* node, MarkupNode* choice, const MarkupNode* root) {
  if (node->parent != nullptr) return node->parent;
  return node != root && node != choice ? choice : nullptr;
}

// Only the number of characters and the width may differ.
bool SameHeightsAndOverhang(const MarkupMetrics& a, const MarkupMetrics& b) {
  return a.ascent == b.ascent && a.descent == b.descent && a.textAscent == b.textAscent && a.overhang == b.overhang;
}

}  // namespace

bool MarkupRunPathPlain(const MarkupNode* run, MarkupNode* choice, const MarkupNode* root) {
  if (run == nullptr || root == nullptr || run->kind != kMarkupRun) return false;
  const MarkupNode* node = run;
  for (const MarkupNode* holder = LayoutHolder(node, choice, root); holder != nullptr;
       node = holder, holder = LayoutHolder(node, choice, root)) {
    if (holder == choice) {
      if (ChoiceSelected(choice, nullptr) != node) return false;
    } else if (holder->kind != kMarkupSequence) {
      return false;  // kinds that style, stack or enclose their children are measured whole
    }
  }
  return node == root;
}

namespace {

// Whether every container of a run on a plain path is laid out, and the choice was last measured
// with the alternative as it is.
bool ContainersLaidOut(const MarkupNode* run, MarkupNode* choice, const MarkupNode* root) {
  const MarkupNode* node = run;
  for (const MarkupNode* holder = LayoutHolder(node, choice, root); holder != nullptr;
       node = holder, holder = LayoutHolder(node, choice, root)) {
    if (holder->dirty != kMarkupClean || (holder == choice && !ChoiceShowsLaidOut(choice, node))) return false;
  }
  return true;
}

}  // namespace

std::int32_t MarkupRewriteLaidOutRun(MarkupNode* run, const char* text, MarkupNode* choice, MarkupNode* root,
                                     TextDrawContext* context) {
  const MarkupMetrics old = run->metrics;
  if (TextRunRewrite(run, text) == 0) return kMarkupRunKept;
  if (run->dirty == kMarkupClean) return 0;  // the same text
  LayoutNode(run, context);
  const std::int32_t width = run->metrics.width - old.width;
  std::int32_t positions = run->metrics.positions - old.positions;
  if (width == 0 && positions == 0 && SameHeightsAndOverhang(old, run->metrics)) return 0;
  if (!SameHeightsAndOverhang(old, run->metrics) || !ContainersLaidOut(run, choice, root)) {
    // Measured again from the old extent, so that the change reaches every container.
    run->metrics = old;
    run->dirty = kMarkupClean;
    MarkupMarkDirty(run);
    if (choice != nullptr) MarkupMarkDirty(choice);
    return kMarkupFullLayoutNeeded;
  }
  MarkupNode* node = run;
  for (MarkupNode* holder = LayoutHolder(node, choice, root); holder != nullptr;
       node = holder, holder = LayoutHolder(node, choice, root)) {
    if (holder == choice) {
      ChoiceTakeAlternativeExtent(choice, node);
      positions = 0;  // a choice counts as one position whatever it shows
    } else {
      SequenceFollowChildWidth(holder, node, width, positions);
    }
  }
  return width;
}

void DrawChildAtOffset(MarkupNode* child, TextDrawContext* context) {
  const std::int16_t h = context->penH;
  const std::int16_t v = context->baselineV;
  context->penH = static_cast<std::int16_t>(h + child->offsetH);
  context->baselineV = static_cast<std::int16_t>(v + child->offsetV);
  const MarkupElementClass* elementClass = MarkupClassOf(child);
  if (elementClass->draw != nullptr) elementClass->draw(child, context);
  context->penH = h;
  context->baselineV = v;
}

void MarkupDraw(MarkupNode* root, TextDrawContext* context) {
  if (root == nullptr) return;
  if (root->dirty != kMarkupClean) MarkupLayout(root, context);
  TextDrawContext own = *context;
  BeginTextDrawing(&own);
  SelectTextStyle(&own);
  const MarkupElementClass* elementClass = MarkupClassOf(root);
  if (elementClass->draw != nullptr) elementClass->draw(root, &own);
  EndTextDrawing(&own);
}

namespace {

MarkupNode* DirtyFrom(MarkupNode* node) {
  while (node != nullptr && node->dirty == kMarkupClean) node = node->next;
  return node;
}

// Down the first dirty children to the first dirty node that has none.
MarkupNode* DeepestFirstDirty(MarkupNode* node) {
  for (MarkupNode* child = DirtyFrom(node->firstChild); child != nullptr; child = DirtyFrom(node->firstChild)) {
    node = child;
  }
  return node;
}

void CountOwnPositions(MarkupNode* node) {
  const MarkupElementClass* elementClass = MarkupClassOf(node);
  if (elementClass->countPositions != nullptr) elementClass->countPositions(node);
}

}  // namespace

// Counts each dirty node after its dirty children, as a walk calling itself on each would, but
// by sibling and parent links: down to the first dirty leaf, then to the next dirty sibling's
// deepest first dirty node, or up to the parent once the siblings are done.
void MarkupCountPositions(MarkupNode* node) {
  if (node == nullptr || node->dirty == kMarkupClean) return;
  MarkupNode* current = DeepestFirstDirty(node);
  while (true) {
    CountOwnPositions(current);
    if (current == node) return;
    MarkupNode* sibling = DirtyFrom(current->next);
    current = sibling != nullptr ? DeepestFirstDirty(sibling) : current->parent;
  }
}
