#include "tests/support/screen_settings_double.h"

#include "core/model/sketch/preferences.h"
#include "core/services/screen_settings.h"
#include "platform/strings_fonts_colours/colours.h"

ScreenSettingsDouble ScreenSettings;

void StoreScreenResolution(ApplicationPreferences* preferences) {
  preferences->screenResolution = ScreenSettings.resolution;
}

void SetDefaultObjectColors(std::uint32_t* colours) { DefaultObjectColorsFor(ScreenSettings.windowColour, colours); }
