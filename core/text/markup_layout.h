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
// Whether a run, every container up to the root of its tree and, where the run lies in an
// alternative, the choice showing it and that choice's containers up to root are laid out and
// of kinds whose extent follows a run's width alone (sequences). choice is null when the run
// lies in root's own tree.
bool MarkupRunLaidOut(const MarkupNode* run, MarkupNode* choice, const MarkupNode* root);
inline constexpr std::int32_t kMarkupFullLayoutNeeded = -0x7FFFFFFF - 1;
// After the text of a run for which MarkupRunLaidOut held was rewritten: lays out the run alone
// and, when only its width and character count changed, moves what follows it and the extents
// of its containers, which leaves every node as a full layout would. Answers the change in
// width, or kMarkupFullLayoutNeeded with the run and the choice marked for a full layout. The
// context is as LayoutNode's for the run.
std::int32_t MarkupLayoutRewrittenRun(MarkupNode* run, MarkupNode* choice, MarkupNode* root,
                                      TextDrawContext* context);
// The style a parent gives one child: the context style merged with the parent's change.
void MarkupChildContextStyle(MarkupNode* node, MarkupNode* child, const TextStyle* contextStyle, TextStyle* out);
// Draws a child with the pen moved by its offsets.
void DrawChildAtOffset(MarkupNode* child, TextDrawContext* context);
