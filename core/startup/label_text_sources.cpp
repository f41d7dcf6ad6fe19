/*
 * Swaps one routine into the installed set of label text sources, so labels get a plot's equation.
 */
#include "core/startup/label_text_sources.h"

#include "core/expr/plot_equation.h"
#include "core/foundation/core_state_registry.h"
#include "core/model/graph/object_labels.h"

namespace {

std::int32_t PlotEquation(ObjectRecord* plot, char* buffer, std::int32_t size) {
  return FormatPlotEquation(buffer, size, plot);
}

LabelTextSources WithPlotEquations{};
CORE_STATE(WithPlotEquations);

}  // namespace

void InstallLabelTextSources() {
  // Copying first keeps the sources installed earlier; only plotEquation is then replaced.
  WithPlotEquations = *InstalledLabelTextSources();
  WithPlotEquations.plotEquation = PlotEquation;
  SetLabelTextSources(&WithPlotEquations);
}
