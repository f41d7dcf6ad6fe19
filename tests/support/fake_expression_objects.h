// Test double: value objects, calculations and functions for the expression language, reached
// through its object access record, in a current sketch of its own with settable units.
// Installed (with the sketch and its pointer-list pool) for the lifetime of the world.
//
//   FakeExpressionWorld world;
//   ObjectRecord* a = world.Value(2.5);                  // a defined value, dimensionless
//   ObjectRecord* d = world.Value(3, UnitPowers{0, 1, 0});  // a distance
//   ObjectRecord* f = world.Function(tokens);            // compiled y = f(x) with its parents
//   world.angleUnit = 1;                                 // the sketch now measures in degrees
//   FakeExpressionWorld::Of(f).label = "f";              // its label in formula texts
// A second world may live beside the first (two sketches); MakeCurrent switches between them.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/expr/expression_objects.h"
#include "core/foundation/pointer_list.h"

struct SketchRecord;

struct FakeExpressionObject {
  double value = 0;
  std::int32_t defined = 1;
  UnitPowers dimensions{0, 0, 0};
  bool isCalculation = false;
  bool plainNumber = false;
  std::int32_t category = 0;
  ExpressionDefinition definition{};
  CompiledExpression code{};
  FunctionCallCache cache{};
  PointerList parents = 0;
  std::string label;
  int valueReads = 0;  // how often the evaluator read this object's value
  int edits = 0;       // definitions replaced through the access record
};

class FakeExpressionWorld {
 public:
  FakeExpressionWorld();
  ~FakeExpressionWorld();
  FakeExpressionWorld(const FakeExpressionWorld&) = delete;
  FakeExpressionWorld& operator=(const FakeExpressionWorld&) = delete;

  ObjectRecord* Value(double value, UnitPowers dimensions = UnitPowers{0, 0, 0});
  // A calculation or function compiled from tokens whose parent tokens index the given parents;
  // null when it does not compile.
  ObjectRecord* Calculation(ExpressionForm form, const std::vector<std::uint16_t>& tokens,
                            std::initializer_list<ObjectRecord*> parents = {});
  ObjectRecord* Calculation(ExpressionForm form, const std::vector<std::uint16_t>& tokens,
                            const std::vector<ObjectRecord*>& parents);
  static FakeExpressionObject& Of(ObjectRecord* object) { return *reinterpret_cast<FakeExpressionObject*>(object); }
  // A pointer list of the given objects in the current pool.
  static PointerList ListOf(std::initializer_list<ObjectRecord*> objects);
  // Makes this world's sketch (and its pointer-list pool) the current one.
  void MakeCurrent();

 private:
  std::unique_ptr<SketchRecord> sketch_;
  SketchRecord* savedSketch_ = nullptr;
  double savedPixelsPerUnit_[3] = {};
  std::deque<FakeExpressionObject> objects_;
  const ExpressionObjectAccess* savedAccess_ = nullptr;

 public:
  // The sketch's units and the preferences' pixels per unit (100 pixels an inch), restored afterwards.
  std::int32_t& angleUnit;   // 0 radians, 1 degrees, 2 directed degrees
  std::int32_t& lengthUnit;  // 0 pixels, 1 centimetres, 2 inches
  double* const pixelsPerUnit;
};
