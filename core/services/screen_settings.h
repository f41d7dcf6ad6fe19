// What the preferences ask of the screen: its resolution and the default object colours that
// suit its window colour.
#pragma once

#include <cstdint>

struct ApplicationPreferences;

// Writes the desktop's horizontal pixels per inch into the preferences' screen resolution.
void StoreScreenResolution(ApplicationPreferences* preferences);
// Fills the twelve default colours of the colour groups.
void SetDefaultObjectColors(std::uint32_t* colours);
