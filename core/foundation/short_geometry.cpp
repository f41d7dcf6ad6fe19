/*
 * Tests rectangles and edits them in place. Containment counts points on all four edges as inside,
 * while emptiness asks for positive width and height, so a zero-width rectangle is empty yet can
 * contain points.
 */
#include "core/foundation/short_geometry.h"

#include <algorithm>

void ShortRectSetEmpty(ShortRect* rect) { *rect = kEmptyShortRect; }

bool ShortRectIsEmpty(const ShortRect* rect) { return !(rect->bottom > rect->top && rect->right > rect->left); }

bool ShortRectIntersect(const ShortRect* source, ShortRect* target) {
  target->left = std::max(source->left, target->left);
  target->top = std::max(source->top, target->top);
  target->right = std::min(source->right, target->right);
  target->bottom = std::min(source->bottom, target->bottom);
  // Rectangles that merely touch, one's right at 10 and the other's left at 10, leave zero width
  // and so do not intersect; target then becomes the value a union can start from.
  if (ShortRectIsEmpty(target)) {
    ShortRectSetEmpty(target);
    return false;
  }
  return true;
}

bool ShortRectContainsPoint(ShortPoint point, const ShortRect* rect) {
  return rect->left <= point.h && point.h <= rect->right && rect->top <= point.v && point.v <= rect->bottom;
}

void ShortRectInset(ShortRect* rect, std::int16_t dh, std::int16_t dv) {
  // Negative amounts grow the rectangle. Insetting 0..10 by 6 gives 6..4, which tests as empty but
  // is not reset to the standard empty value.
  rect->left = static_cast<std::int16_t>(rect->left + dh);
  rect->right = static_cast<std::int16_t>(rect->right - dh);
  rect->top = static_cast<std::int16_t>(rect->top + dv);
  rect->bottom = static_cast<std::int16_t>(rect->bottom - dv);
}

bool ShortRectInside(const ShortRect* inner, const ShortRect* outer) {
  // The standard empty rectangle passes as inside any other, its edges being the extreme values.
  return inner->left >= outer->left && inner->top >= outer->top && inner->right <= outer->right &&
         inner->bottom <= outer->bottom;
}
