// Parametric colour. Construction 79 makes an image of a target whose geometry is the target's
// and whose colour is computed: each of its one or three values finds its place in a domain,
// and the places pick a colour by one of four models. The dialogs' ramp uses the same rules.
#pragma once

#include <cstdint>

#include "core/foundation/result_code.h"

struct ObjectRecord;
struct TransferBlock;

// Repeat modes: beyond the domain the value stays at its ends, the domain repeats, or every other
// repetition runs backwards.
inline constexpr std::int32_t kColourRepeatOnce = 0;
inline constexpr std::int32_t kColourRepeat = 1;
inline constexpr std::int32_t kColourBackAndForth = 2;
// Colour models: spectrum and grey take one value, RGB and HSV three.
inline constexpr std::int32_t kColourSpectrum = 1;
inline constexpr std::int32_t kColourGrey = 2;
inline constexpr std::int32_t kColourRgb = 3;
inline constexpr std::int32_t kColourHsv = 4;

// The colour record, the data of a colouring object: 20 bytes in memory and in documents (an i32
// mode word holding the repeat mode in its low four bits and the colour model in the next four;
// then the domain's two ends as doubles).
inline constexpr std::uint32_t kColourRecordSize = 20;
struct ColourRecord {
  std::int32_t mode;
  double minimum;
  double maximum;
};
ColourRecord ReadColourRecord(const std::uint8_t* bytes);
void WriteColourRecord(const ColourRecord& record, std::uint8_t* bytes);
inline std::int32_t ColourRepeatMode(const ColourRecord& record) { return record.mode & 0xF; }
inline std::int32_t ColourModel(const ColourRecord& record) { return (record.mode >> 4) & 0xF; }

struct ColourBytes {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend bool operator==(const ColourBytes&, const ColourBytes&) = default;
};

// The value's place in the domain, in [0, 1]. A domain of no width or a value that is not finite
// gives 0.
double ValueToPeriodicParameter(double value, double minimum, double maximum, std::int32_t repeatMode);
// One value: the spectrum (spectrum set) or grey.
ColourBytes SpectrumColor(double value, double minimum, double maximum, std::int32_t repeatMode, bool spectrum);
// Three values: RGB (rgb set; red from the third) or HSV (hue from the third, value from the first).
ColourBytes ThreeValueColor(double third, double second, double first, double minimum, double maximum,
                            std::int32_t repeatMode, bool rgb);
// Hue, saturation and value in [0, 1] to a colour; a hue of 1 is the hue of 0.
ColourBytes HsvToColour(double hue, double saturation, double value);
// The packed object colour (red | green << 8 | blue << 16).
std::uint32_t PackColour(ColourBytes colour);

// Update handler of construction 79: parents [target, one or three values].
void UpdateParametricColor(ObjectRecord* object, ObjectRecord** parents);
// Construction-record hook of construction 79: the colour record, 20 bytes on every side.
[[nodiscard]] ResultCode TransferColorParameters(TransferBlock* block);
std::int32_t CopyColorParameterRecord(void* destination, const void* source, std::int32_t length,
                                      std::int32_t towardsMemory);
// The object at the bottom of a chain of colourings (each colouring's parent 0 is what it
// colours); null for an object that colours nothing.
ObjectRecord* ParametricColorBase(ObjectRecord* object);
