// The equation a function plot is labelled with.
#include "core/expr/plot_equation.h"

#include <gtest/gtest.h>

#include "core/expr/expression_tokens.h"
#include "core/model/sketch/object_record.h"
#include "tests/support/plot_on_axes.h"

namespace {

// Formats a plot's equation and checks that the returned length matches the text written. The size
// passed in must not exceed the 64 characters of the local buffer.
std::string Equation(ObjectRecord* plot, std::int32_t size = 64) {
  char buffer[64];
  const std::int32_t length = FormatPlotEquation(buffer, size, plot);
  EXPECT_EQ(length, static_cast<std::int32_t>(std::string(buffer).size()));
  return buffer;
}

TEST(PlotEquations, FromTheAxesOrTheFormsOwnNames) {
  struct Case {
    std::int32_t form;
    bool given;
    const char* text;
  };
  const Case cases[] = {
      {kFormYOfX, false, "v=f(u)"},
      {kFormXOfY, false, "u=f(v)"},
      {kFormYOfX, true, "y=f(x)"},  // a tool's given coordinate system names no axes
      {kFormROfTheta, false, "r=f(theta)"},
      {kFormThetaOfR, false, "theta=f(r)"},
  };
  for (const Case& c : cases) {
    PlotOnAxes axes("u", "v", "f", c.form);
    // Marks the coordinate system as given, which makes the label fall back from u and v to x and
    // y.
    if (c.given) axes.system->evaluationOverride = 0;
    EXPECT_EQ(Equation(axes.plot), c.text) << c.form;
  }
}

TEST(PlotEquations, CutToTheBuffer) {
  PlotOnAxes axes("u", "v", "f", kFormYOfX);
  // Four characters leave room for three and the terminator, so v=f(u) is cut to v=f.
  EXPECT_EQ(Equation(axes.plot, 4), "v=f");
}

}  // namespace
