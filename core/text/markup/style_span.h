// Style spans (S): give their content a TextStyle change over the style they inherit.
#pragma once

#include "core/foundation/text_style.h"
#include "core/text/markup/markup_node.h"

struct StyleSpanNode {
  MarkupNode node;
  TextStyle style;
};

// A new span with the style around node (in node's place); null when memory is short.
MarkupNode* WrapInStyleSpan(MarkupNode* node, const TextStyle* style);
