/*
 * Swaps a private sketch into the global CurrentSketch for the object's lifetime and then puts the
 * earlier one back, so nested instances must end in reverse order.
 */
#include "tests/support/platform/drawing_fixture.h"

#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/sketch_record.h"
#include "platform/ports/drawing_port.h"

CurrentSketchWithColours::CurrentSketchWithColours(std::uint32_t background, std::uint32_t selection)
    : sketch_(std::make_unique<SketchRecord>()), previous_(CurrentSketch) {
  sketch_->preferences.colours[kBackgroundColourGroup] = background;
  sketch_->preferences.colours[kSelectionColourGroup] = selection;
  sketch_->traceArea = kEmptyShortRect;
  sketch_->updateRect = kEmptyShortRect;
  sketch_->visibleArea = ShortRect{0, 0, 64, 48};
  CurrentSketch = sketch_.get();
}

// Runs before sketch_ is released, so the global does not outlive its target.
CurrentSketchWithColours::~CurrentSketchWithColours() { CurrentSketch = previous_; }
