// Incremental layout and drawing of markup trees. Layout measures again only what is dirty, or
// whose children grew, shrank, came or went; a dirty root is laid out before it is drawn.
#pragma once

#include <cstdint>

#include "core/services/text_drawing.h"
#include "core/text/markup/markup_node.h"

// The root inherits its style from the context.
void MarkupLayout(MarkupNode* root, TextDrawContext* context);
// Draws with the root's left edge and baseline at the context's pen.
void MarkupDraw(MarkupNode* root, TextDrawContext* context);
// Recounts the positions of a dirty tree without measuring.
void MarkupCountPositions(MarkupNode* node);
// Lays out one dirty node and what below it is dirty; 1 when its metrics changed. The
// context's style is the node's effective style and is selected.
std::int32_t LayoutNode(MarkupNode* node, TextDrawContext* context);
// Whether the containers from a run up to the root of its tree and, where the run lies in an
// alternative, the choice showing it and that choice's containers up to root, are of kinds
// whose extent follows a run's width alone (sequences). choice is null when the run lies in
// root's own tree. It holds until the tree changes shape.
bool MarkupRunPathPlain(const MarkupNode* run, MarkupNode* choice, const MarkupNode* root);
inline constexpr std::int32_t kMarkupFullLayoutNeeded = -0x7FFFFFFF - 1;
inline constexpr std::int32_t kMarkupRunKept = kMarkupFullLayoutNeeded + 1;
// Writes the text of a laid-out run on a plain path and lays the run out alone. When its extent
// stays as it was, nothing but the run is touched; when only its width and character count
// changed and its containers are laid out, what follows it moves and the containers' extents
// follow, which leaves every node as a full layout would. Answers the change in width;
// kMarkupFullLayoutNeeded with the run and the choice marked for a full layout; kMarkupRunKept
// when memory is short (the old text and layout stay). The context is as LayoutNode's for the
// run.
std::int32_t MarkupRewriteLaidOutRun(MarkupNode* run, const char* text, MarkupNode* choice, MarkupNode* root,
                                     TextDrawContext* context);
// The style a parent gives one child: the context style merged with the parent's change.
void MarkupChildContextStyle(MarkupNode* node, MarkupNode* child, const TextStyle* contextStyle, TextStyle* out);
// Draws a child with the pen moved by its offsets.
void DrawChildAtOffset(MarkupNode* child, TextDrawContext* context);
