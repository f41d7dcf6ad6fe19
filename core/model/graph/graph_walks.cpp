// Walks over the construction graph and small queries on it.
#include "core/model/graph/graph_walks.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/sketches.h"

std::int32_t NestedEvaluationDepth = 0;
std::int32_t CurrentLineStyle = 0;

namespace {

// The walks keep their callback in one place: they are not re-entrant.
VisitCallback WalkCallback = nullptr;
void* WalkData = nullptr;

void StepAncestors(ObjectRecord* object) {
  if (!WalkCallback(object, WalkData)) return;
  for (std::uint16_t i = PointerListLength(object->parents); i-- > 0;) StepAncestors(ObjectParent(object, i));
}

void StepDescendants(ObjectRecord* object) {
  if (!WalkCallback(object, WalkData)) return;
  for (std::uint16_t i = PointerListLength(object->children); i-- > 0;) {
    StepDescendants(static_cast<ObjectRecord*>(PointerListAt(object->children, i)));
  }
}

}  // namespace

void VisitAncestors(bool includeSelf, ObjectRecord* object, VisitCallback callback, void* data) {
  WalkCallback = callback;
  WalkData = data;
  if (includeSelf) {
    StepAncestors(object);
  } else {
    const std::uint16_t count = PointerListLength(object->parents);
    for (std::uint16_t i = 0; i < count; ++i) StepAncestors(ObjectParent(object, i));
  }
}

void VisitDescendants(bool includeSelf, ObjectRecord* object, VisitCallback callback, void* data) {
  WalkCallback = callback;
  WalkData = data;
  if (includeSelf) {
    StepDescendants(object);
  } else {
    const std::uint16_t count = PointerListLength(object->children);
    for (std::uint16_t i = 0; i < count; ++i) StepDescendants(static_cast<ObjectRecord*>(PointerListAt(object->children, i)));
  }
}

bool SetVisitMark(ObjectRecord* object, std::uint32_t value) {
  if (object->visitStamp == value) return false;
  object->visitStamp = value;
  return true;
}

void ReverseObjectChain(ObjectRecord** chainHead) {
  ObjectRecord* reversed = nullptr;
  for (ObjectRecord* each = *chainHead; each != nullptr;) {
    ObjectRecord* next = each->chainLink;
    each->chainLink = reversed;
    reversed = each;
    each = next;
  }
  *chainHead = reversed;
}

namespace {

// ShortRectUnion, kept here where every recomputation passes.
inline void Join(ShortRect* rectangle, const ShortRect& add) {
  if (add.left < rectangle->left) rectangle->left = add.left;
  if (add.top < rectangle->top) rectangle->top = add.top;
  if (add.right > rectangle->right) rectangle->right = add.right;
  if (add.bottom > rectangle->bottom) rectangle->bottom = add.bottom;
}

}  // namespace

void UnionObjectBounds(ShortRect* rectangle, const ObjectRecord* object) {
  if (object->defined == 0 || object->hidden != kShown) return;
  Join(rectangle, object->bounds);
  ShortRect label;
  if (object->label.shown != 0 && GetLabelRect(object, &label)) Join(rectangle, label);
}

bool HasShowingTextChild(ObjectRecord* object) {
  const std::uint16_t count = PointerListLength(object->children);
  for (std::uint16_t i = 0; i < count; ++i) {
    auto* child = static_cast<ObjectRecord*>(PointerListAt(object->children, i));
    if ((ActiveRules->construction(child->constructionIndex).flags & kShowsParentText) == 0) continue;
    if (child->hidden == kShown || HasShowingTextChild(child)) return true;
  }
  return false;
}

bool IsHiddenUnreferenced(ObjectRecord* object) {
  if (NestedEvaluationDepth == 0 && object->hidden == kShown) return false;
  if (NestedEvaluationDepth >= 2) return true;
  return !HasShowingTextChild(object);
}
