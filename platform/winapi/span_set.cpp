#include "platform/winapi/span_set.h"

#include <algorithm>

void SpanSet::AddRect(const RECT& rect) {
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) Add(y, rect.left, rect.right);
}

void SpanSet::Normalize() {
  if (inOrder_) return;
  auto before = [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; };
  // Shapes mostly add their spans in order already.
  if (!std::is_sorted(spans_.begin(), spans_.end(), before)) std::sort(spans_.begin(), spans_.end(), before);
  std::size_t out = 0;
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    if (out > 0 && spans_[out - 1].y == spans_[i].y && spans_[i].x0 <= spans_[out - 1].x1) {
      spans_[out - 1].x1 = std::max(spans_[out - 1].x1, spans_[i].x1);
    } else {
      spans_[out++] = spans_[i];
    }
  }
  spans_.resize(out);
  inOrder_ = true;
}

namespace {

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

SpanSet SpanSet::Combine(const SpanSet& a, const SpanSet& b, int mode) {
  SpanSet result;
  Combine(a, b, mode, &result);
  return result;
}

void SpanSet::Combine(const SpanSet& a, const SpanSet& b, int mode, SpanSet* out) {
  out->Clear();
  const auto& sa = a.spans_;
  const auto& sb = b.spans_;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < sa.size() || j < sb.size()) {
    const std::int32_t y = (j >= sb.size() || (i < sa.size() && sa[i].y <= sb[j].y)) ? sa[i].y : sb[j].y;
    std::size_t ia = i;
    while (ia < sa.size() && sa[ia].y == y) ++ia;
    std::size_t jb = j;
    while (jb < sb.size() && sb[jb].y == y) ++jb;
    // The row's edges of each set run left to right (normalized spans are apart), so the two
    // lists are merged: edge k of a set is a start when k is even and an end when it is odd.
    const std::size_t edgesA = 2 * (ia - i);
    const std::size_t edgesB = 2 * (jb - j);
    auto edgeA = [&](std::size_t k) { return (k & 1) ? sa[i + k / 2].x1 : sa[i + k / 2].x0; };
    auto edgeB = [&](std::size_t k) { return (k & 1) ? sb[j + k / 2].x1 : sb[j + k / 2].x0; };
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
      if (!now && inside) out->Add(y, start, x);
      inside = now;
    }
    i = ia;
    j = jb;
  }
  out->Normalize();
}

void SpanSet::Offset(std::int32_t dx, std::int32_t dy) {
  for (Span& s : spans_) {
    s.y += dy;
    s.x0 += dx;
    s.x1 += dx;
  }
}

bool SpanSet::Contains(std::int32_t x, std::int32_t y) const {
  auto it = std::lower_bound(spans_.begin(), spans_.end(), y, [](const Span& s, std::int32_t row) { return s.y < row; });
  for (; it != spans_.end() && it->y == y; ++it) {
    if (x >= it->x0 && x < it->x1) return true;
  }
  return false;
}

RECT SpanSet::Bounds() const {
  if (spans_.empty()) return RECT{0, 0, 0, 0};
  RECT r{spans_.front().x0, spans_.front().y, spans_.front().x1, spans_.back().y + 1};
  for (const Span& s : spans_) {
    r.left = std::min(r.left, s.x0);
    r.right = std::max(r.right, s.x1);
  }
  return r;
}

std::int64_t SpanSet::PixelCount() const {
  std::int64_t count = 0;
  for (const Span& s : spans_) count += s.x1 - s.x0;
  return count;
}

bool SpanSet::IsRectangle() const {
  if (spans_.empty()) return false;
  const RECT r = Bounds();
  if (static_cast<std::int64_t>(spans_.size()) != r.bottom - r.top) return false;
  for (const Span& s : spans_) {
    if (s.x0 != r.left || s.x1 != r.right) return false;
  }
  return true;
}

bool operator==(const SpanSet& a, const SpanSet& b) {
  if (a.spans_.size() != b.spans_.size()) return false;
  for (std::size_t i = 0; i < a.spans_.size(); ++i) {
    if (a.spans_[i].y != b.spans_[i].y || a.spans_[i].x0 != b.spans_[i].x0 || a.spans_[i].x1 != b.spans_[i].x1) {
      return false;
    }
  }
  return true;
}
