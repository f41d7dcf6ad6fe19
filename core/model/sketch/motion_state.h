// The per-sketch state of the animation engine and the program-wide active modes.
#pragma once

#include <cstdint>

#include "core/foundation/short_geometry.h"

struct ObjectRecord;
struct MotionDriver;
struct SketchRecord;

struct SketchMotionState {
  std::int32_t planStale;
  std::uint32_t planStamp;  // the sketch's structure change counter at the last planning
  ShortRect animatedUpdateRect;
  ObjectRecord* plannedList;  // linked through the objects' motion-plan links
  MotionDriver* driverList;   // newest first
  std::uint32_t frameCounter;
  std::int32_t paused;
  std::int32_t snapWhileDragging;
  std::int32_t stopNestingDepth;
  std::int32_t deferredStop;
};

// ActiveModes bits: what is going on in the front sketch.
inline constexpr std::uint16_t kModeToolInUse = 1;
inline constexpr std::uint16_t kModeMotionRunning = 2;
inline constexpr std::uint16_t kModeMotionPaused = 4;
inline constexpr std::uint16_t kModeTextEditing = 8;

extern std::uint16_t ActiveModes;
