/*
 * Derives a port's contrast and tool-target colours from its sketch's colours; with a null sketch
 * or port nothing is changed.
 */
#include "platform/ports/drawing_port.h"
#include "core/foundation/colours.h"
#include "platform/strings_fonts_colours/selection_colours.h"

void ChooseSelectionColors(const SketchRecord* sketch, DrawingPort* port) {
  if (sketch == nullptr || port == nullptr) return;
  const SelectionColors colors = SelectionColorsFor(SketchBackgroundColor(sketch), SketchSelectionColor(sketch));
  port->contrastColor = colors.contrast;
  port->toolTargetColor = colors.toolTarget;
}
