// A set of pixels kept as horizontal spans, row by row: the coverage of a shape before it is
// painted (so that every pixel is combined once, however many pieces of the shape cover it) and
// the area of a region.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/winapi/gdi_types.h"

struct Span {
  std::int32_t y;
  std::int32_t x0;  // first pixel
  std::int32_t x1;  // one past the last pixel
};

class SpanSet {
 public:
  // Spans may be added in any order and may overlap until Normalize is called.
  void Add(std::int32_t y, std::int32_t x0, std::int32_t x1) {
    if (x0 >= x1) return;
    if (!spans_.empty()) {
      Span& last = spans_.back();
      // A span that carries on the last one to the right (a line walked pixel by pixel) grows it.
      if (y == last.y && x0 == last.x1) {
        last.x1 = x1;
        return;
      }
      // Spans added in order, apart from one another, keep the set normalized as it grows.
      if (inOrder_) inOrder_ = y > last.y || (y == last.y && x0 > last.x1);
    }
    spans_.push_back({y, x0, x1});
  }
  void AddRect(const RECT& rect);
  // Sorts by row and column and merges overlapping and touching spans.
  void Normalize();
  void Clear() {
    spans_.clear();
    inOrder_ = true;
  }
  bool Empty() const { return spans_.empty(); }
  const std::vector<Span>& Spans() const { return spans_; }

  // Set operations of two normalized sets (a normalized result).
  static SpanSet Combine(const SpanSet& a, const SpanSet& b, int mode);  // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF
  // The same into a set whose memory is kept from one use to the next; out is neither a nor b.
  static void Combine(const SpanSet& a, const SpanSet& b, int mode, SpanSet* out);
  void Offset(std::int32_t dx, std::int32_t dy);
  bool Contains(std::int32_t x, std::int32_t y) const;
  // The smallest rectangle around the set; all zero when empty.
  RECT Bounds() const;
  std::int64_t PixelCount() const;
  // 1 rectangle or more, as region results count them.
  bool IsRectangle() const;

  friend bool operator==(const SpanSet& a, const SpanSet& b);

 private:
  std::vector<Span> spans_;
  bool inOrder_ = true;
};
