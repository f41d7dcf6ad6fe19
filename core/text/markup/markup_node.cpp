#include "core/text/markup/markup_node.h"

#include <cstring>

#include "core/foundation/memory.h"
#include "core/text/markup/choice.h"
#include "core/text/markup/markup_element_class.h"

bool MetricsDiffer(const MarkupMetrics* a, const MarkupMetrics* b) {
  return a->width != b->width || a->overhang != b->overhang || a->ascent != b->ascent ||
         a->descent != b->descent || a->positions != b->positions;
}

MarkupNode* MarkupNodeNew(std::int32_t kind, MarkupNode* parent, std::int32_t value) {
  if (kind < 0 || kind >= kMarkupKindCount) return nullptr;
  const MarkupElementClass* elementClass = MarkupClass(kind);
  if (elementClass->instanceSize < static_cast<std::int32_t>(sizeof(MarkupNode))) return nullptr;
  auto* node = static_cast<MarkupNode*>(AllocCoreMemory(elementClass->instanceSize, kMemoryZeroFill));
  if (node == nullptr) return nullptr;
  node->kind = kind;
  node->value = value;
  node->needsNormalize = 1;
  if (elementClass->init != nullptr && elementClass->init(node) == 0) {
    FreeCoreMemory(node);
    return nullptr;
  }
  if (parent != nullptr) MarkupAppendChild(parent, node);
  MarkupMarkDirty(node);
  return node;
}

namespace {

void ReleaseMarkupNode(MarkupNode* node) {
  const MarkupElementClass* elementClass = MarkupClassOf(node);
  if (elementClass->release != nullptr) elementClass->release(node);
  FreeCoreMemory(node);
}

}  // namespace

// Frees the tree in the same order as a walk that frees each child's subtree before its parent,
// but without calling itself: it goes down first-child links to a leaf, frees it (its parent's
// first child becomes the next sibling) and goes back up the parent link, so a tree of any depth
// needs no stack. Nodes inside the tree are unlinked directly: marking them dirty is of no use.
void MarkupNodeFree(MarkupNode* node) {
  if (node == nullptr) return;
  MarkupMarkDirty(node);
  if (node->parent != nullptr) MarkupReplaceChild(node->parent, node, nullptr);
  MarkupNode* current = node;
  while (true) {
    while (current->firstChild != nullptr) current = current->firstChild;
    if (current == node) break;
    MarkupNode* parent = current->parent;
    parent->firstChild = current->next;
    current->next = nullptr;
    current->parent = nullptr;
    ReleaseMarkupNode(current);
    current = parent;
  }
  ReleaseMarkupNode(node);
}

MarkupNode* MarkupLastChild(const MarkupNode* node) {
  MarkupNode* child = node->firstChild;
  while (child != nullptr && child->next != nullptr) child = child->next;
  return child;
}

MarkupNode* MarkupAppendChild(MarkupNode* parent, MarkupNode* child) {
  if (parent == nullptr) return child;
  MarkupInsertChildBefore(parent, child, nullptr);
  return parent;
}

void MarkupInsertChildBefore(MarkupNode* parent, MarkupNode* child, MarkupNode* sibling) {
  MarkupNode** link = &parent->firstChild;
  while (*link != nullptr && *link != sibling) link = &(*link)->next;
  child->next = *link;
  *link = child;
  child->parent = parent;
  MarkupMarkForNormalize(parent);
  MarkupMarkDirty(parent);
}

void MarkupReplaceChild(MarkupNode* parent, MarkupNode* child, MarkupNode* replacement) {
  MarkupNode** link = &parent->firstChild;
  while (*link != nullptr && *link != child) link = &(*link)->next;
  if (*link == nullptr) return;
  if (replacement != nullptr) {
    replacement->next = child->next;
    replacement->parent = parent;
    *link = replacement;
  } else {
    *link = child->next;
  }
  child->next = nullptr;
  child->parent = nullptr;
  MarkupMarkForNormalize(parent);
  MarkupMarkDirty(parent);
}

