// 16-bit sketch coordinates: points (h to the right, v downward) and rectangles given by left, top,
// right and bottom. The empty one (left = top = 0x7FFF, right = bottom = 0x8000) is the starting
// value of every bounds accumulation: its union with any rectangle is that one.
#pragma once

#include <cstdint>

struct ShortPoint {
  std::int16_t h;
  std::int16_t v;
};

struct ShortRect {
  std::int16_t left;
  std::int16_t top;
  std::int16_t right;
  std::int16_t bottom;
};

inline constexpr std::int16_t kEmptyRectLow = 0x7FFF;
inline constexpr std::int16_t kEmptyRectHigh = -0x8000;
inline constexpr ShortRect kEmptyShortRect{kEmptyRectLow, kEmptyRectLow, kEmptyRectHigh, kEmptyRectHigh};

void ShortRectSetEmpty(ShortRect* rect);
bool ShortRectIsEmpty(const ShortRect* rect);
// Inline, with ShortRectsOverlap: a drawing pass asks both of every object it looks at.
inline void ShortRectUnion(const ShortRect* source, ShortRect* target) {
  if (source->left < target->left) target->left = source->left;
  if (source->top < target->top) target->top = source->top;
  if (source->right > target->right) target->right = source->right;
  if (source->bottom > target->bottom) target->bottom = source->bottom;
}
bool ShortRectIntersect(const ShortRect* source, ShortRect* target);
inline bool ShortRectsOverlap(const ShortRect* a, const ShortRect* b) {
  const std::int16_t left = a->left > b->left ? a->left : b->left;
  const std::int16_t right = a->right < b->right ? a->right : b->right;
  const std::int16_t top = a->top > b->top ? a->top : b->top;
  const std::int16_t bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
  return left < right && top < bottom;
}
bool ShortRectContainsPoint(ShortPoint point, const ShortRect* rect);
void ShortRectInset(ShortRect* rect, std::int16_t dh, std::int16_t dv);
bool ShortRectInside(const ShortRect* inner, const ShortRect* outer);

inline bool operator==(ShortPoint a, ShortPoint b) { return a.h == b.h && a.v == b.v; }
inline bool operator==(const ShortRect& a, const ShortRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
