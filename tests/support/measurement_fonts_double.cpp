/*
 * Stands in for the measuring of the sample value text, returning metrics a test can set and
 * counting the calls.
 */
#include "tests/support/measurement_fonts_double.h"

#include "core/services/measurement_fonts.h"
#include "tests/support/double_resets.h"

MeasurementFontsDouble MeasurementFonts;

namespace {
const bool kResetRegistered = RegisterDoubleReset([] { MeasurementFonts = MeasurementFontsDouble{}; });
}  // namespace

bool MeasureSampleValueWidth(std::int32_t* height, std::int32_t* width) {
  ++MeasurementFonts.calls;
  // A failing call is still counted and leaves both outputs untouched.
  if (MeasurementFonts.fails) return false;
  *height = MeasurementFonts.height;
  *width = MeasurementFonts.width;
  return true;
}
