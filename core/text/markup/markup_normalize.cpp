#include "core/text/markup/markup_normalize.h"

#include "core/text/markup/markup_element_class.h"
#include "core/text/markup/markup_layout.h"

MarkupNode* MarkupNormalize(MarkupNode* node, const TextStyle* style) {
  TextStyle inherited;
  if (style != nullptr) {
    inherited = *style;
  } else {
    TextStyleInit(&inherited, 0);
  }
  do {
    const MarkupElementClass* elementClass = MarkupClassOf(node);
    bool changed = false;
    MarkupNode** link = &node->firstChild;
    while (*link != nullptr) {
      MarkupNode* child = *link;
      MarkupNode* following = child->next;
      // Detached while it is processed, then relinked in the same place.
      child->parent = nullptr;
      child->next = nullptr;
      if (child->needsNormalize != 0) {
        const bool wasDirty = child->dirty != kMarkupClean;
        TextStyle childStyle;
        MarkupChildContextStyle(node, child, &inherited, &childStyle);
        MarkupNode* result = MarkupNormalize(child, &childStyle);
        if (result != child && wasDirty) changed = true;
        child = result;
      }
      if (child->dirty != kMarkupClean) changed = true;
      child->parent = node;
      child->next = following;
      *link = child;
      link = &child->next;
    }
    if (changed) MarkupMarkDirty(node);
    node->needsNormalize = 0;
    if (elementClass->normalize != nullptr) node = elementClass->normalize(node, &inherited);
  } while (node->needsNormalize != 0);
  return node;
}
