// Test fixture: drives the core as the sketch view does. It opens a document with one page,
// makes it the current and front sketch on the program's own constructions, installs the
// default toolbox and the interaction hooks, and stands the clock still; a test then presses,
// moves and releases the mouse with modifier flags, presses Escape, lets idle time pass in
// 16 ms steps and reads the sketch back.
//
//   SketchHarness view;
//   ObjectRecord* a = view.Point(100, 100);
//   view.ChooseTool(kToolSegment);
//   view.Click(100, 100);                   // the segment starts at a
//   view.Click(200, 150);                   // ... and ends at a new point
//   view.Drag({200, 150}, {220, 170});      // with the arrow: a drag through the sketch tick
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/foundation/short_geometry.h"
#include "core/geometry/geometry_math.h"
#include "tests/support/recording_drawing_port.h"
#include "tests/support/settable_clock.h"

struct DocumentRecord;
struct ObjectRecord;
struct SketchRecord;
struct ToolboxRecord;

class SketchHarness {
 public:
  SketchHarness();
  ~SketchHarness();
  SketchHarness(const SketchHarness&) = delete;
  SketchHarness& operator=(const SketchHarness&) = delete;

  SketchRecord* sketch() const { return page_; }
  SettableClock& clock() { return clock_; }

  // Objects built directly, as a loaded document would hold them.
  ObjectRecord* Point(double h, double v);
  ObjectRecord* Build(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                      std::uint32_t dataWords = 0);

  void ChooseTool(std::int32_t toolId);
  // The view calls the move entry before every press and release.
  void Move(ShortPoint point, std::uint32_t flags = 0);
  void Press(ShortPoint point, std::uint32_t flags = 0);
  void Release(ShortPoint point, std::uint32_t flags = 0);
  void Click(ShortPoint point, std::uint32_t flags = 0);
  void Click(std::int16_t h, std::int16_t v, std::uint32_t flags = 0) { Click(ShortPoint{h, v}, flags); }
  // Press at from, move there in steps with a tick after each, release at to.
  void Drag(ShortPoint from, ShortPoint to, int steps = 4, std::uint32_t flags = 0);
  void Escape();
  // Lets 16 ms pass and runs one pass of the idle tasks (the sketch ticks among them).
  void Idle(int passes = 1);

  RealPoint PositionOf(const ObjectRecord* point) const;
  std::vector<ObjectRecord*> Objects() const;
  std::vector<ObjectRecord*> Selection() const;  // newest first
  std::int32_t UndoSteps() const;

 private:
  SettableClock clock_;
  RecordingDrawingPort port_;
  DocumentRecord* document_ = nullptr;
  SketchRecord* page_ = nullptr;
  SketchRecord* previousCurrent_ = nullptr;
  SketchRecord* previousFront_ = nullptr;
  ToolboxRecord* layout_ = nullptr;
};
