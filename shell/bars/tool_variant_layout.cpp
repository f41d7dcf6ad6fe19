/*
 * Integer geometry for a strip of count + 1 cells, with cell 0 nearest the anchor. Hit testing and
 * drawing positions are inverse views of the same cell pitch, so a change to one must be matched
 * in the other.
 */
#include "shell/bars/tool_variant_layout.h"

QRect VariantPopupGeometry(VariantOrientation orientation, QPoint anchor, int count, QSize dialogFrame,
                           const QRect& workArea) {
  const int x = anchor.x() + 1;
  switch (orientation) {
    case VariantOrientation::kRight:
      return QRect(x + 2, anchor.y(), kVariantCellWidth * count + 35, 2 * dialogFrame.height() + 30);
    case VariantOrientation::kLeft:
      // Moving left by count cells keeps cell 0 at the same screen x as in a rightward strip: for
      // anchor x 500, both put it at 504.
      return QRect(x - kVariantCellWidth * count + 2, anchor.y(), kVariantCellWidth * count + 35,
                   2 * dialogFrame.height() + 30);
    case VariantOrientation::kDown:
      break;
  }
  const int height = kVariantCellHeight * count + 36;
  int y = anchor.y();
  const int bottom = workArea.y() + workArea.height();
  // With count 3 the height is 123; an anchor y of 700 above a bottom of 768 moves to 644, and the
  // popup spans 645 up to 768.
  if (y + 1 + height > bottom) y = bottom - height - 1;
  return QRect(x + 2, y + 1, 2 * dialogFrame.width() + 29, height);
}

int VariantCellAt(VariantOrientation orientation, int count, QPoint client) {
  int cell = 0;
  bool across = false;
  switch (orientation) {
    case VariantOrientation::kRight:
      cell = client.x() / kVariantCellWidth;
      across = client.y() < 0 || client.y() > 30;
      break;
    case VariantOrientation::kLeft:
      // Cells count from the right: with count 3, x 90 gives cell 0 and x 10 gives cell 3.
      cell = count - client.x() / kVariantCellWidth;
      across = client.y() < 0 || client.y() > 30;
      break;
    case VariantOrientation::kDown:
      cell = client.y() / kVariantCellHeight;
      across = client.x() < 0 || client.x() > 31;
      break;
  }
  // Points left of or above the strip divide towards zero; they are outside as well.
  const int along = orientation == VariantOrientation::kDown ? client.y() : client.x();
  // A leftward strip gives a negative cell when x lies past its right end.
  if (across || along < 0 || cell < 0 || cell > count) return kNoVariantCell;
  return cell;
}

QPoint VariantCellPosition(VariantOrientation orientation, int count, int cell) {
  switch (orientation) {
    case VariantOrientation::kRight:
      return QPoint(kVariantCellWidth * cell + 1, 0);
    case VariantOrientation::kLeft:
      return QPoint(kVariantCellWidth * (count - cell) + 1, 0);
    case VariantOrientation::kDown:
      break;
  }
  return QPoint(1, kVariantCellHeight * cell);
}
