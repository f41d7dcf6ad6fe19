#include "core/startup/label_text_sources.h"

#include <cstring>

#include "core/expr/plot_equation.h"
#include "core/model/graph/object_labels.h"
#include "core/tools/buttons/button_creation.h"

namespace {

std::int32_t PlotEquation(ObjectRecord* plot, char* buffer, std::int32_t size) {
  return FormatPlotEquation(buffer, size, plot);
}

std::int32_t ButtonLabel(ObjectRecord* button, char* buffer, std::int32_t size, std::int32_t* level) {
  *level = ButtonDefaultLabel(button, buffer, size);
  return static_cast<std::int32_t>(strnlen(buffer, static_cast<std::size_t>(size)));
}

constexpr LabelTextSources kSources = {PlotEquation, ButtonLabel};

}  // namespace

void InstallLabelTextSources() { SetLabelTextSources(&kSources); }
