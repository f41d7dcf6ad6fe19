#include "platform/winapi/span_set.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace winapi {

namespace {

bool Before(const Span& a, const Span& b) { return a.top != b.top ? a.top < b.top : a.x0 < b.x0; }

// Merges the overlapping and touching spans of sorted spans that share their rows, in place;
// the spans kept end at the returned count.
std::size_t MergeWithinBands(std::vector<Span>& spans) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (out > 0 && spans[out - 1].top == spans[i].top && spans[i].x0 <= spans[out - 1].x1) {
      spans[out - 1].x1 = std::max(spans[out - 1].x1, spans[i].x1);
    } else {
      spans[out++] = spans[i];
    }
  }
  return out;
}

// Whether the count spans from a and from b have the same columns.
bool SameColumns(const Span* a, const Span* b, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    if (a[k].x0 != b[k].x0 || a[k].x1 != b[k].x1) return false;
  }
  return true;
}

// The end of the band that begins at spans[start].
std::size_t BandEnd(const std::vector<Span>& spans, std::size_t start) {
  std::size_t end = start;
  while (end < spans.size() && spans[end].top == spans[start].top) ++end;
  return end;
}

bool Inside(bool inA, bool inB, int mode) {
  switch (mode) {
    case RGN_AND: return inA && inB;
    case RGN_OR: return inA || inB;
    case RGN_XOR: return inA != inB;
    case RGN_DIFF: return inA && !inB;
    default: return inA;
  }
}

}  // namespace

void SpanSet::Normalize() {
  if (!inOrder_) SortAndMerge();
  if (!joined_) JoinAlikeBands();
  inOrder_ = true;
  joined_ = true;
}

