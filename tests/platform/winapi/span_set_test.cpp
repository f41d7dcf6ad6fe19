#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "platform/winapi/gdi.h"
#include "platform/winapi/span_set.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;  // (y, x)

Pixels PixelsOf(const SpanSet& spans) {
  Pixels pixels;
  for (const Span& s : spans.Spans()) {
    for (int x = s.x0; x < s.x1; ++x) pixels.insert({s.y, x});
  }
  return pixels;
}

// Overlapping and touching spans in any order, normalized.
SpanSet RandomSet(std::mt19937& random) {
  std::uniform_int_distribution<int> row(0, 7), column(0, 30), length(1, 9), count(0, 25);
  SpanSet set;
  for (int n = count(random); n > 0; --n) {
    const int x = column(random);
    set.Add(row(random), x, x + length(random));
  }
  set.Normalize();
  return set;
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
      // Normalized: in order, apart from one another.
      const auto& spans = result.Spans();
      for (std::size_t i = 1; i < spans.size(); ++i) {
        ASSERT_TRUE(spans[i].y > spans[i - 1].y || spans[i].x0 > spans[i - 1].x1);
      }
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
  EXPECT_EQ(set.PixelCount(), 6);
}

}  // namespace
