/*
 * Answers the core's questions about the screen from one global, which the registered reset puts
 * back to its defaults; a colour index other than COLOR_WINDOW reads as 0, which is black.
 */
#include "tests/support/screen_settings_double.h"

#include "core/model/sketch/preferences.h"
#include "core/services/screen_settings.h"
#include "platform/winapi/system_colours.h"
#include "tests/support/double_resets.h"

ScreenSettingsDouble ScreenSettings;

namespace {
const bool kResetRegistered = RegisterDoubleReset([] { ScreenSettings = ScreenSettingsDouble{}; });
}  // namespace

void StoreScreenResolution(ApplicationPreferences* preferences) {
  preferences->screenResolution = ScreenSettings.resolution;
}

std::uint32_t winapi::GetSysColor(int index) { return index == winapi::COLOR_WINDOW ? ScreenSettings.windowColour : 0; }