void MarkupWrapNode(MarkupNode* node, MarkupNode* wrapper) {
  MarkupNode* parent = node->parent;
  if (parent != nullptr) {
    MarkupReplaceChild(parent, node, wrapper);
  } else {
    wrapper->parent = nullptr;
    wrapper->next = nullptr;
  }
  node->next = nullptr;
  node->parent = wrapper;
  wrapper->firstChild = node;
  MarkupMarkForNormalize(wrapper);
  MarkupMarkDirty(wrapper);
  MarkupMarkDirty(node);
}

void MarkupUnwrapNode(MarkupNode* node) {
  MarkupNode* parent = node->parent;
  MarkupNode* child = node->firstChild;
  node->firstChild = nullptr;
  if (parent != nullptr) {
    MarkupNode* after = node;
    while (child != nullptr) {
      MarkupNode* following = child->next;
      child->parent = parent;
      child->next = after->next;
      after->next = child;
      after = child;
      child = following;
    }
  } else {
    while (child != nullptr) {
      MarkupNode* following = child->next;
      child->parent = nullptr;
      child->next = nullptr;
      child = following;
    }
  }
  MarkupNodeFree(node);
}

void MarkupMoveChildren(MarkupNode* from, MarkupNode* first, MarkupNode* stop, MarkupNode* to) {
  while (first != nullptr && first != stop) {
    MarkupNode* following = first->next;
    MarkupReplaceChild(from, first, nullptr);
    MarkupAppendChild(to, first);
    first = following;
  }
}

void MarkupMarkDirty(MarkupNode* node) {
  if (node == nullptr || node->dirty == kMarkupDirtySelf) return;
  node->dirty = kMarkupDirtySelf;
  for (MarkupNode* up = node->parent; up != nullptr && up->dirty == kMarkupClean; up = up->parent) {
    up->dirty = kMarkupDirtyBelow;
  }
}

void MarkupMarkForNormalize(MarkupNode* node) {
  for (; node != nullptr; node = node->parent) node->needsNormalize = 1;
}

// Marks in the order of a walk that marks a node before its children, by first-child, sibling
// and parent links.
void MarkupMarkSubtreeDirty(MarkupNode* node) {
  if (node == nullptr) return;
  MarkupNode* current = node;
  while (true) {
    MarkupMarkDirty(current);
    if (current->firstChild != nullptr) {
      current = current->firstChild;
      continue;
    }
    while (current != node && current->next == nullptr) current = current->parent;
    if (current == node) return;
    current = current->next;
  }
}

MarkupNode* MarkupCopyNode(const MarkupNode* node) {
  MarkupNode* copy = MarkupNodeNew(node->kind, nullptr, node->value);
  if (copy == nullptr) return nullptr;
  const MarkupElementClass* elementClass = MarkupClassOf(node);
  if (elementClass->copy != nullptr && elementClass->copy(copy, node) == 0) {
    MarkupNodeFree(copy);
    return nullptr;
  }
  return copy;
}

// Copies node by node in the order of a walk that copies a node before its children: each copy
// is linked after the copy of its previous sibling, so long lists copy in linear time, and the
// walk goes back up by parent links, so a tree of any depth needs no stack. Every copy is new,
// dirty and marked for normalizing, so linking it directly leaves nothing to mark above it.
MarkupNode* MarkupCopyTreeWith(const MarkupNode* node, MarkupNode* (*copyNode)(const MarkupNode*, void*),
                               bool (*walkInto)(const MarkupNode*), void* context) {
  MarkupNode* root = copyNode(node, context);
  if (root == nullptr) return nullptr;
  const MarkupNode* source = node;
  MarkupNode* copy = root;
  while (true) {
    if (source->firstChild != nullptr && (walkInto == nullptr || walkInto(source))) {
      MarkupNode* child = copyNode(source->firstChild, context);
      if (child == nullptr) break;
      if (copy->firstChild != nullptr) {
        MarkupAppendChild(copy, child);
      } else {
        child->parent = copy;  // linked directly, as its siblings are below
        copy->firstChild = child;
      }
      source = source->firstChild;
      copy = child;
      continue;
    }
    while (source != node && source->next == nullptr) {
      source = source->parent;
      copy = copy->parent;
    }
    if (source == node) return root;
    MarkupNode* sibling = copyNode(source->next, context);
    if (sibling == nullptr) break;
    sibling->parent = copy->parent;
    sibling->next = copy->next;
    copy->next = sibling;
    source = source->next;
    copy = sibling;
  }
  MarkupNodeFree(root);
  return nullptr;
}

