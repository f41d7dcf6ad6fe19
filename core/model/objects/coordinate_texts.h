// The numbers of the coordinate and equation texts: a point's rectangular or polar coordinates,
// a line's equation and a circle's equation in a coordinate system's units, with the text form
// that shows them (which template and which number goes where).
#pragma once

#include <cstdint>

struct ObjectRecord;

// Text forms, rows of the coordinate text form table.
enum CoordinateTextForm : std::int32_t {
  kRectangularCoordinatesForm = 0,
  kPolarCoordinatesForm = 1,
  kSlopeInterceptForm = 2,   // y = mx + b
  kVerticalLineForm = 3,     // x = c
  kHorizontalLineForm = 4,   // y = b
  kCircleForm = 5,           // (x - h)^2 + (y - k)^2 = r^2
  kCircleOnYAxisForm = 6,    // x^2 + (y - k)^2 = r^2
  kCircleOnXAxisForm = 7,    // (x - h)^2 + y^2 = r^2
  kCircleAtOriginForm = 8,   // x^2 + y^2 = r^2
  kCircleUnequalUnitsForm = 9,
};

struct CoordinateTextValues {
  double values[4];
  std::int32_t precisions[4];
  std::int32_t form;
};

// The values of a coordinate or equation text of the construction (coordinates, polar
// coordinates, linear or quadratic equation) of the object in the system; false when the
// parents are not what it measures.
bool ComputeCoordinateText(std::int32_t construction, const ObjectRecord* measured, const ObjectRecord* system,
                           CoordinateTextValues* record);

// Recomputing a point's coordinates text or a line's or circle's equation text: the numbers are
// written into markup, which the styled-text layer above the model owns, so that layer installs
// the routine at start-up. Without it such a text keeps what it shows.
using CoordinateTextUpdate = void (*)(ObjectRecord* text, ObjectRecord** parents);
// Installs the update (null: none); answers the one it replaced.
CoordinateTextUpdate SetCoordinateTextUpdate(CoordinateTextUpdate update);
void UpdateCoordinateTextObject(ObjectRecord* text, ObjectRecord** parents);