void SpanSet::SortAndMerge() {
  if (!singleRows_) {
    // Spans of different heights are cut at every row where any span begins or ends, so that
    // the pieces fall into bands of their own.
    std::vector<std::int32_t> edges;
    edges.reserve(2 * spans_.size());
    for (const Span& s : spans_) {
      edges.push_back(s.top);
      edges.push_back(s.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<Span> pieces;
    pieces.reserve(spans_.size());
    for (const Span& s : spans_) {
      for (auto k = std::lower_bound(edges.begin(), edges.end(), s.top); *k < s.bottom; ++k) {
        pieces.push_back(Span{*k, *(k + 1), s.x0, s.x1});
      }
    }
    spans_ = std::move(pieces);
  }
  // Shapes mostly add their spans in order already.
  if (!std::is_sorted(spans_.begin(), spans_.end(), Before)) std::sort(spans_.begin(), spans_.end(), Before);
  spans_.resize(MergeWithinBands(spans_));
  joined_ = false;
}

void SpanSet::JoinAlikeBands() {
  std::size_t out = 0;
  std::size_t previous = 0;
  std::size_t previousCount = 0;
  for (std::size_t i = 0; i < spans_.size();) {
    const std::size_t end = BandEnd(spans_, i);
    const std::size_t count = end - i;
    if (previousCount == count && spans_[previous].bottom == spans_[i].top &&
        SameColumns(&spans_[previous], &spans_[i], count)) {
      for (std::size_t k = 0; k < count; ++k) spans_[previous + k].bottom = spans_[i].bottom;
    } else {
      std::copy(spans_.begin() + static_cast<std::ptrdiff_t>(i), spans_.begin() + static_cast<std::ptrdiff_t>(end),
                spans_.begin() + static_cast<std::ptrdiff_t>(out));
      previous = out;
      previousCount = count;
      out += count;
    }
    i = end;
  }
  spans_.resize(out);
}

void SpanSet::EndBand(std::size_t start, std::size_t* previousStart) {
  const std::size_t count = spans_.size() - start;
  if (count == 0) return;
  if (*previousStart < start) {
    const Span* before = &spans_[*previousStart];
    if (start - *previousStart == count && before->bottom == spans_[start].top &&
        SameColumns(before, &spans_[start], count)) {
      for (std::size_t k = 0; k < count; ++k) spans_[*previousStart + k].bottom = spans_[start].bottom;
      spans_.resize(start);
      return;
    }
  }
  *previousStart = start;
}

std::span<const Span> SpanSet::RowSpans(std::int32_t y) const {
  // Bands lie apart top to bottom, so the spans' bottoms rise along the list.
  const auto first =
      std::upper_bound(spans_.begin(), spans_.end(), y, [](std::int32_t row, const Span& s) { return row < s.bottom; });
  if (first == spans_.end() || first->top > y) return {};
  auto last = first;
  while (last != spans_.end() && last->top == first->top) ++last;
  return {&*first, static_cast<std::size_t>(last - first)};
}

SpanSet SpanSet::Combine(const SpanSet& a, const SpanSet& b, int mode) {
  SpanSet result;
  Combine(a, b, mode, &result);
  return result;
}

void SpanSet::Combine(const SpanSet& a, const SpanSet& b, int mode, SpanSet* out) {
  out->Clear();
  const auto& sa = a.spans_;
  const auto& sb = b.spans_;
  constexpr std::int64_t kPast = std::int64_t{INT32_MAX} + 1;
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t ia = BandEnd(sa, 0);
  std::size_t jb = BandEnd(sb, 0);
  std::size_t previousBand = static_cast<std::size_t>(-1);
  std::int64_t done = INT64_MIN;  // the rows above this one are worked out
  while (i < sa.size() || j < sb.size()) {
    const std::int64_t topA = i < sa.size() ? sa[i].top : kPast;
    const std::int64_t topB = j < sb.size() ? sb[j].top : kPast;
    const std::int64_t y = std::max(done, std::min(topA, topB));
    const bool inA = topA <= y;
    const bool inB = topB <= y;
    // The rows down to the next place where either set begins or ends a band are all alike.
    const std::int64_t end = std::min(inA ? sa[i].bottom : topA, inB ? sb[j].bottom : topB);
    // The band's edges of each set run left to right (its spans are apart), so the two lists are
    // merged: edge k of a set is a start when k is even and an end when it is odd.
    const std::size_t edgesA = inA ? 2 * (ia - i) : 0;
    const std::size_t edgesB = inB ? 2 * (jb - j) : 0;
    auto edgeA = [&](std::size_t k) { return (k & 1) ? sa[i + k / 2].x1 : sa[i + k / 2].x0; };
    auto edgeB = [&](std::size_t k) { return (k & 1) ? sb[j + k / 2].x1 : sb[j + k / 2].x0; };
    const std::size_t bandStart = out->spans_.size();
    std::size_t ka = 0;
    std::size_t kb = 0;
    bool inside = false;
    std::int32_t start = 0;
    while (ka < edgesA || kb < edgesB) {
      const std::int32_t x = kb >= edgesB || (ka < edgesA && edgeA(ka) <= edgeB(kb)) ? edgeA(ka) : edgeB(kb);
      while (ka < edgesA && edgeA(ka) == x) ++ka;
      while (kb < edgesB && edgeB(kb) == x) ++kb;
      // Past an odd number of edges a set is entered.
      const bool now = Inside((ka & 1) != 0, (kb & 1) != 0, mode);
      if (now && !inside) start = x;
      if (!now && inside) {
        out->spans_.push_back(Span{static_cast<std::int32_t>(y), static_cast<std::int32_t>(end), start, x});
        if (end != y + 1) out->singleRows_ = false;
      }
      inside = now;
    }
    out->EndBand(bandStart, &previousBand);
    done = end;
    if (inA && sa[i].bottom <= done) {
      i = ia;
      ia = BandEnd(sa, i);
    }
    if (inB && sb[j].bottom <= done) {
      j = jb;
      jb = BandEnd(sb, j);
    }
  }
}

bool SpanSet::Offset(std::int32_t dx, std::int32_t dy) {
  if (spans_.empty()) return true;
  const RECT box = Bounds();
  auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  if (!fits(std::int64_t{box.left} + dx) || !fits(std::int64_t{box.right} + dx) || !fits(std::int64_t{box.top} + dy) ||
      !fits(std::int64_t{box.bottom} + dy)) {
    return false;
  }
  for (Span& s : spans_) {
    s.top += dy;
    s.bottom += dy;
    s.x0 += dx;
    s.x1 += dx;
  }
  return true;
}

bool SpanSet::Contains(std::int32_t x, std::int32_t y) const {
  for (const Span& s : RowSpans(y)) {
    if (x >= s.x0 && x < s.x1) return true;
  }
  return false;
}

RECT SpanSet::Bounds() const {
  if (spans_.empty()) return RECT{0, 0, 0, 0};
  RECT r{spans_.front().x0, spans_.front().top, spans_.front().x1, spans_.front().bottom};
  for (const Span& s : spans_) {
    r.left = std::min(r.left, s.x0);
    r.top = std::min(r.top, s.top);
    r.right = std::max(r.right, s.x1);
    r.bottom = std::max(r.bottom, s.bottom);
  }
  return r;
}

std::uint64_t SpanSet::PixelCount() const {
  std::uint64_t count = 0;
  for (const Span& s : spans_) {
    count += static_cast<std::uint64_t>(std::int64_t{s.x1} - s.x0) * static_cast<std::uint64_t>(std::int64_t{s.bottom} - s.top);
  }
  return count;
}

bool operator==(const SpanSet& a, const SpanSet& b) {
  if (a.spans_.size() != b.spans_.size()) return false;
  for (std::size_t i = 0; i < a.spans_.size(); ++i) {
    const Span& p = a.spans_[i];
    const Span& q = b.spans_[i];
    if (p.top != q.top || p.bottom != q.bottom || p.x0 != q.x0 || p.x1 != q.x1) return false;
  }
  return true;
}

}  // namespace winapi
