/*
 * Converts between client pixels and sketch units, works out scroll positions and ranges, and
 * translates wheel deltas, cursor kinds and modifier keys. The functions keep no state: mappings
 * and scroll bars come from the caller, and only the two scroll-bar setters write to what they are
 * given. ScrollActionTarget may name a position outside the range, and SetScrollBarPosition widens
 * the range to take it in.
 */
#include "shell/view/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Clamping comes before the
// cast, so the value always fits 16 bits.
std::int16_t RoundHalfUpClamped(double value) {
  if (!(value < kSketchCoordinateLimit)) {
    // NaN lands here as well: the far edge is the safe answer.
    return static_cast<std::int16_t>(value <= -kSketchCoordinateLimit ? -kSketchCoordinateLimit
                                                                       : kSketchCoordinateLimit);
  }
  if (value <= -kSketchCoordinateLimit) return static_cast<std::int16_t>(-kSketchCoordinateLimit);
  return static_cast<std::int16_t>(std::floor(value + 0.5));
}

namespace {

// A scale of 0 is one not computed yet; the view treats it as 1.
double UsableScale(double scale) { return scale > 0.0 ? scale : 1.0; }

// The scroll origin is in pixels, so it is added before the division: x 25 with origin 10 at scale
// 2 gives 35 / 2 = 17.5, rounded to 18.
std::int16_t ToSketchH(const ViewMapping& mapping, std::int32_t x) {
  return RoundHalfUpClamped((static_cast<double>(x) + mapping.originH) / UsableScale(mapping.horizontalScale));
}

std::int16_t ToSketchV(const ViewMapping& mapping, std::int32_t y) {
  return RoundHalfUpClamped((static_cast<double>(y) + mapping.originV) / UsableScale(mapping.verticalScale));
}

}  // namespace

ShortPoint ClientPointToSketch(const ViewMapping& mapping, std::int32_t x, std::int32_t y) {
  return ShortPoint{ToSketchH(mapping, x), ToSketchV(mapping, y)};
}

ShortRect ClientRectToSketch(const ViewMapping& mapping, std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom) {
  return ShortRect{ToSketchH(mapping, left), ToSketchV(mapping, top), ToSketchH(mapping, right),
                   ToSketchV(mapping, bottom)};
}

// Scales first and then takes off the pixel origin. Rounding makes the way back inexact: the 18
// that came from pixel 25 at scale 2 and origin 10 returns as 26.
ClientRect SketchRectToClient(const ViewMapping& mapping, const ShortRect& rect) {
  const double h = UsableScale(mapping.horizontalScale);
  const double v = UsableScale(mapping.verticalScale);
  return ClientRect{RoundHalfUpClamped(rect.left * h - mapping.originH), RoundHalfUpClamped(rect.top * v - mapping.originV),
                    RoundHalfUpClamped(rect.right * h - mapping.originH),
                    RoundHalfUpClamped(rect.bottom * v - mapping.originV)};
}

namespace {

using ScrollTarget = std::int32_t (*)(const ScrollBarState& bar, std::int32_t thumb);

// ScrollActionTable, one row per ScrollAction: where the action takes the position.
constexpr ScrollTarget kScrollActions[] = {
    /* 0 line up     */ [](const ScrollBarState& b, std::int32_t) { return b.position - kScrollLineStep; },
    /* 1 line down   */ [](const ScrollBarState& b, std::int32_t) { return b.position + kScrollLineStep; },
    /* 2 page up     */ [](const ScrollBarState& b, std::int32_t) { return std::max(b.minimum, b.position - b.page); },
    /* 3 page down   */
    [](const ScrollBarState& b, std::int32_t) { return std::min(b.maximum - b.page, b.position + b.page); },
    /* 4 thumb end   */ [](const ScrollBarState& b, std::int32_t) { return b.position; },
    /* 5 thumb track */
    [](const ScrollBarState& b, std::int32_t t) { return std::max(b.minimum, std::min(t, b.maximum - b.page)); },
    /* 6 top         */ [](const ScrollBarState& b, std::int32_t) { return b.minimum; },
    /* 7 bottom      */ [](const ScrollBarState& b, std::int32_t) { return b.maximum; },
    /* 8 end scroll  */ [](const ScrollBarState& b, std::int32_t) { return b.position; },
};
// The table is indexed by the action's value, so a new action needs its row in the same place.
static_assert(std::size(kScrollActions) == static_cast<std::size_t>(ScrollAction::kEndScroll) + 1);

}  // namespace

