// Walks an elliptic arc in steps, for the primitives that turn arcs too large for the device's
// own ellipse and arc calls into polylines. The point of angle a is (cx + rx cos a, cy + ry sin a)
// in the downward-y sketch frame; the walk runs from the start angle through increasing angles
// to the end angle and yields step count + 1 points.
#pragma once

#include <cstdint>

// A full turn: an arc whose end minus start is exactly this.
inline constexpr double kFullTurn = 6.2831853071796;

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
