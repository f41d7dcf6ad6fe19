// Normalizing brings a tree to its canonical shape after it was built or edited: sequences
// flattened, neighbouring runs joined, empty pieces dropped, spans that change nothing removed.
// Each kind's operation makes one change per call; the loop runs to a fixed point.
#pragma once

#include "core/foundation/text_style.h"
#include "core/text/markup/markup_node.h"

// Returns the new root (null style: all inherited). Callers keep the returned root. A root still
// marked for normalizing afterwards (needsNormalize) tells that memory ran out part-way: the tree
// is whole and reads as before, a part of it left in a form a later run brings to its shape.
MarkupNode* MarkupNormalize(MarkupNode* root, const TextStyle* style);
