// Test fixture: the command layer over a real sketch. It opens a document page as the front
// sketch (SketchHarness) with the calculation class installed and every class able to show its
// selection, records the menu item updates, and starts and ends with an empty binding pool, no Shift variant, the default line style and
// a fresh selection summary.
//
//   CommandSketch sketch;
//   ObjectRecord* a = sketch.Point(100, 100);
//   ObjectRecord* b = sketch.Point(200, 100);
//   sketch.Select({a, b});                       // a oldest, b newest
//   EXPECT_EQ(sketch.Run(kSegmentRow), kResultSuccess);  // as the Segment item says
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/tools/commands/menu_conditions.h"
#include "tests/support/calculation_sketch.h"
#include "tests/support/recording_menus.h"
#include "tests/support/sketch_harness.h"

struct ObjectRecord;

class CommandSketch {
 public:
  CommandSketch();
  ~CommandSketch();
  CommandSketch(const CommandSketch&) = delete;
  CommandSketch& operator=(const CommandSketch&) = delete;

  SketchHarness& view() { return view_; }
  RecordingMenus& menus() { return menus_; }

  ObjectRecord* Point(double h, double v) { return view_.Point(h, v); }
  ObjectRecord* Build(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                      std::uint32_t dataWords = 0) {
    return view_.Build(construction, parents, dataWords);
  }
  // A function y = x, computed.
  ObjectRecord* Function();
  // Exactly these objects selected, the last one newest.
  void Select(std::initializer_list<ObjectRecord*> objects);
  // The row's item state now (the selection analysed first).
  MenuConditionResult State(int row);
  // Binds the row, refreshes it and runs it as its item says; the action's result.
  int Run(int row);
  // The text of a string group 1 item.
  static const char* MenuText(int text);

 private:
  InstalledCalculationClass calculations_;
  const struct ClassDrawRoutines* savedDrawRoutines_ = nullptr;
  SketchHarness view_;
  RecordingMenus menus_;
  std::int32_t savedLineStyle_ = 0;
};
