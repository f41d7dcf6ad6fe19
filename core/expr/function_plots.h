// Function plots: the graph of a function object drawn in a coordinate system. The plot's
// domain runs over the function's variable (radians for r = f(theta)); each sample evaluates the
// function's compiled code and maps the value through the system's origin and scales. The plot
// shares the curve class, its joining pass and its drawing with loci.
#pragma once

#include <cstdint>

#include "core/geometry/geometry_math.h"
#include "core/model/objects/curves.h"

struct ObjectRecord;

// A function's value at a variable, split into the plane coordinates of its form: (x, y) for
// forms 0 and 1, (r, theta in radians) for forms 2 and 3.
struct PlotCoordinates {
  double first;
  double second;
};
PlotCoordinates SplitPlotCoordinates(std::int32_t form, double variable, double value);

// One sample of a plot at a domain parameter, in sketch pixels; undefined for an infinite value.
void EvaluatePlotSample(ObjectRecord* plot, double parameter, RealPoint* point, bool* defined);
// The update handler of the function plot construction: parent 0 the function, parent 1 the
// coordinate system.
void RecomputeFunctionPlot(ObjectRecord* plot, ObjectRecord** parents);
// The curve init of a plot: a stored domain is kept (its count brought into range), else the
// default domain of the function's form.
bool InitFunctionPlot(ObjectRecord* plot, void* storedDomain);
// The domain a new plot of the form gets from its coordinate system and the visible area.
void SetDefaultPlotDomain(ObjectRecord* plot, std::int32_t form);
// count points at unit parameters over the whole plot for a path's callback.
void SamplePlotAsPath(ObjectRecord* plot, std::int32_t count, PathSampleCallback callback, void* datum);

// Before a function's form changes: counts 24 bytes per plot of the function into byteCounter
// and, given an undo cursor, appends a domain chunk per plot holding its default domain for the
// new form. Answers the number of plots; cursor (when given) moves past the chunks.
std::int32_t PrepareFunctionPlotDomains(ObjectRecord* function, std::uint8_t** cursor, std::int32_t newForm,
                                        std::uint32_t* byteCounter);
