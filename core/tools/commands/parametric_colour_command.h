// The Parametric Color command, with the record of its dialogs: the selected objects are coloured by one selected value (a
// spectrum or grey ramp) or three (hue, saturation and value, or red, green and blue), each
// through an image of construction 79 whose colour follows the values.
#pragma once

#include <cstdint>

// The record the dialogs edit. Mode 0 is the spectrum (one value) or RGB (three), 1 grey or HSV.
struct ParametricColourSettings {
  std::int32_t mode;
  std::int32_t repeat;  // kColourRepeatOnce, kColourRepeat or kColourBackAndForth
  double start;
  double end;
};

// The command itself, ParametricColorCommand, is declared with the other dialog commands.
