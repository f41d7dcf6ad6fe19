/*
 * Builds the plot from the bottom up in the constructor: two axes, the system on them, a function
 * on no parents, then the plot on function and system. Labels come last, once the objects exist.
 * The pointers are to objects made through the objects member, so use them while the fixture
 * lives.
 */
#include "tests/support/plot_on_axes.h"

#include <gtest/gtest.h>

#include "core/expr/calculation_objects.h"
#include "core/model/graph/object_labels.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/curves.h"
#include "core/model/objects/object_categories.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/object_record.h"

PlotOnAxes::PlotOnAxes(const char* xLabel, const char* yLabel, const char* functionLabel, std::int32_t form) {
  const std::initializer_list<ObjectRecord*> none{};
  xAxis = objects.Make(kAxisClass, kAxisCategory, AxisThroughOriginConstruction, none, nullptr);
  yAxis = objects.Make(kAxisClass, kAxisCategory, AxisThroughOriginConstruction, none, nullptr);
  // Set on the x axis alone; both axes are otherwise made with identical arguments, so this flag
  // tells them apart.
  ObjectClassData<AxisData>(xAxis)->horizontal = 1;
  system = objects.Make(kCoordinateSystemClass, kCoordinateSystemCategory, CoordinateSystemOfAxesConstruction,
                        {xAxis, yAxis}, nullptr);
  function = objects.Make(kCalculationClass, kFunctionCategory, FunctionDefinitionConstruction, none, nullptr);
  Calculation(function)->definition.form = form;
  plot = objects.Make(kCurveClass, kFunctionPlotCategory, FunctionPlotConstruction, {function, system}, nullptr);
  // The form is stored both in the function's definition and in the plot's domain, and the two
  // must agree.
  ObjectClassData<CurveRecord>(plot)->domain.form = form;
  EXPECT_EQ(SetLabelText(xAxis, xLabel, false), kResultSuccess);
  EXPECT_EQ(SetLabelText(yAxis, yLabel, false), kResultSuccess);
  EXPECT_EQ(SetLabelText(function, functionLabel, false), kResultSuccess);
}
