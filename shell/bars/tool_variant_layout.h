// Where the strip of tool variants opens and which cell the pointer is over, for its three
// orientations: cells to the right of the anchor, to the left, or downward.
#pragma once

#include <QRect>

enum class VariantOrientation : int { kRight = 0, kLeft = 1, kDown = 2 };

inline constexpr int kVariantCellWidth = 28;
inline constexpr int kVariantCellHeight = 29;
inline constexpr int kNoVariantCell = -1;

// The popup's rectangle in screen pixels for a group of count entries opened at the anchor;
// dialogFrame is the thickness of a dialog frame. A downward strip that would pass the bottom of
// the work area is moved up to end there.
QRect VariantPopupGeometry(VariantOrientation orientation, QPoint anchor, int count, QSize dialogFrame,
                           const QRect& workArea);
// The cell under a client point: 0 the group's own cell, 1..count its variants, -1 none.
int VariantCellAt(VariantOrientation orientation, int count, QPoint client);
// The client position of cell i.
QPoint VariantCellPosition(VariantOrientation orientation, int count, int cell);
