// Test fixture: a current, front sketch under construction rules of its own, whose object classes
// draw through the recording drawing port (tests/support/recording_drawing_port.h) and whose
// constructions recompute by covering their parents and count every recomputation. Class rows
// and construction drag codes can be changed per test.
//
//   DrawingSketch sketch;
//   ObjectRecord* a = sketch.FreeObject(kPointClass, {0, 0, 6, 6});
//   ObjectRecord* b = sketch.FreeObject(kPointClass, {40, 0, 46, 6});
//   ObjectRecord* ab = sketch.Construct(kFixtureSegment, {a, b});
//   sketch.Recomputations(ab);          // how often ab's construction ran
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>

#include "core/foundation/short_geometry.h"
#include "core/model/graph/construction_rules.h"

struct ObjectRecord;
struct SketchRecord;
struct ConstructionRules;

// The constructions of the fixture, by the index objects carry. Their drag codes follow the
// kinds of dependency the motion analysis distinguishes.
enum FixtureConstruction : std::int32_t {
  kFixtureFree = 0,            // independent object; slot codes 0
  kFixtureSegment = 2,         // a straight object through its parents: code 0 for each
  kFixturePointOnObject = 15,  // a point on a path: code 2 for the path
  kFixtureTranslation = 20,    // image of parent 0 by the vector of parents 1 and 2: codes 1, 2, 2
  kFixtureRotation = 31,       // image of parent 0 about the centre parent 1: codes 1, 3
  kFixtureLocus = 39,          // a locus of parent 0 driven by parent 2 on the path parent 1
  kFixtureMeasurement = 41,    // a measured value of its parents: code 5 for each
  kFixtureCalculation = 52,    // a calculation: code 5 for each, class 11
  kFixtureCoordinateSystem = 65,  // a coordinate system of its origin and unit points
  kFixtureButton = 66,         // an action button: code 7 for each
  kFixtureConstructionCount = 93,
};

class DrawingSketch {
 public:
  DrawingSketch();
  ~DrawingSketch();
  DrawingSketch(const DrawingSketch&) = delete;
  DrawingSketch& operator=(const DrawingSketch&) = delete;

  SketchRecord* sketch() const { return sketch_; }

  // An independent object of the class with the given bounds, defined and shown.
  ObjectRecord* FreeObject(std::int32_t objectClass, ShortRect bounds);
  // A constructed object, recomputed once (not counted).
  ObjectRecord* Construct(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                          std::int32_t objectClass = -1);

  int Recomputations(const ObjectRecord* object) const;
  int TotalRecomputations() const;
  void ResetRecomputations();
  int TextRefreshes(const ObjectRecord* object) const;

  // Rows and drag codes the rules answer; tests may change them.
  static ClassRow& ClassRowOf(std::int32_t objectClass);
  static DragPropagationCodes& DragCodesOf(std::int32_t construction);

 private:
  SketchRecord* sketch_ = nullptr;
  SketchRecord* previousCurrent_ = nullptr;
  SketchRecord* previousFront_ = nullptr;
  const ConstructionRules* previousRules_ = nullptr;
};

// Gives an object a shown label whose box is the given sketch rectangle.
void ShowTestLabel(ObjectRecord* object, ShortRect box);
