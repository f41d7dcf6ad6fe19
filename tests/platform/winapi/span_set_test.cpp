#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <utility>

#include "platform/winapi/gdi.h"
#include "platform/winapi/span_set.h"

using namespace winapi;

namespace {

using Pixels = std::set<std::pair<int, int>>;  // (y, x)

Pixels PixelsOf(const SpanSet& spans) {
  Pixels pixels;
  for (const Span& s : spans.Spans()) {
    for (int y = s.top; y < s.bottom; ++y) {
      for (int x = s.x0; x < s.x1; ++x) pixels.insert({y, x});
    }
  }
  return pixels;
}

// Overlapping and touching spans and rectangles in any order, normalized.
SpanSet RandomSet(std::mt19937& random) {
  std::uniform_int_distribution<int> row(0, 7), column(0, 30), length(1, 9), rows(1, 4), count(0, 25), shape(0, 3);
  SpanSet set;
  for (int n = count(random); n > 0; --n) {
    const int x = column(random), y = row(random);
    if (shape(random) == 0) set.AddRect(RECT{x, y, x + length(random), std::min(8, y + rows(random))});
    else set.Add(y, x, x + length(random));
  }
  set.Normalize();
  return set;
}

// A normalized set: bands top to bottom and apart, the spans of a band sharing its rows and
// apart left to right, and no two bands that meet alike.
void ExpectNormalized(const SpanSet& set) {
  const auto& spans = set.Spans();
  std::size_t bandStart = 0;
  std::size_t previousStart = 0, previousCount = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    ASSERT_LT(spans[i].top, spans[i].bottom);
    ASSERT_LT(spans[i].x0, spans[i].x1);
    if (i > bandStart && spans[i].top == spans[bandStart].top) {
      ASSERT_EQ(spans[i].bottom, spans[bandStart].bottom);
      ASSERT_GT(spans[i].x0, spans[i - 1].x1);
      continue;
    }
    if (i > 0) {
      ASSERT_GE(spans[i].top, spans[i - 1].bottom);
      previousStart = bandStart;
      previousCount = i - bandStart;
    }
    bandStart = i;
    std::size_t end = i;
    while (end < spans.size() && spans[end].top == spans[i].top) ++end;
    if (i > 0 && spans[previousStart].bottom == spans[i].top && previousCount == end - i) {
      bool alike = true;
      for (std::size_t k = 0; k < previousCount; ++k) {
        alike = alike && spans[previousStart + k].x0 == spans[i + k].x0 && spans[previousStart + k].x1 == spans[i + k].x1;
      }
      ASSERT_FALSE(alike) << "bands at rows " << spans[previousStart].top << " and " << spans[i].top;
    }
  }
}

TEST(SpanSets, CombineGivesThePixelsOfEachSetOperation) {
  std::mt19937 random(41);
  struct Mode {
    int mode;
    bool (*inside)(bool, bool);
  };
  const Mode modes[] = {
      {RGN_AND, [](bool a, bool b) { return a && b; }},
      {RGN_OR, [](bool a, bool b) { return a || b; }},
      {RGN_XOR, [](bool a, bool b) { return a != b; }},
      {RGN_DIFF, [](bool a, bool b) { return a && !b; }},
  };
  SpanSet reused;
  for (int trial = 0; trial < 200; ++trial) {
    const SpanSet a = RandomSet(random);
    const SpanSet b = RandomSet(random);
    const Pixels pa = PixelsOf(a), pb = PixelsOf(b);
    for (const Mode& m : modes) {
      Pixels expected;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 40; ++x) {
          if (m.inside(pa.count({y, x}) != 0, pb.count({y, x}) != 0)) expected.insert({y, x});
        }
      }
      const SpanSet result = SpanSet::Combine(a, b, m.mode);
      ASSERT_EQ(PixelsOf(result), expected) << "mode " << m.mode << " trial " << trial;
      ExpectNormalized(result);
      // A set whose memory is kept gives the same, whatever it held before.
      SpanSet::Combine(a, b, m.mode, &reused);
      ASSERT_EQ(reused, result);
    }
  }
}

