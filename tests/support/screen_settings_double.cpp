#include "tests/support/screen_settings_double.h"

#include "core/model/sketch/preferences.h"
#include "core/services/screen_settings.h"

ScreenSettingsDouble ScreenSettings;

void StoreScreenResolution(ApplicationPreferences* preferences) {
  preferences->screenResolution = ScreenSettings.resolution;
}

void SetDefaultObjectColors(std::uint32_t* colours) {
  const std::uint32_t window = ScreenSettings.windowColour;
  const std::uint32_t sum = (window & 0xFF) + ((window >> 8) & 0xFF) + ((window >> 16) & 0xFF);
  const std::uint32_t text = sum >= 288 ? 0x000000 : 0xFFFFFF;
  const std::uint32_t defaults[kColourGroupCount] = {0x0000FF, 0x800000, 0x008000, 0x00FFFF, 0x800080, 0x000080,
                                                     0xFF00FF, window,   0xC0C0C0, text,     text,     text};
  for (int i = 0; i < kColourGroupCount; ++i) colours[i] = defaults[i];
}
