#include "tests/support/fake_expression_objects.h"

#include <cmath>

#include "core/expr/expression_compiler.h"
#include "core/foundation/memory.h"

namespace {

FakeExpressionWorld* gWorld = nullptr;

constexpr double kRadiansPerDegree = 0.017453292519943334;
constexpr double kDegreesPerRadian = 57.295779513082195;

FakeExpressionObject& Fake(const ObjectRecord* object) {
  return *reinterpret_cast<FakeExpressionObject*>(const_cast<ObjectRecord*>(object));
}

bool ReadValue(const ObjectRecord* object, double* value) {
  FakeExpressionObject& fake = Fake(object);
  ++fake.valueReads;
  *value = fake.value;
  return fake.defined != 0;
}

bool Parts(ObjectRecord* object, CalculationParts* parts) {
  FakeExpressionObject& fake = Fake(object);
  if (!fake.isCalculation) return false;
  *parts = CalculationParts{&fake.definition, &fake.code, &fake.cache, &fake.value, &fake.defined, fake.parents};
  return true;
}

UnitPowers Dimensions(const ObjectRecord* object) {
  FakeExpressionObject& fake = Fake(object);
  return fake.isCalculation ? fake.code.units : fake.dimensions;
}

bool IsPlainNumber(const ObjectRecord* object) { return Fake(object).plainNumber; }
void SetCategory(ObjectRecord* object, std::int32_t category) { Fake(object).category = category; }

std::int32_t SketchAngleUnit() { return gWorld->angleUnit; }

double AngleToRadians(double value, std::int32_t unit) {
  if (unit == 0) return value;
  return (unit == 1 || unit == 2) ? value * kRadiansPerDegree : 0;
}

double RadiansToSketchAngle(double value, bool directed) {
  std::int32_t unit = gWorld->angleUnit;
  if (unit == 1 && directed) unit = 2;
  if (unit == 0) return value;
  if (unit == 1) return std::fabs(value * kDegreesPerRadian);
  return unit == 2 ? value * kDegreesPerRadian : 0;
}

double PixelsToSketchLength(double value) {
  return gWorld->lengthUnit == 0 ? value : value / gWorld->pixelsPerUnit[gWorld->lengthUnit];
}

double LengthToPixels(double value, std::int32_t unit) { return unit == 0 ? value : value * gWorld->pixelsPerUnit[unit]; }

constexpr ExpressionObjectAccess kFakeAccess = {
    ReadValue,       Parts,          Dimensions,           IsPlainNumber,        SetCategory,
    SketchAngleUnit, AngleToRadians, RadiansToSketchAngle, PixelsToSketchLength, LengthToPixels,
};

}  // namespace

FakeExpressionWorld::FakeExpressionWorld() {
  gWorld = this;
  NewPointerListPool(&pool_, 0);
  savedPool_ = SetCurrentPointerListPool(pool_);
  savedAccess_ = SetExpressionObjectAccess(&kFakeAccess);
}

FakeExpressionWorld::~FakeExpressionWorld() {
  for (FakeExpressionObject& object : objects_) {
    FreeCompiledExpression(&object.code);
    FreeCoreMemory(object.definition.tokens);
  }
  SetExpressionObjectAccess(savedAccess_);
  FreeCurrentPointerListPool();
  SetCurrentPointerListPool(savedPool_);
  gWorld = nullptr;
}

ObjectRecord* FakeExpressionWorld::Value(double value, UnitPowers dimensions) {
  FakeExpressionObject& object = objects_.emplace_back();
  object.value = value;
  object.dimensions = dimensions;
  return reinterpret_cast<ObjectRecord*>(&object);
}

ObjectRecord* FakeExpressionWorld::Calculation(ExpressionForm form, const std::vector<std::uint16_t>& tokens,
                                               std::initializer_list<ObjectRecord*> parents) {
  FakeExpressionObject& object = objects_.emplace_back();
  object.isCalculation = true;
  object.definition.form = form;
  object.definition.tokenCount = static_cast<std::int32_t>(tokens.size());
  object.definition.tokens = AllocCoreRecords<ExpressionToken>(tokens.size(), 0);
  for (std::size_t i = 0; i < tokens.size(); ++i) object.definition.tokens[i] = tokens[i];
  PointerList given = ListOf(parents);
  const CompileResult result = CompileExpression(&object.definition, given, nullptr, &object.code, &object.parents, nullptr);
  PointerListFree(&given);
  if (result != kCompileSuccess) return nullptr;
  return reinterpret_cast<ObjectRecord*>(&object);
}

PointerList FakeExpressionWorld::ListOf(std::initializer_list<ObjectRecord*> objects) {
  PointerList list = 0;
  for (ObjectRecord* object : objects) PointerListAppend(&list, object);
  return list;
}
