// Steps along an elliptic arc: big circles and arcs become polylines this way. At angle a the
// point is x = cx + rx cos a, y = cy + ry sin a (y grows downward); the walk goes up from the start
// angle to the end angle and hands out stepCount + 1 points.
#pragma once

#include <cstdint>

// A full turn: an arc whose end minus start is exactly this.
inline constexpr double kArcFullTurn = 6.2831853071796;

struct ArcStepper {
  double cx, cy;
  double rx, ry;
  double startAngle, endAngle;
  double x, y;  // the current point
  std::int32_t stepCount;
  std::int32_t stepIndex;
  // Private to the walk.
  double sweep;
  double stepCos, stepSin;
  double angleCos, angleSin;
};

void ArcStepperBegin(ArcStepper* stepper);
bool ArcStepperDone(const ArcStepper* stepper);
void ArcStepperNext(ArcStepper* stepper);
