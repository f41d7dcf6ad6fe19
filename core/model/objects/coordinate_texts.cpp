/*
 * Turns a measured point, line or circle into the numbers, precisions and form of its coordinate
 * or equation text. ComputeCoordinateText brings pixel positions into the system's units through
 * ToCoordinates, then picks the form from the resulting values. Rewriting a text object is a
 * separate path: UpdateCoordinateTextObject hands it to whichever routine SetCoordinateTextUpdate
 * last installed.
 */
#include "core/model/objects/coordinate_texts.h"

#include <cmath>

#include "core/foundation/core_state_registry.h"
#include "core/model/objects/circles.h"
#include "core/model/objects/construction_tables.h"
#include "core/model/objects/coordinate_systems.h"
#include "core/model/objects/points.h"
#include "core/model/objects/straight_objects.h"
#include "core/model/sketch/current_sketch.h"
#include "core/model/sketch/object_record.h"
#include "core/model/sketch/preferences.h"
#include "core/model/sketch/sketch_record.h"
#include "core/model/sketch/units.h"

namespace {

constexpr double kOneOverPi = 0.31830988618378997;

CoordinateTextUpdate InstalledUpdate = nullptr;
CORE_STATE(InstalledUpdate);

std::int32_t Precision(int which) {
  return CurrentSketch != nullptr ? CurrentSketch->preferences.precisions[which] : Preferences.document.precisions[which];
}

}  // namespace

bool ComputeCoordinateText(std::int32_t construction, const ObjectRecord* measured, const ObjectRecord* object,
                           CoordinateTextValues* record) {
  const CoordinateSystemData* system = CoordinateSystemOf(object);
  if (system == nullptr) return false;
  *record = CoordinateTextValues{};
  // The slots start from preference entry 2; a polar angle away from the origin is the one value
  // that switches to entry 1.
  for (std::int32_t& precision : record->precisions) precision = Precision(2);
  double* v = record->values;
  switch (construction) {
    case MeasureCoordinatesConstruction:
    case MeasurePolarCoordinatesConstruction: {
      if (!IsPointObject(measured)) return false;
      double x;
      double y;
      ToCoordinates(PointPosition(measured), &x, &y, system);
      if (construction == MeasureCoordinatesConstruction) {
        v[0] = x;
        v[1] = y;
        record->form = kRectangularCoordinatesForm;
        return true;
      }
      // At the origin the direction has no meaning, so the angle stays 0 and keeps the default
      // precision. In radians the point (0, 2) gives pi/2, stored as 0.5.
      const double r = std::sqrt(x * x + y * y);
      double theta = 0;
      if (r != 0) {
        theta = RadiansToSketchAngle(std::atan2(y, x), true);
        if (SketchAngleUnit() == kAngleRadians) theta *= kOneOverPi;  // shown as a multiple of pi
        record->precisions[1] = Precision(1);
      }
      v[0] = r;
      v[1] = theta;
      record->form = kPolarCoordinatesForm;
      return true;
    }
    case LinearEquationConstruction: {
      StraightGeometry g;
      StraightKind kind;
      bool isArc;
      if (!GetStraightGeometry(measured, &g, &kind, &isArc)) return false;
      double x1, y1, x2, y2;
      ToCoordinates(RealPoint{g.h1, g.v1}, &x1, &y1, system);
      ToCoordinates(RealPoint{g.h2, g.v2}, &x2, &y2, system);
      // A vertical line has no slope, and this test keeps the division below from running with a
      // zero divisor.
      if (x2 == x1) {
        v[0] = x1;
        v[1] = y1;
        record->form = kVerticalLineForm;
        return true;
      }
      // Points (1, 3) and (3, 7) give m = 2 and b = 7 - 2 * 3 = 1. With m = 0 the same b is the
      // line's height.
      const double m = (y2 - y1) / (x2 - x1);
      v[0] = m;
      v[1] = y2 - m * x2;
      record->form = m != 0 ? kSlopeInterceptForm : kHorizontalLineForm;
      return true;
    }
    case QuadraticEquationConstruction: {
      if (!IsCircleOrInterior(measured)) return false;
      const CircleData* circle = ObjectClassData<CircleData>(measured);
      double x;
      double y;
      ToCoordinates(circle->centre, &x, &y, system);
      // The centre is stored negated, as the term added to x or y: centre (2, -3) becomes -2 and
      // 3. A zero becomes -0.0, which still compares equal to 0 when the form is chosen.
      v[0] = -x;
      v[1] = -y;
      v[2] = circle->radius / system->unitH;
      v[3] = circle->radius / system->unitV;
      // With unequal units the circle has two radii, so this form goes before the on-axis ones:
      // 100 pixels at 50 and 25 pixels per unit are 2 and 4.
      if (system->unitH != system->unitV) {
        record->form = kCircleUnequalUnitsForm;
      } else if (v[0] != 0) {
        record->form = v[1] != 0 ? kCircleForm : kCircleOnXAxisForm;
      } else {
        record->form = v[1] != 0 ? kCircleOnYAxisForm : kCircleAtOriginForm;
      }
      return true;
    }
    default: return false;
  }
}

CoordinateTextUpdate SetCoordinateTextUpdate(CoordinateTextUpdate update) {
  const CoordinateTextUpdate previous = InstalledUpdate;
  InstalledUpdate = update;
  return previous;
}

void UpdateCoordinateTextObject(ObjectRecord* text, ObjectRecord** parents) {
  if (InstalledUpdate != nullptr) InstalledUpdate(text, parents);
}
