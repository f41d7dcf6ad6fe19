// Walks over the construction graph and small queries on it.
#include "core/model/graph/graph_walks.h"

#include "core/foundation/core_state_registry.h"
#include "core/foundation/growing_array.h"
#include "core/model/graph/construction_rules.h"
#include "core/model/graph/sketches.h"
#include "core/model/objects/curves.h"
#include "core/model/sketch/object_label_block.h"

// New objects are drawn thin until the line style command picks another style.
std::int32_t CurrentLineStyle = kFirstLineStyle;
CORE_STATE(CurrentLineStyle);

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
  if (ObjectLabelShown(object) != 0 && GetLabelRect(object, &label)) Join(rectangle, label);
}

bool HasShowingTextChild(ObjectRecord* object) {
  // Texts that show a text may be nested to any depth: an explicit stack of those still to look
  // into. Without memory for it the answer is yes, which only keeps a text up to date.
  GrowingArray<ObjectRecord*> pending;
  if (!pending.Append(object)) return true;
  while (!pending.Empty()) {
    ObjectRecord* each = pending.Back();
    pending.Pop();
    const std::uint32_t count = PointerListLength(each->children);
    for (std::uint32_t i = 0; i < count; ++i) {
      auto* child = static_cast<ObjectRecord*>(PointerListAt(each->children, i));
      if ((ActiveRules->construction(child->constructionIndex).flags & kShowsParentText) == 0) continue;
      if (child->hidden == kShown) return true;
      if (!pending.Append(child)) return true;
    }
  }
  return false;
}

// While loci, plots and iterations evaluate hypothetically, texts that nothing shown reads wait,
// and inside a nested evaluation no text is refreshed at all.
bool IsHiddenUnreferenced(ObjectRecord* object) {
  if (NestedEvaluationDepth >= 2) return true;
  if (NestedEvaluationDepth == 0 && object->hidden == kShown) return false;
  return !HasShowingTextChild(object);
}
