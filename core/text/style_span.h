// Style spans (S): give their content a TextStyle change over the style they inherit.
#pragma once

#include "core/foundation/text_style.h"
#include "core/text/markup_node.h"

struct StyleSpanNode {
  MarkupNode node;
  TextStyle style;
};

// The span's style := change merged over it.
void StyleSpanMergeStyle(MarkupNode* span, const TextStyle* change);
// A new span with the style around node (in node's place); null when memory is short.
MarkupNode* WrapInStyleSpan(MarkupNode* node, const TextStyle* style);
