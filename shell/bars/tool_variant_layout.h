// Where the strip of tool variants opens and which cell the pointer is over, for its three
// orientations: cells to the right of the anchor, to the left, or downward.
#pragma once

#include <QRect>

enum class VariantOrientation : int { kRight = 0, kLeft = 1, kDown = 2 };

inline constexpr int kVariantCellWidth = 28;
inline constexpr int kVariantCellHeight = 29;
inline constexpr int kNoVariantCell = -1;

// The popup's rectangle in screen pixels for a group of count entries opened at the anchor;
// dialogFrame is the thickness of a dialog frame. A downward strip that would run off the bottom of
// the work area is shifted up so that it ends at that edge.
QRect VariantPopupGeometry(VariantOrientation orientation, QPoint anchor, int count, QSize dialogFrame,
                           const QRect& workArea);
// Which cell a client point is over: 0 for the group itself, 1..count for a variant, -1 for none.
int VariantCellAt(VariantOrientation orientation, int count, QPoint client);
// The client position of cell i.
QPoint VariantCellPosition(VariantOrientation orientation, int count, int cell);
