// Makes the front sketch current for one command or key and the previous sketch current again
// after it.
#pragma once

#include "core/model/sketch/current_sketch.h"

class FrontSketchScope {
 public:
  FrontSketchScope() { SetCurrentSketch(FrontSketch, &previous_); }
  ~FrontSketchScope() { SetCurrentSketch(previous_, nullptr); }
  FrontSketchScope(const FrontSketchScope&) = delete;
  FrontSketchScope& operator=(const FrontSketchScope&) = delete;

 private:
  SketchRecord* previous_ = nullptr;
};
