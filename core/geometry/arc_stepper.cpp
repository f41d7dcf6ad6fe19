#include "core/geometry/arc_stepper.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/geometry_math.h"

void ArcStepperBegin(ArcStepper* s) {
  double sweep = s->startAngle - s->endAngle;
  if (sweep > 0) sweep -= kGeometryTwoPi;
  s->sweep = sweep;
  // About one step per 8 pixels of the mean circumference the arc covers.
  const double wanted = std::trunc(std::fabs(sweep) * (s->radiusH + s->radiusV) / 8);
  s->steps = static_cast<std::int32_t>(std::clamp(wanted, double{kFewestArcSteps}, double{kMostArcSteps}));
  s->stepCosine = std::cos(sweep / s->steps);
  s->stepSine = std::sin(sweep / s->steps);
  s->cosine = std::cos(s->startAngle);
  s->minusSine = -std::sin(s->startAngle);
  s->startH = s->centreH + s->radiusH * s->cosine;
  s->startV = s->centreV - s->radiusV * s->minusSine;
  s->currentH = s->startH;
  s->currentV = s->startV;
  s->index = 0;
}

void ArcStepperNext(ArcStepper* s) {
  ++s->index;
  // Turning (cos a, -sin a) by the negative step angle advances a by its size.
  const double cosine = s->cosine * s->stepCosine - s->minusSine * s->stepSine;
  const double minusSine = s->minusSine * s->stepCosine + s->cosine * s->stepSine;
  s->cosine = cosine;
  s->minusSine = minusSine;
  if (s->index == s->steps && std::fabs(s->sweep) == kGeometryTwoPi) {
    // A full turn closes exactly on its start.
    s->currentH = s->startH;
    s->currentV = s->startV;
    return;
  }
  s->currentH = s->centreH + s->radiusH * s->cosine;
  s->currentV = s->centreV - s->radiusV * s->minusSine;
}

bool ArcStepperDone(const ArcStepper* s) { return s->index > s->steps; }