TEST(SpanSets, SpansThatCarryOnTheLastOneGrowIt) {
  SpanSet set;
  set.Add(3, 5, 6);
  set.Add(3, 6, 7);
  set.Add(3, 7, 10);
  set.Add(4, 10, 11);
  ASSERT_EQ(set.Spans().size(), 2u);
  EXPECT_EQ(set.Spans()[0].x1, 10);
  set.Normalize();
  EXPECT_EQ(set.PixelCount(), 6u);
}

// However a set is put together, normalizing it gives the one list of bands of its pixels.
TEST(SpanSets, NormalizedSetsOfTheSamePixelsAreEqual) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    const SpanSet set = RandomSet(random);
    ExpectNormalized(set);
    SpanSet rowByRow;
    for (const auto& [y, x] : PixelsOf(set)) rowByRow.Add(y, x, x + 1);
    rowByRow.Normalize();
    ASSERT_EQ(rowByRow, set) << "trial " << trial;
    ASSERT_EQ(rowByRow.PixelCount(), PixelsOf(set).size());
  }
}

// Rows alike are kept once: a rectangle of the whole plane is one span, and a hole in it makes
// three bands, whatever their heights, and the set answers like any other.
TEST(SpanSets, TallSetsCostTheirShapeNotTheirHeight) {
  SpanSet plane;
  plane.AddRect(RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  plane.Normalize();
  ASSERT_EQ(plane.Spans().size(), 1u);
  EXPECT_TRUE(plane.IsRectangle());
  EXPECT_EQ(plane.PixelCount(), 0xFFFFFFFFull * 0xFFFFFFFFull);
  SpanSet hole;
  hole.AddRect(RECT{-5, -5, 5, 5});
  hole.Normalize();
  const SpanSet ring = SpanSet::Combine(plane, hole, RGN_DIFF);
  ASSERT_EQ(ring.Spans().size(), 4u);  // above, two beside the hole, below
  EXPECT_FALSE(ring.IsRectangle());
  EXPECT_TRUE(ring.Contains(0, INT32_MIN));
  EXPECT_TRUE(ring.Contains(-6, 0));
  EXPECT_FALSE(ring.Contains(0, 0));
  EXPECT_TRUE(ring.Contains(INT32_MAX - 1, INT32_MAX - 1));
  EXPECT_EQ(ring.RowSpans(0).size(), 2u);
  EXPECT_EQ(ring.RowSpans(-6).size(), 1u);
  const RECT box = ring.Bounds();
  EXPECT_EQ(box.top, INT32_MIN);
  EXPECT_EQ(box.bottom, INT32_MAX);
  // Filling the hole back joins the bands into the plane again.
  EXPECT_EQ(SpanSet::Combine(ring, hole, RGN_OR), plane);
  EXPECT_EQ(SpanSet::Combine(ring, plane, RGN_XOR), hole);
}

// Rectangles of many heights added out of order, overlapping, normalize to their pixels.
TEST(SpanSets, OverlappingRectanglesOfManyHeightsNormalizeToTheirPixels) {
  SpanSet set;
  set.AddRect(RECT{0, 10, 4, 20});
  set.AddRect(RECT{2, 0, 6, 15});
  set.Add(12, 4, 9);
  set.AddRect(RECT{0, 20, 4, 30});
  set.Normalize();
  ExpectNormalized(set);
  Pixels expected;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool in = (x < 4 && y >= 10) || (x >= 2 && x < 6 && y < 15) || (y == 12 && x >= 4);
      if (in) expected.insert({y, x});
    }
  }
  EXPECT_EQ(PixelsOf(set), expected);
  // Rows 20 to 30 repeat rows 15 to 20 and join them.
  EXPECT_EQ(set.RowSpans(25).size(), 1u);
  EXPECT_EQ(set.RowSpans(25)[0].top, 15);
  EXPECT_EQ(set.RowSpans(25)[0].bottom, 30);
}

}  // namespace
