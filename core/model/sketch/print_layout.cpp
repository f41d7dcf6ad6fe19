/*
 * Sets four option fields and writes no others, so a fresh PrintLayout still needs its page and
 * tiling filled in.
 */
#include "core/model/sketch/print_layout.h"

void InitPrintLayout(PrintLayout* layout) {
  layout->percent = 100.0;
  layout->fitToPage = 0;
  layout->noMargin = 0;
  layout->clipHugeCurves = 1;
}
