/*
 * Computes the colour of a colouring object and gives it its target's geometry.
 * UpdateParametricColor checks the parents and the data block, reads the values and the colour
 * record, and turns each value into a place from 0 to 1 through ValueToPeriodicParameter.
 * SpectrumColor or ThreeValueColor makes channel bytes from those places, and the packed result is
 * stored before the target's points are copied. The record functions at the end carry the 20-byte
 * settings through the general object data transfer.
 */
#include "core/model/objects/parametric_colour.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "core/foundation/little_endian.h"
#include "core/foundation/pointer_list.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/object_classes.h"
#include "core/model/objects/object_data_transfer.h"
#include "core/model/objects/object_values.h"
#include "core/model/sketch/object_record.h"
#include "core/geometry/geometry_math.h"

namespace {

// Truncates, so 0.5 gives 127 and only a full 1 gives 255. The negated test also catches a NaN,
// which fraction <= 0 would let through.
std::uint8_t ChannelByte(double fraction) {
  // The fraction is in [0, 1] here, so the product fits a byte; a NaN never reaches the cast.
  if (!(fraction > 0)) return 0;
  if (fraction >= 1) return 255;
  return static_cast<std::uint8_t>(std::trunc(255 * fraction));
}

bool IsOdd(double wholeNumber) { return std::fmod(wholeNumber, 2.0) != 0; }

double Squared(double x) { return x * x; }

// Given to a class's mapPoints routine, this turns a transformation into a plain copy of the
// geometry.
void IdentityMapping(const RealPoint* from, RealPoint* to, std::int32_t count, const void*) {
  for (std::int32_t i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

// Reads field by field at offsets 0, 4 and 12, because the struct in memory may have padding
// before its doubles. The caller must supply 20 bytes.
ColourRecord ReadColourRecord(const std::uint8_t* bytes) {
  ColourRecord record{};
  record.mode = static_cast<std::int32_t>(GetLittleU32(bytes));
  const std::uint64_t low = GetLittleU32(bytes + 4) | (std::uint64_t{GetLittleU32(bytes + 8)} << 32);
  const std::uint64_t high = GetLittleU32(bytes + 12) | (std::uint64_t{GetLittleU32(bytes + 16)} << 32);
  record.minimum = std::bit_cast<double>(low);
  record.maximum = std::bit_cast<double>(high);
  return record;
}

void WriteColourRecord(const ColourRecord& record, std::uint8_t* bytes) {
  PutLittleU32(bytes, static_cast<std::uint32_t>(record.mode));
  const auto low = std::bit_cast<std::uint64_t>(record.minimum);
  const auto high = std::bit_cast<std::uint64_t>(record.maximum);
  PutLittleU32(bytes + 4, static_cast<std::uint32_t>(low));
  PutLittleU32(bytes + 8, static_cast<std::uint32_t>(low >> 32));
  PutLittleU32(bytes + 12, static_cast<std::uint32_t>(high));
  PutLittleU32(bytes + 16, static_cast<std::uint32_t>(high >> 32));
}

// With a domain of 0 to 10, the value 13 gives t = 1.3, so n = 1 and t = 0.3. Repeating answers
// 0.3, back and forth 0.7, and once 1. The value -3 gives n = -1 and t = 0.7, so the answers are
// 0.7, 0.3 and 0.
double ValueToPeriodicParameter(double value, double minimum, double maximum, std::int32_t repeatMode) {
  double t = (value - minimum) / (maximum - minimum);
  // A domain of no width, an infinite one or a value that is no number has no place in it.
  if (!std::isfinite(t)) return 0;
  double n = std::floor(t);
  t -= n;
  if (repeatMode == kColourRepeatOnce) {
    if (n < 0) t = 0;
    if (n > 0) t = 1;
    n = 0;
  }
  n = std::fabs(n);
  // In the domain 0 to 10 the value 10 has n = 1 and t = 0, and becomes t = 1 with n = 0. Lowering
  // n matters back and forth, where an odd n would turn that 1 into 0 again.
  if (IsOdd(n) && t == 0) {
    // A repetition includes its own end point.
    t = 1;
    n -= 1;
  }
  if (repeatMode == kColourBackAndForth && IsOdd(n)) t = 1 - t;
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  return t;
}

ColourBytes SpectrumColor(double value, double minimum, double maximum, std::int32_t repeatMode, bool spectrum) {
  const double t = ValueToPeriodicParameter(value, minimum, maximum, repeatMode);
  if (!spectrum) {
    const std::uint8_t grey = ChannelByte(t);
    return ColourBytes{grey, grey, grey};
  }
  // A wavelength in angstroms from violet to red.
  const double w = 3850 + 2900 * t;
  // These starting values are the colour from 6450 up; each band below overwrites only what
  // differs. The bands meet at their limits: at 5100 both neighbours give pure green. For t = 0.5,
  // w is 5300 and the bytes are 69, 249 and 0.
  double red = 1;
  double green = 0;
  double blue = 0;
  if (w < 4400) {
    red = (4400 - w) / 600;
    blue = 1;
  } else if (w < 5100) {
    red = 0;
    green = 1 - Squared((5100 - w) / 700);
    blue = 1 - Squared((w - 4400) / 700);
  } else if (w < 6450) {
    red = 1 - Squared((6450 - w) / 1350);
    green = 1 - Squared((w - 5100) / 1350);
  }
  return ColourBytes{ChannelByte(red), ChannelByte(green), ChannelByte(blue)};
}

ColourBytes HsvToColour(double hue, double saturation, double value) {
  if (saturation == 0) {
    const std::uint8_t grey = ChannelByte(value);
    return ColourBytes{grey, grey, grey};
  }
  // The sector comes from the hue's fraction, so that a hue of 1 lands in sector 0 as 0 does.
  double h = hue - std::floor(hue);
  if (!std::isfinite(h)) h = 0;
  const double f = 6 * h;
  int sector = static_cast<int>(std::floor(f));
  // A tiny negative hue such as -1e-20 rounds to h = 1 and f = 6. Sector 5 with d = 1 then gives
  // the same colour as hue 0.
  if (sector > 5) sector = 5;
  // For hue 0.25 with full saturation and value, f is 1.5, so sector 1 has d = 0.5, p = 0 and q =
  // 0.5, giving the bytes 127, 255 and 0.
  const double d = f - sector;
  const double p = (1 - saturation) * value;
  const double q = (1 - d * saturation) * value;
  const double r = (1 - (1 - d) * saturation) * value;
  double rgb[3];
  switch (sector) {
    case 0: rgb[0] = value, rgb[1] = r, rgb[2] = p; break;
    case 1: rgb[0] = q, rgb[1] = value, rgb[2] = p; break;
    case 2: rgb[0] = p, rgb[1] = value, rgb[2] = r; break;
    case 3: rgb[0] = p, rgb[1] = q, rgb[2] = value; break;
    case 4: rgb[0] = r, rgb[1] = p, rgb[2] = value; break;
    default: rgb[0] = value, rgb[1] = p, rgb[2] = q; break;
  }
  return ColourBytes{ChannelByte(rgb[0]), ChannelByte(rgb[1]), ChannelByte(rgb[2])};
}

// The values arrive last first, and share one domain and repeat mode.
ColourBytes ThreeValueColor(double third, double second, double first, double minimum, double maximum,
                            std::int32_t repeatMode, bool rgb) {
  const double t1 = ValueToPeriodicParameter(first, minimum, maximum, repeatMode);
  const double t2 = ValueToPeriodicParameter(second, minimum, maximum, repeatMode);
  const double t3 = ValueToPeriodicParameter(third, minimum, maximum, repeatMode);
  if (rgb) return ColourBytes{ChannelByte(t3), ChannelByte(t2), ChannelByte(t1)};
  return HsvToColour(t3, t2, t1);
}

std::uint32_t PackColour(ColourBytes colour) {
  return colour.red | (std::uint32_t{colour.green} << 8) | (std::uint32_t{colour.blue} << 16);
}

// A failed check clears defined and returns with colour and geometry untouched. Nothing here sets
// defined again, so the caller must do that before the update.
void UpdateParametricColor(ObjectRecord* object, ObjectRecord** parents) {
  const std::uint32_t parentCount = PointerListLength(object->parents);
  const std::int32_t valueCount = parentCount - 1;
  const ObjectRecord* target = parents[0];
  // The size test comes before ReadColourRecord, which reads 20 bytes unchecked; five units of 4
  // are just enough.
  if ((valueCount != 1 && valueCount != 3) || object->data == 0 ||
      PointerListLength(object->data) * 4u < kColourRecordSize || target == nullptr) {
    object->defined = 0;
    return;
  }
  double values[3] = {};
  for (std::int32_t i = 0; i < valueCount; ++i) {
    // Infinite values make the object undefined, but a NaN passes and later gets place 0.
    if (!GetObjectValue(parents[1 + i], &values[i]) || std::isinf(values[i])) {
      object->defined = 0;
      return;
    }
  }
  const ColourRecord record = ReadColourRecord(reinterpret_cast<const std::uint8_t*>(PointerListData(object->data)));
  const std::int32_t repeat = ColourRepeatMode(record);
  // One value with a model other than spectrum is drawn grey, and three values with a model other
  // than RGB are taken as HSV.
  const ColourBytes colour =
      valueCount == 1
          ? SpectrumColor(values[0], record.minimum, record.maximum, repeat, ColourModel(record) == kColourSpectrum)
          : ThreeValueColor(values[2], values[1], values[0], record.minimum, record.maximum, repeat,
                            ColourModel(record) == kColourRgb);
  object->colour = PackColour(colour);
  // The class is checked before it indexes the table. Without a mapPoints routine only the colour
  // changes.
  if (IsObjectClass(target->objectClass)) {
    const MapPointsRoutine copy = ObjectClassTable[target->objectClass].mapPoints;
    if (copy != nullptr) copy(target, object, IdentityMapping, nullptr);
  }
}

// A short record is moved as raw bytes, and a zero or negative length moves nothing. From 20 bytes
// on, exactly one record is written, whatever the length.
std::int32_t CopyColorParameterRecord(void* destination, const void* source, std::int32_t length, std::int32_t) {
  if (length < static_cast<std::int32_t>(kColourRecordSize)) {
    std::memmove(destination, source, length > 0 ? static_cast<std::size_t>(length) : 0);
    return length;
  }
  // Both sides hold the record in the document's byte order, field by field.
  WriteColourRecord(ReadColourRecord(static_cast<const std::uint8_t*>(source)), static_cast<std::uint8_t*>(destination));
  return static_cast<std::int32_t>(kColourRecordSize);
}

// The record has the same size on both sides, and an object source writes 0 as its category.
[[nodiscard]] ResultCode TransferColorParameters(TransferBlock* block) {
  return TransferObjectData(block, kColourRecordSize, kColourRecordSize, kPrefixWithoutCategory,
                            CopyColorParameterRecord);
}

// If A colours B and B colours a circle, both A and B answer the circle. A missing parent ends the
// walk with null.
ObjectRecord* ParametricColorBase(ObjectRecord* object) {
  if (object == nullptr || object->constructionIndex != ParametricColourConstruction) return nullptr;
  ObjectRecord* base = object;
  // A chain of colourings is finite: each object follows its parents in the object list.
  while (base != nullptr && base->constructionIndex == ParametricColourConstruction) base = ObjectParent(base, 0);
  return base;
}
