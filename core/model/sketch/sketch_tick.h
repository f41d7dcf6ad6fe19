// The per-sketch tick: an idle task of priority 0 that, every 16 ms, moves the sketch's motions
// and drags, steps its trace fading, blinks the in-place editor's caret, serves the queued
// action buttons and refreshes the views. Sketches that are not in front may be paced down by
// an adaptive delay while ticks keep missing their 100 ms redraw deadline.
#pragma once

#include <cstdint>

struct IdleTask;
struct SketchRecord;

inline constexpr std::uint32_t kTickStepInterval = 16;     // milliseconds
inline constexpr std::uint32_t kTickRedrawInterval = 100;  // milliseconds

// Background pacing, shared by every sketch.
struct BackgroundPacing {
  std::int32_t delay;    // milliseconds added to the step interval of background sketches
  std::int32_t overrun;  // 1 once a tick in this idle pass was late for its redraw
};
extern BackgroundPacing TickPacing;

void StartSketchTick(SketchRecord* sketch);
void StopSketchTick(SketchRecord* sketch);
void RunSketchTickNow(bool restart);
// Whether a tick of any sketch is running now: what it runs is inside it.
bool SketchTickRunning();
// The tick's idle callback (the current sketch's task when none is given); kIdleWait until its
// next step while it stays in the idle list, 0 when nothing needs ticks any more.
int SketchTick(IdleTask* task, int mode);
// Runs the idle tasks once, raising or lowering the pacing delay of background sketches by how
// the ticks kept time; false once no task is left.
bool RunIdlePass();
