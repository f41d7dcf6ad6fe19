// The pair of fonts value texts are measured in. The screen's pair is made once, with the sample
// value's size; while a picture or a printout is made for another resolution, a pair for that
// device takes its place and the screen's pair is kept aside until it comes back.
#pragma once

#include <cstdint>

#include "platform/winapi/gdi.h"

struct MeasurementFontPair {
  winapi::HFONT first;
  winapi::HFONT second;
};

// A new pair for a resolution in pixels per inch; false (and nothing made) when the first font
// cannot be made.
bool CreateMeasurementFonts(std::int32_t resolution, MeasurementFontPair* pair);
// The pair in use now: the device's while one is selected, else the screen's (null fonts before
// the screen's pair was made).
MeasurementFontPair CurrentMeasurementFonts();
// Puts the screen's pair aside and makes a pair for the resolution current; false when it cannot
// be made, and the screen's pair stays current.
bool SelectPictureMeasurementFonts(std::int32_t resolution);
// Deletes the device's pair and makes the screen's current again; nothing when none is selected.
void RestoreScreenMeasurementFonts();
// Deletes both pairs (at the platform's stop); the screen's pair is made again when next needed.
void DeleteMeasurementFonts();
