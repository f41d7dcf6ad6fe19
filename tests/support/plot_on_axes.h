// Test fixture: a function plot on a coordinate system of two labelled axes, built by hand (the
// function a bare calculation-class object with its label), for the texts that name plots.
//
//   PlotOnAxes plot("u", "v", "f", kFormYOfX);
//   plot.plot   // the plot; plot.system, plot.xAxis, plot.yAxis, plot.function
#pragma once

#include <cstdint>

#include "tests/support/hand_built_objects.h"

struct ObjectRecord;

class PlotOnAxes {
 public:
  PlotOnAxes(const char* xLabel, const char* yLabel, const char* functionLabel, std::int32_t form);

  HandBuiltObjects objects;
  ObjectRecord* xAxis = nullptr;
  ObjectRecord* yAxis = nullptr;
  ObjectRecord* system = nullptr;
  ObjectRecord* function = nullptr;
  ObjectRecord* plot = nullptr;
};
