// Overline marks that the O field of a style asks for over a leaf: a bar, an arrow to the right,
// arrows both ways, or an arc. Drawn with strokes in the text colour.
#pragma once

#include <cstdint>

#include "core/services/text_drawing.h"
#include "core/text/markup/markup_node.h"

// Height the mark adds to a leaf of the given width in the context's style.
std::int32_t OverlineMarkHeight(std::int32_t width, const TextDrawContext* context);
void DrawOverlineMark(MarkupNode* node, TextDrawContext* context);
