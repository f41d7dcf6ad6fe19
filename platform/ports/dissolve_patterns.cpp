#include <cstring>
#include <vector>

#include "core/foundation/random.h"
#include "platform/ports/trace_fading.h"

namespace {
constexpr int kWarmUpDraws = 128;
constexpr int kCellPixels = 64;
}  // namespace

void BuildDissolvePatterns(DissolvePatterns* patterns) {
  std::memset(patterns->blocks, 0xFF, sizeof patterns->blocks);
  for (int i = 0; i < kWarmUpDraws; ++i) CoreRandom();
  std::vector<std::int32_t> open;
  for (std::int32_t k = 0; k < kDissolvePatternCount; ++k) open.push_back(k);
  std::int32_t uses[kDissolvePatternCount] = {};
  // Every pixel of the cell goes to one pattern; a pattern leaves the draw once it has two.
  for (int j = 0; j < kCellPixels; ++j) {
    const std::size_t r = static_cast<std::size_t>(CoreRandom()) % open.size();
    const std::int32_t b = open[r];
    const int row = j / 8;
    patterns->blocks[b / 2][(b % 2) + 2 * row] &= static_cast<std::uint8_t>(~(1u << (j % 8)));
    if (uses[b]++ == 1) open.erase(open.begin() + static_cast<std::ptrdiff_t>(r));
  }
}
