// Breaks an elliptic arc into short straight strokes for drawing. Set the centre, radii and
// angles, begin, then take the current point before every step until the stepper is done: the
// points run from the start angle clockwise on the screen to the end angle.
//
//   ArcStepper s{};  s.centreH = ...;  ArcStepperBegin(&s);
//   do { LineTo(s.currentH, s.currentV); ArcStepperNext(&s); } while (!ArcStepperDone(&s));
#pragma once

#include <cstdint>

struct ArcStepper {
  double centreH;
  double centreV;
  double startH;
  double startV;
  double currentH;
  double currentV;
  double startAngle;
  double endAngle;
  double sweep;  // in (-2pi, 0]
  double stepCosine;
  double stepSine;
  double radiusH;
  double radiusV;
  double minusSine;  // of the current angle
  double cosine;
  std::int32_t steps;
  std::int32_t index;
};

inline constexpr std::int32_t kFewestArcSteps = 4;
inline constexpr std::int32_t kMostArcSteps = 1024;

void ArcStepperBegin(ArcStepper* stepper);
void ArcStepperNext(ArcStepper* stepper);
bool ArcStepperDone(const ArcStepper* stepper);
