/*
 * Turns an elliptic arc into evenly spaced points by rotating a stored direction through one fixed
 * step, so sine and cosine are not evaluated anew for every point. Setup chooses the step count
 * from radii and sweep and places the first point. It must run first; a caller then reads the
 * point, advances, and stops once the index has passed the step count.
 */
#include "platform/render/arc_stepper.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::int32_t kMostSteps = 1024;
constexpr std::int32_t kFewestSteps = 4;
}  // namespace

void ArcStepperBegin(ArcStepper* s) {
  // The sweep lies in (-full turn, 0]: with the end angle below the start, a full turn comes off it.
  s->sweep = s->startAngle - s->endAngle;
  if (s->sweep > 0) s->sweep -= kArcFullTurn;
  const double steps = std::fabs(s->sweep) * (s->rx + s->ry) / 8;
  // With equal radii a step covers about 4 units: radius 100 over a full turn gives 6.283 * 200 /
  // 8, cut to 157 steps. Clamping while still a double keeps a huge arc from overflowing the
  // integer cast.
  s->stepCount = static_cast<std::int32_t>(std::clamp(steps, 0.0, static_cast<double>(kMostSteps)));
  s->stepCount = std::clamp(s->stepCount, kFewestSteps, kMostSteps);
  const double step = std::fabs(s->sweep) / s->stepCount;
  s->stepCos = std::cos(step);
  s->stepSin = std::sin(step);
  s->angleCos = std::cos(s->startAngle);
  s->angleSin = std::sin(s->startAngle);
  s->x = s->cx + s->rx * s->angleCos;
  s->y = s->cy + s->ry * s->angleSin;
  s->stepIndex = 0;
}

bool ArcStepperDone(const ArcStepper* s) { return s->stepIndex > s->stepCount; }

void ArcStepperNext(ArcStepper* s) {
  ++s->stepIndex;
  // Angle addition needs the old cosine and sine in both lines, so neither field is overwritten
  // until both results exist.
  const double c = s->angleCos * s->stepCos - s->angleSin * s->stepSin;
  const double n = s->angleSin * s->stepCos + s->angleCos * s->stepSin;
  s->angleCos = c;
  s->angleSin = n;
  if (s->stepIndex == s->stepCount && std::fabs(s->sweep) == kArcFullTurn) {
    // A full turn closes exactly on its start.
    s->x = s->cx + s->rx * std::cos(s->startAngle);
    s->y = s->cy + s->ry * std::sin(s->startAngle);
    return;
  }
  s->x = s->cx + s->rx * s->angleCos;
  s->y = s->cy + s->ry * s->angleSin;
}
