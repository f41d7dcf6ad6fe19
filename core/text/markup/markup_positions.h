// Character positions of a markup tree and what is built on them: hit testing, carets, words,
// selection highlights, splitting, removing and inserting ranges, line breaks, and the style
// and alignment of a range. A position counts from the start of the root, not of the node at
// hand. Operations that depend on sizes re-run layout first if the tree has changed.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"
#include "core/services/text_drawing.h"
#include "core/text/markup/markup_node.h"

struct MarkupWalker;

std::int32_t MarkupNodePosition(MarkupNode* node);
// Descends through kinds whose caret at the end lies in the last child, adding their offsets.
MarkupNode* MarkupLastLeaf(MarkupNode* node, ShortPoint* offset);
MarkupNode* MarkupDeepestLastLeaf(MarkupNode* node);

// The leaf that answered goes to *leaf when one is asked for.
void PositionAtPoint(MarkupNode* root, TextDrawContext* context, ShortPoint point, std::int32_t* position,
                     std::int32_t* pastMiddle, MarkupNode** leaf = nullptr);
void CaretPointsAt(MarkupNode* root, TextDrawContext* context, std::int32_t position, ShortPoint* top,
                   ShortPoint* bottom);
void FindWordAt(MarkupNode* root, TextDrawContext* context, std::int32_t position, std::int32_t* start,
                std::int32_t* end, bool lookBefore);
void DrawSelectionHighlight(MarkupNode* root, TextDrawContext* context, std::int32_t start, std::int32_t end);

// The roots passed in/out may be replaced: callers keep the returned root.
// The boundary's position (positions past the end give the end); -1 when
// memory ran short or there is no tree.
std::int32_t MarkupSplitAt(MarkupNode** root, TextDrawContext* context, std::int32_t position, MarkupNode** leaf,
                           bool* atStart);
// 1 on success; 0 when out of memory, in which case the replacement is freed. On return start and
// end both hold where the caret goes; *removed, if asked for, gets the cut-out part.
std::int32_t MarkupRemoveRange(MarkupNode** root, std::int32_t* start, std::int32_t* end, TextDrawContext* context,
                               MarkupNode* replacement, MarkupNode** removed);
// 0 (and the subtree freed) when it could not be placed.
std::int32_t MarkupInsertSubtree(MarkupNode** root, std::int32_t position, TextDrawContext* context,
                                 MarkupNode* subtree, bool layOut);
std::int32_t MarkupInsertSubtreeLaidOut(MarkupNode** root, std::int32_t position, TextDrawContext* context,
                                        MarkupNode* subtree);
std::int32_t MarkupInsertLineBreak(MarkupNode** root, std::int32_t position, TextDrawContext* context,
                                   bool allowBeside);
void MarkupApplyStyleToRange(MarkupNode** root, TextDrawContext* context, std::int32_t start, std::int32_t end,
                             const TextStyle* change);
void MarkupCommonStyle(MarkupNode* root, TextDrawContext* context, std::int32_t start, std::int32_t end,
                       TextStyle* style);
std::int32_t MarkupSetLineAlignment(MarkupNode* root, TextDrawContext* context, std::int32_t start,
                                    std::int32_t end, std::int32_t alignment);
std::int32_t MarkupNeedsGrouping(MarkupNode* node);

// Shared by the kinds' hit tests: clamps the point into *node's box and asks its operation.
std::int32_t HitChildClamped(MarkupNode** node, TextDrawContext* context, std::int32_t h, std::int32_t v,
                             std::int32_t* pastMiddle);
void FreeWalkerHalves(MarkupWalker* walker);
