// The benchmarks run without a screen. The few window services that building a sketch reaches
// answer here as on a display that shows nothing: no flash, no screen to measure, the default
// resolution and colours the preferences already hold.
#include "core/services/feedback.h"
#include "core/services/measurement_fonts.h"
#include "core/services/screen_settings.h"

void FlashMarkAnimation(ObjectRecord* const*, std::int32_t, std::int32_t) {}

bool MeasureSampleValueWidth(std::int32_t*, std::int32_t*) { return false; }

void StoreScreenResolution(ApplicationPreferences*) {}

void SetDefaultObjectColors(std::uint32_t*) {}
