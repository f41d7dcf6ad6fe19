// Test fixture: a small set of constructions of our own (free points, segments, midpoints,
// perpendiculars, intersections, rotations, reflections and a few rule probes) installed as the
// construction graph's rules, so that graph tests run without the object classes.
//
//   TestConstructions constructions;          // installs the rules for the test's lifetime
//   auto [doc, sketch] = NewDocumentWithPage();
//   ObjectRecord* a = FreePoint(10, 20);
//   ObjectRecord* ab = Construct(kTestSegment, {a, b});
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/model/graph/construction_rules.h"
#include "core/model/sketch/object_record.h"

struct DocumentRecord;
struct SketchRecord;

// Construction indexes of the fixture.
inline constexpr std::int32_t kTestFree = 0;
inline constexpr std::int32_t kTestSegment = 2;       // duplicate rule 4
inline constexpr std::int32_t kTestMidpoint = 3;      // rule 1
inline constexpr std::int32_t kTestPerpendicular = 4; // (line, point), rule 1
inline constexpr std::int32_t kTestIntersection = 5;  // rule 5; undefined for parallels
inline constexpr std::int32_t kTestPointOn = 6;       // rule 9
inline constexpr std::int32_t kTestOffsetPoint = 7;   // (point) + data (dh, dv), rule 2
inline constexpr std::int32_t kTestHelperPoint = 8;   // rule 10, for command-hidden helpers
inline constexpr std::int32_t kTestCompanion = 11;    // companion rule 2: takes parent 0 along
inline constexpr std::int32_t kTestTranslation = 21;  // image of parent 0 by data, category rule 76
inline constexpr std::int32_t kTestRotation = 31;     // (pre-image, centre) + data (sin, cos), rule 6
inline constexpr std::int32_t kTestReflection = 38;   // (pre-image, mirror), rule 7
inline constexpr std::int32_t kTestLocus = 39;        // category rule 77

struct TestPoint {
  double h;
  double v;
};
struct TestStraight {
  double h1, v1, h2, v2;
};

class TestConstructions {
 public:
  TestConstructions();
  ~TestConstructions();
  TestConstructions(const TestConstructions&) = delete;
  TestConstructions& operator=(const TestConstructions&) = delete;

 private:
  const ConstructionRules* previous_;
};

// Update calls seen since the last reset, in order, while RecordingUpdates is set.
extern std::vector<ObjectRecord*> UpdatedObjects;
extern bool RecordingUpdates;

std::pair<DocumentRecord*, SketchRecord*> NewDocumentWithPage();
ObjectRecord* FreePoint(double h, double v);
// An action button of the program's own construction on these targets, never reusing an equal one.
struct ButtonAttributes;
ObjectRecord* ConstructButton(const ButtonAttributes& attributes, const std::vector<ObjectRecord*>& targets);
// Builds through ConstructObject (inserted, recorded, reuse allowed) and recomputes a new object.
ObjectRecord* Construct(std::int32_t construction, std::initializer_list<ObjectRecord*> parents,
                        CreationStatus* status = nullptr, std::initializer_list<double> data = {});
void MovePoint(ObjectRecord* point, double h, double v);
TestPoint PointAt(const ObjectRecord* point);
// The objects of the current sketch in list order.
std::vector<ObjectRecord*> SketchObjects();
std::vector<ObjectRecord*> SelectedObjects();  // newest first
