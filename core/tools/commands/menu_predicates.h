// The tests of the menu conditions that counts and flags cannot express: geometry of the
// selected objects, the sketch's coordinate system, the in-place editor and a few others.
#pragma once

#include <cstdint>

enum MenuPredicate : std::uint8_t {
  kPredicateAlways = 0,              // restarts the background locus search first
  kPredicateCollinear = 1,
  kPredicateOnCircle = 2,
  kPredicateStraightAngle = 3,
  kPredicateStraightsMeet = 4,
  kPredicateSystemNotPolar = 5,
  kPredicatePlottedPoint = 6,
  kPredicateEvenCount = 7,
  kPredicateMotionController = 8,    // always
  kPredicateEditorOpen = 9,
  kPredicateEditorSelection = 10,
  kPredicateSystemDefined = 11,
  kPredicateOneSystem = 12,
  kPredicateIteratedPoints = 13,
  kPredicateMeasurementOfFree = 14,
  kPredicateRemovableTableEntry = 15,
  kPredicateLocusDriver = 16,        // one point that drives a chain the locus search may find
  kPredicatePreImagesFit = 17,      // the selection (less an Iterate To Depth parameter) fits a rule's count
  kMenuPredicateCount = 18,
};

bool EvaluateMenuPredicate(int predicate, int binding);
// How many points the two most recently selected objects have in common: 0, 1 or 2.
int NewestPairRelation();
// The sketch's current coordinate system: the marked one when defined, else the first shown
// defined one, else the last defined one; null when there is none.
struct ObjectRecord* CurrentCoordinateSystem();