std::int32_t ScrollActionTarget(const ScrollBarState& bar, ScrollAction action, std::int32_t thumb) {
  const auto row = static_cast<std::size_t>(action);
  // A negative action turns into a huge unsigned row and is caught here as well.
  if (row >= std::size(kScrollActions)) return bar.position;
  return kScrollActions[row](bar, thumb);
}

std::int32_t SetScrollBarPosition(ScrollBarState* bar, std::int32_t position) {
  const std::int32_t moved = position - bar->position;
  if (moved == 0) return 0;
  // The range only grows here. With minimum 0, maximum 500, page 200 and position 0, a line up to
  // -8 makes the minimum -8, leaves the maximum at 500 and returns -8.
  bar->minimum = std::min(bar->minimum, position);
  bar->maximum = std::max(bar->maximum, position + bar->page);
  bar->position = position;
  return moved;
}

void SetScrollBarRange(ScrollBarState* bar, std::int32_t extentLow, std::int32_t extentHigh, std::int32_t clientSize) {
  bar->page = clientSize;
  // The range takes in the current view even beyond the extent, so the position stays valid:
  // extent 0 to 500, position 450 and client size 200 give a maximum of 650.
  bar->minimum = std::min(extentLow, bar->position);
  bar->maximum = std::max(extentHigh, bar->position + clientSize);
}

std::int32_t WheelSteps(std::int32_t delta) {
  constexpr std::int32_t kWheelStep = 120;
  std::int32_t steps = 0;
  // A started step counts whole: 120 gives 1, 121 gives 2 and -30 gives -1.
  for (std::int64_t left = delta; left > 0; left -= kWheelStep) ++steps;
  for (std::int64_t left = delta; left < 0; left += kWheelStep) --steps;
  return steps;
}

namespace {

// CursorTable, one row per core cursor kind.
//                                       shape                            resource
constexpr ViewCursor kCursors[] = {
    /*  0 pointer          */ {ViewCursorShape::kResource, 162},
    /*  1 over an object   */ {ViewCursorShape::kResource, 161},
    /*  2                  */ {ViewCursorShape::kResource, 163},
    /*  3                  */ {ViewCursorShape::kResource, 149},
    /*  4                  */ {ViewCursorShape::kResource, 162},
    /*  5                  */ {ViewCursorShape::kResource, 161},
    /*  6                  */ {ViewCursorShape::kResource, 188},
    /*  7                  */ {ViewCursorShape::kResource, 188},
    /*  8                  */ {ViewCursorShape::kResource, 188},
    /*  9 tool target      */ {ViewCursorShape::kResource, 188},
    /* 10 text box         */ {ViewCursorShape::kResource, 164},
    /* 11                  */ {ViewCursorShape::kResource, 165},
    /* 12                  */ {ViewCursorShape::kResource, 166},
    /* 13 text insertion   */ {ViewCursorShape::kIBeam, 0},
    /* 14 open hand        */ {ViewCursorShape::kResource, 189},
    /* 15 scrolling hand   */ {ViewCursorShape::kResource, 186},
    /* 16 width handle     */ {ViewCursorShape::kSizeWestEast, 0},
    /* 17 height handle    */ {ViewCursorShape::kSizeNorthSouth, 0},
};
static_assert(std::size(kCursors) == 18);

}  // namespace

double ZoomScale(std::int32_t numerator, std::int32_t denominator) {
  if (numerator <= 0 || denominator <= 0) return 1.0;
  return static_cast<double>(numerator) / denominator;
}

// At scale 1.5 the viewport is 1500 for a window of 1000. Text mode is decided on the rounded
// values, so a scale of 1.0002 counts as 1, and the clamp holds the viewport to 30000, a scale of
// 30.
WindowMapping WindowMappingFor(double horizontalScale, double verticalScale) {
  const std::int32_t x = RoundHalfUpClamped(horizontalScale * kMappingWindowExtent);
  const std::int32_t y = RoundHalfUpClamped(verticalScale * kMappingWindowExtent);
  return WindowMapping{x == kMappingWindowExtent && y == kMappingWindowExtent, x, y};
}

ViewCursor CursorForKind(std::int32_t cursorKind) {
  // Kinds outside the table get the arrow; the test must come before the indexing.
  if (cursorKind < 0 || cursorKind >= static_cast<std::int32_t>(std::size(kCursors))) {
    return ViewCursor{ViewCursorShape::kArrow, 0};
  }
  return kCursors[cursorKind];
}

std::uint32_t MouseModifiers(bool shift, bool alt, bool rightButton) {
  std::uint32_t bits = 0;
  // Shift sets two bits at once, so Shift with the right button gives 3 + 4 = 7.
  if (shift) bits |= kViewShiftBits;
  if (alt) bits |= kViewAlt;
  if (rightButton) bits |= kViewRightButton;
  return bits;
}
