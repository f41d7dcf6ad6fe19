// The view's arithmetic, kept apart from its window so that it can be checked by tables: window
// pixels to sketch units and back (scale and scroll origin, halves rounded up, results clamped
// to what a sketch coordinate can hold), the scroll-bar actions, the wheel's steps and the core's cursor
// kinds.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

inline constexpr std::int32_t kSketchCoordinateLimit = 30000;

// floor(value + 0.5), clamped to the sketch range; never a library round, which rounds halves
// away from zero.
std::int16_t RoundHalfUpClamped(double value);

// How the view maps its client area onto the sketch: view pixels per sketch unit and the
// sketch's top-left visible pixel.
struct ViewMapping {
  double horizontalScale;
  double verticalScale;
  std::int32_t originH;
  std::int32_t originV;
};

ShortPoint ClientPointToSketch(const ViewMapping& mapping, std::int32_t x, std::int32_t y);
ShortRect ClientRectToSketch(const ViewMapping& mapping, std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom);
// Client rectangle as left, top, right, bottom (right and bottom exclusive).
struct ClientRect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};
ClientRect SketchRectToClient(const ViewMapping& mapping, const ShortRect& rect);

// The view's scale for a zoom factor numerator / denominator; 1 for a denominator that is not
// positive or a numerator that is not.
double ZoomScale(std::int32_t numerator, std::int32_t denominator);

// How the window context maps sketch units to pixels at a scale: one to one (text mode) at
// scale 1, else a window of 1000 by 1000 onto a viewport of the scaled thousands.
inline constexpr std::int32_t kMappingWindowExtent = 1000;
struct WindowMapping {
  bool textMode;
  std::int32_t viewportX;
  std::int32_t viewportY;
};
WindowMapping WindowMappingFor(double horizontalScale, double verticalScale);

// One scroll bar as the view keeps it.
struct ScrollBarState {
  std::int32_t minimum;
  std::int32_t maximum;
  std::int32_t page;
  std::int32_t position;
};

// ScrollAction values, in the order of the window system's scroll codes.
enum class ScrollAction : std::int32_t {
  kLineUp = 0,
  kLineDown = 1,
  kPageUp = 2,
  kPageDown = 3,
  kThumbPosition = 4,
  kThumbTrack = 5,
  kTop = 6,
  kBottom = 7,
  kEndScroll = 8,
};
inline constexpr std::int32_t kScrollLineStep = 8;

// The position an action asks for (thumb is the thumb's position, read only by thumb tracking).
std::int32_t ScrollActionTarget(const ScrollBarState& bar, ScrollAction action, std::int32_t thumb);
// Moves the bar to the position, growing its range so that position and page fit; returns the
// distance moved.
std::int32_t SetScrollBarPosition(ScrollBarState* bar, std::int32_t position);
// The range of a bar for a scroll extent low..high and a client size.
void SetScrollBarRange(ScrollBarState* bar, std::int32_t extentLow, std::int32_t extentHigh, std::int32_t clientSize);

// The number of wheel steps a delta runs: one per started step of 120, the sign giving the
// direction (positive: up).
std::int32_t WheelSteps(std::int32_t delta);

// What the view shows for a core cursor kind.
enum class ViewCursorShape : std::int32_t {
  kResource,  // one of the program's own cursors, by resource number
  kIBeam,
  kSizeWestEast,
  kSizeNorthSouth,
  kArrow,
};
struct ViewCursor {
  ViewCursorShape shape;
  std::int32_t resource;
};
ViewCursor CursorForKind(std::int32_t cursorKind);

// The modifier bits of the core's mouse entries for the keys held and the button.
inline constexpr std::uint32_t kViewShiftBits = 3;
inline constexpr std::uint32_t kViewRightButton = 4;
inline constexpr std::uint32_t kViewAlt = 0x10;
std::uint32_t MouseModifiers(bool shift, bool alt, bool rightButton);
