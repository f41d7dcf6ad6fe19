// Incremental layout and drawing of markup trees. Layout re-measures only dirty nodes and those
// whose children changed size or number; drawing lays out first when the root is dirty.
#pragma once

#include <cstdint>

#include "core/services/text_drawing.h"
#include "core/text/markup_node.h"

// The context's style is the style the root inherits.
void MarkupLayout(MarkupNode* root, TextDrawContext* context);
// Draws with the root's left edge and baseline at the context's pen.
void MarkupDraw(MarkupNode* root, TextDrawContext* context);
// Recounts the positions of a dirty tree without measuring.
void MarkupCountPositions(MarkupNode* node);
// Lays out one dirty node and what below it is dirty; 1 when its metrics changed. The
// context's style is the node's effective style and is selected.
std::int32_t LayoutNode(MarkupNode* node, TextDrawContext* context);
// The style a parent gives one child: the context style merged with the parent's change.
void MarkupChildContextStyle(MarkupNode* node, MarkupNode* child, const TextStyle* contextStyle, TextStyle* out);
// Draws a child with the pen moved by its offsets.
void DrawChildAtOffset(MarkupNode* child, TextDrawContext* context);
