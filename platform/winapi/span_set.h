// A set of pixels kept as horizontal spans: the coverage of a shape before it is painted (so
// that every pixel is combined once, however many pieces of the shape cover it) and the area of
// a region. A span covers one run of columns on a run of rows, so that rows alike are kept once:
// a rectangle of any height is one span, and a clip or region costs memory by its shape.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/winapi/gdi_types.h"

namespace winapi {

// Columns [x0, x1) of the rows [top, bottom).
struct Span {
  std::int32_t top;
  std::int32_t bottom;
  std::int32_t x0;
  std::int32_t x1;
};

class SpanSet {
 public:
  // Spans may be added in any order and may overlap until Normalize is called. A normalized set
  // is a list of bands, top to bottom: the spans of a band share their rows, run left to right
  // apart from one another, and two bands that meet differ in their columns.
  void Add(std::int32_t y, std::int32_t x0, std::int32_t x1) {
    // A row is one above its end, which a 32-bit bottom cannot hold for the last row.
    if (x0 >= x1 || y == INT32_MAX) return;
    if (!spans_.empty()) {
      Span& last = spans_.back();
      // A span that carries on the last one to the right (a line walked pixel by pixel) grows it.
      if (y == last.top && last.bottom == y + 1 && x0 == last.x1) {
        last.x1 = x1;
        return;
      }
    }
    Append(Span{y, y + 1, x0, x1});
  }
  void AddRect(const RECT& rect) {
    if (rect.left < rect.right && rect.top < rect.bottom) Append(Span{rect.top, rect.bottom, rect.left, rect.right});
  }
  // Sorts, merges overlapping and touching spans and joins bands that meet and are alike.
  void Normalize();
  void Clear() {
    spans_.clear();
    inOrder_ = true;
    joined_ = true;
    singleRows_ = true;
  }
  bool Empty() const { return spans_.empty(); }
  const std::vector<Span>& Spans() const { return spans_; }
  // The spans of a normalized set that cover row y, left to right.
  std::span<const Span> RowSpans(std::int32_t y) const;

  // Set operations of two normalized sets (a normalized result).
  static SpanSet Combine(const SpanSet& a, const SpanSet& b, int mode);  // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF
  // The same into a set whose memory is kept from one use to the next; out is neither a nor b.
  static void Combine(const SpanSet& a, const SpanSet& b, int mode, SpanSet* out);
  // Moves the set; false, and the set left as it was, when it would leave the 32-bit plane.
  [[nodiscard]] bool Offset(std::int32_t dx, std::int32_t dy);
  bool Contains(std::int32_t x, std::int32_t y) const;
  // The smallest rectangle around the set; all zero when empty.
  RECT Bounds() const;
  std::uint64_t PixelCount() const;
  // Whether a normalized set is one rectangle.
  bool IsRectangle() const { return spans_.size() == 1; }

  friend bool operator==(const SpanSet& a, const SpanSet& b);

 private:
  void Append(const Span& span) {
    if (!spans_.empty()) {
      const Span& last = spans_.back();
      const bool sameBand = span.top == last.top && span.bottom == last.bottom;
      if (!(span.top >= last.bottom || (sameBand && span.x0 > last.x1))) inOrder_ = false;
      // A band that meets the one before may repeat it: joining them is left to Normalize.
      if (span.top == last.bottom) joined_ = false;
    }
    if (span.bottom != span.top + 1) singleRows_ = false;
    spans_.push_back(span);
  }
  // Spans in order of their rows, then their columns, with their overlaps merged.
  void SortAndMerge();
  // Joins each band to the band above it where they meet and have the same columns.
  void JoinAlikeBands();
  // Ends the band begun at spans_[start], joining it to the band before when they are alike.
  void EndBand(std::size_t start, std::size_t* previousStart);

  std::vector<Span> spans_;
  bool inOrder_ = true;     // sorted by rows and columns, spans apart, bands apart
  bool joined_ = true;      // no two bands that meet may be alike
  bool singleRows_ = true;  // every span one row high
};

}  // namespace winapi
