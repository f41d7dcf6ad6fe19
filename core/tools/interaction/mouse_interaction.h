// The core's mouse interface: the view turns each window event into a point in sketch
// coordinates and calls these entries on the front sketch. By the current tool and the
// DragState, a press selects, starts a drag (carried out on the sketch tick by the animation
// engine), draws a marquee, scrolls with Alt, or goes to the tool engine; moves feed the state
// and releases end it.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

struct ObjectRecord;

// A press counts as a drag once the mouse moved more than this from it on either axis, or the
// press lasted this long.
inline constexpr std::int32_t kDragThreshold = 6;
inline constexpr std::uint32_t kPressDelay = 500;  // milliseconds
// A marquee smaller than this in both width and height selects nothing.
inline constexpr std::int32_t kMarqueeMinimum = 8;

inline constexpr std::int32_t kMessageCannotDrag = 136;
inline constexpr std::int32_t kMessageFixedUnitLength = 142;

void SketchMouseDown(std::uint32_t flags, ShortPoint point);
void SketchMouseMove(std::uint32_t flags, ShortPoint point);
void SketchMouseUp(std::uint32_t flags, ShortPoint point);
void SketchDoubleClick(std::uint32_t flags, ShortPoint point);
void SketchMouseHover(std::uint32_t flags);
void ForgetMousePosition();

// The press being handled, for the view and the tests.
struct PressView {
  ObjectRecord* pressed;
  ObjectRecord* selectedUnder;
  ShortRect marquee;
};
PressView CurrentPress();

// Before an object leaves the sketch: a press on it is forgotten.
void MouseObjectLeaving(ObjectRecord* object);