MarkupNode* MarkupCopyTree(const MarkupNode* node) {
  return MarkupCopyTreeWith(node, [](const MarkupNode* each, void*) { return MarkupCopyNode(each); }, nullptr, nullptr);
}

namespace {

struct HeightFrame {
  const MarkupNode* choice;
  std::int32_t index;     // the alternative being walked
  std::int32_t depth;     // the choice's
  const MarkupNode* top;  // the top of the tree the choice lies in
};

// The next alternative of the frame's choice from index on that holds a tree, or null.
const MarkupNode* NextAlternative(HeightFrame* frame) {
  for (++frame->index; frame->index <= ChoiceCount(frame->choice); ++frame->index) {
    const MarkupNode* tree = ChoiceAlternativeAt(frame->choice, frame->index);
    if (tree != nullptr) return tree;
  }
  return nullptr;
}

}  // namespace

std::int32_t MarkupTreeHeight(const MarkupNode* node, std::int32_t limit) {
  if (node == nullptr) return 0;
  if (limit > kMarkupMaxDepth) limit = kMarkupMaxDepth;
  if (limit < 1) return limit + 1;
  // A choice opens a frame one level down, so that the frames never outnumber the levels.
  HeightFrame frames[kMarkupMaxDepth];
  std::int32_t open = 0;
  std::int32_t height = 0;
  std::int32_t depth = 1;
  const MarkupNode* top = node;
  const MarkupNode* current = node;
  while (current != nullptr) {
    if (depth > height) height = depth;
    if (height > limit) break;
    const MarkupNode* down = nullptr;
    if (current->kind == kMarkupChoice) {
      frames[open] = {current, 0, depth, top};
      down = NextAlternative(&frames[open]);
      if (down != nullptr) {
        ++open;
        top = down;
      }
    }
    if (down == nullptr) down = current->firstChild;
    if (down != nullptr) {
      current = down;
      ++depth;
      continue;
    }
    // Up to the next node to walk: a sibling, the next alternative, or the children of a choice
    // whose alternatives are done.
    current = [&]() -> const MarkupNode* {
      for (const MarkupNode* at = current;;) {
        if (at != top) {
          if (at->next != nullptr) return at->next;
          at = at->parent;
          --depth;
          continue;
        }
        if (open == 0) return nullptr;
        HeightFrame* frame = &frames[open - 1];
        if (const MarkupNode* tree = NextAlternative(frame); tree != nullptr) {
          top = tree;
          depth = frame->depth + 1;
          return tree;
        }
        --open;
        top = frame->top;
        depth = frame->depth;
        if (frame->choice->firstChild != nullptr) {
          ++depth;
          return frame->choice->firstChild;
        }
        at = frame->choice;
      }
    }();
  }
  return height > limit ? limit + 1 : height;
}

MarkupNode* MarkupNewEmptySequence(MarkupNode* parent) {
  MarkupNode* sequence = MarkupNodeNew(kMarkupSequence, nullptr, 0);
  if (sequence == nullptr) return nullptr;
  if (MarkupNodeNew(kMarkupEmpty, sequence, 0) == nullptr) {
    MarkupNodeFree(sequence);
    return nullptr;
  }
  MarkupAppendChild(parent, sequence);
  return sequence;
}

std::int32_t MarkupChildCount(const MarkupNode* node) {
  std::int32_t count = 0;
  for (const MarkupNode* child = node->firstChild; child != nullptr; child = child->next) ++count;
  return count;
}

MarkupNode* MarkupChildAt(const MarkupNode* node, std::int32_t index) {
  MarkupNode* child = node->firstChild;
  while (child != nullptr && index-- > 0) child = child->next;
  return child;
}

MarkupNode* MarkupRoot(MarkupNode* node) {
  while (node != nullptr && node->parent != nullptr) node = node->parent;
  return node;
}
