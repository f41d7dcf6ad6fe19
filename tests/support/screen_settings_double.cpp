#include "tests/support/screen_settings_double.h"

#include "core/model/sketch/preferences.h"
#include "core/services/screen_settings.h"
#include "platform/winapi/system_colours.h"

ScreenSettingsDouble ScreenSettings;

void StoreScreenResolution(ApplicationPreferences* preferences) {
  preferences->screenResolution = ScreenSettings.resolution;
}

std::uint32_t winapi::GetSysColor(int index) { return index == winapi::COLOR_WINDOW ? ScreenSettings.windowColour : 0; }
